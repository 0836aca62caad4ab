// ZORKRNWordToReplace.cpp - substitution records, their chains and the
// lookup of a chain by its key.
#include "ZORKRNWordToReplace.h"

#include "KeywordCharClass.h"
#include "ProbeKey.h"
#include "ZORKRNItfTextUtilities.h"

#include <cstring>

thread_local const ZORString* ZORKRNWordToReplace::_pKeyword1CriteriaAddr = nullptr;

ZORKRNWordToReplace::ZORKRNWordToReplace(const char* iWord, int iLength, const char* iNewWord, int iNewLength)
    : _pNext(nullptr)
{
    const int limit = (iLength >= 1 && iLength <= LineSize) ? iLength : LineSize;
    // Each character is stored first and tested afterwards; unlike FillLine,
    // a newline does not end this copy.
    int stored = 0;
    bool endedAtNul = false;
    while (stored < limit) {
        const char c = iWord[stored];
        Line[stored] = c;
        ++stored;
        if (c == '\0') {
            endedAtNul = true;
            break;
        }
    }
    Line[stored] = '\0';
    const int wordLength = endedAtNul ? stored - 1 : stored;
    _WordToReplace.Assign(Line, wordLength);
    _Keyword1.Assign(Line, CutKeyword1(Line, wordLength));

    FillLine(iNewWord, iNewLength);
    _NewWord = Line;
}

ZORKRNWordToReplace::ZORKRNWordToReplace(const ZORKRNWordToReplace& iOther)
    : _Keyword1(iOther._Keyword1),
      _WordToReplace(iOther._WordToReplace),
      _NewWord(iOther._NewWord),
      _pNext(nullptr)
{
}

// The record assigned to keeps its own chain: two records never own the same one.
ZORKRNWordToReplace& ZORKRNWordToReplace::operator=(const ZORKRNWordToReplace& iOther)
{
    _Keyword1 = iOther._Keyword1;
    _WordToReplace = iOther._WordToReplace;
    _NewWord = iOther._NewWord;
    return *this;
}

// The chain is unlinked and deleted record by record, so that a chain of any
// length takes no deep recursion.
ZORKRNWordToReplace::~ZORKRNWordToReplace()
{
    ZORKRNWordToReplace* next = _pNext;
    _pNext = nullptr;
    while (next != nullptr) {
        ZORKRNWordToReplace* const after = next->_pNext;
        next->_pNext = nullptr;
        delete next;
        next = after;
    }
}

const ZORString& ZORKRNWordToReplace::GetKeyword1OrCriteria(void* iObj)
{
    if (const ZORString* probe = zorkrn::AsProbeKey(iObj, _pKeyword1CriteriaAddr, zorkrn::kNullSubstKey))
        return *probe;
    return static_cast<const ZORKRNWordToReplace*>(iObj)->_Keyword1;
}

unsigned int ZORKRNWordToReplace::SimpleHash(void* iObj)
{
    return zorkrn::HashOfKey<GetKeyword1OrCriteria>(iObj);
}

int ZORKRNWordToReplace::SimpleCompare(void* iObj1, void* iObj2)
{
    return zorkrn::KeysEqual<GetKeyword1OrCriteria>(iObj1, iObj2);
}

int CutKeyword1(const char* iWord, int iLength)
{
    // The run of keyword characters before the first other character (a
    // NUL included).
    const int limit = (iLength >= 1 && iLength <= LineSize) ? iLength : LineSize;
    int length = 0;
    while (length < limit && zorkrn::IsKeywordByte(iWord[length]))
        ++length;
    return length;
}

ZORKRNWordToReplace* FindFirstWordToReplace(const char* iKeyword1, const ZORSysSimpleHashTable& iSubstHTab)
{
    // No _Keyword1 is longer than LineSize: such a key finds nothing.
    const std::size_t length = std::strlen(iKeyword1);
    if (length > static_cast<std::size_t>(LineSize))
        return nullptr;
    const ZORString probe(iKeyword1, static_cast<int>(length));
    const ZORString*& probeAddr = ZORKRNWordToReplace::_pKeyword1CriteriaAddr;
    probeAddr = &probe;
    void* found = iSubstHTab.Locate(const_cast<ZORString*>(&probe));
    probeAddr = nullptr;
    return static_cast<ZORKRNWordToReplace*>(found);
}
