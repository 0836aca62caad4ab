// Explain.cpp - one text, its replacements and what made them.
#include "audit/Explain.h"

#include "FileMigration.h"
#include "Messages.h"
#include "Options.h"
#include "audit/CodeLexer.h"
#include "audit/EntryAttribution.h"
#include "audit/RiskyHits.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zorkrn_migrate {

namespace {

// Explain skips ZORKRNNewRuleUnchanged before asking for a name, so "no rule" is only the fallback
// that gives each path a return value.
const char* RuleName(ZORKRNRule iRule)
{
    switch (iRule) {
        case ZORKRNNewRule:
            return "the new rule";
        case ZORKRNSubstitutionRule:
            return "the substitution rule";
        case ZORKRNLetterRule:
            return "the letter rule";
        case ZORKRNNewRuleUnchanged:
            break;
    }
    return "no rule";
}

// "column C", or "line L, column C" in a text of several lines.
std::string Where(bool iSeveralLines, std::size_t iLine, std::size_t iColumn)
{
    const std::string column = "column " + std::to_string(iColumn);
    return iSeveralLines ? "line " + std::to_string(iLine) + ", " + column : column;
}

}  // namespace

std::string Explain(const std::string& iText, const MigrationTables& iTables, const Diagnostics& iDiagnostics)
{
    FileText text;
    // The extra byte holds the terminating null, which memcpy brings along but _Size leaves out.
    // An empty text thus still gets a valid one-byte buffer.
    text._Bytes.reset(new char[iText.size() + 1]);
    std::memcpy(text._Bytes.get(), iText.c_str(), iText.size() + 1);
    text._Size = iText.size();
    std::string migrated;
    ReplacementTrace trace;
    const MigrationOutcome outcome = MigrateText(text, iTables, migrated, &trace);
    // With any other outcome the input text is printed, because the migrated text is filled only
    // for a change.
    const bool changed = outcome == MigrationOutcome::Changed;
    std::string lines = EscapeControlBytes(changed ? migrated : iText) + "\n";

    const bool severalLines = iText.find('\n') != std::string::npos;
    const EntryAttribution attribution(iTables._Entries);
    CodeLexer lexer(iText.c_str(), iText.size());
    std::size_t replacements = 0;
    for (const TracedReplacement& replacement : trace) {
        // The trace also holds places the new rule looked at and left alone; they are neither
        // listed nor counted.
        if (replacement._Rule == ZORKRNNewRuleUnchanged)
            continue;
        ++replacements;
        // Line and column come from the source offset, so they point into the text the user typed,
        // even after earlier replacements have changed its length.
        const CodePlace place = lexer.PlaceAt(replacement._Begin);
        const std::size_t entry = attribution.EntryOf(replacement);
        // Both ranges exclude their end, and each belongs to its own text. In 'p = new ZORBody;'
        // the source range 4 to 15 gives 'new ZORBody', and the migrated range 4 to 20 gives
        // 'ZORKRNCreateBody'; offset 4 is shown as column 5.
        lines += Where(severalLines, place._Line, place._Column) + ": '" +
                 EscapeControlBytes(iText.substr(replacement._Begin, replacement._End - replacement._Begin)) +
                 "' -> '" +
                 EscapeControlBytes(
                     migrated.substr(replacement._NewBegin, replacement._NewEnd - replacement._NewBegin)) +
                 "' by " + RuleName(replacement._Rule) + ", entry " + attribution.WhereIs(entry) + " " +
                 EscapeControlBytes(attribution.Describe(entry)) + "\n";
    }
    if (replacements == 0)
        lines += "no replacement\n";
    // The hits are formatted here instead of going through Report, so they are not counted and
    // --max-listed does not shorten them. Effective still applies --strict and --fatal to the
    // severity shown.
    for (const RiskyHit& hit : FindRiskyHits(MigratedFile{text._Bytes.get(), text._Size, migrated, trace},
                                             iTables, attribution, iDiagnostics))
        lines += Where(severalLines, hit._Line, hit._Column) + ": " +
                 SeverityName(iDiagnostics.Effective(hit._Check, hit._Severity)) + ": " +
                 EscapeControlBytes(hit._Message) + " [" + CheckName(hit._Check) + "]\n";
    return lines;
}

int ExplainToStandardOutput(const std::string& iText, const MigrationTables& iTables,
                            const Diagnostics& iDiagnostics)
{
    const std::string lines = Explain(iText, iTables, iDiagnostics);
    // Standard output is buffered, so a full disk may show up only at the flush; both results are
    // tested before success is claimed. Hits, even errors, do not alter the exit status.
    if (std::fwrite(lines.data(), 1, lines.size(), stdout) != lines.size() || std::fflush(stdout) != 0) {
        std::fputs(SystemFailure("write", "standard output", errno).c_str(), stderr);
        return kExitFileFailed;
    }
    return kExitOk;
}

}  // namespace zorkrn_migrate
