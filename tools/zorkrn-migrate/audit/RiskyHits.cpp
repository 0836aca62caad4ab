// RiskyHits.cpp - the run-time checks, on the traced replacements of a file:
// each replacement handed to its checks; the checks of its place and of its
// word.
#include "audit/RiskyHits.h"

#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"
#include "audit/EntryAttribution.h"
#include "audit/FileChecks.h"
#include "audit/TreeFacts.h"

namespace zorkrn_migrate {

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

namespace {

// Every run-time check needs the places: a hit's severity depends on it
// (a report alone needs only the lines).
bool NeedsLexing(const Diagnostics& iDiagnostics)
{
    for (const Check check : kRunTimeChecks)
        if (iDiagnostics.IsEnabled(check))
            return true;
    return false;
}

}  // namespace

FileChecks::FileChecks(const MigratedFile& iFile, const MigrationTables& iTables,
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

std::vector<RiskyHit> FileChecks::Run()
{
    for (const TracedReplacement& replacement : _File._Trace)
        CheckReplacement(replacement);
    return std::move(_Hits);
}

void FileChecks::CheckReplacement(const TracedReplacement& iReplacement)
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

std::string FileChecks::Before() const
{
    return std::string(_File._pSource + _pReplacement->_Begin, _pReplacement->_End - _pReplacement->_Begin);
}

std::string FileChecks::After() const
{
    if (_pReplacement->_Rule == ZORKRNNewRuleUnchanged)
        return Before();
    return _File._Migrated.substr(_pReplacement->_NewBegin,
                                  _pReplacement->_NewEnd - _pReplacement->_NewBegin);
}

void FileChecks::Add(Check iCheck, const std::string& iMessage, SourceEdit iFix)
{
    if (IsEnabled(iCheck))
        AddOwed(iCheck, _Attribution.EntryOf(*_pReplacement), iMessage, std::move(iFix));
}

void FileChecks::AddOwed(Check iCheck, std::size_t iEntry, const std::string& iMessage, SourceEdit iFix)
{
    if (!IsEnabled(iCheck))
        return;
    const CheckRow& row = RowOf(iCheck);
    _Hits.push_back(RiskyHit{iCheck, InCode() ? row._InCode : row._InText, iEntry, _Place._Line,
                             _Place._Column, Before(), After(), iMessage, std::move(iFix)});
}

void FileChecks::CheckPlace()
{
    switch (_Place._Context) {
        case CodeContext::Code:
            return;
        case CodeContext::Comment:
            if (IsEnabled(Check::InComment))  // before its message is built
                Add(Check::InComment, Change() + " inside a comment; only text people read changes");
            return;
        case CodeContext::StringLiteral:
            if (IsEnabled(Check::InString))
                Add(Check::InString, Change() +
                                         " inside a string or character literal: what the program "
                                         "prints or looks up changes; check that it should");
            return;
        case CodeContext::IncludeLine:
            if (CheckIncludeMissing() || !IsEnabled(Check::InInclude))
                return;
            Add(Check::InInclude, Change() +
                                      " on an #include line: the file includes a header of the new "
                                      "name; rename the header with its class, or undo this change");
            return;
    }
}

// An #include whose new name no file under the PATHs has, while the old
// one names a file there.
bool FileChecks::CheckIncludeMissing()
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

// The letter was found by the text behind the Create marker: the word
// named a creation function, or only looked like one.
void FileChecks::CheckCreateMarker(const TracedReplacement& iReplacement)
{
    if (iReplacement._Matched != ZORKRNAfterCreateMatched)
        return;
    // The new rule's old text is "new", blanks and the word.
    std::string word = Before();
    if (iReplacement._Rule == ZORKRNNewRule)
        word.erase(0, word.find_first_not_of(" \t", 3));
    const std::string letter = static_cast<const char*>(iReplacement._pLetter->_ClassName);
    Add(Check::CreateMarker, Change() + ": the letter " + letter + " was found behind the Create marker of " +
                                 Quoted(word) + ", which may name a function that creates no " + letter +
                                 "; check that it does" + InText(_Place._Context));
}

// A word is what a compiler reads as one identifier: '$' and the bytes
// of UTF-8 sequences belong to it, unlike to the words of the rules.
void FileChecks::CheckSubstEnd(const TracedReplacement& iReplacement)
{
    const std::size_t begin = iReplacement._Begin;
    const std::size_t end = iReplacement._End;
    const char* const text = _File._pSource;
    const bool endsInside =
        end < _File._SourceSize && IsIdentifierChar(text[end - 1]) && IsIdentifierChar(text[end]);
    const bool startsInside = begin > 0 && IsIdentifierChar(text[begin - 1]) && IsIdentifierChar(text[begin]);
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

std::vector<RiskyHit> FindRiskyHits(const MigratedFile& iFile, const MigrationTables& iTables,
                                    const EntryAttribution& iAttribution, const Diagnostics& iDiagnostics,
                                    const CheckSet& iAlsoFind, const TreeFacts* iTree)
{
    if (iFile._Trace.empty())
        return {};
    return FileChecks(iFile, iTables, iAttribution, iDiagnostics, iAlsoFind, iTree).Run();
}

}  // namespace zorkrn_migrate
