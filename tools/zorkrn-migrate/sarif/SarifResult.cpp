// SarifResult.cpp - a hit as a SARIF result.
#include "sarif/SarifResult.h"

#include "MigrationTables.h"
#include "audit/RunReport.h"

namespace zorkrn_migrate {

namespace {

void AppendNumber(const char* iKey, std::size_t iValue, std::string& ioJson)
{
    ioJson += ", \"";
    ioJson += iKey;
    ioJson += "\": ";
    ioJson += std::to_string(iValue);
}

void AppendRegion(const TextRegion& iRegion, bool iHasEnd, std::string& ioJson)
{
    ioJson += "\"region\": {\"startLine\": " + std::to_string(iRegion._StartLine);
    AppendNumber("startColumn", iRegion._StartColumn, ioJson);
    if (iHasEnd) {
        if (iRegion._EndLine != iRegion._StartLine)
            AppendNumber("endLine", iRegion._EndLine, ioJson);
        AppendNumber("endColumn", iRegion._EndColumn, ioJson);
    }
}

void AppendArtifactLocation(const std::string& iPath, std::string& ioJson)
{
    bool relative = true;
    ioJson += "\"artifactLocation\": {\"uri\": " + JsonString(PathUri(iPath, relative));
    if (relative)
        ioJson += std::string(", \"uriBaseId\": \"") + kSourceRootBase + "\"";
    ioJson += '}';
}

// A place in no file, standard input or the rules of -e: a logical
// location, named with its line and column.
void AppendLogicalLocation(const SarifPlace& iPlace, std::string& ioJson)
{
    const std::string name = iPlace._Path == "-" ? "standard input" : iPlace._Path;
    std::string place = name;
    if (iPlace._HasRegion)
        place += ":" + std::to_string(iPlace._Region._StartLine) + ":" +
                 std::to_string(iPlace._Region._StartColumn);
    ioJson += ", \"locations\": [{\"logicalLocations\": [{\"name\": " + JsonString(name) +
              ", \"fullyQualifiedName\": " + JsonString(place) + ", \"kind\": \"resource\"}]}]";
}

void AppendLocations(const SarifPlace& iPlace, std::string& ioJson)
{
    if (!NamesAFile(iPlace._Path)) {
        AppendLogicalLocation(iPlace, ioJson);
        return;
    }
    ioJson += ", \"locations\": [{\"physicalLocation\": {";
    AppendArtifactLocation(iPlace._Path, ioJson);
    if (iPlace._HasRegion) {
        ioJson += ", ";
        AppendRegion(iPlace._Region, iPlace._HasEnd, ioJson);
        ioJson += '}';
    }
    ioJson += "}}]";
}

void AppendHead(Check iCheck, Severity iLevel, bool iFixed, const std::string& iMessage, std::string& ioJson)
{
    ioJson += "{\"ruleId\": \"";
    ioJson += CheckName(iCheck);
    ioJson += '"';
    AppendNumber("ruleIndex", static_cast<std::size_t>(iCheck), ioJson);
    if (iFixed)
        ioJson += ", \"kind\": \"informational\", \"level\": \"none\"";
    else
        ioJson += std::string(", \"level\": \"") + SeverityName(iLevel) + "\"";
    ioJson += ", \"message\": {\"text\": " + JsonString(Sentence(iMessage)) + "}";
}

// The text a fix puts in: as text when it is UTF-8, else its bytes.
std::string InsertedContent(const std::string& iText)
{
    if (IsUtf8(iText))
        return "{\"text\": " + JsonString(iText) + "}";
    return "{\"binary\": \"" + Base64(iText) + "\"}";
}

void AppendFix(const RiskyHit& iHit, const std::string& iPath, LineFinder& ioLines, std::string& ioJson)
{
    const SourceEdit& fix = iHit._Fix;
    const TextRegion region = ioLines.RegionOfBytes(fix._Begin, fix._End - fix._Begin);
    ioJson += ", \"fixes\": [{\"description\": {\"text\": " + JsonString(Sentence(fix._Message)) +
              "}, \"artifactChanges\": [{";
    AppendArtifactLocation(iPath, ioJson);
    ioJson += ", \"replacements\": [{\"deletedRegion\": {\"startLine\": " + std::to_string(region._StartLine);
    AppendNumber("startColumn", region._StartColumn, ioJson);
    if (region._EndLine != region._StartLine)
        AppendNumber("endLine", region._EndLine, ioJson);
    AppendNumber("endColumn", region._EndColumn, ioJson);
    AppendNumber("byteOffset", fix._Begin, ioJson);
    AppendNumber("byteLength", fix._End - fix._Begin, ioJson);
    ioJson += "}, \"insertedContent\": " + InsertedContent(fix._Text) + "}]}]}]";
}

}  // namespace

bool NamesAFile(const std::string& iPath)
{
    return !iPath.empty() && iPath != "-" && iPath != "<command line>";
}

std::string Sentence(const std::string& iText)
{
    if (!iText.empty() && (iText.back() == '.' || iText.back() == '?' || iText.back() == '!'))
        return iText;
    return iText + ".";
}

void AppendSarifResult(Check iCheck, Severity iLevel, const SarifPlace& iPlace, const std::string& iMessage,
                       std::string& ioItems)
{
    if (!ioItems.empty())
        ioItems += ",\n  ";
    AppendHead(iCheck, iLevel, false, iMessage, ioItems);
    AppendLocations(iPlace, ioItems);
    ioItems += '}';
}

void AppendSarifResult(const RiskyHit& iHit, Severity iLevel, const std::string& iPath, LineFinder& ioLines,
                       std::string& ioItems)
{
    if (!ioItems.empty())
        ioItems += ",\n  ";
    AppendHead(iHit._Check, iLevel, iHit._Fixed, iHit._Message, ioItems);
    const std::size_t offset = ioLines.OffsetOf(iHit._Line, iHit._Column);
    AppendLocations(SarifPlace{iPath, true, ioLines.RegionOfBytes(offset, iHit._Before.size()), true},
                    ioItems);
    if (iHit._Fix._Sound && NamesAFile(iPath))
        AppendFix(iHit, iPath, ioLines, ioItems);
    ioItems += ", \"properties\": {\"before\": " + JsonString(iHit._Before) +
               ", \"after\": " + JsonString(iHit._After) + "}}";
}

}  // namespace zorkrn_migrate
