// StringCallbacks.cpp - hash and compare callbacks for tables of ZORStrings.
#include "FatalReportPlaces.h"
#include "ZORFatalError.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORString.h"

// Lets a hash table hold bare ZORString objects: one callback hashes the string behind an untyped
// pointer, the other compares two of them, and both report a null pointer through ZORFatalError
// before the cast pointer is used.
unsigned int SimpleHashString(void* iString)
{
    if (iString == nullptr)
        ZORFatalError("AssertionFailed:ipObj1 != NULL", nullptr, nullptr, nullptr,
                      zorkrn::kNullHashedString._SourceFile, zorkrn::kNullHashedString._Line);
    return static_cast<const ZORString*>(iString)->ComputeHashKey();
}

int SimpleCompareString(void* iString1, void* iString2)
{
    if (iString1 == nullptr || iString2 == nullptr)
        ZORFatalError("AssertionFailed:ipObj1 != NULL && ipObj2 != NULL", nullptr, nullptr, nullptr,
                      zorkrn::kNullComparedString._SourceFile, zorkrn::kNullComparedString._Line);
    // The result is nonzero for equal strings, the reverse of strcmp's convention.
    return *static_cast<const ZORString*>(iString1) == *static_cast<const ZORString*>(iString2);
}
