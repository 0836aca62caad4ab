// AnalysisLetters.cpp - the letters that the class-name tests share.
#include "AnalysisLetters.h"

#include <mutex>

// Fills the process-wide letter table with the shared test letters, guarded by a once flag so that
// later calls add nothing, and looks letters up by cut name.
void zorkrn_test::EnsureAnalysisLetters()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The number is the length of the name.
        ZORKRNLetterAndItf::AddLetter("analysis.par", "ZORBody", 7, 1, 1);
        ZORKRNLetterAndItf::AddLetter("analysis.par", "ZORFace", 7, 0, 0);
        ZORKRNLetterAndItf::AddLetter("analysis.par", "HYDBRSEdge", 10, 1, 0);
    });
}

const ZORKRNLetterAndItf* zorkrn_test::FindLetter(const std::string& iCutName)
{
    const ZORString key(iCutName.c_str(), static_cast<int>(iCutName.size()));
    return ZORKRNLetterAndItf::FindLetterWithCutName(key);
}
