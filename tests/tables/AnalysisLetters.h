// AnalysisLetters.h - the letters that the class-name tests share.
//
// The letter table is process-wide and letters never leave it, so every test
// that needs ZORBody (interfaced, Public), ZORFace (renamed, Protected) or
// HYDBRSEdge (interfaced, Protected) asks for them here; other tests use names
// of their own.
#ifndef ZORKRN_TESTS_ANALYSISLETTERS_H
#define ZORKRN_TESTS_ANALYSISLETTERS_H

#include "ZORKRNLetterAndItf.h"

#include <string>

namespace zorkrn_test {

// Adds the three letters once per process.
void EnsureAnalysisLetters();

// The letter of the table with this cut name, or null.
const ZORKRNLetterAndItf* FindLetter(const std::string& iCutName);

}  // namespace zorkrn_test

#endif
