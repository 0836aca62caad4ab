// ClassNameAnalysis.cpp - the landmarks of one class name and the letter it names.
#include "ClassNameLandmarks.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"

#include <cstring>

// Splits a class name at its prefix, tag and Create marker and, in WordToRename, looks up the
// letter it names. Both functions take the landmarks from CutLandmarks, so they agree on them; the
// shorter WordToRename forwards to the longer one and drops the letter. The positions given out
// point into iWord and are valid only as long as it is.
void CutWord(const char* iWord, const char*& oAfterPrefix, const char*& oAfterTag, const char*& oAfterCreate)
{
    const zorkrn::ClassNameLandmarks marks = zorkrn::CutLandmarks(iWord);
    oAfterPrefix = marks._pAfterPrefix;
    oAfterTag = marks._pAfterTag;
    oAfterCreate = marks._pAfterCreate;
}

unsigned char WordToRename(const char* iWord, const char*& oAfterPrefix, const char*& oAfterTag,
                           const char*& oAfterCreate, const char*& oMatched, unsigned char& oInterfaceName,
                           unsigned char& oPublic, const ZORKRNLetterAndItf*& oLetter)
{
    // These stay null and 0 on both early returns, while the landmarks are still given out.
    oMatched = nullptr;
    oLetter = nullptr;
    oInterfaceName = 0;
    oPublic = 0;
    const zorkrn::ClassNameLandmarks marks = zorkrn::CutLandmarks(iWord);
    oAfterPrefix = marks._pAfterPrefix;
    oAfterTag = marks._pAfterTag;
    oAfterCreate = marks._pAfterCreate;
    if (!marks.HasPrefixOrCreate())
        return 0;

    // strlen takes the word to run up to the NUL, so nothing else may follow it here, although
    // CutLandmarks alone also accepts a word ended by another character.
    const zorkrn::LetterMatch match = zorkrn::FindLetterOfWord(iWord, std::strlen(iWord), marks);
    if (match._pLetter == nullptr)
        return 0;
    oLetter = match._pLetter;
    oMatched = match._pMatched;
    // A word found through its Create marker names a creation function, never an interface.
    oInterfaceName = (match._pMatched != marks._pAfterCreate && match._pLetter->_Interfaced != 0) ? 1 : 0;
    oPublic = match._pLetter->_Public;
    return 1;
}

unsigned char WordToRename(const char* iWord, const char*& oAfterPrefix, const char*& oAfterTag,
                           const char*& oAfterCreate, const char*& oMatched, unsigned char& oInterfaceName,
                           unsigned char& oPublic)
{
    const ZORKRNLetterAndItf* letter = nullptr;
    return WordToRename(iWord, oAfterPrefix, oAfterTag, oAfterCreate, oMatched, oInterfaceName, oPublic,
                        letter);
}
