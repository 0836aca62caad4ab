// RiskyHits.cpp - the run-time checks, on the traced replacements of a file.
#include "RiskyHits.h"

#include "CodeLexer.h"
#include "EntryAttribution.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zorkrn_migrate {

namespace {

bool IsKeywordChar(char iChar) { return IsAKeywordChar(iChar) != 0; }

std::string Quoted(const std::string& iText) { return "'" + iText + "'"; }

// What an error-class hit in code costs.
const char* const kBuildFails = "; the build will likely fail here";

// Where a hit that is not in code stands, and what it changes there.
std::string InText(CodeContext iContext)
{
    switch (iContext) {
        case CodeContext::Comment:
            return " inside a comment, where only text people read changes";
        case CodeContext::StringLiteral:
            return " inside a string or character literal, where it changes the program's text, not its "
                   "build";
        case CodeContext::IncludeLine:
            return " on an #include line";
        case CodeContext::Code:
            break;
    }
    return "";
}

// Every run-time check needs the places: a hit's severity depends on it
// (a report alone needs only the lines).
bool NeedsLexing(const Diagnostics& iDiagnostics)
{
    for (const Check check : kRunTimeChecks)
        if (iDiagnostics.IsEnabled(check))
            return true;
    return false;
}

class FileChecks {
public:
    FileChecks(const MigratedFile& iFile, const MigrationTables& iTables,
               const EntryAttribution& iAttribution, const Diagnostics& iDiagnostics,
               const CheckSet& iAlsoFind)
        : _File(iFile),
          _Tables(iTables),
          _Attribution(iAttribution),
          _Diagnostics(iDiagnostics),
          _AlsoFind(iAlsoFind),
          // A fix is made only in code, which the lexer tells.
          _Lexer(iFile._pSource, iFile._SourceSize, !NeedsLexing(iDiagnostics) && iAlsoFind.none())
    {
    }

    std::vector<RiskyHit> Run()
    {
        for (const TracedReplacement& replacement : _File._Trace)
            CheckReplacement(replacement);
        return std::move(_Hits);
    }

private:
    bool IsEnabled(Check iCheck) const
    {
        return _Diagnostics.IsEnabled(iCheck) || _AlsoFind.test(static_cast<std::size_t>(iCheck));
    }
    bool InCode() const { return _Place._Context == CodeContext::Code; }

    void CheckReplacement(const TracedReplacement& iReplacement)
    {
        _pReplacement = &iReplacement;
        _Place = _Lexer.PlaceAt(iReplacement._Begin);
        switch (iReplacement._Rule) {
            case ZORKRNNewRuleUnchanged:
                if (IsEnabled(Check::NewSubstKey))
                    CheckNewSubstKey(iReplacement);
                return;
            case ZORKRNNewRule:
                if (IsEnabled(Check::NewNotCalled))
                    CheckNewCalled(iReplacement);
                break;
            case ZORKRNSubstitutionRule:
                if (IsEnabled(Check::SubstInsideWord))
                    CheckSubstEnd(iReplacement);
                break;
            case ZORKRNLetterRule:
                break;
        }
        if (iReplacement._Rule != ZORKRNSubstitutionRule && IsEnabled(Check::CreateMarker))
            CheckCreateMarker(iReplacement);
        CheckPlace();
    }

    // The texts of the replacement being checked, made only for a hit.
    std::string Before() const
    {
        return std::string(_File._pSource + _pReplacement->_Begin,
                           _pReplacement->_End - _pReplacement->_Begin);
    }
    std::string After() const
    {
        if (_pReplacement->_Rule == ZORKRNNewRuleUnchanged)
            return Before();
        return _File._Migrated.substr(_pReplacement->_NewBegin,
                                      _pReplacement->_NewEnd - _pReplacement->_NewBegin);
    }
    std::string Change() const { return Quoted(Before()) + " became " + Quoted(After()); }

    // A hit owed to the entry that made the replacement.
    void Add(Check iCheck, const std::string& iMessage, SourceEdit iFix = SourceEdit())
    {
        if (IsEnabled(iCheck))
            AddOwed(iCheck, _Attribution.EntryOf(*_pReplacement), iMessage, std::move(iFix));
    }

    void AddOwed(Check iCheck, std::size_t iEntry, const std::string& iMessage,
                 SourceEdit iFix = SourceEdit())
    {
        if (!IsEnabled(iCheck))
            return;
        const CheckRow& row = RowOf(iCheck);
        _Hits.push_back(RiskyHit{iCheck, InCode() ? row._InCode : row._InText, iEntry, _Place._Line,
                                 _Place._Column, Before(), After(), iMessage, std::move(iFix)});
    }

    // After the name of a creation function, "()" completes a call where the
    // expression ends: before ; , ) ] } ? or a single :. Elsewhere (new
    // ZORBody[4], new ZORBody{...}, new ZORBody::Part) no call is certain.
    SourceEdit CallFix(std::size_t iNameEnd, std::size_t iNext) const
    {
        SourceEdit fix;
        if (!InCode() || iNext >= _File._SourceSize)
            return fix;
        const char* const text = _File._pSource;
        const char next = text[iNext];
        const bool endsExpression =
            std::strchr(";,)]}?", next) != nullptr ||
            (next == ':' && (iNext + 1 >= _File._SourceSize || text[iNext + 1] != ':'));
        if (!endsExpression)
            return fix;
        fix._Sound = true;
        fix._Begin = fix._End = iNameEnd;
        fix._Text = "()";
        fix._After = After() + "()";
        fix._Message =
            Change() + " and '()' was added by --fix=new-not-called: the creation function is called";
        return fix;
    }

    // Blanks, newlines and continuations may stand before the call's "(".
    void CheckNewCalled(const TracedReplacement& iReplacement)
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

    // The letter was found by the text behind the Create marker: the word
    // named a creation function, or only looked like one.
    void CheckCreateMarker(const TracedReplacement& iReplacement)
    {
        const std::string_view old(_File._pSource + iReplacement._Begin,
                                   iReplacement._End - iReplacement._Begin);
        if (old.find("Create") == std::string_view::npos || iReplacement._pLetter == nullptr)
            return;
        std::string word(old);
        if (iReplacement._Rule == ZORKRNNewRule)
            word.erase(0, word.find_first_not_of(" \t", 3));
        const char* afterPrefix = nullptr;
        const char* afterTag = nullptr;
        const char* afterCreate = nullptr;
        CutWord(word.c_str(), afterPrefix, afterTag, afterCreate);
        if (afterCreate == nullptr)
            return;
        const char* const cutName = iReplacement._pLetter->_ClassNameExcZOR;
        const bool foundEarlier =
            word == cutName || (afterPrefix != nullptr && std::strcmp(afterPrefix, cutName) == 0);
        if (foundEarlier)
            return;
        const std::string letter = static_cast<const char*>(iReplacement._pLetter->_ClassName);
        Add(Check::CreateMarker, Change() + ": the letter " + letter +
                                     " was found behind the Create marker of " + Quoted(word) +
                                     ", which may name a function that creates no " + letter +
                                     "; check that it does" + InText(_Place._Context));
    }

    void CheckSubstEnd(const TracedReplacement& iReplacement)
    {
        const std::size_t end = iReplacement._End;
        const char* const text = _File._pSource;
        if (end >= _File._SourceSize || !IsKeywordChar(text[end - 1]) || !IsKeywordChar(text[end]))
            return;
        std::size_t wordStart = end;
        while (wordStart > iReplacement._Begin && IsKeywordChar(text[wordStart - 1]))
            --wordStart;
        std::size_t wordEnd = end;
        while (wordEnd < _File._SourceSize && IsKeywordChar(text[wordEnd]))
            ++wordEnd;
        const std::size_t entry = _Attribution.EntryOfRecord(iReplacement._pRecord);
        const std::string word(text + wordStart, wordEnd - wordStart);
        AddOwed(Check::SubstInsideWord, entry,
                Change() + " inside the word " + Quoted(word) + ", whose rest " +
                    Quoted(std::string(text + end, wordEnd - end)) + " stays: the [subst] entry (" +
                    _Attribution.WhereIs(entry) + ") ends inside a word" +
                    (InCode() ? std::string(kBuildFails) + ". Rename " + Quoted(word) + " here by hand"
                              : InText(_Place._Context)));
    }

    void CheckPlace()
    {
        switch (_Place._Context) {
            case CodeContext::Code:
                return;
            case CodeContext::Comment:
                Add(Check::InComment, Change() + " inside a comment; only text people read changes");
                return;
            case CodeContext::StringLiteral:
                Add(Check::InString, Change() +
                                         " inside a string or character literal: what the program "
                                         "prints or looks up changes; check that it should");
                return;
            case CodeContext::IncludeLine:
                Add(Check::InInclude, Change() +
                                          " on an #include line: the file includes a header of the new "
                                          "name; rename the header with its class, or undo this change");
                return;
        }
    }

    // The record the substitution rule would have taken, had the word not
    // stood behind "new": the first matching one, in protected mode the last.
    // iKey: the word, the replacement's text.
    const ZORKRNWordToReplace* WouldSubstitute(const TracedReplacement& iReplacement,
                                               const std::string& iKey) const
    {
        const char* const word = _File._pSource + iReplacement._Begin;
        const std::size_t length = iReplacement._End - iReplacement._Begin;
        const ZORKRNWordToReplace* winner = nullptr;
        for (const ZORKRNWordToReplace* record = FindFirstWordToReplace(iKey.c_str(), *_Tables._pSubsts);
             record != nullptr; record = record->_pNext) {
            const std::size_t recordLength =
                static_cast<std::size_t>(record->_WordToReplace.GetLengthInChar());
            if (recordLength != length && std::strncmp(word, record->_WordToReplace, recordLength) != 0)
                continue;
            winner = record;
            if (_Tables._ProtectedMode == 0)
                break;
        }
        return winner;
    }

    void CheckNewSubstKey(const TracedReplacement& iReplacement)
    {
        const std::string before = Before();
        const ZORKRNWordToReplace* const record = WouldSubstitute(iReplacement, before);
        if (record == nullptr)
            return;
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
    SourceEdit SubstFix(const TracedReplacement& iReplacement, const ZORKRNWordToReplace& iRecord,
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

    const MigratedFile& _File;
    const MigrationTables& _Tables;
    const EntryAttribution& _Attribution;
    const Diagnostics& _Diagnostics;
    const CheckSet _AlsoFind;
    CodeLexer _Lexer;
    std::vector<RiskyHit> _Hits;
    // Of the replacement being checked.
    CodePlace _Place;
    const TracedReplacement* _pReplacement = nullptr;
};

}  // namespace

std::vector<RiskyHit> FindRiskyHits(const MigratedFile& iFile, const MigrationTables& iTables,
                                    const EntryAttribution& iAttribution, const Diagnostics& iDiagnostics,
                                    const CheckSet& iAlsoFind)
{
    if (iFile._Trace.empty())
        return {};
    return FileChecks(iFile, iTables, iAttribution, iDiagnostics, iAlsoFind).Run();
}

}  // namespace zorkrn_migrate
