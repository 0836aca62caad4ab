// FileChecks.h - the run-time checks of one file: what they share (the file,
// the tables, the replacement being checked and where it stands), and each
// check, defined with its kin: the place and the word in RiskyHits.cpp, the
// new rule's in NewRuleChecks.cpp, macro-paste in MacroPasteChecks.cpp.
#ifndef ZORKRN_MIGRATE_FILECHECKS_H
#define ZORKRN_MIGRATE_FILECHECKS_H

#include "audit/CodeLexer.h"
#include "audit/MacroTable.h"
#include "audit/RiskyHits.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorkrn_migrate {

inline std::string Quoted(const std::string& iText) { return "'" + iText + "'"; }

// What an error-class hit in code costs.
constexpr const char* kBuildFails = "; the build will likely fail here";

// Where a hit that is not in code stands, and what it changes there.
std::string InText(CodeContext iContext);

class FileChecks {
public:
    FileChecks(const MigratedFile& iFile, const MigrationTables& iTables,
               const EntryAttribution& iAttribution, const Diagnostics& iDiagnostics,
               const CheckSet& iAlsoFind, const TreeFacts* iTree);

    std::vector<RiskyHit> Run();

private:
    bool IsEnabled(Check iCheck) const
    {
        return _Diagnostics.IsEnabled(iCheck) || _AlsoFind.test(static_cast<std::size_t>(iCheck));
    }
    bool InCode() const { return _Place._Context == CodeContext::Code; }
    void CheckReplacement(const TracedReplacement& iReplacement);

    // The texts of the replacement being checked, made only for a hit.
    std::string Before() const;
    std::string After() const;
    std::string Change() const { return Quoted(Before()) + " became " + Quoted(After()); }
    // A hit owed to the entry that made the replacement, or to iEntry.
    void Add(Check iCheck, const std::string& iMessage, SourceEdit iFix = SourceEdit());
    void AddOwed(Check iCheck, std::size_t iEntry, const std::string& iMessage,
                 SourceEdit iFix = SourceEdit());

    // RiskyHits.cpp
    void CheckPlace();
    bool CheckIncludeMissing();
    void CheckCreateMarker(const TracedReplacement& iReplacement);
    void CheckSubstEnd(const TracedReplacement& iReplacement);

    // NewRuleChecks.cpp
    void CheckNewCalled(const TracedReplacement& iReplacement);
    SourceEdit CallFix(std::size_t iNameEnd, std::size_t iNext) const;
    void CheckNewSubstKey(const TracedReplacement& iReplacement);
    SourceEdit SubstFix(const TracedReplacement& iReplacement, const ZORKRNWordToReplace& iRecord,
                        std::size_t iEntry) const;

    // MacroPasteChecks.cpp
    void CheckMacroPaste(const TracedReplacement& iReplacement);
    bool CheckPastedName();
    void CheckPastedArgument(const PastedArgument& iArgument);
    bool CheckMadeNames(const PastedArgument& iArgument, const std::string& iCall);
    void CheckDefinePaste(const TracedReplacement& iReplacement);
    void AddBuildKeepingPaste(const std::string& iMessage);
    bool RenamedTo(const std::string& iOld, const std::string& iNew) const;
    const std::vector<PastedArgument>& PastedArguments();
    const PastedArgument* PastedArgumentHolding(std::size_t iBegin, std::size_t iEnd);

    const MigratedFile& _File;
    const MigrationTables& _Tables;
    const EntryAttribution& _Attribution;
    const Diagnostics& _Diagnostics;
    const CheckSet _AlsoFind;
    const TreeFacts* const _pTree;
    CodeLexer _Lexer;
    std::vector<PastedArgument> _PastedArguments;
    bool _PastedArgumentsFound = false;
    // The names that the file's calls make by pasting: MATCHER_P(Foo, ...) makes FooMatcherP.
    std::unordered_map<std::string, MadeNameCall> _MadeNames;
    bool _MadeNamesFound = false;
    std::vector<RiskyHit> _Hits;
    // Of the replacement being checked.
    CodePlace _Place;
    const TracedReplacement* _pReplacement = nullptr;
};

}  // namespace zorkrn_migrate

#endif
