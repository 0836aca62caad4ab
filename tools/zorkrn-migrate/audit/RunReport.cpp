// RunReport.cpp - the report as JSON, written by hand: a few fixed keys and
// escaped strings.
#include "RunReport.h"

#include "Fnv1a.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace zorkrn_migrate {

namespace {

void AppendLatin1(unsigned char iByte, std::string& ioJson)
{
    ioJson += static_cast<char>(0xC0 | (iByte >> 6));
    ioJson += static_cast<char>(0x80 | (iByte & 0x3F));
}

// The printable ASCII characters other than '"' and '\\' stand for
// themselves in a JSON string.
struct PlainChars {
    bool _Plain[256] = {};
    PlainChars()
    {
        for (int code = 0x20; code < 0x7F; ++code)
            _Plain[code] = code != '"' && code != '\\';
    }
};
const PlainChars kPlain;

void AppendEscaped(const std::string& iText, std::size_t& ioAt, std::string& ioJson)
{
    const unsigned char c = static_cast<unsigned char>(iText[ioAt]);
    if (c == '"' || c == '\\') {
        ioJson += '\\';
        ioJson += static_cast<char>(c);
    } else if (c == '\n') {
        ioJson += "\\n";
    } else if (c == '\t') {
        ioJson += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        ioJson += escape;
    } else if (const std::size_t length = Utf8SequenceLength(iText, ioAt)) {
        ioJson.append(iText, ioAt, length);
        ioAt += length - 1;
    } else {
        AppendLatin1(c, ioJson);
    }
}

void AppendString(const std::string& iText, std::string& ioJson)
{
    ioJson += '"';
    std::size_t at = 0;
    while (at < iText.size()) {
        std::size_t plainEnd = at;
        while (plainEnd < iText.size() && kPlain._Plain[static_cast<unsigned char>(iText[plainEnd])])
            ++plainEnd;
        ioJson.append(iText, at, plainEnd - at);
        if (plainEnd == iText.size())
            break;
        at = plainEnd;
        AppendEscaped(iText, at, ioJson);
        ++at;
    }
    ioJson += '"';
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
void AppendPathMembers(const std::string& iPath, std::string& ioJson)
{
    ioJson += "\"path\": ";
    if (IsUtf8(iPath)) {
        AppendString(iPath, ioJson);
        return;
    }
    std::string shown;
    AppendPathShown(iPath, shown);
    AppendString(shown, ioJson);
    ioJson += ", \"path_hex\": \"";
    static const char kDigits[] = "0123456789abcdef";
    for (const char c : iPath) {
        ioJson += kDigits[static_cast<unsigned char>(c) >> 4];
        ioJson += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    ioJson += '"';
}

class JsonObject {
public:
    explicit JsonObject(std::string& ioJson) : _Json(ioJson) { _Json += '{'; }
    // The rest of an object whose '{' and first keys were written before.
    struct Continued {};
    JsonObject(std::string& ioJson, Continued) : _Json(ioJson), _First(false) {}
    ~JsonObject() { _Json += '}'; }
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    // The keys are the report's own plain names: no escaping.
    std::string& Key(const char* iKey)
    {
        Separate();
        _Json += '"';
        _Json += iKey;
        _Json += "\": ";
        return _Json;
    }
    void Add(const char* iKey, const std::string& iValue) { AppendString(iValue, Key(iKey)); }
    void Add(const char* iKey, std::size_t iValue)
    {
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, iValue);
        Key(iKey).append(digits, end.ptr);
    }
    void Add(const char* iKey, bool iValue) { Key(iKey) += iValue ? "true" : "false"; }
    // Members already written as JSON, "key": value, ...
    void AddMembers(const std::string& iMembers) { Separate() += iMembers; }
    void AddPath(const std::string& iPath) { AppendPathMembers(iPath, Separate()); }

private:
    std::string& Separate()
    {
        if (!_First)
            _Json += ", ";
        _First = false;
        return _Json;
    }

    std::string& _Json;
    bool _First = true;
};

// "key": [ item, item ] with one item a line.
template <typename Item, typename Write>
void AddArray(JsonObject& ioObject, const char* iKey, const std::vector<Item>& iItems, const Write& iWrite)
{
    std::string& json = ioObject.Key(iKey);
    json += '[';
    for (std::size_t index = 0; index < iItems.size(); ++index) {
        json += index == 0 ? "\n  " : ",\n  ";
        iWrite(iItems[index], json);
    }
    json += iItems.empty() ? "]" : "\n ]";
}

void WriteFile(const ReportFile& iFile, std::string& ioJson)
{
    JsonObject file(ioJson);
    file.AddPath(iFile._Path);
    file.Add("changed", iFile._Changed);
    file.Add("replacements", iFile._Replacements);
}

void WriteEntry(const ReportEntry& iEntry, std::string& ioJson)
{
    JsonObject entry(ioJson);
    entry.Add("kind", std::string(KindName(iEntry._Entry._Kind)));
    entry.Add("name", iEntry._Entry._Name);
    if (iEntry._Entry._Kind == EntryKind::Subst)
        entry.Add("replacement", iEntry._Entry._Replacement);
    entry.Add("param_file", iEntry._Entry._ParamFile);
    entry.Add("line", static_cast<std::size_t>(iEntry._Entry._Line));
    entry.Add("occurrences", iEntry._Occurrences);
    entry.Add("files", iEntry._Files);
}

void WriteWarning(const WarningItem& iItem, std::string& ioJson)
{
    JsonObject warning(ioJson);
    warning.Key("check") += iItem._CheckJson;
    warning.AddMembers(iItem._PathMembers);
    warning.Add("line", iItem._Line);
    warning.Add("column", iItem._Column);
    warning.Add("severity", std::string(iItem._Severity));
    warning.Add("before", iItem._Before);
    warning.Add("after", iItem._After);
    warning.Add("message", iItem._Message);
    if (iItem._Fixed)
        warning.Add("fixed", true);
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
    std::string json;
    {
        JsonObject report(json);
        report.Add("version", static_cast<std::size_t>(RunReport::kVersion));
        {
            JsonObject shard(report.Key("shard"));
            shard.Add("index", static_cast<std::size_t>(iReport._ShardIndex));
            shard.Add("count", static_cast<std::size_t>(iReport._ShardCount));
        }
        report.Add("mode", std::string(iReport._ProtectedMode ? "protected" : "normal"));
        if (!iReport._Left.empty()) {
            std::string& left = report.Key("left");
            left += '[';
            for (std::size_t index = 0; index < iReport._Left.size(); ++index)
                left += (index == 0 ? "" : ", ") + JsonString(iReport._Left[index]);
            left += ']';
        }
        report.Add("tables", iReport._TablesFingerprint);
        report.Key("warnings") += '[';
    }
    json.pop_back();  // the object goes on after the warnings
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
    AppendPathMembers(iPath, members);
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

std::string JsonString(const std::string& iText)
{
    std::string json;
    AppendString(iText, json);
    return json;
}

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
    {
        JsonObject report(json, JsonObject::Continued());
        {
            std::string& totalsJson = report.Key("totals");
            JsonObject totals(totalsJson);
            totals.Add("files_scanned", iReport._FilesScanned);
            totals.Add("files_changed", iReport._FilesChanged);
            totals.Add("replacements", iReport._Replacements);
            totals.Add("warnings", iReport.WarningCount());
        }
        AddArray(report, "files", iReport._Files, WriteFile);
        AddArray(report, "entries", iReport._Entries, WriteEntry);
        if (!iReport._Fixes.empty()) {
            JsonObject fixes(report.Key("fixes"));
            for (const ReportFix& fix : iReport._Fixes)
                fixes.Add(fix._Check.c_str(), fix._Count);
        }
    }
    json += '\n';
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
