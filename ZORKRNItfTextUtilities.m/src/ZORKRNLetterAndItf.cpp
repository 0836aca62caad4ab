// ZORKRNLetterAndItf.cpp - letters and the process-wide letter table.
#include "ZORKRNLetterAndItf.h"

#include "ClassNameLandmarks.h"
#include "ProbeKey.h"
#include "ZORKRNItfTextUtilities.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Constructed when the module is loaded, before any exported function can
// run; destroyed at unload. The letters in it are never deleted.
ZORSysSimpleHashTable ZORKRNLetterAndItf::_LetterHTabOnClassNameExcZOR(0, &ZORKRNLetterAndItf::SimpleHash,
                                                                       &ZORKRNLetterAndItf::SimpleCompare);

thread_local const ZORString* ZORKRNLetterAndItf::_pClassNameCriteriaAddr = nullptr;

namespace {

// Every letter the table took. Letters live as long as the process, beyond
// the table, which unloading destroys; this list is never destroyed, so they
// stay reachable to the end, and a leak checker reports only the letters
// that were really lost. Its element is this file's own type: the code of
// the vector then has internal linkage and is not exported from the module.
struct KeptLetter {
    ZORKRNLetterAndItf* _pLetter;
};

std::vector<KeptLetter>& LettersForTheProcess()
{
    static std::vector<KeptLetter>* const letters = new std::vector<KeptLetter>();
    return *letters;
}

// The class name less one leading "ZOR".
ZORString CutName(const ZORString& iClassName)
{
    const bool cut = zorkrn::SkipLiteral(static_cast<const char*>(iClassName), zorkrn::kZorPrefix) != nullptr;
    const int skipped = cut ? static_cast<int>(sizeof zorkrn::kZorPrefix - 1) : 0;
    return ZORString(static_cast<const char*>(iClassName) + skipped, iClassName.GetLengthInChar() - skipped);
}

}  // namespace

ZORKRNLetterAndItf::ZORKRNLetterAndItf(const char* iClassName, unsigned char iInterfaced,
                                       unsigned char iPublic)
    : _ClassName(iClassName),
      _ClassNameExcZOR(CutName(_ClassName)),
      _Interfaced(iInterfaced),
      _Public(iPublic)
{
}

ZORKRNLetterAndItf::ZORKRNLetterAndItf(const ZORKRNLetterAndItf& iOther) = default;

ZORKRNLetterAndItf& ZORKRNLetterAndItf::operator=(const ZORKRNLetterAndItf& iOther) = default;

ZORKRNLetterAndItf::~ZORKRNLetterAndItf() = default;

void ZORKRNLetterAndItf::AddLetter(const char* iPath, const char* iClassName, int iLength,
                                   unsigned char iInterfaced, unsigned char iPublic)
{
    FillLine(iClassName, iLength);
    ZORKRNLetterAndItf* letter = new ZORKRNLetterAndItf(Line, iInterfaced, iPublic);
    if (_LetterHTabOnClassNameExcZOR.Insert(letter) == 0) {
        std::fprintf(stderr, "Parameter file %s: the letter %s is found twice\n", iPath, Line);
        delete letter;
        return;
    }
    LettersForTheProcess().push_back(KeptLetter{letter});
}

ZORKRNLetterAndItf* ZORKRNLetterAndItf::FindLetterWithCutName(const ZORString& iCutName)
{
    const ZORString*& probe = _pClassNameCriteriaAddr;
    probe = &iCutName;
    // The hash is the one SimpleHash gives for the probe key.
    void* found = _LetterHTabOnClassNameExcZOR.LocateWithHash(const_cast<ZORString*>(&iCutName),
                                                              iCutName.ComputeHashKey());
    probe = nullptr;
    return static_cast<ZORKRNLetterAndItf*>(found);
}

const ZORString& ZORKRNLetterAndItf::GetClassNameExcZOROrCriteria(void* iObj)
{
    if (const ZORString* probe = zorkrn::AsProbeKey(iObj, _pClassNameCriteriaAddr, zorkrn::kNullLetterKey))
        return *probe;
    return static_cast<const ZORKRNLetterAndItf*>(iObj)->_ClassNameExcZOR;
}

unsigned int ZORKRNLetterAndItf::SimpleHash(void* iObj)
{
    return zorkrn::HashOfKey<GetClassNameExcZOROrCriteria>(iObj);
}

int ZORKRNLetterAndItf::SimpleCompare(void* iObj1, void* iObj2)
{
    return zorkrn::KeysEqual<GetClassNameExcZOROrCriteria>(iObj1, iObj2);
}
