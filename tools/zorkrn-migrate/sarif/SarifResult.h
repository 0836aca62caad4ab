// SarifResult.h - one hit as a result of a SARIF log, a JSON object of one
// line:
//
//   {"ruleId": "new-not-called", "ruleIndex": 5, "level": "error",
//    "message": {"text": "..."},
//    "locations": [{"physicalLocation": {"artifactLocation": {"uri": "src/a.cpp",
//       "uriBaseId": "%SRCROOT%"}, "region": {"startLine": 4, "startColumn": 5, "endColumn": 16}}}],
//    "fixes": [...], "properties": {"before": "...", "after": "..."}}
//
// The level is the one the hit ends up with (--strict, --fatal); a hit that
// --fix mended is of kind "informational" and level "none". A fix is an edit
// of the text the run read: its bytes (byteOffset, byteLength) and the same
// place in lines and characters, and the text put there.
#ifndef ZORKRN_MIGRATE_SARIFRESULT_H
#define ZORKRN_MIGRATE_SARIFRESULT_H

#include "audit/Diagnostics.h"
#include "audit/RiskyHits.h"
#include "sarif/SarifText.h"

#include <string>
#include <string_view>

namespace zorkrn_migrate {

// A place of a file that the run read, named by its path.
struct SarifPlace {
    const std::string& _Path;
    bool _HasRegion = false;
    TextRegion _Region;
    bool _HasEnd = false;  // else the region goes to the end of its line
};

// Whether iPath names a file that a location can point to: not standard
// input ("-") nor the rules of -e ("<command line>"), whose hits have a
// logical location named "standard input:LINE:COLUMN" or "<command
// line>:LINE:COLUMN", and no fix.
bool NamesAFile(const std::string& iPath);

// A hit of a check that reported no texts (the lint, include-not-selected).
void AppendSarifResult(Check iCheck, Severity iLevel, const SarifPlace& iPlace, const std::string& iMessage,
                       std::string& ioItems);

// A run-time hit of the file iSource, whose lines ioLines finds.
void AppendSarifResult(const RiskyHit& iHit, Severity iLevel, const std::string& iPath, LineFinder& ioLines,
                       std::string& ioItems);

// iText as a sentence: with a full stop, unless it ends in one (or ? or !).
std::string Sentence(const std::string& iText);

}  // namespace zorkrn_migrate

#endif
