// SarifResult.cpp - a hit as a SARIF result, an object that nlohmann-json
// writes in the layout of JsonText.
#include "sarif/SarifResult.h"

#include "JsonText.h"
#include "MigrationTables.h"
#include "Utf8Sequence.h"

namespace zorkrn_migrate {

namespace {

// An object with room for iMembers members.
Json Object(std::size_t iMembers)
{
    // A new Json is null, and get_ref() to an object would throw on it; object() makes it an empty
    // object first.
    Json object = Json::object();
    object.get_ref<Json::object_t&>().reserve(iMembers);
    return object;
}

Json Region(const TextRegion& iRegion, bool iHasEnd)
{
    // Four members at most are set here; the other two are the byte offset and length that Fix
    // adds.
    Json region = Object(6);
    region["startLine"] = iRegion._StartLine;
    region["startColumn"] = iRegion._StartColumn;
    if (iHasEnd) {
        // A region without endLine ends on its start line. The end column is one past the last
        // character: three characters from column 5 give endColumn 8.
        if (iRegion._EndLine != iRegion._StartLine)
            region["endLine"] = iRegion._EndLine;
        region["endColumn"] = iRegion._EndColumn;
    }
    return region;
}

Json ArtifactLocation(const std::string& iPath)
{
    bool relative = true;
    Json location = Object(2);
    // PathUri sets relative; an absolute path has a whole URI and needs no base.
    location["uri"] = PathUri(iPath, relative);
    if (relative)
        location["uriBaseId"] = kSourceRootBase;
    return location;
}

// A place in no file, standard input or the rules of -e: a logical
// location, named with its line and column.
Json LogicalLocation(const SarifPlace& iPlace)
{
    const std::string name = iPlace._Path == "-" ? "standard input" : iPlace._Path;
    std::string place = name;
    if (iPlace._HasRegion)
        place += ":" + std::to_string(iPlace._Region._StartLine) + ":" +
                 std::to_string(iPlace._Region._StartColumn);
    Json logical;
    logical["name"] = JsonText(name);
    logical["fullyQualifiedName"] = JsonText(place);
    logical["kind"] = "resource";
    Json location;
    location["logicalLocations"] = Json::array({std::move(logical)});
    return location;
}

// Always a list of one location: logical for a place in no file, else physical, with the region
// left out when the line is not known.
Json Locations(const SarifPlace& iPlace)
{
    if (!NamesAFile(iPlace._Path))
        return Json::array({LogicalLocation(iPlace)});
    Json physical;
    physical["artifactLocation"] = ArtifactLocation(iPlace._Path);
    if (iPlace._HasRegion)
        physical["region"] = Region(iPlace._Region, iPlace._HasEnd);
    Json location;
    location["physicalLocation"] = std::move(physical);
    return Json::array({std::move(location)});
}

// The result up to its locations.
Json ResultHead(Check iCheck, Severity iLevel, bool iFixed, const std::string& iMessage)
{
    // Room for the eight members a result can have: up to five here, then the locations, the fixes
    // and the properties that the callers add.
    Json result = Object(8);
    result["ruleId"] = CheckName(iCheck);
    // The place of the check in the driver's rules, which are listed in the order of Check.
    result["ruleIndex"] = static_cast<std::size_t>(iCheck);
    if (iFixed)
        result["kind"] = "informational";
    // Level and kind go together: a mended hit is no failure, so its severity is not told. Without
    // a kind, the result counts as a failure.
    result["level"] = iFixed ? "none" : SeverityName(iLevel);
    result["message"]["text"] = JsonText(Sentence(iMessage));
    return result;
}

// The text a fix puts in: as text when it is UTF-8, else its bytes.
Json InsertedContent(const std::string& iText)
{
    // A JSON string holds Unicode text, so a lone byte 0xE9 goes out as the base64 "6Q==" instead.
    Json content;
    if (IsUtf8(iText))
        content["text"] = iText;
    else
        content["binary"] = Base64(iText);
    return content;
}

// The edit replaces the bytes from _Begin up to, but not including, _End. When both are equal it
// is a pure insertion: the length is 0 and the region ends where it starts. The result is a list
// with one fix of one change.
Json Fix(const RiskyHit& iHit, const std::string& iPath, LineFinder& ioLines)
{
    const SourceEdit& fix = iHit._Fix;
    Json deleted = Region(ioLines.RegionOfBytes(fix._Begin, fix._End - fix._Begin), true);
    deleted["byteOffset"] = fix._Begin;
    deleted["byteLength"] = fix._End - fix._Begin;
    Json replacement;
    replacement["deletedRegion"] = std::move(deleted);
    replacement["insertedContent"] = InsertedContent(fix._Text);
    Json change;
    change["artifactLocation"] = ArtifactLocation(iPath);
    change["replacements"] = Json::array({std::move(replacement)});
    Json item;
    item["description"]["text"] = JsonText(Sentence(fix._Message));
    item["artifactChanges"] = Json::array({std::move(change)});
    return Json::array({std::move(item)});
}

// iResult as the next item of ioItems.
void AppendResult(const Json& iResult, std::string& ioItems)
{
    // ioItems must hold whole results and nothing else; the separator from results already in the
    // log is added by AddResults.
    if (!ioItems.empty())
        ioItems += ItemSeparator(false);
    JsonLayout(ioItems).Value(iResult);
}

}  // namespace

// An empty path counts as no file too, so its hit gets a logical location.
bool NamesAFile(const std::string& iPath)
{
    return !iPath.empty() && iPath != "-" && iPath != kCommandLineRulesName;
}

std::string Sentence(const std::string& iText)
{
    // An empty text has no last character to look at and becomes ".".
    if (!iText.empty() && (iText.back() == '.' || iText.back() == '?' || iText.back() == '!'))
        return iText;
    return iText + ".";
}

void AppendSarifResult(Check iCheck, Severity iLevel, const SarifPlace& iPlace, const std::string& iMessage,
                       std::string& ioItems)
{
    Json result = ResultHead(iCheck, iLevel, false, iMessage);
    result["locations"] = Locations(iPlace);
    AppendResult(result, ioItems);
}

void AppendSarifResult(const RiskyHit& iHit, Severity iLevel, const std::string& iPath, LineFinder& ioLines,
                       std::string& ioItems)
{
    Json result = ResultHead(iHit._Check, iLevel, iHit._Fixed, iHit._Message);
    // The hit's line and byte column become an offset, and the region then spans as many bytes as
    // the text before the change has, counted in characters.
    const std::size_t offset = ioLines.OffsetOf(iHit._Line, iHit._Column);
    result["locations"] =
        Locations(SarifPlace{iPath, true, ioLines.RegionOfBytes(offset, iHit._Before.size()), true});
    // A fix names the file it changes, so a hit in standard input or in the rules of -e gets none,
    // even when its edit is sound.
    if (iHit._Fix._Sound && NamesAFile(iPath))
        result["fixes"] = Fix(iHit, iPath, ioLines);
    result["properties"]["before"] = JsonText(iHit._Before);
    result["properties"]["after"] = JsonText(iHit._After);
    AppendResult(result, ioItems);
}

}  // namespace zorkrn_migrate
