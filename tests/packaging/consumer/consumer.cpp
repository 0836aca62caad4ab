// Uses the installed headers by their plain names and calls into both libraries.
#include "ZORFatalError.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNParamFileReading.h"
#include "ZORKRNParamReader.h"
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"
#include "ZORListValZORString.h"
#include "ZORString.h"
#include "ZORSysSimpleHashTable.h"

#include <cstdio>

// The library's targets carry the standard; the consumer sets none.
static_assert(__cplusplus >= 201703L, "the targets did not bring C++17");

int main()
{
    const char* cursor = "  word";
    SkipSpaces(cursor);
    ZORString word(cursor);
    ZORSysSimpleHashTable substs(0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare);
    ZORKRNReplaceParamReader receiver("missing.par", substs);
    ZORKRNParamFileReading reading;
    const unsigned char read = reading.Read("/nonexistent/missing.par", receiver);
    if (ORBENTIS_QUV2_INTERNAL_ZORKRNItfTextUtilities() != 1 || word.GetLengthInChar() != 4 ||
        LineSize != 1000 || read != 0 || reading._Error != ZORKRNParamFileReading::CannotOpen) {
        std::puts("consumer: unexpected result");
        return 1;
    }
    std::puts("consumer: ok");
    return 0;
}
