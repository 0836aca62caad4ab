// MigrationChangesText.cpp - whether a migration changes a text, told by
// comparing its pieces with the text as they come, up to the first
// difference.
#include "MigrationRun.h"
#include "ZORKRNItfTextUtilities.h"

#include <cstring>

namespace {

// The migrated text so far, compared with the original and never stored.
struct TextComparison {
    const char* _pOriginal;
    std::size_t _Size;
    std::size_t _Offset = 0;
    bool _Called = false;
    bool _Differs = false;

    // Once the output function is called, it receives the whole migrated
    // text, which then differs unless it ends where the original does.
    bool Changed() const { return _Differs || (_Called && _Offset != _Size); }
};

// The output function carries no context; a run never outlives its call,
// and no caller's code runs inside it.
thread_local TextComparison* tComparison = nullptr;

void CompareWithOriginal(const char* iPiece, int iLength)
{
    TextComparison& comparison = *tComparison;
    comparison._Called = true;
    const std::size_t length = iLength < 0 ? std::strlen(iPiece) : static_cast<std::size_t>(iLength);
    if (length > comparison._Size - comparison._Offset ||
        std::memcmp(comparison._pOriginal + comparison._Offset, iPiece, length) != 0)
        comparison._Differs = true;
    else
        comparison._Offset += length;
}

}  // namespace

unsigned char MigrationChangesText(const char* iText, std::size_t iLength,
                                   const ZORSysSimpleHashTable& iNoSubstHTab,
                                   const ZORSysSimpleHashTable& iSubstHTab, unsigned char iProtectedMode)
{
    TextComparison comparison{iText, iLength};
    tComparison = &comparison;
    zorkrn::MigrationRun run(iText, iNoSubstHTab, iSubstHTab, &CompareWithOriginal, iProtectedMode);
    run.StopOnceSet(comparison._Differs);
    run.Scan();
    if (!comparison._Differs)
        run.HandOverRest(false);
    tComparison = nullptr;
    return comparison.Changed() ? 1 : 0;
}
