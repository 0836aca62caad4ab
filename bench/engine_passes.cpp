// engine_passes.cpp - migrates one text PASSES times, or splits it into
// words as many times, and does nothing else: the program whose instructions
// scripts/count-arm-instructions.sh counts under qemu, where no benchmark
// library is at hand.
//
//   engine_passes TEXT PARAMS PASSES engine|split|none
#include "KeywordCharClass.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string gSink;

void AppendToSink(const char* iPiece, int iLength)
{
    gSink.append(iPiece, iLength < 0 ? std::strlen(iPiece) : static_cast<std::size_t>(iLength));
}

// The scan of SkipNonWord and SkipWord, a character at a time.
long CountWords(const char* iText)
{
    long words = 0;
    for (;;) {
        while (*iText != '\0' && !zorkrn::IsKeywordByte(*iText))
            ++iText;
        if (*iText == '\0')
            return words;
        while (zorkrn::IsKeywordByte(*iText))
            ++iText;
        ++words;
    }
}

}  // namespace

int main(int iArgCount, char** iArgs)
{
    if (iArgCount != 5) {
        std::fprintf(stderr, "usage: %s TEXT PARAMS PASSES engine|split|none\n", iArgs[0]);
        return 2;
    }
    std::FILE* const file = std::fopen(iArgs[1], "rb");
    if (file == nullptr) {
        std::perror(iArgs[1]);
        return 1;
    }
    std::string text;
    char block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    std::fclose(file);

    ZORSysSimpleHashTable subst{0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare};
    ZORSysSimpleHashTable noSubst{0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare};
    ZORKRNReplaceParamReader reader(iArgs[2], subst);
    ReadParamFile(iArgs[2], reader);
    reader.FillLetterNotToSubstHTab(noSubst);

    const int passes = std::atoi(iArgs[3]);
    const std::string mode = iArgs[4];
    gSink.reserve(2 * text.size());
    long words = 0;
    for (int pass = 0; pass < passes; ++pass) {
        if (mode == "engine") {
            gSink.clear();
            MigrateToItf(text.c_str(), noSubst, subst, AppendToSink, 0, 1);
        } else if (mode == "split") {
            words += CountWords(text.c_str());
        }
    }
    std::printf("%zu bytes, %ld words, %zu bytes out\n", text.size(), words, gSink.size());
    return 0;
}
