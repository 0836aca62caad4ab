// CodeChars.h - characters of C and C++ as compilers read them: those of
// identifiers, the blanks of a line, and backslash-newline continuations.
#ifndef ZORKRN_MIGRATE_CODECHARS_H
#define ZORKRN_MIGRATE_CODECHARS_H

#include <cstddef>

namespace zorkrn_migrate {

// A character of an identifier: an ASCII letter, a digit, '_', '$', or a
// byte of a UTF-8 sequence.
bool IsIdentifierChar(char iChar);

// A blank inside a line: space, tab, form feed, vertical tab, and the CR of
// CR LF.
bool IsLineBlank(char iChar);

// The length of a backslash-newline at iAt of iText, or 0: the backslash,
// the blanks that compilers allow after it, and LF or CR LF. The one test of
// a continuation for the lexer and the checks.
std::size_t ContinuationLength(const char* iText, std::size_t iSize, std::size_t iAt);

// Where the backslash-newlines that end at iAt of iText begin (iAt when none
// end there).
std::size_t ContinuationsStartBefore(const char* iText, std::size_t iAt);

}  // namespace zorkrn_migrate

#endif
