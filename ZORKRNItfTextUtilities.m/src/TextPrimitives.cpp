// TextPrimitives.cpp - the shared line buffer, constants and cursor operations.
#include "KeywordCharClass.h"
#include "ZORKRNItfTextUtilities.h"

#include <cstring>

const int LineSize = 1000;
char Line[1000 + 1] = {};

const char* const PublicStr = "Public";
const int PublicStrLength = 6;
const char* const ProtectedStr = "Protected";
const int ProtectedStrLength = 9;

static_assert(sizeof Line == 1000 + 1, "Line holds LineSize characters and a NUL");

namespace {

bool EndsTheCopy(char iChar)
{
    const unsigned char c = static_cast<unsigned char>(iChar);
    // One compare passes every character above the newline.
    return c <= '\n' && (c == '\n' || c == '\0');
}

// How many characters FillLine stores: up to and including the first
// newline or NUL, at most iLimit. Each character is tested before the next
// one is read, so nothing behind that stop is read; four at a time while
// four fit under the limit.
int StoredCount(const char* iText, int iLimit)
{
    int count = 0;
    for (; iLimit - count >= 4; count += 4) {
        if (EndsTheCopy(iText[count]))
            return count + 1;
        if (EndsTheCopy(iText[count + 1]))
            return count + 2;
        if (EndsTheCopy(iText[count + 2]))
            return count + 3;
        if (EndsTheCopy(iText[count + 3]))
            return count + 4;
    }
    while (count < iLimit) {
        if (EndsTheCopy(iText[count++]))
            break;
    }
    return count;
}

}  // namespace

void FillLine(const char* iText, int iCount)
{
    const int limit = (iCount >= 1 && iCount <= LineSize) ? iCount : LineSize;
    // The stored characters keep their newline or NUL; one more NUL follows.
    const int stored = StoredCount(iText, limit);
    std::memmove(Line, iText, static_cast<std::size_t>(stored));  // iText may lie in Line
    Line[stored] = '\0';
}

unsigned char IsAKeywordChar(char iChar) { return zorkrn::IsKeywordByte(iChar) ? 1 : 0; }

void SkipSpaces(const char*& ioCursor)
{
    while (zorkrn::IsBlank(*ioCursor))
        ++ioCursor;
}

void SkipNonSpaces(const char*& ioCursor)
{
    for (char c = *ioCursor; c != '\0' && c != '\t' && c != '\n' && c != ' '; c = *++ioCursor) {
    }
}

void SkipWord(const char*& ioCursor)
{
    const char* cursor = ioCursor;
    // Four characters a round; none is read behind the first that ends the word.
    for (;; cursor += 4) {
        if (!zorkrn::IsKeywordByte(cursor[0]))
            break;
        if (!zorkrn::IsKeywordByte(cursor[1])) {
            cursor += 1;
            break;
        }
        if (!zorkrn::IsKeywordByte(cursor[2])) {
            cursor += 2;
            break;
        }
        if (!zorkrn::IsKeywordByte(cursor[3])) {
            cursor += 3;
            break;
        }
    }
    ioCursor = cursor;
}

void SkipNonWord(const char*& ioCursor)
{
    while (*ioCursor != '\0' && !zorkrn::IsKeywordByte(*ioCursor))
        ++ioCursor;
}

unsigned char SetPubItfOrProItf(const char* iText, int iLength, unsigned char& oPublic)
{
    // strncmp stops at a NUL inside the compared range, which then fails.
    if (iLength == PublicStrLength && std::strncmp(iText, PublicStr, PublicStrLength) == 0) {
        oPublic = 1;
        return 1;
    }
    if (iLength == ProtectedStrLength && std::strncmp(iText, ProtectedStr, ProtectedStrLength) == 0) {
        oPublic = 0;
        return 1;
    }
    return 0;
}
