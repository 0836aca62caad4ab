// MacroTable.cpp - the #define pass and the calls of pasting macros.
#include "audit/MacroTable.h"

#include "audit/CodeLexer.h"

#include <algorithm>
#include <cstring>

namespace zorkrn_migrate {

namespace {

bool IsBlank(char iChar)
{
    return iChar == ' ' || iChar == '\t' || iChar == '\f' || iChar == '\v' || iChar == '\r';
}

// The end of the string or character literal that opens at iAt (its quote).
std::size_t LiteralEnd(const char* iText, std::size_t iSize, std::size_t iAt)
{
    const char quote = iText[iAt];
    std::size_t at = iAt + 1;
    while (at < iSize && iText[at] != quote && iText[at] != '\n')
        at += iText[at] == '\\' ? 2 : 1;
    return at < iSize ? at + 1 : iSize;
}

// Bit sets over pairs of bytes, the first byte high.
constexpr std::size_t kPairWords = 65536 / 64;

unsigned PairOf(char iFirst, char iSecond)
{
    return static_cast<unsigned>(static_cast<unsigned char>(iFirst)) << 8 |
           static_cast<unsigned char>(iSecond);
}

// Sets the pair of iFirst and *ipSecond, or with every byte when ipSecond is null.
void SetPairs(char iFirst, const char* ipSecond, std::vector<std::uint64_t>& ioPairs)
{
    for (unsigned second = 0; second < 256; ++second)
        if (ipSecond == nullptr || second == static_cast<unsigned char>(*ipSecond)) {
            const unsigned pair = PairOf(iFirst, static_cast<char>(second));
            ioPairs[pair / 64] |= std::uint64_t{1} << (pair % 64);
        }
}

bool HasPair(char iFirst, char iSecond, const std::vector<std::uint64_t>& iPairs)
{
    const unsigned pair = PairOf(iFirst, iSecond);
    return (iPairs[pair / 64] >> (pair % 64) & 1) != 0;
}

// The key of a word of one byte among pairs.
constexpr unsigned kOneByte = 0x10000;

// Adds iLength to the lengths of the words whose end (first two bytes, or
// last two from the back) is iEnds.
void AddLengthOfPair(unsigned iEnds, std::size_t iLength,
                     std::unordered_map<unsigned, std::vector<std::size_t>>& ioLengths)
{
    std::vector<std::size_t>& lengths = ioLengths[iEnds];
    if (std::find(lengths.begin(), lengths.end(), iLength) == lengths.end())
        lengths.push_back(iLength);
}

const std::vector<std::size_t>* LengthsOf(
    unsigned iEnds, const std::unordered_map<unsigned, std::vector<std::size_t>>& iLengths)
{
    const auto found = iLengths.find(iEnds);
    return found == iLengths.end() ? nullptr : &found->second;
}

// The bytes that may open a literal or a comment.
const ByteStops kOpenings{'"', '\'', '/'};

// Where the comment that opens at iAt ends, or iAt when none opens there.
std::size_t CommentEnd(const char* iText, std::size_t iSize, std::size_t iAt)
{
    if (iAt + 1 >= iSize || iText[iAt] != '/')
        return iAt;
    if (iText[iAt + 1] == '/') {
        const void* const newline = std::memchr(iText + iAt, '\n', iSize - iAt);
        return newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - iText)
                                  : iSize;
    }
    if (iText[iAt + 1] != '*')
        return iAt;
    for (std::size_t at = iAt + 2; at + 1 < iSize; ++at)
        if (iText[at] == '*' && iText[at + 1] == '/')
            return at + 2;
    return iSize;
}

// Past the literal or the comment that opens at iAt, or past the one
// character there that no word begins with; iAt itself where a word begins.
std::size_t PastNonWord(const char* iText, std::size_t iSize, std::size_t iAt)
{
    const char c = iText[iAt];
    if (c == '"' || c == '\'')
        return LiteralEnd(iText, iSize, iAt);
    if (c == '/') {
        const std::size_t afterComment = CommentEnd(iText, iSize, iAt);
        return afterComment != iAt ? afterComment : iAt + 1;
    }
    return IsIdentifierChar(c) ? iAt : iAt + 1;
}

std::size_t WordEnd(const char* iText, std::size_t iSize, std::size_t iAt)
{
    while (iAt < iSize && IsIdentifierChar(iText[iAt]))
        ++iAt;
    return iAt;
}

// The body of a definition as tokens: identifiers, "##", "#", one literal
// each, and single characters; blanks and comments left out.
std::vector<std::string_view> Tokens(const std::string& iBody)
{
    std::vector<std::string_view> tokens;
    const char* const text = iBody.data();
    const std::size_t size = iBody.size();
    std::size_t at = 0;
    while (at < size) {
        const std::size_t afterComment = CommentEnd(text, size, at);
        std::size_t end = at + 1;
        if (afterComment != at || IsBlank(text[at]) || text[at] == '\n') {
            at = afterComment != at ? afterComment : at + 1;
            continue;
        }
        if (IsIdentifierChar(text[at])) {
            while (end < size && IsIdentifierChar(text[end]))
                ++end;
        } else if (text[at] == '"' || text[at] == '\'') {
            end = LiteralEnd(text, size, at);
        } else if (text[at] == '#' && at + 1 < size && text[at + 1] == '#') {
            end = at + 2;
        }
        tokens.emplace_back(text + at, end - at);
        at = end;
    }
    return tokens;
}

std::vector<std::string> Parameters(const std::string& iList)
{
    std::vector<std::string> parameters;
    std::size_t begin = 0;
    while (begin <= iList.size() && !iList.empty()) {
        std::size_t end = iList.find(',', begin);
        if (end == std::string::npos)
            end = iList.size();
        std::string name = iList.substr(begin, end - begin);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name == "...")
            name = "__VA_ARGS__";
        else if (name.size() > 3 && name.compare(name.size() - 3, 3, "...") == 0)
            name.erase(name.size() - 3);  // GCC's named variadic parameter
        parameters.push_back(name);
        begin = end + 1;
    }
    return parameters;
}

std::size_t IndexOf(const std::vector<std::string>& iNames, std::string_view iName)
{
    for (std::size_t index = 0; index < iNames.size(); ++index)
        if (iNames[index] == iName)
            return index;
    return iNames.size();
}

// Whether the chain of ## that holds the parameter at iAt holds another
// parameter too.
bool PastesWithOthers(const std::vector<std::string_view>& iTokens, std::size_t iAt,
                      const std::vector<std::string>& iParameters)
{
    const auto isOther = [&](std::size_t iIndex) {
        return iTokens[iIndex] != iTokens[iAt] && IndexOf(iParameters, iTokens[iIndex]) != iParameters.size();
    };
    for (std::size_t at = iAt; at >= 2 && iTokens[at - 1] == "##"; at -= 2)
        if (isOther(at - 2))
            return true;
    for (std::size_t at = iAt; at + 2 < iTokens.size() && iTokens[at + 1] == "##"; at += 2)
        if (isOther(at + 2))
            return true;
    return false;
}

// The uses of the parameters in the body, and what it hands on to the
// macros it calls.
void ReadBody(const std::vector<std::string_view>& iTokens, MacroDefinition& ioDefinition)
{
    const std::vector<std::string>& parameters = ioDefinition._Parameters;
    for (std::size_t index = 0; index < iTokens.size(); ++index) {
        const std::size_t parameter = IndexOf(parameters, iTokens[index]);
        if (parameter == parameters.size())
            continue;
        const bool afterPaste = index > 0 && iTokens[index - 1] == "##";
        const bool beforePaste = index + 1 < iTokens.size() && iTokens[index + 1] == "##";
        // ", ## __VA_ARGS__" only drops the comma of an empty list.
        const bool commaDrop =
            afterPaste && iTokens[index] == "__VA_ARGS__" && index > 1 && iTokens[index - 2] == ",";
        ParameterUse use = ParameterUse::Plain;
        if ((afterPaste && !commaDrop) || beforePaste)
            use = PastesWithOthers(iTokens, index, parameters) ? ParameterUse::PastedWithOthers
                                                               : ParameterUse::Pasted;
        else if (index > 0 && iTokens[index - 1] == "#")
            use = ParameterUse::Stringized;
        ioDefinition._Uses[parameter] = std::max(ioDefinition._Uses[parameter], use);
    }
    // "WORD ## p", "p ## WORD" and "WORD ## p ## WORD", WORD no parameter.
    const auto isWord = [&parameters](std::string_view iToken) {
        return IsIdentifierChar(iToken[0]) && IndexOf(parameters, iToken) == parameters.size();
    };
    for (std::size_t index = 0; index < iTokens.size(); ++index) {
        const std::size_t parameter = IndexOf(parameters, iTokens[index]);
        if (parameter == parameters.size())
            continue;
        const bool pastedBefore = index >= 2 && iTokens[index - 1] == "##";
        const bool pastedAfter = index + 2 < iTokens.size() && iTokens[index + 1] == "##";
        const bool wordBefore =
            pastedBefore && isWord(iTokens[index - 2]) && (index < 3 || iTokens[index - 3] != "##");
        const bool wordAfter = pastedAfter && isWord(iTokens[index + 2]) &&
                               (index + 3 >= iTokens.size() || iTokens[index + 3] != "##");
        if ((pastedBefore && !wordBefore) || (pastedAfter && !wordAfter) || (!wordBefore && !wordAfter)) {
            const bool commaDrop =
                pastedBefore && !pastedAfter && iTokens[index] == "__VA_ARGS__" && iTokens[index - 2] == ",";
            if ((pastedBefore || pastedAfter) && !commaDrop && !PastesWithOthers(iTokens, index, parameters))
                ioDefinition._PastedUnnamed[parameter] = true;
            continue;
        }
        ioDefinition._MadeNames.push_back({parameter, std::string(wordBefore ? iTokens[index - 2] : ""),
                                           std::string(wordAfter ? iTokens[index + 2] : "")});
    }
    for (std::size_t index = 0; index + 1 < iTokens.size(); ++index) {
        if (iTokens[index + 1] != "(" || !IsIdentifierChar(iTokens[index][0]) ||
            IndexOf(parameters, iTokens[index]) != parameters.size())
            continue;
        std::size_t depth = 0;
        std::size_t argument = 0;
        for (std::size_t at = index + 1; at < iTokens.size(); ++at) {
            const std::string_view token = iTokens[at];
            if (token == "(")
                ++depth;
            else if (token == ")" && --depth == 0)
                break;
            else if (token == "," && depth == 1)
                ++argument;
            const std::size_t parameter = IndexOf(parameters, token);
            if (parameter == parameters.size())
                continue;
            const auto bounds = [&](std::string_view iToken) { return iToken == "," || iToken == "("; };
            const bool whole = depth == 1 && bounds(iTokens[at - 1]) && at + 1 < iTokens.size() &&
                               (iTokens[at + 1] == "," || iTokens[at + 1] == ")");
            ioDefinition._Forwards.push_back({std::string(iTokens[index]), argument, parameter, whole});
        }
    }
}

// The parameter that takes argument iArgument of a call of iDefinition, or
// the count of its parameters when none does.
std::size_t ParameterOfArgument(const MacroDefinition& iDefinition, std::size_t iArgument)
{
    const std::size_t count = iDefinition._Parameters.size();
    if (iArgument < count)
        return iArgument;
    if (count > 0 && iDefinition._Parameters.back() == "__VA_ARGS__")
        return count - 1;
    return count;
}

// The use of argument iArgument of a call of iDefinition.
ParameterUse UseOfArgument(const MacroDefinition& iDefinition, std::size_t iArgument)
{
    const std::size_t parameter = ParameterOfArgument(iDefinition, iArgument);
    return parameter < iDefinition._Uses.size() ? iDefinition._Uses[parameter] : ParameterUse::Plain;
}

bool AddMadeName(MacroDefinition& ioDefinition, const MacroDefinition::MadeName& iMade)
{
    for (const MacroDefinition::MadeName& known : ioDefinition._MadeNames)
        if (known._Parameter == iMade._Parameter && known._Before == iMade._Before &&
            known._After == iMade._After)
            return false;
    ioDefinition._MadeNames.push_back(iMade);
    return true;
}

// Takes on the names that iCallee makes of what iForward hands it, and
// whether it pastes that into other names; true when something was added.
bool FollowForward(MacroDefinition& ioDefinition, const MacroDefinition::Forward& iForward,
                   const MacroDefinition& iCallee)
{
    const std::size_t parameter = ParameterOfArgument(iCallee, iForward._Argument);
    if (parameter == iCallee._Parameters.size())
        return false;
    bool changed = false;
    const auto markUnnamed = [&] {
        if (!ioDefinition._PastedUnnamed[iForward._Parameter])
            changed = ioDefinition._PastedUnnamed[iForward._Parameter] = true;
    };
    if (!iForward._Whole) {
        // "p ## x" or "f(p)" handed on: the callee's names are not p's.
        if (iCallee._Uses[parameter] == ParameterUse::Pasted)
            markUnnamed();
        return changed;
    }
    if (iCallee._PastedUnnamed[parameter])
        markUnnamed();
    for (std::size_t index = 0; index < iCallee._MadeNames.size(); ++index) {
        const MacroDefinition::MadeName made = iCallee._MadeNames[index];  // a copy: the callee may be this
        if (made._Parameter == parameter)
            changed = AddMadeName(ioDefinition, {iForward._Parameter, made._Before, made._After}) || changed;
    }
    return changed;
}

}  // namespace

std::string LogicalLine(const char* iText, std::size_t iSize, std::size_t iAt, std::size_t& oEnd)
{
    std::string line;
    std::size_t at = iAt;
    for (;;) {
        const void* const found = std::memchr(iText + at, '\n', iSize - at);
        const std::size_t newline =
            found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - iText) : iSize;
        // A backslash, then blanks compilers allow, then the newline.
        std::size_t end = newline;
        while (end > at && IsLineBlank(iText[end - 1]))
            --end;
        const bool continues = newline < iSize && end > at &&
                               ContinuationLength(iText, iSize, end - 1) == newline + 1 - (end - 1);
        if (!continues) {
            line.append(iText + at, newline - at);
            oEnd = newline;
            return line;
        }
        line.append(iText + at, end - 1 - at);
        line += ' ';
        at = newline + 1;
    }
}

void MacroTable::AddDefinitions(const std::string& iPath, const char* iText, std::size_t iSize)
{
    std::size_t line = 1;
    std::size_t counted = 0;  // the text before it is counted in line
    for (const char* hash = static_cast<const char*>(std::memchr(iText, '#', iSize)); hash != nullptr;) {
        std::size_t at = static_cast<std::size_t>(hash - iText);
        std::size_t lineStart = at;
        while (lineStart > 0 && IsBlank(iText[lineStart - 1]))
            --lineStart;
        std::size_t next = at + 1;
        if (lineStart == 0 || iText[lineStart - 1] == '\n') {
            std::size_t name = at + 1;
            while (name < iSize && IsBlank(iText[name]))
                ++name;
            if (iSize - name > 7 && std::memcmp(iText + name, "define", 6) == 0 && IsBlank(iText[name + 6])) {
                std::size_t end = 0;
                const std::string definition = LogicalLine(iText, iSize, name + 6, end);
                line += CountNewlines(iText + counted, iText + at);
                counted = at;
                AddDefinition(iPath + ":" + std::to_string(line), definition);
                next = end;
            }
        }
        hash =
            next < iSize ? static_cast<const char*>(std::memchr(iText + next, '#', iSize - next)) : nullptr;
    }
}

void MacroTable::AddDefinition(const std::string& iWhere, const std::string& iDefinition)
{
    std::size_t at = iDefinition.find_first_not_of(" \t");
    if (at == std::string::npos)
        return;
    std::size_t nameEnd = at;
    while (nameEnd < iDefinition.size() && IsIdentifierChar(iDefinition[nameEnd]))
        ++nameEnd;
    // Only a "(" right behind the name makes a function-like macro.
    if (nameEnd == at || nameEnd >= iDefinition.size() || iDefinition[nameEnd] != '(')
        return;
    const std::size_t listEnd = iDefinition.find(')', nameEnd);
    if (listEnd == std::string::npos)
        return;
    MacroDefinition definition;
    definition._Where = iWhere;
    definition._Parameters = Parameters(iDefinition.substr(nameEnd + 1, listEnd - nameEnd - 1));
    definition._Uses.assign(definition._Parameters.size(), ParameterUse::Plain);
    definition._PastedUnnamed.assign(definition._Parameters.size(), false);
    ReadBody(Tokens(iDefinition.substr(listEnd + 1)), definition);
    Combine(iDefinition.substr(at, nameEnd - at), std::move(definition));
}

void MacroTable::Combine(const std::string& iName, MacroDefinition&& ioDefinition)
{
    auto known = _Definitions.find(iName);
    if (known == _Definitions.end()) {
        _Definitions.emplace(iName, std::move(ioDefinition));
        return;
    }
    // Several definitions (#if branches): a parameter pasted in any of them.
    MacroDefinition& earlier = known->second;
    if (earlier._Parameters.size() != ioDefinition._Parameters.size())
        return;
    for (std::size_t index = 0; index < earlier._Uses.size(); ++index) {
        earlier._Uses[index] = std::max(earlier._Uses[index], ioDefinition._Uses[index]);
        if (ioDefinition._PastedUnnamed[index])
            earlier._PastedUnnamed[index] = true;
    }
    earlier._Forwards.insert(earlier._Forwards.end(), ioDefinition._Forwards.begin(),
                             ioDefinition._Forwards.end());
    for (const MacroDefinition::MadeName& made : ioDefinition._MadeNames)
        AddMadeName(earlier, made);
}

void MacroTable::Merge(MacroTable&& ioLater)
{
    for (auto& named : ioLater._Definitions)
        Combine(named.first, std::move(named.second));
}

void MacroTable::Finish()
{
    // Each round follows one more macro that hands a parameter on.
    constexpr int kMostRounds = 16;
    for (int round = 0; round < kMostRounds; ++round) {
        bool changed = false;
        for (auto& named : _Definitions) {
            MacroDefinition& definition = named.second;
            for (const MacroDefinition::Forward& forward : definition._Forwards) {
                const auto callee = _Definitions.find(forward._Callee);
                if (callee == _Definitions.end())
                    continue;
                const ParameterUse use = UseOfArgument(callee->second, forward._Argument);
                if (use > definition._Uses[forward._Parameter]) {
                    definition._Uses[forward._Parameter] = use;
                    changed = true;
                }
                changed = FollowForward(definition, forward, callee->second) || changed;
            }
        }
        if (!changed)
            break;
    }
    _Pasting.clear();
    _NameFirstChars.reset();
    _NameFirstPairs.assign(65536 / 64, 0);
    _ShortestName = static_cast<std::size_t>(-1);
    _LongestName = 0;
    _MakesNames = false;
    _Forms.clear();
    for (const auto& named : _Definitions) {
        _MakesNames = _MakesNames || !named.second._MadeNames.empty();
        for (const MacroDefinition::MadeName& made : named.second._MadeNames) {
            const MadeNameForm form{made._Before, made._After};
            if (std::find(_Forms.begin(), _Forms.end(), form) == _Forms.end())
                _Forms.push_back(form);
        }
    }
    IndexForms();
    for (const auto& named : _Definitions)
        for (ParameterUse use : named.second._Uses)
            if (use != ParameterUse::Plain) {
                _Pasting.emplace(named.first, std::make_pair(&named.first, &named.second));
                _NameFirstChars.set(static_cast<unsigned char>(named.first[0]));
                AddFirstPairs(named.first);
                _ShortestName = std::min(_ShortestName, named.first.size());
                _LongestName = std::max(_LongestName, named.first.size());
                break;
            }
}

const MacroDefinition* MacroTable::Find(const std::string& iName) const
{
    const auto found = _Pasting.find(iName);
    return found == _Pasting.end() ? nullptr : found->second.second;
}

void MacroTable::AddFirstPairs(const std::string& iName)
{
    const unsigned first = static_cast<unsigned>(static_cast<unsigned char>(iName[0])) << 8;
    for (unsigned second = 0; second < 256; ++second)
        if (iName.size() > 1 ? second == static_cast<unsigned char>(iName[1])
                             : !IsIdentifierChar(static_cast<char>(second)))
            _NameFirstPairs[(first | second) / 64] |= std::uint64_t{1} << ((first | second) % 64);
}

bool MacroTable::MayBeName(char iFirst, char iSecond) const
{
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
        at = end;
        if (found == _Pasting.end())
            continue;
        std::size_t open = end;
        while (open < iSize && (IsBlank(iText[open]) || iText[open] == '\n'))
            ++open;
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
        if (c == '"' || c == '\'') {
            at = LiteralEnd(iText, iSize, at);
            continue;
        }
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
            if (word.empty() || !std::all_of(word.begin(), word.end(), IsIdentifierChar))
                continue;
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

void MacroTable::IndexForms()
{
    _AfterOfBefore.clear();
    _AfterAlone.clear();
    _MadeFirstPairs.assign(kPairWords, 0);
    _MadeLastPairs.assign(kPairWords, 0);
    _ShortestMadeName = static_cast<std::size_t>(-1);
    for (const MadeNameForm& form : _Forms) {
        _ShortestMadeName = std::min(_ShortestMadeName, form._Before.size() + form._After.size() + 1);
        if (!form._Before.empty()) {
            _AfterOfBefore[form._Before].push_back(form._After);
            SetPairs(form._Before[0], form._Before.size() > 1 ? form._Before.data() + 1 : nullptr,
                     _MadeFirstPairs);
        } else if (!form._After.empty()) {
            _AfterAlone.insert(form._After);
            const std::size_t size = form._After.size();
            SetPairs(form._After[size - 1], size > 1 ? form._After.data() + size - 2 : nullptr,
                     _MadeLastPairs);
        }
    }
    _BeforeLengthsOfPair.clear();
    _AfterAloneLengthsOfPair.clear();
    for (const auto& before : _AfterOfBefore) {
        const std::string_view word = before.first;
        AddLengthOfPair(
            word.size() > 1 ? PairOf(word[0], word[1]) : kOneByte | static_cast<unsigned char>(word[0]),
            word.size(), _BeforeLengthsOfPair);
    }
    for (std::string_view after : _AfterAlone) {
        const std::size_t size = after.size();
        AddLengthOfPair(size > 1 ? PairOf(after[size - 1], after[size - 2])
                                 : kOneByte | static_cast<unsigned char>(after[0]),
                        size, _AfterAloneLengthsOfPair);
    }
}

bool MacroTable::HasMadeNameForm(std::string_view iWord) const
{
    const std::size_t size = iWord.size();
    if (size < _ShortestMadeName || size < 2)
        return false;
    if (HasPair(iWord[0], iWord[1], _MadeFirstPairs))
        for (unsigned ends : {PairOf(iWord[0], iWord[1]), kOneByte | static_cast<unsigned char>(iWord[0])})
            if (const std::vector<std::size_t>* lengths = LengthsOf(ends, _BeforeLengthsOfPair))
                if (HasBeforeForm(iWord, *lengths))
                    return true;
    if (HasPair(iWord[size - 1], iWord[size - 2], _MadeLastPairs))
        for (unsigned ends : {PairOf(iWord[size - 1], iWord[size - 2]),
                              kOneByte | static_cast<unsigned char>(iWord[size - 1])})
            if (const std::vector<std::size_t>* lengths = LengthsOf(ends, _AfterAloneLengthsOfPair))
                if (HasAfterAloneForm(iWord, *lengths))
                    return true;
    return false;
}

bool MacroTable::HasBeforeForm(std::string_view iWord, const std::vector<std::size_t>& iLengths) const
{
    const std::size_t size = iWord.size();
    for (std::size_t length : iLengths) {
        if (length >= size)
            continue;
        const auto found = _AfterOfBefore.find(iWord.substr(0, length));
        if (found == _AfterOfBefore.end())
            continue;
        for (std::string_view after : found->second)
            if (size > length + after.size() && iWord.compare(size - after.size(), after.size(), after) == 0)
                return true;
    }
    return false;
}

bool MacroTable::HasAfterAloneForm(std::string_view iWord, const std::vector<std::size_t>& iLengths) const
{
    const std::size_t size = iWord.size();
    for (std::size_t length : iLengths)
        if (length < size && _AfterAlone.count(iWord.substr(size - length)) != 0)
            return true;
    return false;
}

bool MacroTable::FormsOfArgument(const MacroDefinition& iDefinition, std::size_t iArgument,
                                 std::vector<MadeNameForm>& oForms)
{
    oForms.clear();
    const std::size_t parameter = ParameterOfArgument(iDefinition, iArgument);
    if (parameter == iDefinition._Parameters.size() || iDefinition._PastedUnnamed[parameter])
        return false;
    for (const MacroDefinition::MadeName& made : iDefinition._MadeNames)
        if (made._Parameter == parameter)
            oForms.push_back({made._Before, made._After});
    return true;
}

void MacroTable::AddSpelledMadeNames(const char* iText, std::size_t iSize,
                                     std::unordered_set<std::string>& ioNames) const
{
    if (_Forms.empty())
        return;
    const auto besidePaste = [iText, iSize](std::size_t iBegin, std::size_t iEnd) {
        while (iBegin > 0 && IsBlank(iText[iBegin - 1]))
            --iBegin;
        while (iEnd < iSize && IsBlank(iText[iEnd]))
            ++iEnd;
        return (iBegin >= 2 && iText[iBegin - 1] == '#' && iText[iBegin - 2] == '#') ||
               (iEnd + 1 < iSize && iText[iEnd] == '#' && iText[iEnd + 1] == '#');
    };
    std::size_t at = 0;
    while (at < iSize) {
        const std::size_t pastNonWord = PastNonWord(iText, iSize, at);
        if (pastNonWord != at) {
            at = pastNonWord;
            continue;
        }
        const std::size_t end = WordEnd(iText, iSize, at);
        const std::string_view word(iText + at, end - at);
        if (HasMadeNameForm(word) && !besidePaste(at, end)) {
            std::string name(word);
            if (ioNames.count(name) == 0)  // spares a node for a name already in
                ioNames.insert(std::move(name));
        }
        at = end;
    }
}

}  // namespace zorkrn_migrate
