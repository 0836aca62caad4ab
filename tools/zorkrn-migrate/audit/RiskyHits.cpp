// RiskyHits.cpp - the run-time checks, on the traced replacements of a file.
#include "audit/RiskyHits.h"

#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"
#include "audit/CodeLexer.h"
#include "audit/EntryAttribution.h"
#include "audit/TreeFacts.h"

#include <algorithm>
#include <cstring>

namespace zorkrn_migrate {

namespace {

std::string Quoted(const std::string& iText) { return "'" + iText + "'"; }

// What an error-class hit in code costs.
const char* const kBuildFails = "; the build will likely fail here";

// ", as do the calls on lines 225, 361" for the other calls of a file that
// make the same name; the user has to mend each of them.
std::string AlsoMadeOn(const std::vector<std::size_t>& iLines)
{
    if (iLines.empty())
        return "";
    std::string text = iLines.size() == 1 ? ", as does the call on line " : ", as do the calls on lines ";
    for (std::size_t index = 0; index < iLines.size(); ++index)
        text += (index == 0 ? "" : ", ") + std::to_string(iLines[index]);
    return text;
}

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

// Whether the line of iAt, with the lines it continues, is a #define.
bool OnDefineLine(const char* iText, std::size_t iAt)
{
    std::size_t start = iAt;
    for (;;) {
        while (start > 0 && iText[start - 1] != '\n')
            --start;
        const bool continues =
            start >= 2 && (iText[start - 2] == '\\' ||
                           (start >= 3 && iText[start - 2] == '\r' && iText[start - 3] == '\\'));
        if (!continues)
            break;
        start -= iText[start - 2] == '\\' ? 2 : 3;
    }
    while (iText[start] == ' ' || iText[start] == '\t')
        ++start;
    if (iText[start] != '#')
        return false;
    ++start;
    while (iText[start] == ' ' || iText[start] == '\t')
        ++start;
    return std::strncmp(iText + start, "define", 6) == 0;
}

class FileChecks {
public:
    FileChecks(const MigratedFile& iFile, const MigrationTables& iTables,
               const EntryAttribution& iAttribution, const Diagnostics& iDiagnostics,
               const CheckSet& iAlsoFind, const TreeFacts* iTree)
        : _File(iFile),
          _Tables(iTables),
          _Attribution(iAttribution),
          _Diagnostics(iDiagnostics),
          _AlsoFind(iAlsoFind),
          _pTree(iTree),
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
        // Most words after 'new' are no [subst] key: they are let go before
        // the lexer is asked where they stand.
        if (iReplacement._Rule == ZORKRNNewRuleUnchanged) {
            if (IsEnabled(Check::NewSubstKey))
                CheckNewSubstKey(iReplacement);
            return;
        }
        _Place = _Lexer.PlaceAt(iReplacement._Begin);
        switch (iReplacement._Rule) {
            case ZORKRNNewRuleUnchanged:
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
        if (_pTree != nullptr && InCode() && IsEnabled(Check::MacroPaste))
            CheckMacroPaste(iReplacement);
    }

    // The arguments of the file's calls of pasting macros, by their
    // beginning; made at the first replacement that asks.
    const std::vector<PastedArgument>& PastedArguments()
    {
        if (!_PastedArgumentsFound) {
            _PastedArguments = _pTree->_Macros.PastedArguments(_File._pSource, _File._SourceSize);
            std::sort(_PastedArguments.begin(), _PastedArguments.end(),
                      [](const PastedArgument& iOne, const PastedArgument& iOther) {
                          return iOne._Begin < iOther._Begin;
                      });
            _PastedArgumentsFound = true;
        }
        return _PastedArguments;
    }

    // The innermost argument that holds iBegin..iEnd, or null.
    const PastedArgument* PastedArgumentHolding(std::size_t iBegin, std::size_t iEnd)
    {
        const std::vector<PastedArgument>& arguments = PastedArguments();
        auto after = std::upper_bound(
            arguments.begin(), arguments.end(), iBegin,
            [](std::size_t iAt, const PastedArgument& iArgument) { return iAt < iArgument._Begin; });
        // Nested calls: the arguments that begin before iBegin, nearest first.
        constexpr int kNestingLooked = 8;
        for (int looked = 0; after != arguments.begin() && looked < kNestingLooked; ++looked) {
            --after;
            if (after->_End >= iEnd)
                return &*after;
        }
        return nullptr;
    }

    void CheckMacroPaste(const TracedReplacement& iReplacement)
    {
        if (iReplacement._Rule != ZORKRNNewRuleUnchanged && _pTree->_Macros.MakesNames()) {
            if (!_MadeNamesFound) {
                _MadeNames = _pTree->_Macros.MadeNames(_File._pSource, PastedArguments());
                _MadeNamesFound = true;
            }
            const auto made = _MadeNames.find(Before());
            if (made != _MadeNames.end()) {
                const MadeNameCall& call = made->second;
                Add(Check::MacroPaste,
                    Change() + ", but " + Quoted(Before()) + " is a name that " + call._Macro + "(" +
                        call._Argument + ") on line " + std::to_string(call._Line) + " makes by pasting" +
                        AlsoMadeOn(call._OtherLines) + ", and the macro goes on making it" + kBuildFails +
                        ". Keep " + Quoted(Before()) +
                        " out of the parameter file, or rename the macro's argument with it");
                return;
            }
        }
        if (const PastedArgument* argument = PastedArgumentHolding(iReplacement._Begin, iReplacement._End)) {
            const ParameterUse use =
                argument->_pDefinition
                    ->_Uses[std::min(argument->_Argument, argument->_pDefinition->_Uses.size() - 1)];
            const std::string call = Change() + " in argument " + std::to_string(argument->_Argument + 1) +
                                     " of " + *argument->_pMacro + ", which the macro (" +
                                     argument->_pDefinition->_Where + ") ";
            if (use == ParameterUse::PastedWithOthers) {
                // Names joined of several arguments are rarely spelled out: the
                // build stays unless one is.
                Add(Check::MacroPaste, call +
                                           "pastes (##) with its other arguments into the names it makes, "
                                           "so they change with it; the build fails only where code spells "
                                           "such a name out. Check that none does");
                if (!_Hits.empty() && _Hits.back()._Check == Check::MacroPaste && InCode())
                    _Hits.back()._Severity = Severity::Warning;
                return;
            }
            if (use == ParameterUse::Pasted && CheckMadeNames(*argument, call))
                return;
            if (use == ParameterUse::Pasted) {
                Add(Check::MacroPaste,
                    call +
                        "pastes (##) into the names it makes, so they change with it while "
                        "every place that spells them out keeps the old name" +
                        kBuildFails +
                        ". Rename those places by hand, or keep this name out of the "
                        "parameter file");
                return;
            }
            // A stringized argument changes a text, not a name: the build stays.
            Add(Check::MacroPaste,
                call +
                    "stringizes (#): the text it makes (a message, a name it prints) changes "
                    "with it; check that it should");
            if (!_Hits.empty() && _Hits.back()._Check == Check::MacroPaste && InCode())
                _Hits.back()._Severity = Severity::Warning;
            return;
        }
        const char* const text = _File._pSource;
        std::size_t after = iReplacement._End;
        while (after < _File._SourceSize && (text[after] == ' ' || text[after] == '\t'))
            ++after;
        std::size_t before = iReplacement._Begin;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
            --before;
        const bool pastedAfter =
            after + 1 < _File._SourceSize && text[after] == '#' && text[after + 1] == '#';
        const bool pastedBefore = before >= 2 && text[before - 1] == '#' && text[before - 2] == '#';
        if ((pastedAfter || pastedBefore) && OnDefineLine(text, iReplacement._Begin))
            Add(Check::MacroPaste, Change() +
                                       " beside '##' in a #define: the names the macro pastes together " +
                                       "change, while every place that spells them out keeps the old name" +
                                       kBuildFails + ". Rename those places by hand, or undo this change");
    }

    // A pasted argument whose made names can all be told: the rename breaks
    // the build only where code spells out an old made name that the run
    // does not turn into the new one. True when it added the hit.
    bool CheckMadeNames(const PastedArgument& iArgument, const std::string& iCall)
    {
        std::vector<MadeNameForm> forms;
        if (!MacroTable::FormsOfArgument(*iArgument._pDefinition, iArgument._Argument, forms) ||
            forms.empty())
            return false;
        const char* const text = _File._pSource;
        std::size_t begin = iArgument._Begin;
        std::size_t end = iArgument._End;
        while (begin < end && std::strchr(" \t\r\n\f\v", text[begin]) != nullptr)
            ++begin;
        while (end > begin && std::strchr(" \t\r\n\f\v", text[end - 1]) != nullptr)
            --end;
        if (begin == end || !std::all_of(text + begin, text + end, IsIdentifierChar) ||
            _pReplacement->_Begin < begin || _pReplacement->_End > end)
            return false;
        const std::string oldWord(text + begin, end - begin);
        const std::string newWord = std::string(text + begin, _pReplacement->_Begin - begin) + After() +
                                    std::string(text + _pReplacement->_End, end - _pReplacement->_End);
        std::string spelled;
        std::string renamed;
        for (const MadeNameForm& form : forms) {
            const std::string oldName = form._Before + oldWord + form._After;
            const std::string newName = form._Before + newWord + form._After;
            if (renamed.empty())
                renamed = Quoted(oldName) + " becomes " + Quoted(newName);
            if (_pTree->_SpelledMadeNames.Holds(oldName) && !RenamedTo(oldName, newName)) {
                spelled = oldName;
                break;
            }
        }
        if (!spelled.empty()) {
            Add(Check::MacroPaste, iCall + "pastes (##) into " + Quoted(spelled) +
                                       ", a name that code of the tree spells out, which keeps the old "
                                       "name" +
                                       kBuildFails + ". Rename " + Quoted(spelled) +
                                       " there too, or keep this name out of the parameter file");
            return true;
        }
        Add(Check::MacroPaste, iCall + "pastes (##) into the names it makes (" + renamed +
                                   "): they change at every call alike and no code spells them out, so "
                                   "the build stays, while a symbol's name changes (a test's name, say); "
                                   "check that nothing outside the tree looks it up");
        if (!_Hits.empty() && _Hits.back()._Check == Check::MacroPaste && InCode())
            _Hits.back()._Severity = Severity::Warning;
        return true;
    }

    // Whether the run's [subst] entries turn the whole word iOld into iNew:
    // the first entry of the word applies, in protected mode the last.
    bool RenamedTo(const std::string& iOld, const std::string& iNew) const
    {
        const ZORKRNWordToReplace* winner = nullptr;
        for (const ZORKRNWordToReplace* record = FindFirstWordToReplace(iOld.c_str(), *_Tables._pSubsts);
             record != nullptr && (winner == nullptr || _Tables._ProtectedMode != 0); record = record->_pNext)
            if (iOld == static_cast<const char*>(record->_WordToReplace))
                winner = record;
        return winner != nullptr && iNew == static_cast<const char*>(winner->_NewWord);
    }

    // An #include whose new name no file under the PATHs has, while the old
    // one names a file there.
    bool CheckIncludeMissing()
    {
        std::size_t nameAt = 0;
        std::string oldName;
        if (_pTree == nullptr || !IsEnabled(Check::IncludeMissing) ||
            !IncludedNameAt(_File._pSource, _File._SourceSize, _pReplacement->_Begin, nameAt, oldName) ||
            _pReplacement->_End > nameAt + oldName.size())
            return false;
        std::string newName = oldName;
        newName.replace(_pReplacement->_Begin - nameAt, _pReplacement->_End - _pReplacement->_Begin, After());
        const std::string* const oldFile = _pTree->_Files.FindPathEnding(oldName);
        if (oldFile == nullptr || _pTree->_Files.FindPathEnding(newName) != nullptr)
            return false;
        Add(Check::IncludeMissing, Change() + " on an #include line: no file under the PATHs is named '" +
                                       newName + "', while '" + oldName + "' is " + *oldFile + kBuildFails +
                                       ". Rename the file too, or keep this name out of the parameter file");
        return true;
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
        if (iReplacement._Matched != ZORKRNAfterCreateMatched)
            return;
        // The new rule's old text is "new", blanks and the word.
        std::string word = Before();
        if (iReplacement._Rule == ZORKRNNewRule)
            word.erase(0, word.find_first_not_of(" \t", 3));
        const std::string letter = static_cast<const char*>(iReplacement._pLetter->_ClassName);
        Add(Check::CreateMarker, Change() + ": the letter " + letter +
                                     " was found behind the Create marker of " + Quoted(word) +
                                     ", which may name a function that creates no " + letter +
                                     "; check that it does" + InText(_Place._Context));
    }

    // A word is what a compiler reads as one identifier: '$' and the bytes
    // of UTF-8 sequences belong to it, unlike to the words of the rules.
    void CheckSubstEnd(const TracedReplacement& iReplacement)
    {
        const std::size_t begin = iReplacement._Begin;
        const std::size_t end = iReplacement._End;
        const char* const text = _File._pSource;
        const bool endsInside =
            end < _File._SourceSize && IsIdentifierChar(text[end - 1]) && IsIdentifierChar(text[end]);
        const bool startsInside =
            begin > 0 && IsIdentifierChar(text[begin - 1]) && IsIdentifierChar(text[begin]);
        if (!endsInside && !startsInside)
            return;
        // The word around the match's end, or around its start.
        std::size_t wordStart = endsInside ? end : begin;
        while (wordStart > (endsInside ? begin : 0) && IsIdentifierChar(text[wordStart - 1]))
            --wordStart;
        std::size_t wordEnd = endsInside ? end : begin;
        while (wordEnd < _File._SourceSize && IsIdentifierChar(text[wordEnd]))
            ++wordEnd;
        const std::size_t entry = _Attribution.EntryOfRecord(iReplacement._pRecord);
        const std::string word(text + wordStart, wordEnd - wordStart);
        const std::string stays =
            endsInside ? ", whose rest " + Quoted(std::string(text + end, wordEnd - end))
                       : ", whose start " + Quoted(std::string(text + wordStart, begin - wordStart));
        AddOwed(Check::SubstInsideWord, entry,
                Change() + " inside the word " + Quoted(word) + stays + " stays: the [subst] entry (" +
                    _Attribution.WhereIs(entry) +
                    (endsInside ? ") ends inside a word" : ") starts inside a word") +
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
                if (CheckIncludeMissing())
                    return;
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

}  // namespace

std::vector<RiskyHit> FindRiskyHits(const MigratedFile& iFile, const MigrationTables& iTables,
                                    const EntryAttribution& iAttribution, const Diagnostics& iDiagnostics,
                                    const CheckSet& iAlsoFind, const TreeFacts* iTree)
{
    if (iFile._Trace.empty())
        return {};
    return FileChecks(iFile, iTables, iAttribution, iDiagnostics, iAlsoFind, iTree).Run();
}

}  // namespace zorkrn_migrate
