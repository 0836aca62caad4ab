// FileMigration.cpp - a text handed to MigrateToItf, its pieces gathered.
#include "FileMigration.h"

#include "ZORKRNItfTextUtilities.h"

#include <cstdint>
#include <cstring>

namespace zorkrn_migrate {

namespace {

// MigrateToItf's output function carries no user pointer, so each thread
// points it at the string of the file it is migrating, and at that file's
// text, which holds no NUL before its end.
thread_local std::string* tMigratedText = nullptr;
thread_local const char* tSourceBegin = nullptr;
thread_local const char* tSourceEnd = nullptr;

// A NUL-terminated piece inside the source text (the rest of it, at the end)
// runs to the text's end: its length needs no strlen.
std::size_t LengthOfTerminated(const char* iPiece)
{
    const auto piece = reinterpret_cast<std::uintptr_t>(iPiece);
    if (piece >= reinterpret_cast<std::uintptr_t>(tSourceBegin) &&
        piece <= reinterpret_cast<std::uintptr_t>(tSourceEnd))
        return static_cast<std::size_t>(tSourceEnd - iPiece);
    return std::strlen(iPiece);
}

void AppendPiece(const char* iPiece, int iLength)
{
    tMigratedText->append(iPiece,
                          iLength < 0 ? LengthOfTerminated(iPiece) : static_cast<std::size_t>(iLength));
}

struct TraceRecorder {
    const char* _pSource;
    const std::string* _pMigrated;
    ReplacementTrace* _pTrace;
    std::size_t _SourceEnd = 0;  // of the last replacement, in both texts
    std::size_t _MigratedEnd = 0;
};

// Called once the replacement's pieces are in the migrated text: they are
// what follows the unchanged text since the last replacement.
void RecordReplacement(const ZORKRNReplacement& iReplacement, void* ioRecorder)
{
    TraceRecorder& recorder = *static_cast<TraceRecorder*>(ioRecorder);
    const std::size_t begin = static_cast<std::size_t>(iReplacement._pOld - recorder._pSource);
    const std::size_t end = static_cast<std::size_t>(iReplacement._pOldEnd - recorder._pSource);
    if (iReplacement._Rule == ZORKRNNewRuleUnchanged) {
        recorder._pTrace->push_back(
            {iReplacement._Rule, begin, end, 0, 0, nullptr, nullptr, ZORKRNNoMatchedText});
        return;
    }
    const std::size_t newBegin = recorder._MigratedEnd + (begin - recorder._SourceEnd);
    const std::size_t newEnd = recorder._pMigrated->size();
    recorder._SourceEnd = end;
    recorder._MigratedEnd = newEnd;
    if (recorder._pMigrated->compare(newBegin, newEnd - newBegin, iReplacement._pOld, end - begin) == 0)
        return;
    recorder._pTrace->push_back({iReplacement._Rule, begin, end, newBegin, newEnd, iReplacement._pLetter,
                                 iReplacement._pRecord, iReplacement._Matched});
}

// A text that came out the same has no replacements to tell.
void KeepOnlyUnchangedNewRules(ReplacementTrace& ioTrace)
{
    std::size_t kept = 0;
    for (const TracedReplacement& replacement : ioTrace)
        if (replacement._Rule == ZORKRNNewRuleUnchanged)
            ioTrace[kept++] = replacement;
    ioTrace.resize(kept);
}

}  // namespace

MigrationOutcome MigrateText(const FileText& iText, const MigrationTables& iTables, std::string& oMigrated,
                             ReplacementTrace* oTrace)
{
    oMigrated.clear();
    if (oTrace != nullptr)
        oTrace->clear();
    if (std::memchr(iText._Bytes.get(), '\0', iText._Size))
        return MigrationOutcome::HoldsNul;
    oMigrated.reserve(iText._Size + iText._Size / 8 + 64);
    tMigratedText = &oMigrated;
    tSourceBegin = iText._Bytes.get();
    tSourceEnd = tSourceBegin + iText._Size;
    // Always-output 0: no call at all means the text needs no change.
    if (oTrace == nullptr) {
        MigrateToItf(iText._Bytes.get(), *iTables._pNoSubsts, *iTables._pSubsts, &AppendPiece,
                     iTables._ProtectedMode, 0);
    } else {
        TraceRecorder recorder{iText._Bytes.get(), &oMigrated, oTrace};
        MigrateToItfWithTrace(iText._Bytes.get(), *iTables._pNoSubsts, *iTables._pSubsts, &AppendPiece,
                              iTables._ProtectedMode, 0, &RecordReplacement, &recorder);
    }
    tMigratedText = nullptr;
    tSourceBegin = tSourceEnd = nullptr;
    if (oMigrated.size() == iText._Size &&
        std::memcmp(oMigrated.data(), iText._Bytes.get(), iText._Size) == 0)
        oMigrated.clear();  // replacements that gave back the same words
    if (oMigrated.empty() && oTrace != nullptr)
        KeepOnlyUnchangedNewRules(*oTrace);
    // A replacement always hands over at least one character.
    return oMigrated.empty() ? MigrationOutcome::Unchanged : MigrationOutcome::Changed;
}

MigrationOutcome CheckText(const FileText& iText, const MigrationTables& iTables)
{
    if (std::memchr(iText._Bytes.get(), '\0', iText._Size))
        return MigrationOutcome::HoldsNul;
    const bool changed = MigrationChangesText(iText._Bytes.get(), iText._Size, *iTables._pNoSubsts,
                                              *iTables._pSubsts, iTables._ProtectedMode) != 0;
    return changed ? MigrationOutcome::Changed : MigrationOutcome::Unchanged;
}

void PrepareLookups(const MigrationTables& iTables)
{
    // Any migration builds them; the one of an empty text does nothing else.
    MigrationChangesText("", 0, *iTables._pNoSubsts, *iTables._pSubsts, iTables._ProtectedMode);
}

}  // namespace zorkrn_migrate
