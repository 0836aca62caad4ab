// HitFixes.h - --fix: the mends of the hits that a sound edit mends, applied
// to the migrated text after the library made it.
//
// The library's output is left as it is; the fixes are edits of the source
// text (see SourceEdit) laid in between its replacements, so that the fixed
// text is the migrated text with the mended places rewritten:
//
//   std::string fixed;
//   if (ApplyFixes(file, fixes, hits, fixed)) ... fixed is the text to write
//
// A fix whose edit would overlap a replacement (or another fix) is not made,
// and its hit stays as it was.
#ifndef ZORKRN_MIGRATE_HITFIXES_H
#define ZORKRN_MIGRATE_HITFIXES_H

#include "audit/Diagnostics.h"
#include "audit/RiskyHits.h"

#include <string>
#include <vector>

namespace zorkrn_migrate {

// The checks that --fix can mend.
constexpr Check kFixableChecks[] = {Check::NewSubstKey, Check::NewNotCalled};

// Applies one --fix list, "CHECK[,CHECK...]" or "all", to ioFixes. Returns an
// empty text, or the usage error to print.
std::string ApplyFixList(const std::string& iList, CheckSet& ioFixes);

// Makes the sound fixes of the checks in iFixes: oFixed receives the whole
// text, the hits fixed are marked so, with their own text and message.
// False, with oFixed empty, when no fix was made.
bool ApplyFixes(const MigratedFile& iFile, const CheckSet& iFixes, std::vector<RiskyHit>& ioHits,
                std::string& oFixed);

}  // namespace zorkrn_migrate

#endif
