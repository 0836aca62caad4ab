// ProbeKey.h - the probe-key scheme of the letter and substitution tables.
//
// A lookup by a bare key hands the table the address of a ZORString of its
// own in place of a record, and publishes that address for the time of the
// one Locate call; the callbacks tell the two apart by the pointer alone.
#ifndef ZORKRN_PROBEKEY_H
#define ZORKRN_PROBEKEY_H

#include "FatalReportPlaces.h"
#include "ZORFatalError.h"
#include "ZORString.h"

namespace zorkrn {

// The probe key when iObj is iProbeKey, else null: iObj is then a record.
// A null iObj is a broken invariant, reported at iPlace.
inline const ZORString* AsProbeKey(void* iObj, const ZORString* iProbeKey, const FatalReportPlace& iPlace)
{
    if (iObj == nullptr)
        ZORFatalError("AssertionFailed:ipObj1 != NULL", nullptr, nullptr, nullptr, iPlace._SourceFile,
                      iPlace._Line);
    return iObj == iProbeKey ? static_cast<const ZORString*>(iObj) : nullptr;
}

// The hash and compare callbacks over the key that KeyOf resolves.
template <const ZORString& (*KeyOf)(void*)>
unsigned int HashOfKey(void* iObj)
{
    return KeyOf(iObj).ComputeHashKey();
}

template <const ZORString& (*KeyOf)(void*)>
int KeysEqual(void* iObj1, void* iObj2)
{
    // The first argument is resolved first.
    const ZORString& key1 = KeyOf(iObj1);
    const ZORString& key2 = KeyOf(iObj2);
    return key1 == key2;
}

}  // namespace zorkrn

#endif
