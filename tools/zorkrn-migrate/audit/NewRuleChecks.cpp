// NewRuleChecks.cpp - the checks of "new" and the word behind it:
// new-not-called, where the new rule wrote a creation function that nothing
// calls, and new-subst-key, where the word is a [subst] word that the
// substitution rule does not take after "new"; with the edits --fix makes.
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNWordToReplace.h"
#include "audit/EntryAttribution.h"
#include "audit/FileChecks.h"

#include <algorithm>
#include <cstring>

namespace zorkrn_migrate {

// After the name of a creation function, "()" completes a call where the
// expression ends: before ; , ) ] } ? or a single :. Elsewhere (new
// ZORBody[4], new ZORBody{...}, new ZORBody::Part) no call is certain.
SourceEdit FileChecks::CallFix(std::size_t iNameEnd, std::size_t iNext) const
{
    SourceEdit fix;
    if (!InCode() || iNext >= _File._SourceSize)
        return fix;
    const char* const text = _File._pSource;
    const char next = text[iNext];
    const bool endsExpression = std::strchr(";,)]}?", next) != nullptr ||
                                (next == ':' && (iNext + 1 >= _File._SourceSize || text[iNext + 1] != ':'));
    if (!endsExpression)
        return fix;
    fix._Sound = true;
    fix._Begin = fix._End = iNameEnd;
    fix._Text = "()";
    fix._After = After() + "()";
    fix._Message = Change() + " and '()' was added by --fix=new-not-called: the creation function is called";
    return fix;
}

// Blanks, newlines and continuations may stand before the call's "(".
void FileChecks::CheckNewCalled(const TracedReplacement& iReplacement)
{
    std::size_t at = iReplacement._End;
    const char* const text = _File._pSource;
    for (;;) {
        if (const std::size_t continuation = ContinuationLength(text, _File._SourceSize, at))
            at += continuation;
        else if (at < _File._SourceSize && std::strchr(" \t\r\n\f\v", text[at]) != nullptr)
            ++at;
        else
            break;
    }
    if (at < _File._SourceSize && text[at] == '(')
        return;
    SourceEdit fix = CallFix(iReplacement._End, at);
    if (InCode())
        Add(Check::NewNotCalled,
            Change() + ", the name of a creation function, but no '(' follows, so nothing calls it" +
                kBuildFails + ". Write " + Quoted(After() + "()") + " instead" +
                (fix._Sound ? ", or run with --fix=new-not-called" : ""),
            std::move(fix));
    else
        Add(Check::NewNotCalled, Change() + ", the name of a creation function that no '(' follows," +
                                     InText(_Place._Context).substr(1));
}

void FileChecks::CheckNewSubstKey(const TracedReplacement& iReplacement)
{
    // The record the substitution rule would have taken, had the word not
    // stood behind "new".
    const ZORKRNWordToReplace* const record =
        FindSubstitutionWinner(_File._pSource + iReplacement._Begin, iReplacement._End - iReplacement._Begin,
                               *_Tables._pSubsts, _Tables._ProtectedMode);
    if (record == nullptr)
        return;
    const std::string before = Before();
    _Place = _Lexer.PlaceAt(iReplacement._Begin);
    const std::size_t entry = _Attribution.EntryOfRecord(record);
    const std::size_t keyLength = static_cast<std::size_t>(record->_WordToReplace.GetLengthInChar());
    const std::string renamed =
        static_cast<const char*>(record->_NewWord) + before.substr(std::min(keyLength, before.size()));
    const std::string what = Quoted("new " + before) + " keeps its old name" + InText(_Place._Context) +
                             ": " + _Attribution.Describe(entry) + " (" + _Attribution.WhereIs(entry) +
                             ") does not apply after 'new'";
    AddOwed(Check::NewSubstKey, entry,
            InCode() ? what + kBuildFails + ". Write " + Quoted("new " + renamed) +
                           " instead, or run with --fix=new-subst-key"
                     : what + ". Write " + Quoted("new " + renamed) + " if it should follow",
            SubstFix(iReplacement, *record, entry));
}

// The record's replacement, written where the substitution rule would
// have written it.
SourceEdit FileChecks::SubstFix(const TracedReplacement& iReplacement, const ZORKRNWordToReplace& iRecord,
                                std::size_t iEntry) const
{
    SourceEdit fix;
    if (!InCode())
        return fix;
    fix._Sound = true;
    fix._Begin = iReplacement._Begin;
    fix._End = iReplacement._Begin + static_cast<std::size_t>(iRecord._WordToReplace.GetLengthInChar());
    fix._Text = static_cast<const char*>(iRecord._NewWord);
    fix._After = fix._Text;
    fix._Entry = iEntry;
    fix._Message = Quoted(std::string(_File._pSource + fix._Begin, fix._End - fix._Begin)) +
                   " after 'new' became " + Quoted(fix._Text) + " by --fix=new-subst-key, as " +
                   _Attribution.Describe(iEntry) + " (" + _Attribution.WhereIs(iEntry) + ") says";
    return fix;
}

}  // namespace zorkrn_migrate
