// WordDiff.h - changed lines as git's --word-diff=plain shows them.
#ifndef ZORKRN_MIGRATE_WORDDIFF_H
#define ZORKRN_MIGRATE_WORDDIFF_H

#include <string>
#include <string_view>

namespace zorkrn_migrate {

struct DiffPalette;

// Appends the removed text iOld and the added text iNew (whole lines, one
// after the other) as one text: the words they share as they stand in
// iNew, each removed run as [-...-] and each added one as {+...+}, in the
// palette's colours. A word is a run of bytes other than blank, tab,
// newline and carriage return; a marked run stops at each newline.
void AppendWordDiff(std::string_view iOld, std::string_view iNew, const DiffPalette& iPalette,
                    std::string& ioDiff);

}  // namespace zorkrn_migrate

#endif
