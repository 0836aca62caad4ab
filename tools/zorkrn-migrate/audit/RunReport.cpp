// RunReport.cpp - the report as JSON: nlohmann-json writes each value, the
// items are laid out one a line with ", " and ": " between their members.
#include "audit/RunReport.h"

#include "Fnv1a.h"
#include "Utf8Sequence.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace zorkrn_migrate {

namespace {

// Keeps the members in the order they are added.
using Json = nlohmann::ordered_json;

// The text as UTF-8: each byte that is not part of a UTF-8 character as the
// character of the same code (Latin-1).
std::string Utf8Text(const std::string& iText)
{
    if (IsUtf8(iText))
        return iText;
    std::string text;
    for (std::size_t at = 0; at < iText.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(iText[at]);
        const std::size_t length = c < 0x80 ? 1 : Utf8SequenceLength(iText, at);
        if (length > 0) {
            text.append(iText, at, length);
            at += length - 1;
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

Json Text(const std::string& iText) { return Json(Utf8Text(iText)); }

// nlohmann-json's text of values, written at the end of a string with ", "
// and ": " between the members of objects and arrays.
class JsonLayout {
public:
    explicit JsonLayout(std::string& ioJson)
        : _Json(ioJson), _Serializer(nlohmann::detail::output_adapter<char>(ioJson), ' ')
    {
    }

    // "key": value, ... without the braces.
    void Members(const Json& iObject)
    {
        bool first = true;
        for (const auto& member : iObject.items()) {
            if (!first)
                _Json += ", ";
            first = false;
            Key(member.key());
            Value(member.value());
        }
    }
    void Value(const Json& iValue)
    {
        if (iValue.is_object()) {
            _Json += '{';
            Members(iValue);
            _Json += '}';
        } else if (iValue.is_array()) {
            _Json += '[';
            for (std::size_t index = 0; index < iValue.size(); ++index) {
                if (index > 0)
                    _Json += ", ";
                Value(iValue[index]);
            }
            _Json += ']';
        } else {
            _Serializer.dump(iValue, false, false, 0);
        }
    }
    // , "key": value
    void Member(const char* iKey, const Json& iValue)
    {
        _Json += ", ";
        Key(iKey);
        Value(iValue);
    }
    // "key": the value that follows
    void Key(const Json& iKey)
    {
        _Serializer.dump(iKey, false, false, 0);
        _Json += ": ";
    }

private:
    std::string& _Json;
    nlohmann::detail::serializer<Json> _Serializer;
};

void AppendMembers(const Json& iObject, std::string& ioJson) { JsonLayout(ioJson).Members(iObject); }

void AppendValue(const Json& iValue, std::string& ioJson) { JsonLayout(ioJson).Value(iValue); }

// , "key": the value that follows
void AppendKey(const char* iKey, std::string& ioJson)
{
    ioJson += ", ";
    JsonLayout(ioJson).Key(iKey);
}

// A name that is not UTF-8, shown so that no two names get the same text.
void AppendPathShown(const std::string& iPath, std::string& ioShown)
{
    for (std::size_t at = 0; at < iPath.size(); ++at) {
        const std::size_t length = Utf8SequenceLength(iPath, at);
        const unsigned char c = static_cast<unsigned char>(iPath[at]);
        if (c == '\\') {
            ioShown += "\\\\";
        } else if (c < 0x80 || length > 0) {
            ioShown.append(iPath, at, std::max<std::size_t>(length, 1));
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
    const bool utf8 = IsUtf8(iPath);
    ioLayout.Key("path");
    ioLayout.Value(utf8 ? iPath : PathShown(iPath));
    if (utf8)
        return;
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : iPath) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    ioLayout.Member("path_hex", hex);
}

// , "key": [ item, item ] with one item a line.
template <typename Item, typename Write>
void AppendArray(const char* iKey, const std::vector<Item>& iItems, const Write& iWrite, std::string& ioJson)
{
    AppendKey(iKey, ioJson);
    ioJson += '[';
    JsonLayout layout(ioJson);
    for (std::size_t index = 0; index < iItems.size(); ++index) {
        ioJson += index == 0 ? "\n  " : ",\n  ";
        ioJson += '{';
        iWrite(iItems[index], layout);
        ioJson += '}';
    }
    ioJson += iItems.empty() ? "]" : "\n ]";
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
    ioLayout.Member("name", Text(iEntry._Entry._Name));
    if (iEntry._Entry._Kind == EntryKind::Subst)
        ioLayout.Member("replacement", Text(iEntry._Entry._Replacement));
    ioLayout.Member("param_file", Text(iEntry._Entry._ParamFile));
    ioLayout.Member("line", iEntry._Entry._Line);
    ioLayout.Member("occurrences", iEntry._Occurrences);
    ioLayout.Member("files", iEntry._Files);
}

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
    layout.Member("before", Text(iItem._Before));
    layout.Member("after", Text(iItem._After));
    layout.Member("message", Text(iItem._Message));
    if (iItem._Fixed)
        layout.Member("fixed", true);
    ioJson += '}';
}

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
    AppendMembers(head, json);
    AppendKey("warnings", json);
    json += '[';  // the object goes on after the warnings
    return json;
}

bool IsUtf8(const std::string& iText)
{
    for (std::size_t at = 0; at < iText.size(); ++at) {
        if (static_cast<unsigned char>(iText[at]) < 0x80)
            continue;
        const std::size_t length = Utf8SequenceLength(iText, at);
        if (length == 0)
            return false;
        at += length - 1;
    }
    return true;
}

std::string PathShown(const std::string& iPath)
{
    if (IsUtf8(iPath))
        return iPath;
    std::string shown;
    AppendPathShown(iPath, shown);
    return shown;
}

std::string PathMembers(const std::string& iPath)
{
    std::string members;
    JsonLayout layout(members);
    WritePath(iPath, layout);
    return members;
}

std::string TablesFingerprint(const ParamEntries& iEntries)
{
    std::uint64_t hash = kFnv1aStart;
    for (const ParamEntry& entry : iEntries) {
        const char head[2] = {static_cast<char>('0' + static_cast<int>(entry._Kind)),
                              entry._Public ? 'p' : '-'};
        hash = Fnv1a(std::string_view(head, sizeof head), hash);
        // Each text after its length, so that no two lists give the same bytes.
        for (const std::string* text : {&entry._Name, &entry._Replacement}) {
            const std::uint64_t length = text->size();
            char lengthBytes[sizeof length];
            for (std::size_t index = 0; index < sizeof length; ++index)
                lengthBytes[index] = static_cast<char>(length >> (8 * index));
            hash = Fnv1a(std::string_view(lengthBytes, sizeof lengthBytes), hash);
            hash = Fnv1a(*text, hash);
        }
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

const char* WarningSeparator(std::size_t iWarningsBefore) { return iWarningsBefore == 0 ? "\n  " : ",\n  "; }

std::string JsonString(const std::string& iText) { return Text(iText).dump(); }

void AppendWarningItem(const WarningItem& iItem, std::string& ioFragment)
{
    if (!ioFragment.empty())
        ioFragment += ",\n  ";
    WriteWarning(iItem, ioFragment);
}

std::string ReportTail(const RunReport& iReport)
{
    std::string json = iReport.WarningCount() == 0 ? "]" : "\n ]";
    json.reserve(256 * (iReport._Files.size() + iReport._Entries.size()));
    AppendKey("totals", json);
    AppendValue(Json{{"files_scanned", iReport._FilesScanned},
                     {"files_changed", iReport._FilesChanged},
                     {"replacements", iReport._Replacements},
                     {"warnings", iReport.WarningCount()}},
                json);
    AppendArray("files", iReport._Files, WriteFile, json);
    AppendArray("entries", iReport._Entries, WriteEntry, json);
    if (!iReport._Fixes.empty()) {
        Json fixes = Json::object();
        for (const ReportFix& fix : iReport._Fixes)
            fixes[fix._Check] = fix._Count;
        AppendKey("fixes", json);
        AppendValue(fixes, json);
    }
    json += "}\n";
    return json;
}

std::string ReportJson(const RunReport& iReport)
{
    std::string json = ReportHead(iReport);
    json.reserve(512 * iReport._Warnings.size());
    for (std::size_t index = 0; index < iReport._Warnings.size(); ++index) {
        json += WarningSeparator(index);
        WriteWarning(iReport._Warnings[index], json);
    }
    return json + ReportTail(iReport);
}

}  // namespace zorkrn_migrate
