// StringCallbacks.cpp - hash and compare callbacks for tables of ZORStrings.
#include "ZORFatalError.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORString.h"

namespace {

// Reported together with the literal line numbers 378 and 385 below, which do not follow edits to
// this file.
const char* const kSourceFile = "ZORKRNItfTextUtilities.m/src/ZORKRNItfTextUtilities";

}  // namespace

// The void pointer is cast unchecked, so the entry must be a ZORString itself, not a record that
// holds one.
unsigned int SimpleHashString(void* iString)
{
    if (iString == nullptr)
        ZORFatalError("AssertionFailed:ipObj1 != NULL", nullptr, nullptr, nullptr, kSourceFile, 378);
    return static_cast<const ZORString*>(iString)->ComputeHashKey();
}

// Gives 1 for equal strings and 0 otherwise, the reverse of strcmp's zero for a match.
int SimpleCompareString(void* iString1, void* iString2)
{
    // One check covers both arguments, so the report does not tell which was null.
    if (iString1 == nullptr || iString2 == nullptr)
        ZORFatalError("AssertionFailed:ipObj1 != NULL && ipObj2 != NULL", nullptr, nullptr, nullptr,
                      kSourceFile, 385);
    return *static_cast<const ZORString*>(iString1) == *static_cast<const ZORString*>(iString2);
}
