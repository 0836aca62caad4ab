// SarifLog.cpp - the log's tool, its results as the run goes, its invocation.
#include "sarif/SarifLog.h"

#include "FileReading.h"
#include "JsonText.h"
#include "Messages.h"
#include "Options.h"
#include "sarif/SarifResult.h"
#include "sarif/SarifText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace zorkrn_migrate {

namespace {

// The results go to the log's file in pieces of about this size.
constexpr std::size_t kBufferSize = 1 << 20;

// Written into the log as its "$schema" member; nothing here fetches it.
const char* const kSchema =
    "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json";

// The folder of the documents installed with the tool, as a file: URI, found
// from the tool's own place as the git module is; "" when it is not there.
std::string DocumentsUri()
{
    // The overload with an error code does not throw, so a run where /proc cannot be read goes on
    // without links to the documents.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "";
    const std::filesystem::path folder =
        (program.parent_path() / ZORKRN_DOCS_FROM_PROGRAM).lexically_normal();
    struct stat status;
    // A file known by name is looked for, not just the folder, so that no rule gets a helpUri that
    // leads nowhere.
    if (stat((folder / "checks.md").c_str(), &status) != 0)
        return "";
    return FolderUri(folder.string());
}

// "new-not-called" as "NewNotCalled".
std::string PascalCase(const char* iName)
{
    // The first letter and each one after a '-' are raised by the distance between 'a' and 'A'.
    // That holds for lower-case ASCII letters alone, so each word of a check's name must begin
    // with one.
    std::string name;
    bool upper = true;
    for (const char* at = iName; *at != '\0'; ++at) {
        if (*at == '-') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(*at - 'a' + 'A') : *at;
        upper = false;
    }
    return name;
}

// One check's row as a rule of the tool. The short text is the description up to its first ": ",
// or all of it when there is none, since find() then gives npos and substr() takes the rest. The
// severity inside comments and literals is told in the full text when it differs, because the
// default level holds just the one for code.
Json Rule(const CheckRow& iRow, const std::string& iDocuments)
{
    const std::string description = iRow._Description;
    std::string full = description;
    if (iRow._InText != iRow._InCode)
        full += std::string(" (a ") + SeverityName(iRow._InText) + " inside a comment or literal)";
    Json rule;
    rule["id"] = iRow._Name;
    rule["name"] = PascalCase(iRow._Name);
    rule["shortDescription"]["text"] = Sentence(description.substr(0, description.find(": ")));
    rule["fullDescription"]["text"] = Sentence(full);
    if (!iDocuments.empty())
        rule["helpUri"] = iDocuments + "checks.md#" + iRow._Name;
    rule["help"]["text"] = Sentence(full);
    rule["help"]["markdown"] = "`" + std::string(iRow._Name) + "` (" + SeverityName(iRow._InCode) +
                               "): " + Sentence(full) + " See checks.md in the tool's documents.";
    rule["defaultConfiguration"]["level"] = SeverityName(iRow._InCode);
    return rule;
}

// The rules go in by the number of their Check, without gaps. The ruleIndex of a result and the
// descriptor index of an override are that same number, so leaving out or moving a rule here would
// make them point to another one.
Json Driver()
{
    const std::string documents = DocumentsUri();
    Json driver;
    driver["name"] = "zorkrn-migrate";
    driver["version"] = ZORKRN_MIGRATE_VERSION;
    driver["semanticVersion"] = ZORKRN_MIGRATE_VERSION;
    if (!documents.empty())
        driver["informationUri"] = documents + "checks.md";
    driver["rules"] = Json::array();
    for (std::size_t index = 0; index < kCheckCount; ++index)
        driver["rules"].push_back(Rule(RowOf(static_cast<Check>(index)), documents));
    return driver;
}

// The log up to its first result. The run's members before the results are
// written as dump() writes them, without blanks.
std::string Head()
{
    Json log;
    log["$schema"] = kSchema;
    log["version"] = "2.1.0";
    Json run;
    run["tool"]["driver"] = Driver();
    char folder[PATH_MAX];
    // When the folder cannot be had, the base stays undefined in the log, but relative URIs still
    // name it.
    if (getcwd(folder, sizeof folder) != nullptr)
        run["originalUriBaseIds"][kSourceRootBase]["uri"] = FolderUri(folder);
    run["columnKind"] = "unicodeCodePoints";
    // The layout appends to head, and the lines below append to it directly as well, so their
    // order is the order of the log's text.
    std::string head = "{";
    JsonLayout layout(head);
    layout.Members(log);
    layout.NextKey("runs");
    head += "[\n " + run.dump();
    head.pop_back();  // the run goes on with its results
    layout.NextKey("results");
    return head + '[';
}

// The checks whose configuration the command line changed: off, or an error
// (--fatal; --strict for a warning in code).
Json ConfigurationOverrides(const WarningChoice& iChoice)
{
    // Off is looked at first, so a check that is both off and fatal is listed as off alone. A
    // check that runs with its default level gets no item; the index in an item is therefore the
    // check's number and not the item's place in this list.
    Json overrides = Json::array();
    for (std::size_t index = 0; index < kCheckCount; ++index) {
        const CheckRow& row = RowOf(static_cast<Check>(index));
        Json configuration;
        if (!iChoice._Enabled.test(index))
            configuration["enabled"] = false;
        else if (iChoice._Fatal.test(index) || (iChoice._Strict && row._InCode == Severity::Warning))
            configuration["level"] = "error";
        else
            continue;
        Json item;
        item["descriptor"]["id"] = row._Name;
        item["descriptor"]["index"] = index;
        item["configuration"] = configuration;
        overrides.push_back(item);
    }
    return overrides;
}

// Any other status counts as success, also a non-zero one: the run did its work, whatever it
// found.
bool ExecutionSucceeded(int iExitStatus)
{
    return iExitStatus != kExitUsage && iExitStatus != kExitFileFailed && iExitStatus != kExitParamFile;
}

}  // namespace

SarifLog::SarifLog(std::string iPath) : _Path(std::move(iPath)) {}

// A line of 0 or less means that the hit has no place within its file, and no region is written.
// The column comes in bytes and is turned into characters with the file's text; if that cannot be
// read, the byte column stands.
void SarifLog::AddHit(Check iCheck, Severity iLevel, const std::string& iPath, int iLine, int iColumn,
                      const std::string& iMessage)
{
    SarifPlace place{iPath, false, TextRegion(), false};
    place._HasRegion = iLine > 0;
    // Raised to 1 before the cast, as a negative int would become a huge unsigned number.
    place._Region._StartLine = place._Region._EndLine = static_cast<std::size_t>(std::max(iLine, 1));
    place._Region._StartColumn = static_cast<std::size_t>(std::max(iColumn, 1));
    // Column 1 is the same in bytes and in characters, so the file need not be read for it.
    if (iColumn > 1 && NamesAFile(iPath)) {
        if (iPath != _ReadPath) {
            FileText text;
            // Set before the reading, so that a file that failed is not tried again for its next
            // hit.
            _ReadPath = iPath;
            _ReadOk = ReadFileText(iPath.c_str(), text) == 0;
            _ReadText.assign(_ReadOk ? text._Bytes.get() : "", _ReadOk ? text._Size : 0);
        }
        if (_ReadOk) {
            LineFinder lines(_ReadText);
            // With a two-byte character at the start of the line, byte column 3 is offset 2 of
            // that line and becomes character column 2.
            const std::size_t offset = lines.OffsetOf(place._Region._StartLine, place._Region._StartColumn);
            place._Region = lines.RegionOfBytes(offset, 0);
        }
    }
    std::string item;
    AppendSarifResult(iCheck, iLevel, place, iMessage, item);
    AddResults(item);
}

// Changes no member of the log: the text goes to ioItems, for AddResults to take later. One
// LineFinder serves all the hits, so hits in text order need one pass over the source.
void SarifLog::AppendFileHits(const std::string& iPath, std::string_view iSource,
                              const std::vector<LoggedHit>& iHits, std::string& ioItems) const
{
    LineFinder lines(iSource);
    for (const LoggedHit& hit : iHits)
        AppendSarifResult(*hit._pHit, hit._Level, iPath, lines, ioItems);
}

void SarifLog::AddResults(const std::string& iItems)
{
    if (iItems.empty() || !IsOn())
        return;
    // iItems may hold several results with separators between them already; this one parts them
    // from what the log had before.
    _Buffer += ItemSeparator(!_AnyResult);
    _Buffer += iItems;
    _AnyResult = true;
    // Until the log is open the buffer just grows, since nothing may reach the file before the
    // head.
    if (_Output.IsOpen() && _Buffer.size() >= kBufferSize)
        Flush();
}

std::string SarifLog::Open()
{
    if (!IsOn())
        return "";
    const int failure = _Output.Open(_Path);
    if (failure != 0)
        return SystemFailure("write", ReportName(_Path), failure);
    // Put in front of the results that came before the log was open.
    _Buffer.insert(0, Head());
    return "";
}

void SarifLog::Flush()
{
    _Output.Write(_Buffer.data(), _Buffer.size());
    _Buffer.clear();
}

// Does nothing when the log was not opened. Otherwise it must come after the last AddResults,
// because it closes the list of results.
std::string SarifLog::Finish(int iExitStatus, const WarningChoice& iChoice)
{
    if (!_Output.IsOpen())
        return "";
    Json invocation;
    invocation["executionSuccessful"] = ExecutionSucceeded(iExitStatus);
    invocation["exitCode"] = iExitStatus;
    const Json overrides = ConfigurationOverrides(iChoice);
    if (!overrides.empty())
        invocation["ruleConfigurationOverrides"] = overrides;
    _Buffer += ItemsEnd(!_AnyResult);
    JsonLayout(_Buffer).NextKey("invocations");
    // Closes, in this order, the invocations, the run, the list of runs and the log.
    _Buffer += '[' + invocation.dump() + "]}\n]}\n";
    Flush();
    const int failure = _Output.Finish();
    return failure == 0 ? "" : SystemFailure("write", ReportName(_Path), failure);
}

}  // namespace zorkrn_migrate
