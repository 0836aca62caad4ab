// MacroCalls.cpp - the calls of pasting macros in a text: the arguments
// they paste or stringize, and the names they make of them.
#include "audit/MacroTable.h"
#include "audit/MacroText.h"

#include <algorithm>

namespace zorkrn_migrate {

using namespace macro_text;

bool MacroTable::MayBeName(char iFirst, char iSecond) const
{
    // Both bytes go through unsigned char, so that bytes above 127 do not turn negative. "AB" is
    // 65 * 256 + 66 = 16706, which is bit 2 of element 261.
    const unsigned pair =
        static_cast<unsigned>(static_cast<unsigned char>(iFirst)) << 8 | static_cast<unsigned char>(iSecond);
    return (_NameFirstPairs[pair / 64] >> (pair % 64) & 1) != 0;
}

std::vector<PastedArgument> MacroTable::PastedArguments(const char* iText, std::size_t iSize) const
{
    std::vector<PastedArgument> arguments;
    if (_Pasting.empty())
        return arguments;
    std::size_t at = 0;
    while (at < iSize) {
        // Past the words that cannot be a name (an opening stops the skip).
        at = kOpenings.NextOrWord(iText, at, iSize, [&](const char* iWord) {
            // A word may start on the last byte of the text, where there is no second character to
            // read.
            return MayBeName(iWord[0], iWord + 1 < iText + iSize ? iWord[1] : '\0');
        });
        if (at == iSize)
            break;
        const std::size_t pastNonWord = PastNonWord(iText, iSize, at);
        if (pastNonWord != at) {
            at = pastNonWord;
            continue;
        }
        const char c = iText[at];
        const std::size_t end = WordEnd(iText, iSize, at);
        const std::size_t length = end - at;
        // Most words cannot be a macro's name: no lookup for them.
        const bool mayBeName = _NameFirstChars.test(static_cast<unsigned char>(c)) &&
                               length >= _ShortestName && length <= _LongestName;
        const auto found = mayBeName ? _Pasting.find(std::string_view(iText + at, length)) : _Pasting.end();
        // The scan goes on right after the name, not after the call, so calls nested in the
        // arguments are found as well. An outer call's arguments are therefore added before those
        // of the calls inside it, and the list is not in order of beginning.
        at = end;
        if (found == _Pasting.end())
            continue;
        std::size_t open = end;
        while (open < iSize && (IsBlank(iText[open]) || iText[open] == '\n'))
            ++open;
        // A name without a parenthesis after it is no call. The arguments added point to the name
        // and definition that the table refers to, and so must not outlive them.
        if (open < iSize && iText[open] == '(')
            AddArguments(iText, iSize, open, *found->second.first, *found->second.second, arguments);
    }
    return arguments;
}

void MacroTable::AddArguments(const char* iText, std::size_t iSize, std::size_t iOpen,
                              const std::string& iName, const MacroDefinition& iDefinition,
                              std::vector<PastedArgument>& ioArguments) const
{
    std::size_t depth = 0;
    std::size_t argument = 0;
    std::size_t begin = iOpen + 1;
    for (std::size_t at = iOpen; at < iSize;) {
        const char c = iText[at];
        // Commas and parentheses inside a literal neither split arguments nor change the depth.
        if (c == '"' || c == '\'') {
            at = LiteralEnd(iText, iSize, at);
            continue;
        }
        // Only separators at the call's own depth end an argument: "F(a, G(b, c), d)" has three,
        // the second being " G(b, c)" with its leading blank. A call that the text never closes
        // keeps the arguments ended so far.
        const bool ends = (c == ')' && depth == 1) || (c == ',' && depth == 1);
        if (ends) {
            if (UseOfArgument(iDefinition, argument) != ParameterUse::Plain)
                ioArguments.push_back(PastedArgument{begin, at, &iName, &iDefinition, argument});
            if (c == ')')
                return;
            ++argument;
            begin = at + 1;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
        ++at;
    }
}

std::unordered_map<std::string, MadeNameCall> MacroTable::MadeNames(
    const char* iText, std::vector<PastedArgument> iArguments) const
{
    std::unordered_map<std::string, MadeNameCall> names;
    if (!_MakesNames)
        return names;
    // The line count below only moves forward and needs the arguments by their beginning; the
    // parameter is taken by value so that it can be sorted here.
    std::sort(
        iArguments.begin(), iArguments.end(),
        [](const PastedArgument& iOne, const PastedArgument& iOther) { return iOne._Begin < iOther._Begin; });
    std::size_t line = 1;
    std::size_t counted = 0;  // the newlines before it are counted in line
    for (const PastedArgument& argument : iArguments) {
        for (const MacroDefinition::MadeName& made : argument._pDefinition->_MadeNames) {
            if (made._Parameter != argument._Argument)
                continue;
            std::size_t begin = argument._Begin;
            std::size_t end = argument._End;
            while (begin < end && (IsBlank(iText[begin]) || iText[begin] == '\n'))
                ++begin;
            while (end > begin && (IsBlank(iText[end - 1]) || iText[end - 1] == '\n'))
                --end;
            const std::string word(iText + begin, end - begin);
            // Only an argument that is a single word makes a name that can be told; an empty one
            // or one such as "a + b" is passed over.
            if (word.empty() || !std::all_of(word.begin(), word.end(), IsIdentifierChar))
                continue;
            // Just the newlines since the last counted place are added, so the text is gone
            // through once for all arguments.
            if (begin > counted) {
                line += CountNewlines(iText + counted, iText + begin);
                counted = begin;
            }
            const auto added = names.emplace(made._Before + word + made._After,
                                             MadeNameCall{*argument._pMacro, word, line, {}});
            MadeNameCall& call = added.first->second;
            if (!added.second && line != call._Line &&
                (call._OtherLines.empty() || call._OtherLines.back() != line))
                call._OtherLines.push_back(line);
        }
    }
    return names;
}

bool MacroTable::FormsOfArgument(const MacroDefinition& iDefinition, std::size_t iArgument,
                                 std::vector<MadeNameForm>& oForms)
{
    oForms.clear();
    const std::size_t parameter = ParameterOfArgument(iDefinition, iArgument);
    // The test for a missing parameter has to come first, as it guards the index into
    // _PastedUnnamed.
    if (parameter == iDefinition._Parameters.size() || iDefinition._PastedUnnamed[parameter])
        return false;
    for (const MacroDefinition::MadeName& made : iDefinition._MadeNames)
        if (made._Parameter == parameter)
            oForms.push_back({made._Before, made._After});
    // True does not promise a form: oForms stays empty when the parameter has no made names, which
    // CheckMadeNames tests for itself.
    return true;
}

}  // namespace zorkrn_migrate
