// ReportCheck.cpp - the schema of the report, checked with nlohmann-json,
// and the report's agreement with itself.
#include "audit/ReportCheck.h"

#include "FileReading.h"
#include "Messages.h"
#include "Utf8Sequence.h"
#include "audit/LeftContexts.h"
#include "audit/RiskyHits.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <initializer_list>
#include <stdexcept>
#include <unordered_set>

namespace zorkrn_migrate {

namespace {

using Json = nlohmann::json;

// The document breaks the schema.
struct NoReport : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The document keeps the schema, but its numbers disagree.
struct Contradiction : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Members of the document itself are asked for with an empty iObject and come out bare, as "mode";
// nested ones come out as "shard.count".
std::string Where(const std::string& iObject, const char* iKey)
{
    return iObject.empty() ? iKey : iObject + "." + iKey;
}

// The index counts from 0, so the second warning is "warnings[1]".
std::string Item(const char* iArray, std::size_t iIndex)
{
    return std::string(iArray) + "[" + std::to_string(iIndex) + "]";
}

// An object with iRequired keys, and iOptional ones, and no other.
const Json& Object(const Json& iValue, const std::string& iWhere,
                   std::initializer_list<const char*> iRequired,
                   std::initializer_list<const char*> iOptional = {})
{
    if (!iValue.is_object())
        throw NoReport((iWhere.empty() ? "the document" : iWhere) + " is no object");
    // The readers below fetch members with at(), which throws the library's own exception for a
    // missing key. Checking the required keys here first gives a message that names the full
    // place.
    for (const char* key : iRequired)
        if (!iValue.contains(key))
            throw NoReport("no " + Where(iWhere, key));
    for (const auto& member : iValue.items()) {
        bool known = false;
        // A key outside both lists is refused, so a misspelled optional key is an error and not
        // silently passed over. A new key in the report must therefore be added to the list of its
        // object here too.
        for (const auto keys : {iRequired, iOptional})
            for (const char* key : keys)
                known = known || member.key() == key;
        if (!known)
            throw NoReport("unknown key " + Where(iWhere, member.key().c_str()));
    }
    return iValue;
}

// The key must be one that Object has already required or the caller has tested for.
const Json& Array(const Json& iObject, const std::string& iWhere, const char* iKey)
{
    const Json& value = iObject.at(iKey);
    if (!value.is_array())
        throw NoReport(Where(iWhere, iKey) + " is no array");
    return value;
}

// A whole number from iLeast to iMost: not negative, fractional or beyond.
std::size_t Count(const Json& iObject, const std::string& iWhere, const char* iKey, std::size_t iLeast = 0,
                  std::size_t iMost = SIZE_MAX)
{
    const Json& value = iObject.at(iKey);
    // The parser stores a whole number without a sign as unsigned, so -1 and 1.0 both fail the
    // first test, and get is not reached for other types. With iLeast 1 and iMost 4, a 5 gives "is
    // 5, not a whole number from 1 to 4".
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() < iLeast ||
        value.get<std::uint64_t>() > iMost)
        throw NoReport(Where(iWhere, iKey) + " is " + value.dump() + ", not a whole number from " +
                       std::to_string(iLeast) + (iMost == SIZE_MAX ? "" : " to " + std::to_string(iMost)));
    return value.get<std::size_t>();
}

std::string Text(const Json& iObject, const std::string& iWhere, const char* iKey, bool iNonEmpty = false)
{
    const Json& value = iObject.at(iKey);
    if (!value.is_string() || (iNonEmpty && value.get_ref<const std::string&>().empty()))
        throw NoReport(Where(iWhere, iKey) + " is " + value.dump() + ", not a" +
                       (iNonEmpty ? " non-empty" : "") + " string");
    return value.get<std::string>();
}

bool Boolean(const Json& iObject, const std::string& iWhere, const char* iKey)
{
    const Json& value = iObject.at(iKey);
    if (!value.is_boolean())
        throw NoReport(Where(iWhere, iKey) + " is " + value.dump() + ", not true or false");
    return value.get<bool>();
}

// Upper-case letters give -1 like any other character, so a byte has just one accepted spelling.
int HexDigit(char iDigit)
{
    if (iDigit >= '0' && iDigit <= '9')
        return iDigit - '0';
    return iDigit >= 'a' && iDigit <= 'f' ? iDigit - 'a' + 10 : -1;
}

// The file name of "path" and "path_hex", as its bytes.
std::string PathOf(const Json& iObject, const std::string& iWhere)
{
    // "path" is the name as shown. Without "path_hex" it is also the name itself; with it, the
    // bytes decoded below are the name and "path" serves as a cross-check.
    const std::string shown = Text(iObject, iWhere, "path", true);
    if (!iObject.contains("path_hex"))
        return shown;
    const std::string hex = Text(iObject, iWhere, "path_hex", true);
    std::string bytes;
    // Both a bad digit and an odd last digit end the loop early, and the length test after it
    // catches either: "c3f" yields one byte, and 1 * 2 is not 3.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        const int high = HexDigit(hex[at]);
        const int low = HexDigit(hex[at + 1]);
        if (high < 0 || low < 0)
            break;
        // "e9" becomes 14 * 16 + 9 = 233.
        bytes += static_cast<char>(high * 16 + low);
    }
    if (bytes.size() * 2 != hex.size())
        throw NoReport(Where(iWhere, "path_hex") + " is no even count of lower-case hexadecimal digits");
    // "path_hex" may stand only for a name that is not UTF-8, and showing its bytes must give
    // exactly "path". Both are well-formed values that disagree, hence a Contradiction and not a
    // NoReport.
    if (IsUtf8(bytes) || PathShown(bytes) != shown)
        throw Contradiction(Where(iWhere, "path_hex") + " is not the name that " + Where(iWhere, "path") +
                            " shows");
    return bytes;
}

ParamEntry EntryOf(const Json& iEntry, const std::string& iWhere)
{
    // "occurrences" and "files" are required here but read by ReadLists, as they are no part of a
    // ParamEntry. "replacement" is optional at this point because whether it must stand depends on
    // the kind, which is read next.
    Object(iEntry, iWhere, {"kind", "name", "param_file", "line", "occurrences", "files"}, {"replacement"});
    ParamEntry entry;
    if (!KindOfName(Text(iEntry, iWhere, "kind"), entry._Kind))
        throw NoReport(Where(iWhere, "kind") + " is " + iEntry.at("kind").dump() + ", no kind of entry");
    entry._Name = Text(iEntry, iWhere, "name", true);
    // The replacement may be empty but not absent: for a missing key, at() inside Text throws, and
    // ReadReport turns that into its "is no report" message.
    if (entry._Kind == EntryKind::Subst)
        entry._Replacement = Text(iEntry, iWhere, "replacement");
    else if (iEntry.contains("replacement"))
        throw NoReport(Where(iWhere, "replacement") + " stands in an entry that is no [subst]");
    entry._ParamFile = Text(iEntry, iWhere, "param_file", true);
    // The upper limit INT_MAX keeps the cast to int from changing the value.
    entry._Line = static_cast<int>(Count(iEntry, iWhere, "line", 1, INT_MAX));
    return entry;
}

std::string CheckOf(const Json& iWarning, const std::string& iWhere)
{
    const std::string name = Text(iWarning, iWhere, "check");
    for (Check check : kRunTimeChecks)
        if (name == CheckName(check))
            return name;
    // This check is accepted besides those of kRunTimeChecks.
    if (name == CheckName(Check::IncludeNotSelected))
        return name;
    throw NoReport(Where(iWhere, "check") + " is " + iWarning.at("check").dump() +
                   ", no run-time check nor include-not-selected");
}

// "left": the contexts of --leave, each once, in the order comments,
// strings, includes.
void ReadLeft(const Json& iJson, RunReport& oReport)
{
    // No "left" means a run without --leave, and _Left stays as it was.
    if (!iJson.contains("left"))
        return;
    const Json& left = Array(iJson, "", "left");
    LeftContexts all;
    // With all three contexts on, LeftContextNames gives the full list of names, whose order the
    // loop below enforces.
    all._Comments = all._Strings = all._Includes = true;
    const std::vector<std::string> names = LeftContextNames(all);
    std::size_t next = 0;  // the first name that may still follow
    for (std::size_t index = 0; index < left.size(); ++index) {
        const std::string where = Item("left", index);
        const std::string name = left[index].is_string() ? left[index].get<std::string>() : "";
        // The search starts behind the last match, so one scan refuses unknown, repeated and
        // misordered names alike. After "strings" at index 1, next is 2, and neither "comments"
        // nor a second "strings" is found any more. An item that is no string was turned into ""
        // and matches nothing.
        std::size_t found = next;
        while (found < names.size() && names[found] != name)
            ++found;
        if (found == names.size())
            throw NoReport(where + " is " + left[index].dump() +
                           ", not one of \"comments\", \"strings\", \"includes\" after those before it");
        oReport._Left.push_back(name);
        next = found + 1;
    }
    if (left.empty())
        throw NoReport("left is empty: it stands only for a run with --leave");
}

std::string SeverityOf(const Json& iWarning, const std::string& iWhere)
{
    const std::string name = Text(iWarning, iWhere, "severity");
    for (Severity severity : {Severity::Error, Severity::Warning, Severity::Note})
        if (name == SeverityName(severity))
            return name;
    throw NoReport(Where(iWhere, "severity") + " is " + iWarning.at("severity").dump() +
                   ", not \"error\", \"warning\" or \"note\"");
}

void ReadRun(const Json& iJson, RunReport& oReport)
{
    const Json& shard = Object(iJson.at("shard"), "shard", {"index", "count"});
    // The count is read before the index because it is the upper limit of the index: shards count
    // from 1, so with a count of 4 the index may be 1 to 4.
    oReport._ShardCount = static_cast<unsigned>(Count(shard, "shard", "count", 1, UINT_MAX));
    oReport._ShardIndex = static_cast<unsigned>(Count(shard, "shard", "index", 1, oReport._ShardCount));
    const std::string mode = Text(iJson, "", "mode");
    if (mode != "normal" && mode != "protected")
        throw NoReport("mode is " + iJson.at("mode").dump() + ", not \"normal\" or \"protected\"");
    oReport._ProtectedMode = mode == "protected";
    ReadLeft(iJson, oReport);
    oReport._TablesFingerprint = Text(iJson, "", "tables");
    // Both the length and the digits must fit. The loop alone would accept an empty text, since it
    // has no digit to object to.
    bool hex = oReport._TablesFingerprint.size() == 16;
    for (const char digit : oReport._TablesFingerprint)
        hex = hex && HexDigit(digit) >= 0;
    if (!hex)
        throw NoReport("tables is " + iJson.at("tables").dump() + ", not 16 lower-case hexadecimal digits");
}

void ReadWarning(const Json& iWarning, std::size_t iIndex, const WarningTaker& iTake)
{
    const std::string where = Item("warnings", iIndex);
    const Json& warning =
        Object(iWarning, where, {"check", "path", "line", "column", "severity", "before", "after", "message"},
               {"path_hex", "fixed"});
    // "fixed" may be left out or be true, but not false. That is why the mere presence of the key
    // can stand for its value when the warning is built below.
    if (warning.contains("fixed") && !Boolean(warning, where, "fixed"))
        throw NoReport(Where(where, "fixed") + " is false: it stands only for a fixed hit");
    // The members of a braced list are evaluated from left to right, so the first wrong one in
    // this order is the one reported. iTake is not called unless the whole item has passed.
    iTake(ReportWarning{CheckOf(warning, where), PathOf(warning, where), Count(warning, where, "line", 1),
                        Count(warning, where, "column", 1), SeverityOf(warning, where),
                        Text(warning, where, "before"), Text(warning, where, "after"),
                        Text(warning, where, "message", true), warning.contains("fixed")});
}

// The document, but for the items of its "warnings", which go to iTake as
// each is parsed (oWarningCount counts them): the parsed document of a
// large report would hold several times its size. What is wrong with the first item that is
// wrong goes to oWarningProblem, told where the checks of the whole
// document come to the warnings.
Json ParseReport(const char* iBegin, const char* iEnd, const WarningTaker& iTake, std::size_t& oWarningCount,
                 std::string& oWarningProblem)
{
    // These two variables live across the callback's calls and tell where the parser stands: the
    // last key of the document itself, and whether its "warnings" array is open.
    bool inWarnings = false;
    std::string key;
    return Json::parse(iBegin, iEnd, [&](int iDepth, Json::parse_event_t iEvent, Json& ioParsed) {
        using Event = Json::parse_event_t;
        // The document's own keys, and the arrays that are their values, come at depth 1. Keys
        // further down are ignored, so a nested member named "warnings" does not start the
        // streaming.
        if (iDepth == 1 && iEvent == Event::key)
            key = ioParsed.get<std::string>();
        else if (iDepth == 1 && (iEvent == Event::array_start || iEvent == Event::array_end))
            inWarnings = iEvent == Event::array_start && key == "warnings";
        else if (inWarnings && iDepth == 2 &&
                 (iEvent == Event::object_end || iEvent == Event::array_end || iEvent == Event::value)) {
            // After the first wrong item the rest are neither read nor handed on, but they are
            // still dropped below.
            if (oWarningProblem.empty()) {
                try {
                    ReadWarning(ioParsed, oWarningCount, iTake);
                    // Counting after the item was taken makes oWarningCount the index of the item
                    // being read, so the messages name the right "warnings[n]".
                    ++oWarningCount;
                } catch (const NoReport& problem) {
                    // The problem is held back so that faults in the parts that FillReport reads
                    // before the warnings are told first. A Contradiction, which PathOf can throw,
                    // is not caught here and ends the parse at once.
                    oWarningProblem = problem.what();
                }
            }
            // Returning false makes the parser discard the item, so the document ends up with an
            // empty "warnings" array however long the report is.
            return false;
        }
        return true;
    });
}

void ReadLists(const Json& iJson, const std::string& iWarningProblem, RunReport& oReport)
{
    const Json& files = Array(iJson, "", "files");
    for (std::size_t index = 0; index < files.size(); ++index) {
        const std::string where = Item("files", index);
        const Json& file = Object(files[index], where, {"path", "changed", "replacements"}, {"path_hex"});
        oReport._Files.push_back(ReportFile{PathOf(file, where), Boolean(file, where, "changed"),
                                            Count(file, where, "replacements")});
    }
    const Json& entries = Array(iJson, "", "entries");
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const std::string where = Item("entries", index);
        // The entry is read first, as EntryOf checks the keys that the two counts on the next
        // lines then fetch.
        ParamEntry entry = EntryOf(entries[index], where);
        oReport._Entries.push_back(ReportEntry{std::move(entry), Count(entries[index], where, "occurrences"),
                                               Count(entries[index], where, "files")});
    }
    Array(iJson, "", "warnings");  // its items were read as they were parsed
    // The place where the list would have been read in document order of the checks: after the
    // files and entries, before the fixes.
    if (!iWarningProblem.empty())
        throw NoReport(iWarningProblem);
}

void ReadFixes(const Json& iJson, RunReport& oReport)
{
    if (!iJson.contains("fixes"))
        return;
    const Json& fixes = Object(iJson.at("fixes"), "fixes", {}, {"new-subst-key", "new-not-called"});
    // Object has refused any other key, so what is left are the known checks. nlohmann::json keeps
    // its keys sorted, so _Fixes gets "new-not-called" before "new-subst-key", whatever their
    // order in the file.
    for (const auto& fix : fixes.items())
        oReport._Fixes.push_back(ReportFix{fix.key(), Count(fixes, "fixes", fix.key().c_str())});
}

void FillReport(const Json& iJson, const std::string& iWarningProblem, RunReport& oReport)
{
    Object(iJson, "", {"version", "shard", "mode", "tables", "warnings", "totals", "files", "entries"},
           {"fixes", "left"});
    // The comparison is between JSON values, so a version written as a string differs too and is
    // refused. It comes before any other member is read.
    if (iJson.at("version") != RunReport::kVersion)
        throw NoReport("version " + iJson.at("version").dump() + ", not " +
                       std::to_string(RunReport::kVersion));
    ReadRun(iJson, oReport);
    const Json& totals =
        Object(iJson.at("totals"), "totals", {"files_scanned", "files_changed", "replacements", "warnings"});
    oReport._FilesScanned = Count(totals, "totals", "files_scanned");
    oReport._FilesChanged = Count(totals, "totals", "files_changed");
    oReport._Replacements = Count(totals, "totals", "replacements");
    oReport._StreamedWarnings = Count(totals, "totals", "warnings");  // checked against the list below
    ReadLists(iJson, iWarningProblem, oReport);
    ReadFixes(iJson, oReport);
}

// Produces texts such as "totals.files_changed is 3, but the files changed are 2"; iCounted must
// therefore read on into the number.
void Agree(const char* iTotal, std::size_t iTotalValue, const std::string& iCounted,
           std::size_t iCountedValue)
{
    if (iTotalValue != iCountedValue)
        throw Contradiction(std::string("totals.") + iTotal + " is " + std::to_string(iTotalValue) +
                            ", but " + iCounted + " " + std::to_string(iCountedValue));
}

void CheckEntries(const RunReport& iReport)
{
    std::size_t occurrences = 0;
    for (std::size_t index = 0; index < iReport._Entries.size(); ++index) {
        const ReportEntry& entry = iReport._Entries[index];
        const std::string where = Item("entries", index);
        // A file counted for an entry holds at least one of its replacements, so files cannot
        // outnumber occurrences: 2 in 3 files is refused, and so is 0 in 1 file. The last test
        // refuses the reverse, 5 replacements in 0 files, while 0 in 0 passes.
        if (entry._Files > entry._Occurrences || entry._Files > iReport._FilesScanned ||
            (entry._Occurrences > 0 && entry._Files == 0))
            throw Contradiction(where + " made " + std::to_string(entry._Occurrences) + " replacements in " +
                                std::to_string(entry._Files) + " files");
        if (entry._Entry._Kind == EntryKind::LetterNoSubst && entry._Occurrences > 0)
            throw Contradiction(where + " is a [letter_no_subst] entry, which makes no replacement");
        // The sum is an upper bound test, not an equality: entries that add up to less than
        // totals.replacements pass. AddCount comes first, so a sum that would wrap around is
        // refused before it is compared.
        if (!AddCount(occurrences, entry._Occurrences) || occurrences > iReport._Replacements)
            throw Contradiction("the entries make more replacements than totals.replacements");
    }
}

// The totals against the lists, each file once.
void CheckAgreement(RunReport& ioReport, std::size_t iWarningCount)
{
    std::size_t changed = 0;
    std::size_t replacements = 0;
    std::unordered_set<std::string> paths;
    for (const ReportFile& file : ioReport._Files) {
        changed += file._Changed ? 1 : 0;
        // A wrapped sum could by chance equal the total, so overflow is a contradiction of its
        // own.
        if (!AddCount(replacements, file._Replacements))
            throw Contradiction("the files' replacements add up beyond any count");
        // The set holds the bytes that PathOf returned, not the shown form, so two different names
        // that happen to be shown alike do not count as one file listed twice.
        if (!paths.insert(file._Path).second)
            throw Contradiction("files lists " + PathShown(file._Path) + " twice");
    }
    Agree("files_scanned", ioReport._FilesScanned, "files lists", ioReport._Files.size());
    Agree("files_changed", ioReport._FilesChanged, "the files changed are", changed);
    Agree("replacements", ioReport._Replacements, "the files' replacements add up to", replacements);
    Agree("warnings", ioReport._StreamedWarnings, "warnings lists", iWarningCount);
    // The field carried totals.warnings from FillReport to the comparison above and is reset now,
    // so a report that passes leaves here with 0 in it.
    ioReport._StreamedWarnings = 0;
    // Comes last because it measures the entries against _FilesScanned and _Replacements, which
    // the calls above have just confirmed.
    CheckEntries(ioReport);
}

}  // namespace

bool AddCount(std::size_t& ioSum, std::size_t iAdded)
{
    // The room left is computed by subtraction, which cannot wrap, whereas ioSum + iAdded could.
    // With ioSum at SIZE_MAX - 2, adding 2 is accepted and adding 3 is not. On false ioSum is
    // unchanged.
    if (iAdded > SIZE_MAX - ioSum)
        return false;
    ioSum += iAdded;
    return true;
}

// An empty result means success, any other text is the message to show. On failure oReport may be
// partly filled, and iTake may already have received the warnings before the fault, so the caller
// must be ready to discard both.
std::string ReadReport(const std::string& iPath, RunReport& oReport, const WarningTaker& iTake)
{
    const int fd = open(iPath.c_str(), O_RDONLY | O_CLOEXEC);
    FileText text;
    // A folder opens, but reading it fails: EISDIR.
    const int failure = fd < 0 ? errno : ReadAll(fd, text);
    // The failure was saved before this call, since close may change errno.
    if (fd >= 0)
        close(fd);
    if (failure != 0)
        return SystemFailure("read", iPath, failure);
    try {
        std::string warningProblem;
        std::size_t warningCount = 0;
        const Json document = ParseReport(text._Bytes.get(), text._Bytes.get() + text._Size, iTake,
                                          warningCount, warningProblem);
        // The schema is checked and oReport filled first; CheckAgreement relies on every list and
        // total being there.
        FillReport(document, warningProblem, oReport);
        CheckAgreement(oReport, warningCount);
    } catch (const Contradiction& contradiction) {
        // Contradiction is also a std::exception, so its handler must stand first. The second one
        // takes NoReport as well as the parser's own errors, such as a syntax error or a missing
        // key.
        return MessageLine(iPath + " contradicts itself: " + contradiction.what());
    } catch (const std::exception& error) {
        return MessageLine(iPath + " is no report of zorkrn-migrate: " + error.what());
    }
    return "";
}

}  // namespace zorkrn_migrate
