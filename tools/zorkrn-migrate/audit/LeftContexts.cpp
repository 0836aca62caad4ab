// LeftContexts.cpp - the replacements inside left contexts, taken back out.
#include "audit/LeftContexts.h"

#include "CommaList.h"

#include "audit/Diagnostics.h"

#include <algorithm>
#include <cstring>

namespace zorkrn_migrate {

namespace {

// Ties a word of the --leave list to the flag it stands for; ApplyLeaveList writes through the
// member pointer and LeftContextNames reads through it. A further context needs a row in the table
// below, a case in Leaves and a mention in the usage error.
struct ContextName {
    const char* _Name;
    bool LeftContexts::*_pFlag;
};

constexpr ContextName kContextNames[] = {{"comments", &LeftContexts::_Comments},
                                         {"strings", &LeftContexts::_Strings},
                                         {"includes", &LeftContexts::_Includes}};

// Whether a byte of [iBegin, iEnd) stands in a left context. The lexer is
// asked in increasing order only (ioAsked: the next place it may be asked);
// an empty record is asked at its first byte.
bool TouchesLeftContext(CodeLexer& ioLexer, std::size_t& ioAsked, const LeftContexts& iLeft,
                        std::size_t iBegin, std::size_t iEnd)
{
    const std::size_t end = iEnd > iBegin ? iEnd : iBegin + 1;
    // Bytes that an earlier record got past are not asked about again, which keeps the lexer going
    // forward. ioAsked stays on the last byte asked, so that byte may be asked once more.
    for (std::size_t at = std::max(iBegin, ioAsked); at < end; ++at) {
        ioAsked = at;
        if (iLeft.Leaves(ioLexer.PlaceAt(at)._Context))
            return true;
    }
    return false;
}

}  // namespace

bool LeftContexts::Leaves(CodeContext iContext) const
{
    switch (iContext) {
        case CodeContext::Comment:
            return _Comments;
        case CodeContext::StringLiteral:
            return _Strings;
        case CodeContext::IncludeLine:
            return _Includes;
        case CodeContext::Code:
            break;
    }
    return false;
}

std::string ApplyLeaveList(const std::string& iList, LeftContexts& ioLeft)
{
    // Flags are only set here, so several lists add up. With "comments,foo" the comments flag is
    // already set when the error for foo is returned.
    for (const std::string& name : CommaSeparated(iList)) {
        bool known = false;
        for (const ContextName& context : kContextNames)
            if (name == context._Name) {
                ioLeft.*context._pFlag = true;
                known = true;
            }
        if (!known)
            return "--leave: no context '" + EscapeControlBytes(name) +
                   "' (contexts: comments, strings, includes)";
    }
    return "";
}

std::vector<std::string> LeftContextNames(const LeftContexts& iLeft)
{
    std::vector<std::string> names;
    for (const ContextName& context : kContextNames)
        if (iLeft.*context._pFlag)
            names.push_back(context._Name);
    return names;
}

MigrationOutcome LeaveContexts(const FileText& iText, const LeftContexts& iLeft, MigrationOutcome iOutcome,
                               std::string& ioMigrated, ReplacementTrace& ioTrace)
{
    // A run that is not Changed can still carry a trace, whose records must be filtered too; only
    // without one does the outcome pass through as it came.
    if (iOutcome != MigrationOutcome::Changed && ioTrace.empty())
        return iOutcome;
    const char* const source = iText._Bytes.get();
    CodeLexer lexer(source, iText._Size);
    std::size_t asked = 0;
    std::string kept;
    ReplacementTrace keptTrace;
    std::size_t at = 0;  // in the source: what is written up to there
    bool changed = false;
    for (const TracedReplacement& replacement : ioTrace) {
        // Since at stays put, the source bytes of a dropped replacement are copied along with the
        // next gap.
        if (TouchesLeftContext(lexer, asked, iLeft, replacement._Begin, replacement._End))
            continue;
        TracedReplacement moved = replacement;
        // The gap length is unsigned, so the records must come in source order without overlap. A
        // first replacement of bytes 4 to 7 by five characters copies four bytes, gets the new
        // place 4 to 9 and moves at to 7.
        kept.append(source + at, replacement._Begin - at);
        moved._NewBegin = kept.size();
        if (replacement._Rule != ZORKRNNewRuleUnchanged) {
            kept.append(ioMigrated, replacement._NewBegin, replacement._NewEnd - replacement._NewBegin);
            at = replacement._End;
            changed = true;
        } else {
            // An unchanged record adds no text of its own: its new place is empty, and its source
            // bytes follow with the next gap.
            at = replacement._Begin;
        }
        moved._NewEnd = kept.size();
        keptTrace.push_back(moved);
    }
    kept.append(source + at, iText._Size - at);
    ioTrace = std::move(keptTrace);
    // Replacements that spell out the very source text again count as no change. The trace keeps
    // its surviving records even then.
    if (!changed || (kept.size() == iText._Size && std::memcmp(kept.data(), source, iText._Size) == 0)) {
        ioMigrated.clear();
        return MigrationOutcome::Unchanged;
    }
    ioMigrated = std::move(kept);
    return MigrationOutcome::Changed;
}

}  // namespace zorkrn_migrate
