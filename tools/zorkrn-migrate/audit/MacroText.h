// MacroText.h - what the macro table's readers share: the literals and
// comments their word scans step over, the sets of byte pairs their filters
// keep, and which parameter takes a call's argument.
#ifndef ZORKRN_MIGRATE_MACROTEXT_H
#define ZORKRN_MIGRATE_MACROTEXT_H

#include "audit/CodeChars.h"
#include "audit/MacroTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorkrn_migrate {

namespace macro_text {

inline bool IsBlank(char iChar)
{
    return iChar == ' ' || iChar == '\t' || iChar == '\f' || iChar == '\v' || iChar == '\r';
}

// The end of the string or character literal that opens at iAt (its quote).
inline std::size_t LiteralEnd(const char* iText, std::size_t iSize, std::size_t iAt)
{
    const char quote = iText[iAt];
    std::size_t at = iAt + 1;
    while (at < iSize && iText[at] != quote && iText[at] != '\n')
        at += iText[at] == '\\' ? 2 : 1;
    return at < iSize ? at + 1 : iSize;
}

// Where the comment that opens at iAt ends, or iAt when none opens there.
inline std::size_t CommentEnd(const char* iText, std::size_t iSize, std::size_t iAt)
{
    if (iAt + 1 >= iSize || iText[iAt] != '/')
        return iAt;
    if (iText[iAt + 1] == '/') {
        const void* const newline = std::memchr(iText + iAt, '\n', iSize - iAt);
        return newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - iText)
                                  : iSize;
    }
    if (iText[iAt + 1] != '*')
        return iAt;
    for (std::size_t at = iAt + 2; at + 1 < iSize; ++at)
        if (iText[at] == '*' && iText[at + 1] == '/')
            return at + 2;
    return iSize;
}

// Past the literal or the comment that opens at iAt, or past the one
// character there that no word begins with; iAt itself where a word begins.
inline std::size_t PastNonWord(const char* iText, std::size_t iSize, std::size_t iAt)
{
    const char c = iText[iAt];
    if (c == '"' || c == '\'')
        return LiteralEnd(iText, iSize, iAt);
    if (c == '/') {
        const std::size_t afterComment = CommentEnd(iText, iSize, iAt);
        return afterComment != iAt ? afterComment : iAt + 1;
    }
    return IsIdentifierChar(c) ? iAt : iAt + 1;
}

inline std::size_t WordEnd(const char* iText, std::size_t iSize, std::size_t iAt)
{
    while (iAt < iSize && IsIdentifierChar(iText[iAt]))
        ++iAt;
    return iAt;
}

// The bytes that may open a literal or a comment.
extern const ByteStops kOpenings;

// Bit sets over pairs of bytes, the first byte high.
constexpr std::size_t kPairWords = 65536 / 64;

inline unsigned PairOf(char iFirst, char iSecond)
{
    return static_cast<unsigned>(static_cast<unsigned char>(iFirst)) << 8 |
           static_cast<unsigned char>(iSecond);
}

// Sets the pair of iFirst and *ipSecond, or with every byte when ipSecond is null.
void SetPairs(char iFirst, const char* ipSecond, std::vector<std::uint64_t>& ioPairs);

inline bool HasPair(char iFirst, char iSecond, const std::vector<std::uint64_t>& iPairs)
{
    const unsigned pair = PairOf(iFirst, iSecond);
    return (iPairs[pair / 64] >> (pair % 64) & 1) != 0;
}

// The key of a word of one byte among pairs.
constexpr unsigned kOneByte = 0x10000;

// Adds iLength to the lengths of the words whose end (first two bytes, or
// last two from the back) is iEnds.
void AddLengthOfPair(unsigned iEnds, std::size_t iLength,
                     std::unordered_map<unsigned, std::vector<std::size_t>>& ioLengths);

const std::vector<std::size_t>* LengthsOf(
    unsigned iEnds, const std::unordered_map<unsigned, std::vector<std::size_t>>& iLengths);

// The parameters of a function-like macro's list ("__VA_ARGS__" for "...").
std::vector<std::string> Parameters(const std::string& iList);

// Reads the body of ioDefinition (its _Parameters set): its _Uses, the names
// it makes and the parameters it hands on.
void ReadBody(const std::string& iBody, MacroDefinition& ioDefinition);

// The parameter that takes argument iArgument of a call of iDefinition, or
// the count of its parameters when none does.
std::size_t ParameterOfArgument(const MacroDefinition& iDefinition, std::size_t iArgument);

// The use of argument iArgument of a call of iDefinition.
ParameterUse UseOfArgument(const MacroDefinition& iDefinition, std::size_t iArgument);

}  // namespace macro_text

}  // namespace zorkrn_migrate

#endif
