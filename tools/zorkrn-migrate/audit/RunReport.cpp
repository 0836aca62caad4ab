// RunReport.cpp - the report as JSON, in the layout of JsonText.
#include "audit/RunReport.h"

#include "Fnv1a.h"
#include "JsonText.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <cstdio>

namespace zorkrn_migrate {

namespace {

// A name that is not UTF-8, shown so that no two names get the same text.
void AppendPathShown(const std::string& iPath, std::string& ioShown)
{
    // Copies whole UTF-8 sequences and writes other bytes as an escape: the letter a followed by
    // the byte 0xff becomes a\xff.
    for (std::size_t at = 0; at < iPath.size(); ++at) {
        const std::size_t length = Utf8SequenceLength(iPath, at);
        const unsigned char c = static_cast<unsigned char>(iPath[at]);
        // Doubled, so that a backslash in the name is not taken for the start of an escaped byte.
        if (c == '\\') {
            ioShown += "\\\\";
        } else if (c < 0x80 || length > 0) {
            ioShown.append(iPath, at, std::max<std::size_t>(length, 1));
            // The loop adds the last step itself: for a sequence of 3 bytes, at moves by 2 here
            // and by 1 there.
            at += std::max<std::size_t>(length, 1) - 1;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            ioShown += escape;
        }
    }
}

// "path": ..., and "path_hex": ... for a name that is not UTF-8.
void WritePath(const std::string& iPath, JsonLayout& ioLayout)
{
    // JSON text has to be UTF-8, so another name is given in its readable form, and path_hex
    // carries its exact bytes, two digits each.
    const bool utf8 = IsUtf8(iPath);
    ioLayout.Key("path");
    ioLayout.Value(utf8 ? iPath : PathShown(iPath));
    if (utf8)
        return;
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : iPath) {
        // The cast matters where char is signed: a byte such as 0xff would be negative, and so
        // would the index into kDigits.
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    ioLayout.Member("path_hex", hex);
}

// , "key": [ item, item ] with one item a line.
template <typename Item, typename Write>
void AppendArray(const char* iKey, const std::vector<Item>& iItems, const Write& iWrite, std::string& ioJson)
{
    // The layout and the direct appends write to the same string, so their order here is the order
    // in the JSON.
    JsonLayout layout(ioJson);
    layout.NextKey(iKey);
    ioJson += '[';
    for (std::size_t index = 0; index < iItems.size(); ++index) {
        ioJson += ItemSeparator(index == 0);
        ioJson += '{';
        iWrite(iItems[index], layout);
        ioJson += '}';
    }
    ioJson += ItemsEnd(iItems.empty());
}

void WriteFile(const ReportFile& iFile, JsonLayout& ioLayout)
{
    WritePath(iFile._Path, ioLayout);
    ioLayout.Member("changed", iFile._Changed);
    ioLayout.Member("replacements", iFile._Replacements);
}

void WriteEntry(const ReportEntry& iEntry, JsonLayout& ioLayout)
{
    ioLayout.Key("kind");
    ioLayout.Value(KindName(iEntry._Entry._Kind));
    ioLayout.Member("name", JsonText(iEntry._Entry._Name));
    // Only a Subst entry gets this member, so a reader of the report must not expect it in the
    // other kinds.
    if (iEntry._Entry._Kind == EntryKind::Subst)
        ioLayout.Member("replacement", JsonText(iEntry._Entry._Replacement));
    ioLayout.Member("param_file", JsonText(iEntry._Entry._ParamFile));
    ioLayout.Member("line", iEntry._Entry._Line);
    ioLayout.Member("occurrences", iEntry._Occurrences);
    ioLayout.Member("files", iEntry._Files);
}

// The check and the path arrive as finished JSON and are appended as they are; the other texts go
// through JsonText. The key "fixed" is there only when it is true.
void WriteWarning(const WarningItem& iItem, std::string& ioJson)
{
    JsonLayout layout(ioJson);
    ioJson += '{';
    layout.Key("check");
    ioJson += iItem._CheckJson;
    ioJson += ", ";
    ioJson += iItem._PathMembers;
    layout.Member("line", iItem._Line);
    layout.Member("column", iItem._Column);
    layout.Member("severity", iItem._Severity);
    layout.Member("before", JsonText(iItem._Before));
    layout.Member("after", JsonText(iItem._After));
    layout.Member("message", JsonText(iItem._Message));
    if (iItem._Fixed)
        layout.Member("fixed", true);
    ioJson += '}';
}

// Builds the JSON for the check and the path on the spot. These temporaries live until the call
// ends, as long as the other WriteWarning needs them.
void WriteWarning(const ReportWarning& iWarning, std::string& ioJson)
{
    WriteWarning(WarningItem{JsonString(iWarning._Check), PathMembers(iWarning._Path), iWarning._Line,
                             iWarning._Column, iWarning._Severity.c_str(), iWarning._Before, iWarning._After,
                             iWarning._Message, iWarning._Fixed},
                 ioJson);
}

}  // namespace

const char* KindName(EntryKind iKind)
{
    // Subst leaves the switch and gets its name from the last return, as would a value outside the
    // enumeration.
    switch (iKind) {
        case EntryKind::Interfaced:
            return "interfaced";
        case EntryKind::Renamed:
            return "renamed";
        case EntryKind::LetterNoSubst:
            return "letter_no_subst";
        case EntryKind::Subst:
            break;
    }
    return "subst";
}

// Compares with KindName's own results, so the two directions cannot drift apart, but a new kind
// must be added to this list as well. An unknown name gives false and leaves oKind untouched.
bool KindOfName(const std::string& iName, EntryKind& oKind)
{
    for (EntryKind kind :
         {EntryKind::Interfaced, EntryKind::Renamed, EntryKind::LetterNoSubst, EntryKind::Subst})
        if (iName == KindName(kind)) {
            oKind = kind;
            return true;
        }
    return false;
}

// Returns JSON that is open on purpose, with the object and the warnings array unclosed. Warning
// items follow, then ReportTailBeforeFiles closes the array and ReportTailAfterFiles the object.
// "left" appears only when some context was left.
std::string ReportHead(const RunReport& iReport)
{
    Json head = Json::object();
    head["version"] = RunReport::kVersion;
    head["shard"] = Json{{"index", iReport._ShardIndex}, {"count", iReport._ShardCount}};
    head["mode"] = iReport._ProtectedMode ? "protected" : "normal";
    if (!iReport._Left.empty())
        head["left"] = iReport._Left;
    head["tables"] = iReport._TablesFingerprint;
    std::string json = "{";
    JsonLayout layout(json);
    layout.Members(head);
    layout.NextKey("warnings");
    json += '[';  // the object goes on after the warnings
    return json;
}

std::string PathShown(const std::string& iPath)
{
    if (IsUtf8(iPath))
        return iPath;
    std::string shown;
    AppendPathShown(iPath, shown);
    return shown;
}

// Gives the members without braces, ready to be put inside an item by WriteWarning.
std::string PathMembers(const std::string& iPath)
{
    std::string members;
    JsonLayout layout(members);
    WritePath(iPath, layout);
    return members;
}

// Covers kind, public flag, name and replacement of each entry, in order. Reordering the entries
// changes the result, while an entry's parameter file and line do not enter into it.
std::string TablesFingerprint(const ParamEntries& iEntries)
{
    std::uint64_t hash = kFnv1aStart;
    for (const ParamEntry& entry : iEntries) {
        const char head[2] = {static_cast<char>('0' + static_cast<int>(entry._Kind)),
                              entry._Public ? 'p' : '-'};
        hash = Fnv1a(std::string_view(head, sizeof head), hash);
        // Each text after its length, so that no two lists give the same bytes.
        for (const std::string* text : {&entry._Name, &entry._Replacement}) {
            // Without the lengths, "ab" with "c" and "a" with "bc" would both feed the bytes abc
            // to the hash.
            const std::uint64_t length = text->size();
            char lengthBytes[sizeof length];
            // The lowest byte goes first whatever the machine's byte order, so a length of 300
            // gives 0x2c, 0x01 and six zeros everywhere.
            for (std::size_t index = 0; index < sizeof length; ++index)
                lengthBytes[index] = static_cast<char>(length >> (8 * index));
            hash = Fnv1a(std::string_view(lengthBytes, sizeof lengthBytes), hash);
            hash = Fnv1a(*text, hash);
        }
    }
    // 16 hex digits, padded with zeros, and the closing null.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

void AppendWarningJson(const ReportWarning& iWarning, std::string& ioJson) { WriteWarning(iWarning, ioJson); }

const char* WarningSeparator(std::size_t iWarningsBefore) { return ItemSeparator(iWarningsBefore == 0); }

// An empty fragment means the file's first item, which gets no separator. The one between two
// files' fragments is added when they are joined, from WarningSeparator.
void AppendWarningItem(const WarningItem& iItem, std::string& ioFragment)
{
    if (!ioFragment.empty())
        ioFragment += ItemSeparator(false);
    WriteWarning(iItem, ioFragment);
}

// Closes the warnings array and leaves the files array open for AppendFileItem. The warning count
// must match what was written, as it also decides how the array is closed.
std::string ReportTailBeforeFiles(const RunReport& iReport)
{
    std::string json = ItemsEnd(iReport.WarningCount() == 0);
    JsonLayout layout(json);
    layout.Member("totals", Json{{"files_scanned", iReport._FilesScanned},
                                 {"files_changed", iReport._FilesChanged},
                                 {"replacements", iReport._Replacements},
                                 {"warnings", iReport.WarningCount()}});
    layout.NextKey("files");
    json += '[';
    return json;
}

void AppendFileItem(const ReportFile& iFile, bool iFirst, std::string& ioJson)
{
    JsonLayout layout(ioJson);
    ioJson += ItemSeparator(iFirst);
    ioJson += '{';
    WriteFile(iFile, layout);
    ioJson += '}';
}

// iAnyFile has to tell whether an item was written since ReportTailBeforeFiles, because the end of
// an empty array differs. The final brace closes the object that ReportHead opened.
std::string ReportTailAfterFiles(const RunReport& iReport, bool iAnyFile)
{
    std::string json = ItemsEnd(!iAnyFile);
    json.reserve(256 * iReport._Entries.size());
    JsonLayout layout(json);
    AppendArray("entries", iReport._Entries, WriteEntry, json);
    if (!iReport._Fixes.empty()) {
        Json fixes = Json::object();
        for (const ReportFix& fix : iReport._Fixes)
            fixes[fix._Check] = fix._Count;
        layout.Member("fixes", fixes);
    }
    json += "}\n";
    return json;
}

// Below kReportPieceSize the text stays and grows with the next call, so the caller has to write
// the rest itself at the end.
void WriteWhenFull(std::string& ioJson, const std::function<void(const std::string&)>& iWrite)
{
    if (ioJson.size() < kReportPieceSize)
        return;
    iWrite(ioJson);
    ioJson.clear();
}

// Puts out the same parts in the same order as RunAudit::WriteReport, but takes the files from
// iReport._Files. Text already in ioJson goes out ahead of the tail.
void WriteReportTail(const RunReport& iReport, std::string& ioJson,
                     const std::function<void(const std::string&)>& iWrite)
{
    ioJson += ReportTailBeforeFiles(iReport);
    for (std::size_t index = 0; index < iReport._Files.size(); ++index) {
        AppendFileItem(iReport._Files[index], index == 0, ioJson);
        WriteWhenFull(ioJson, iWrite);
    }
    ioJson += ReportTailAfterFiles(iReport, !iReport._Files.empty());
    // Written whatever its size, since the last piece is usually too small for WriteWhenFull.
    iWrite(ioJson);
    ioJson.clear();
}

}  // namespace zorkrn_migrate
