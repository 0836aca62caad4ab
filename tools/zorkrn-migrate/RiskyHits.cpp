// RiskyHits.cpp - the run-time checks, on the traced replacements of a file.
#include "RiskyHits.h"

#include "CodeLexer.h"
#include "EntryAttribution.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include <cstring>

namespace zorkrn_migrate {

namespace {

// Goes through the traced replacements of one migrated file and collects a hit for each that an
// enabled check finds doubtful. FindRiskyHits builds one FileChecks per file, and its Run hands
// the replacements one by one to CheckReplacement. That sets the place and the texts before and
// after as members, then picks the checks by the rule that made the replacement. The checks report
// through Add, which reads those members, so they must be set before any check runs.
bool IsKeywordChar(char iChar) { return IsAKeywordChar(iChar) != 0; }

std::string Quoted(const std::string& iText) { return "'" + iText + "'"; }

// Keeps references to the file, the tables, the attribution and the diagnostics, so all of them
// must outlive the object. It serves a single Run.
class FileChecks {
public:
    FileChecks(const MigratedFile& iFile, const MigrationTables& iTables,
               const EntryAttribution& iAttribution, const Diagnostics& iDiagnostics)
        : _File(iFile),
          _Tables(iTables),
          _Attribution(iAttribution),
          _Diagnostics(iDiagnostics),
          _Lexer(iFile._pSource, iFile._SourceSize)
    {
    }

    std::vector<RiskyHit> Run()
    {
        for (const TracedReplacement& replacement : _File._Trace)
            CheckReplacement(replacement);
        // A member is not moved by a plain return, hence the explicit move; it gives the hits
        // away, so a second Run would not return them again.
        return std::move(_Hits);
    }

private:
    bool IsEnabled(Check iCheck) const { return _Diagnostics.IsEnabled(iCheck); }

    void CheckReplacement(const TracedReplacement& iReplacement)
    {
        _Place = _Lexer.PlaceAt(iReplacement._Begin);
        // _Begin and _End are offsets in the source, _NewBegin and _NewEnd in the migrated text.
        // The place is looked up with _Begin, so a hit's line and column are those of the source.
        _Before.assign(_File._pSource + iReplacement._Begin, iReplacement._End - iReplacement._Begin);
        // The new rule left this word as it was, so there is no change to judge. The one question
        // is whether a [subst] entry would have applied to it.
        if (iReplacement._Rule == ZORKRNNewRuleUnchanged) {
            CheckNewSubstKey(iReplacement);
            return;
        }
        _After =
            _File._Migrated.substr(iReplacement._NewBegin, iReplacement._NewEnd - iReplacement._NewBegin);
        _Change = Quoted(_Before) + " became " + Quoted(_After);
        if (iReplacement._Rule == ZORKRNNewRule)
            CheckNewCalled(iReplacement);
        if (iReplacement._Rule != ZORKRNSubstitutionRule)
            CheckCreateMarker(iReplacement);
        else
            CheckSubstEnd(iReplacement);
        // This runs whatever rule made the change, so one replacement can give several hits, for
        // instance a [subst] that ends inside a word and also stands in a comment.
        CheckPlace();
    }

    // Drops the hit when its check is off, so callers need not ask first. The message has been
    // built by then either way.
    void Add(Check iCheck, const std::string& iMessage)
    {
        if (IsEnabled(iCheck))
            _Hits.push_back(RiskyHit{iCheck, _Place._Line, _Place._Column, _Before, _After, iMessage});
    }

    // Blanks, newlines and continuations may stand before the call's "(".
    void CheckNewCalled(const TracedReplacement& iReplacement)
    {
        std::size_t at = iReplacement._End;
        const char* const text = _File._pSource;
        // A backslash is passed over only when a newline follows it; the next round then takes
        // that newline as a blank. Any other backslash ends the search.
        while (at < _File._SourceSize &&
               (std::strchr(" \t\r\n\f\v", text[at]) != nullptr ||
                (text[at] == '\\' && at + 1 < _File._SourceSize && text[at + 1] == '\n')))
            ++at;
        // Reaching the end of the source without finding a "(" counts as not called.
        if (at < _File._SourceSize && text[at] == '(')
            return;
        Add(Check::NewNotCalled,
            _Change + ", the name of a creation function that no '(' follows: nothing calls it");
    }

    // The letter was found by the text behind the Create marker: the word
    // named a creation function, or only looked like one.
    void CheckCreateMarker(const TracedReplacement& iReplacement)
    {
        std::string word = _Before;
        // Under this rule the replaced text starts with "new", so the search begins at index 3.
        // With two blanks, as in "new  CreateX", it stops at index 5 and leaves "CreateX".
        if (iReplacement._Rule == ZORKRNNewRule)
            word.erase(0, word.find_first_not_of(" \t", 3));
        const char* afterPrefix = nullptr;
        const char* afterTag = nullptr;
        const char* afterCreate = nullptr;
        CutWord(word.c_str(), afterPrefix, afterTag, afterCreate);
        // Without a Create marker in the word, or without a letter in the trace, there is nothing
        // to compare.
        if (afterCreate == nullptr || iReplacement._pLetter == nullptr)
            return;
        const char* const cutName = iReplacement._pLetter->_ClassNameExcZOR;
        // If the letter's cut name equals the whole word, or what follows its prefix, the match
        // does not rest on the marker and no hit is added.
        const bool foundEarlier =
            word == cutName || (afterPrefix != nullptr && std::strcmp(afterPrefix, cutName) == 0);
        if (foundEarlier)
            return;
        Add(Check::CreateMarker, _Change + ": the letter " +
                                     static_cast<const char*>(iReplacement._pLetter->_ClassName) +
                                     " was found behind the Create marker of " + Quoted(word));
    }

    void CheckSubstEnd(const TracedReplacement& iReplacement)
    {
        const std::size_t end = iReplacement._End;
        const char* const text = _File._pSource;
        // A hit needs keyword characters on both sides of the end. The size test comes first, so
        // text[end] is not read past the source; text[end - 1] relies on the replaced text not
        // being empty.
        if (end >= _File._SourceSize || !IsKeywordChar(text[end - 1]) || !IsKeywordChar(text[end]))
            return;
        // Going back stops at the replacement's start. If "get Foo" was replaced in "get FooBar",
        // the way back from the end stops at "F" and the way forward passes "Bar", so the message
        // names the word 'FooBar' and the rest 'Bar'.
        std::size_t wordStart = end;
        while (wordStart > iReplacement._Begin && IsKeywordChar(text[wordStart - 1]))
            --wordStart;
        std::size_t wordEnd = end;
        while (wordEnd < _File._SourceSize && IsKeywordChar(text[wordEnd]))
            ++wordEnd;
        const std::size_t entry = _Attribution.EntryOfRecord(iReplacement._pRecord);
        Add(Check::SubstInsideWord, _Change + " inside the word " +
                                        Quoted(std::string(text + wordStart, wordEnd - wordStart)) +
                                        ": the [subst] entry (" + _Attribution.WhereIs(entry) +
                                        ") ends inside a word, and the word's rest " +
                                        Quoted(std::string(text + end, wordEnd - end)) + " stays");
    }

    void CheckPlace()
    {
        switch (_Place._Context) {
            case CodeContext::Code:
                return;
            case CodeContext::Comment:
                Add(Check::InComment, _Change + " inside a comment");
                return;
            case CodeContext::StringLiteral:
                Add(Check::InString, _Change + " inside a string or character literal");
                return;
            case CodeContext::IncludeLine:
                Add(Check::InInclude, _Change + " on an #include line: the included file's name changed");
                return;
        }
    }

    // The record the substitution rule would have taken, had the word not
    // stood behind "new": the first matching one, in protected mode the last.
    const ZORKRNWordToReplace* WouldSubstitute(const TracedReplacement& iReplacement) const
    {
        const char* const word = _File._pSource + iReplacement._Begin;
        const std::size_t length = iReplacement._End - iReplacement._Begin;
        const ZORKRNWordToReplace* winner = nullptr;
        for (const ZORKRNWordToReplace* record = FindFirstWordToReplace(_Before.c_str(), *_Tables.substs);
             record != nullptr; record = record->_pNext) {
            const std::size_t recordLength =
                static_cast<std::size_t>(record->_WordToReplace.GetLengthInChar());
            if (recordLength != length && std::strncmp(word, record->_WordToReplace, recordLength) != 0)
                continue;
            winner = record;
            if (_Tables.protectedMode == 0)
                break;
        }
        // Null when no record was taken; CheckNewSubstKey then reports nothing.
        return winner;
    }

    void CheckNewSubstKey(const TracedReplacement& iReplacement)
    {
        // Add would drop the hit anyway, but asking here saves the search through the records.
        if (!IsEnabled(Check::NewSubstKey))
            return;
        const ZORKRNWordToReplace* const record = WouldSubstitute(iReplacement);
        if (record == nullptr)
            return;
        // The word stays, so both texts of the hit are the same. Without this line _After would
        // still hold the text of an earlier replacement, since CheckReplacement returns before
        // setting it for an unchanged word.
        _After = _Before;
        const std::size_t entry = _Attribution.EntryOfRecord(record);
        Add(Check::NewSubstKey, Quoted(_Before) + " after 'new' stays " + Quoted(_Before) +
                                    ": the word after 'new' is left to the new rule, so " +
                                    _Attribution.Describe(entry) + " (" + _Attribution.WhereIs(entry) +
                                    ") does not apply");
    }

    const MigratedFile& _File;
    const MigrationTables& _Tables;
    const EntryAttribution& _Attribution;
    const Diagnostics& _Diagnostics;
    CodeLexer _Lexer;
    std::vector<RiskyHit> _Hits;
    // Of the replacement being checked.
    CodePlace _Place;
    std::string _Before;
    std::string _After;
    std::string _Change;
};

}  // namespace

std::vector<RiskyHit> FindRiskyHits(const MigratedFile& iFile, const MigrationTables& iTables,
                                    const EntryAttribution& iAttribution, const Diagnostics& iDiagnostics)
{
    // With nothing traced there is nothing to check, so the lexer is not even constructed.
    if (iFile._Trace.empty())
        return {};
    return FileChecks(iFile, iTables, iAttribution, iDiagnostics).Run();
}

}  // namespace zorkrn_migrate
