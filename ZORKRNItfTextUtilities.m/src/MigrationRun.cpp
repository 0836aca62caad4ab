// MigrationRun.cpp - the scan of one text and the services its rules share.
#include "MigrationRun.h"

#include "KeywordCharClass.h"
#include "WordScan.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"

#include <cstring>

namespace zorkrn {

const char kZorPiece[] = "ZOR";
const char kZoriPiece[] = "ZORI";
const char kKrnPiece[] = "KRN";
const char kVrnPiece[] = "VRN";
const char kCreatePiece[] = "Create";

namespace {

bool IsNewBeforeBlank(const char* iWord, std::size_t iLength)
{
    return iLength == 3 && iWord[0] == 'n' && iWord[1] == 'e' && iWord[2] == 'w' && IsBlank(iWord[3]);
}

// A word with a prefix or a Create marker begins with the first letter of
// "ZOR", "HYD", "GM", "KRN" or "Create"; most words are passed over here.
bool MayNameALetter(char iFirst)
{
    return iFirst == 'Z' || iFirst == 'H' || iFirst == 'C' || iFirst == 'K' || iFirst == 'G';
}

// Allocated at a thread's first migration, so that the threads of a process
// that never migrate do not carry the memos in their thread-local storage.
thread_local std::unique_ptr<LookupMemos> tpMemos;
thread_local bool tMemosInUse = false;

LookupMemos& ThreadMemos()
{
    if (tpMemos == nullptr)
        tpMemos = std::make_unique<LookupMemos>();
    return *tpMemos;
}

std::unique_ptr<LookupMemos> OwnMemosIfNested()
{
    return tMemosInUse ? std::make_unique<LookupMemos>() : nullptr;
}

}  // namespace

MigrationRun::MigrationRun(const char* iText, const ZORSysSimpleHashTable& iNoSubstHTab,
                           const ZORSysSimpleHashTable& iSubstHTab, Output iOutput,
                           unsigned char iProtectedMode, std::size_t iLongestPiece)
    : _pText(iText),
      _pFlush(iText),
      _ProtectedMode(iProtectedMode != 0),
      _Output(iOutput),
      _LongestPiece(iLongestPiece),
      _NoSubstHTab(iNoSubstHTab),
      _SubstHTab(iSubstHTab),
      _LetterHTab(ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR),
      _ppKeyword1Criteria(&ZORKRNWordToReplace::_pKeyword1CriteriaAddr),
      _ppClassNameCriteria(&ZORKRNLetterAndItf::_pClassNameCriteriaAddr),
      _pOwnMemos(OwnMemosIfNested()),
      _Memos(_pOwnMemos != nullptr ? *_pOwnMemos : ThreadMemos())
{
    if (_pOwnMemos == nullptr)
        tMemosInUse = true;
    _Memos.Renew(_SubstHTab, _LetterHTab, _NoSubstHTab);
}

MigrationRun::~MigrationRun()
{
    if (_pOwnMemos == nullptr)
        tMemosInUse = false;
}

// Probed here, in the scan, for every word: most words are in the memo, and
// they skip the call into the substitution rule.
inline bool MigrationRun::IsKnownKeyMiss(const char* iWord, std::size_t iLength) const
{
    const KeyMissMemo::Key key = KeyMissMemo::MakeKey(iWord, iLength);
    return key.IsValid() && _Memos._KeyMisses.Contains(key);
}

void MigrationRun::Scan()
{
    ChunkScanner scanner;
    const char* cursor = _pText;
    for (;;) {
        cursor = scanner.SkipGap(cursor);
        if (*cursor == '\0')
            return;
        const char* const wordEnd = scanner.SkipWord(cursor);
        const std::size_t length = static_cast<std::size_t>(wordEnd - cursor);
        if (IsNewBeforeBlank(cursor, length)) {
            cursor = ApplyNewRule(*this, cursor);
            continue;
        }
        // No key and no cut name is that long: nothing to look up.
        if (length >= kWordBufferSize) {
            cursor = wordEnd;
            continue;
        }
        if (!IsKnownKeyMiss(cursor, length)) {
            if (const char* const replacedEnd = ApplySubstitutionRule(*this, cursor, length)) {
                cursor = replacedEnd;
                continue;
            }
        }
        if (MayNameALetter(*cursor))
            ApplyLetterRule(*this, cursor, length);
        cursor = wordEnd;
    }
}

void MigrationRun::HandOverRest(bool iAlways)
{
    if (_Replaced || iAlways)
        _Output(_pFlush, -1);
}

const char* MigrationRun::TagPiece(const ZORKRNLetterAndItf& iLetter) const
{
    return (_ProtectedMode || iLetter._Public == 0) ? kVrnPiece : kKrnPiece;
}

ZORKRNWordToReplace* MigrationRun::FindChain(const char* iWord, std::size_t iLength)
{
    // No _Keyword1 holds more than LineSize characters.
    if (_SubstHTab.GetCount() == 0 || iLength > static_cast<std::size_t>(LineSize))
        return nullptr;
    // The scan has already asked the miss memo about this word.
    const int length = static_cast<int>(iLength);
    const unsigned int hash = ZORComputeHashKey(iWord, length);
    _Probe.Assign(iWord, length);
    *_ppKeyword1Criteria = &_Probe;
    void* const found = _SubstHTab.LocateWithHash(&_Probe, hash);
    *_ppKeyword1Criteria = nullptr;
    if (found == nullptr) {
        const KeyMissMemo::Key key = KeyMissMemo::MakeKey(iWord, iLength);
        if (key.IsValid())
            _Memos._KeyMisses.Add(key);
    }
    return static_cast<ZORKRNWordToReplace*>(found);
}

ZORKRNLetterAndItf* MigrationRun::FindLetterWithCutName(const char* iText, int iLength)
{
    const unsigned int hash = ZORComputeHashKey(iText, iLength);
    _Probe.Assign(iText, iLength);
    *_ppClassNameCriteria = &_Probe;
    void* const found = _LetterHTab.LocateWithHash(&_Probe, hash);
    *_ppClassNameCriteria = nullptr;
    return static_cast<ZORKRNLetterAndItf*>(found);
}

bool MigrationRun::IsNotToSubst(ZORKRNLetterAndItf* iLetter) const
{
    return _NoSubstHTab.GetCount() != 0 && _NoSubstHTab.Locate(iLetter) != nullptr;
}

LetterMatch MigrationRun::FindLetterToRename(const char* iWord, std::size_t iLength,
                                             const ClassNameLandmarks& iMarks)
{
    LookupMemos::LetterMemo::Key key;
    const bool memorable = iMarks.HasPrefixOrCreate() && LookupMemos::LetterMemo::MakeKey(iWord, iLength, key);
    if (memorable)
        if (const LetterFound* known = _Memos._KnownLetters.Find(key))
            return known->InWord(iWord);
    const LetterMatch match = LookUpLetterToRename(iWord, iLength, iMarks);
    if (memorable)
        _Memos._KnownLetters.Add(key, LetterFound::Of(match, iWord));
    return match;
}

LetterMatch MigrationRun::LookUpLetterToRename(const char* iWord, std::size_t iLength,
                                               const ClassNameLandmarks& iMarks)
{
    const LetterMatch match = FindLetterOfWord(iWord, iLength, iMarks, [this](const char* iText, int iTextLength) {
        return FindLetterWithCutName(iText, iTextLength);
    });
    if (match._pLetter != nullptr && IsNotToSubst(match._pLetter))
        return LetterMatch();
    return match;
}

void MigrationRun::BeginReplacement(const char* iStart)
{
    // An empty pending text gives no call.
    if (iStart != _pFlush)
        HandOverTextPiece(_pFlush, iStart);
    _Replaced = true;
}

void MigrationRun::HandOverTextPiece(const char* iBegin, const char* iEnd)
{
    // The output function takes an int length: a longer run goes in pieces.
    while (static_cast<std::size_t>(iEnd - iBegin) > _LongestPiece) {
        _Output(iBegin, static_cast<int>(_LongestPiece));
        iBegin += _LongestPiece;
    }
    _Output(iBegin, static_cast<int>(iEnd - iBegin));
}

const char* MigrationRun::CopyToWordBuffer(const char* iWord, std::size_t iLength)
{
    std::memcpy(_WordBuffer, iWord, iLength);
    _WordBuffer[iLength] = '\0';
    return _WordBuffer;
}

}  // namespace zorkrn
