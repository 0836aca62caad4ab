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

void FillLine(const char* iText, int iCount)
{
    const int limit = (iCount >= 1 && iCount <= LineSize) ? iCount : LineSize;
    int stored = 0;
    // Each character is stored first and tested afterwards, so a newline or
    // the NUL that ends the copy is kept in Line.
    while (stored < limit) {
        const char c = iText[stored];
        Line[stored++] = c;
        if (c == '\n' || c == '\0')
            break;
    }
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
    while (zorkrn::IsKeywordByte(*ioCursor))
        ++ioCursor;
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
