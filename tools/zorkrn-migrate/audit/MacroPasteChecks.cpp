// MacroPasteChecks.cpp - macro-paste: a replacement in an argument that its
// macro pastes (##) or stringizes (#), a name that a call makes by pasting,
// or a word beside a ## of a #define.
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNWordToReplace.h"
#include "audit/FileChecks.h"
#include "audit/TreeFacts.h"

#include <algorithm>
#include <cstring>

namespace zorkrn_migrate {

namespace {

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

}  // namespace

// The arguments of the file's calls of pasting macros, by their
// beginning; made at the first replacement that asks.
const std::vector<PastedArgument>& FileChecks::PastedArguments()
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
const PastedArgument* FileChecks::PastedArgumentHolding(std::size_t iBegin, std::size_t iEnd)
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

void FileChecks::CheckMacroPaste(const TracedReplacement& iReplacement)
{
    if (iReplacement._Rule != ZORKRNNewRuleUnchanged && CheckPastedName())
        return;
    if (const PastedArgument* argument = PastedArgumentHolding(iReplacement._Begin, iReplacement._End)) {
        CheckPastedArgument(*argument);
        return;
    }
    CheckDefinePaste(iReplacement);
}

// The old text is a name that a call of the file makes by pasting: the macro
// goes on making it. True when it added the hit.
bool FileChecks::CheckPastedName()
{
    if (!_pTree->_Macros.MakesNames())
        return false;
    if (!_MadeNamesFound) {
        _MadeNames = _pTree->_Macros.MadeNames(_File._pSource, PastedArguments());
        _MadeNamesFound = true;
    }
    const auto made = _MadeNames.find(Before());
    if (made == _MadeNames.end())
        return false;
    const MadeNameCall& call = made->second;
    Add(Check::MacroPaste,
        Change() + ", but " + Quoted(Before()) + " is a name that " + call._Macro + "(" + call._Argument +
            ") on line " + std::to_string(call._Line) + " makes by pasting" + AlsoMadeOn(call._OtherLines) +
            ", and the macro goes on making it" + kBuildFails + ". Keep " + Quoted(Before()) +
            " out of the parameter file, or rename the macro's argument with it");
    return true;
}

// The replacement stands in iArgument of a call of a macro that pastes or
// stringizes it.
void FileChecks::CheckPastedArgument(const PastedArgument& iArgument)
{
    const ParameterUse use =
        iArgument._pDefinition
            ->_Uses[std::min(iArgument._Argument, iArgument._pDefinition->_Uses.size() - 1)];
    const std::string call = Change() + " in argument " + std::to_string(iArgument._Argument + 1) + " of " +
                             *iArgument._pMacro + ", which the macro (" + iArgument._pDefinition->_Where +
                             ") ";
    if (use == ParameterUse::PastedWithOthers) {
        // Names joined of several arguments are rarely spelled out: the
        // build stays unless one is.
        AddBuildKeepingPaste(call +
                             "pastes (##) with its other arguments into the names it makes, "
                             "so they change with it; the build fails only where code spells "
                             "such a name out. Check that none does");
        return;
    }
    if (use == ParameterUse::Pasted && CheckMadeNames(iArgument, call))
        return;
    if (use == ParameterUse::Pasted) {
        Add(Check::MacroPaste, call +
                                   "pastes (##) into the names it makes, so they change with it while "
                                   "every place that spells them out keeps the old name" +
                                   kBuildFails +
                                   ". Rename those places by hand, or keep this name out of the "
                                   "parameter file");
        return;
    }
    // A stringized argument changes a text, not a name: the build stays.
    AddBuildKeepingPaste(call +
                         "stringizes (#): the text it makes (a message, a name it prints) changes "
                         "with it; check that it should");
}

// A word right before or after a ## of a #define.
void FileChecks::CheckDefinePaste(const TracedReplacement& iReplacement)
{
    const char* const text = _File._pSource;
    std::size_t after = iReplacement._End;
    while (after < _File._SourceSize && (text[after] == ' ' || text[after] == '\t'))
        ++after;
    std::size_t before = iReplacement._Begin;
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
        --before;
    const bool pastedAfter = after + 1 < _File._SourceSize && text[after] == '#' && text[after + 1] == '#';
    const bool pastedBefore = before >= 2 && text[before - 1] == '#' && text[before - 2] == '#';
    if ((pastedAfter || pastedBefore) && OnDefineLine(text, iReplacement._Begin))
        Add(Check::MacroPaste, Change() + " beside '##' in a #define: the names the macro pastes together " +
                                   "change, while every place that spells them out keeps the old name" +
                                   kBuildFails + ". Rename those places by hand, or undo this change");
}

// A pasted argument whose made names can all be told: the rename breaks
// the build only where code spells out an old made name that the run
// does not turn into the new one. True when it added the hit.
bool FileChecks::CheckMadeNames(const PastedArgument& iArgument, const std::string& iCall)
{
    std::vector<MadeNameForm> forms;
    if (!MacroTable::FormsOfArgument(*iArgument._pDefinition, iArgument._Argument, forms) || forms.empty())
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
    AddBuildKeepingPaste(iCall + "pastes (##) into the names it makes (" + renamed +
                         "): they change at every call alike and no code spells them out, so "
                         "the build stays, while a symbol's name changes (a test's name, say); "
                         "check that nothing outside the tree looks it up");
    return true;
}

// A macro-paste hit that leaves the build as it is: a warning in code (a
// note elsewhere, as for every check).
void FileChecks::AddBuildKeepingPaste(const std::string& iMessage)
{
    Add(Check::MacroPaste, iMessage);
    if (!_Hits.empty() && _Hits.back()._Check == Check::MacroPaste && InCode())
        _Hits.back()._Severity = Severity::Warning;
}

// Whether the run's [subst] entries turn the whole word iOld into iNew: the
// record the substitution rule takes for it, as the word stands alone.
bool FileChecks::RenamedTo(const std::string& iOld, const std::string& iNew) const
{
    const ZORKRNWordToReplace* const winner =
        FindSubstitutionWinner(iOld.c_str(), iOld.size(), *_Tables._pSubsts, _Tables._ProtectedMode);
    return winner != nullptr && iNew == static_cast<const char*>(winner->_NewWord);
}

}  // namespace zorkrn_migrate
