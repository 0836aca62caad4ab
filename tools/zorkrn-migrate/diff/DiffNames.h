// DiffNames.h - how the preview names a file, so that git apply takes any
// name and patch -p1 every name it can read.
#ifndef ZORKRN_MIGRATE_DIFFNAMES_H
#define ZORKRN_MIGRATE_DIFFNAMES_H

#include <string>

namespace zorkrn_migrate {

// iPath as it is, or, when it holds a double quote, a backslash, a control
// byte or a byte above 127, in double quotes with C escapes (\t, \n, \",
// \\, \ooo), as git writes it.
std::string QuotedPath(const std::string& iPath);

// iPrefix + iPath as a diff header names it: as it is, or, when it holds a
// double quote, a backslash, a control byte or a byte above 127, in double
// quotes with C escapes (\t, \n, \", \\, \ooo), as git writes it. A name
// with a blank is followed by a tab, which ends the name for patch.
std::string DiffHeaderName(const std::string& iPrefix, const std::string& iPath);

// The path the preview gives a file opened as iPath and placed at
// iRelativePath below the PATH that selected it: iPath when it is relative
// and stays in the current folder, else its resolved path when that lies in
// the current folder, else iRelativePath (or the file's name).
std::string DiffPathOf(const std::string& iPath, const std::string& iRelativePath);

}  // namespace zorkrn_migrate

#endif
