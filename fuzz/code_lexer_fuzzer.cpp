// code_lexer_fuzzer.cpp - the audit's lexer, asked in different orders.
//
// The input is the text, in a buffer of its exact size. The place of every
// offset, asked in text order, must be the one that a lexer asked at fewer
// offsets gives (those whose byte is odd), and the one that a fresh lexer
// asked only there gives (a few offsets); lines and columns must be the
// ones counted by hand. A difference aborts.
#include "audit/CodeLexer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using zorkrn_migrate::CodeLexer;
using zorkrn_migrate::CodePlace;

void Expect(bool iHolds, const char* iWhat, std::size_t iOffset)
{
    if (iHolds)
        return;
    std::fprintf(stderr, "code_lexer_fuzzer: %s differs at offset %zu\n", iWhat, iOffset);
    std::abort();
}

void ExpectSame(const CodePlace& iPlace, const CodePlace& iExpected, std::size_t iOffset)
{
    Expect(iPlace._Context == iExpected._Context, "the class", iOffset);
    Expect(iPlace._Line == iExpected._Line && iPlace._Column == iExpected._Column, "the line or column",
           iOffset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    std::unique_ptr<char[]> text(new char[iSize == 0 ? 1 : iSize]);
    for (std::size_t at = 0; at < iSize; ++at)
        text[at] = static_cast<char>(iData[at]);

    std::vector<CodePlace> places;
    CodeLexer everyOffset(text.get(), iSize);
    std::size_t line = 1;
    std::size_t lineBegin = 0;
    for (std::size_t at = 0; at <= iSize; ++at) {
        places.push_back(everyOffset.PlaceAt(at));
        Expect(places.back()._Line == line && places.back()._Column == at - lineBegin + 1, "the count", at);
        if (at < iSize && text[at] == '\n') {
            ++line;
            lineBegin = at + 1;
        }
    }

    CodeLexer someOffsets(text.get(), iSize);
    for (std::size_t at = 0; at < iSize; ++at)
        if (iData[at] % 2 != 0)
            ExpectSame(someOffsets.PlaceAt(at), places[at], at);

    const std::size_t kAlone = 8;
    for (std::size_t probe = 0; probe < kAlone; ++probe) {
        const std::size_t at = iSize * probe / kAlone;
        CodeLexer alone(text.get(), iSize);
        ExpectSame(alone.PlaceAt(at), places[at], at);
    }
    return 0;
}
