// MacroTable.cpp - the #define pass: the function-like macros of the texts
// read, and the parameters they hand on to each other.
#include "audit/MacroTable.h"

#include "audit/MacroText.h"

#include <algorithm>
#include <cstring>

namespace zorkrn_migrate {

using namespace macro_text;

namespace {

// Reads #define lines out of raw text, keeps the function-like ones by name and works out which
// parameters end up pasted or stringized, directly or through other macros. AddDefinitions cuts
// out each candidate as one joined line, AddDefinition splits it into name, parameter list and
// body, and Combine folds repeated names into one entry. Finish has to come after the last
// AddDefinitions or Merge: it passes uses along the hand-ons until nothing changes, then rebuilds
// the lookup data, which points into _Definitions and _Forms. Find answers from that data alone.
bool AddMadeName(MacroDefinition& ioDefinition, const MacroDefinition::MadeName& iMade)
{
    // A name already known counts as no change, which lets the rounds in Finish come to rest.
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
    // An argument beyond the callee's list has no parameter to follow; a callee without parameters
    // gives 0 == 0 and ends here too.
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
    // Walked by index, with size() read anew each time, because a macro that calls itself appends
    // to this very vector and may move its elements. The fixed words are passed on unchanged, so
    // the set of names stays finite and the walk ends.
    for (std::size_t index = 0; index < iCallee._MadeNames.size(); ++index) {
        if (iCallee._MadeNames[index]._Parameter != parameter)
            continue;
        const MacroDefinition::MadeName made = iCallee._MadeNames[index];  // a copy: the callee may be this
        // The call stands left of || so that it runs even when changed is already true. If B(y)
        // makes y ## _t, then A(x) handing x to B gains the same name with an empty _Before and
        // "_t" after it.
        changed = AddMadeName(ioDefinition, {iForward._Parameter, made._Before, made._After}) || changed;
    }
    return changed;
}

}  // namespace

namespace {

// Where the logical line from iAt ends (its last newline, which no backslash
// continues), and its text into *ipLine unless null.
std::size_t WalkLogicalLine(const char* iText, std::size_t iSize, std::size_t iAt, std::string* ipLine)
{
    std::size_t at = iAt;
    for (;;) {
        const void* const found = std::memchr(iText + at, '\n', iSize - at);
        // Without a newline the line runs to iSize, and a backslash at the very end of the text
        // continues nothing.
        const std::size_t newline =
            found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - iText) : iSize;
        // A backslash, then blanks compilers allow, then the newline.
        std::size_t end = newline;
        while (end > at && IsLineBlank(iText[end - 1]))
            --end;
        // The continuation has to reach from the backslash exactly through this newline. With the
        // backslash at 2 and the newline at 3, end is 3 and the length must be 3 + 1 - 2 = 2.
        const bool continues = newline < iSize && end > at &&
                               ContinuationLength(iText, iSize, end - 1) == newline + 1 - (end - 1);
        if (!continues) {
            if (ipLine != nullptr)
                ipLine->append(iText + at, newline - at);
            return newline;
        }
        if (ipLine != nullptr) {
            ipLine->append(iText + at, end - 1 - at);
            *ipLine += ' ';
        }
        at = newline + 1;
    }
}

// False where the definition after "#define" at iAt is certainly no
// function-like macro: its name, after spaces and tabs, is not followed by
// "(" (a backslash on the way leaves it to AddDefinition).
bool MayBeFunctionLike(const char* iText, std::size_t iSize, std::size_t iAt)
{
    while (iAt < iSize && (iText[iAt] == ' ' || iText[iAt] == '\t'))
        ++iAt;
    if (iAt < iSize && iText[iAt] == '\\')
        return true;
    const std::size_t name = iAt;
    while (iAt < iSize && IsIdentifierChar(iText[iAt]))
        ++iAt;
    // "MAX 10" stops at the blank and gives false, "F(x)" stops at "(" and gives true. A true is
    // only a maybe: AddDefinition decides on the joined line.
    return iAt > name && iAt < iSize && (iText[iAt] == '(' || iText[iAt] == '\\');
}

}  // namespace

// oEnd is the offset of the closing newline itself, or iSize, so a caller that resumes there has
// not yet passed the line break.
std::string LogicalLine(const char* iText, std::size_t iSize, std::size_t iAt, std::size_t& oEnd)
{
    std::string line;
    oEnd = WalkLogicalLine(iText, iSize, iAt, &line);
    return line;
}

void MacroTable::AddDefinitions(const std::string& iPath, const char* iText, std::size_t iSize)
{
    // Lines count from 1. The pair moves on only when a candidate is handed to AddDefinition, so
    // other # signs cost no newline count.
    std::size_t line = 1;
    std::size_t counted = 0;  // the text before it is counted in line
    for (const char* hash = static_cast<const char*>(std::memchr(iText, '#', iSize)); hash != nullptr;) {
        std::size_t at = static_cast<std::size_t>(hash - iText);
        std::size_t lineStart = at;
        while (lineStart > 0 && IsBlank(iText[lineStart - 1]))
            --lineStart;
        std::size_t next = at + 1;
        // Only a # with nothing but blanks before it on its line opens a directive; in "a # b" the
        // walk back stops at the a.
        if (lineStart == 0 || iText[lineStart - 1] == '\n') {
            std::size_t name = at + 1;
            while (name < iSize && IsBlank(iText[name]))
                ++name;
            // Six letters, a blank and at least one byte more make 8, hence > 7. name never passes
            // iSize, so the subtraction cannot wrap.
            if (iSize - name > 7 && std::memcmp(iText + name, "define", 6) == 0 && IsBlank(iText[name + 6])) {
                // Most definitions are of objects: their text is only passed over.
                if (!MayBeFunctionLike(iText, iSize, name + 6)) {
                    // Going on from the end of the logical line keeps a # or ## in the body,
                    // continuation lines included, from being tried as a directive.
                    next = WalkLogicalLine(iText, iSize, name + 6, nullptr);
                } else {
                    std::size_t end = 0;
                    const std::string definition = LogicalLine(iText, iSize, name + 6, end);
                    line += CountNewlines(iText + counted, iText + at);
                    counted = at;
                    AddDefinition(iPath + ":" + std::to_string(line), definition);
                    next = end;
                }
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
    // A parameter list has no nested parentheses, so the first ")" closes it: "F(a, b) a ## b"
    // gives the list "a, b" and the body " a ## b".
    const std::size_t listEnd = iDefinition.find(')', nameEnd);
    if (listEnd == std::string::npos)
        return;
    MacroDefinition definition;
    definition._Where = iWhere;
    definition._Parameters = Parameters(iDefinition.substr(nameEnd + 1, listEnd - nameEnd - 1));
    // Sized here because Combine, FollowForward and Finish index both vectors by parameter number
    // without a check.
    definition._Uses.assign(definition._Parameters.size(), ParameterUse::Plain);
    definition._PastedUnnamed.assign(definition._Parameters.size(), false);
    ReadBody(iDefinition.substr(listEnd + 1), definition);
    Combine(iDefinition.substr(at, nameEnd - at), std::move(definition));
}

void MacroTable::Combine(const std::string& iName, MacroDefinition&& ioDefinition)
{
    auto known = _Definitions.find(iName);
    if (known == _Definitions.end()) {
        // The first definition of a name fixes its _Where and _Parameters; later ones can only add
        // to the rest.
        _Definitions.emplace(iName, std::move(ioDefinition));
        return;
    }
    // Several definitions (#if branches): a parameter pasted in any of them.
    MacroDefinition& earlier = known->second;
    // Definitions are joined by position, which needs equal counts: F(a, b) after F(a) is dropped
    // whole. The parameters' names may differ.
    if (earlier._Parameters.size() != ioDefinition._Parameters.size())
        return;
    for (std::size_t index = 0; index < earlier._Uses.size(); ++index) {
        // The enumerators rise in weight, so Plain in one branch and Pasted in another gives
        // Pasted.
        earlier._Uses[index] = std::max(earlier._Uses[index], ioDefinition._Uses[index]);
        if (ioDefinition._PastedUnnamed[index])
            earlier._PastedUnnamed[index] = true;
    }
    // The same hand-on may now stand here twice, which is harmless: following it again adds
    // nothing.
    earlier._Forwards.insert(earlier._Forwards.end(), ioDefinition._Forwards.begin(),
                             ioDefinition._Forwards.end());
    for (const MacroDefinition::MadeName& made : ioDefinition._MadeNames)
        AddMadeName(earlier, made);
}

void MacroTable::Merge(MacroTable&& ioLater)
{
    // A name occurs once in a table, so the order of this walk has no effect. The order in which
    // tables are merged does, since the earlier definition keeps its _Where and parameter count.
    for (auto& named : ioLater._Definitions)
        Combine(named.first, std::move(named.second));
}

void MacroTable::Finish()
{
    // The hand-ons to macros of the table, each callee looked up once.
    struct HandOn {
        MacroDefinition* _pCaller;
        const MacroDefinition::Forward* _pForward;
        const MacroDefinition* _pCallee;
    };
    // The pointers hold through the rounds, which add no macro to _Definitions and no entry to a
    // _Forwards. A callee that the table lacks, such as a function, is left out.
    std::vector<HandOn> handOns;
    for (auto& named : _Definitions)
        for (const MacroDefinition::Forward& forward : named.second._Forwards) {
            const auto callee = _Definitions.find(forward._Callee);
            if (callee != _Definitions.end())
                handOns.push_back({&named.second, &forward, &callee->second});
        }
    // Each round follows one more macro that hands a parameter on.
    constexpr int kMostRounds = 16;
    // Uses only rise and made names only gather, so a round without change is final. Where A hands
    // on to B and B to C, which pastes, B learns of it first and A in the same round or the next,
    // depending on the map's order.
    for (int round = 0; round < kMostRounds; ++round) {
        bool changed = false;
        for (const HandOn& handOn : handOns) {
            MacroDefinition& definition = *handOn._pCaller;
            const MacroDefinition::Forward& forward = *handOn._pForward;
            const ParameterUse use = UseOfArgument(*handOn._pCallee, forward._Argument);
            if (use > definition._Uses[forward._Parameter]) {
                definition._Uses[forward._Parameter] = use;
                changed = true;
            }
            changed = FollowForward(definition, forward, *handOn._pCallee) || changed;
        }
        if (!changed)
            break;
    }
    // All derived data is cleared first, so Finish can run again after more definitions came in.
    _Pasting.clear();
    _NameFirstChars.reset();
    _NameFirstPairs.assign(65536 / 64, 0);
    // The largest value, so that the first std::min replaces it.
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
    // The index keeps views into the strings of _Forms, so the list must be complete by now; a
    // later push_back could move them.
    IndexForms();
    for (const auto& named : _Definitions)
        for (ParameterUse use : named.second._Uses)
            if (use != ParameterUse::Plain) {
                // The key is a view of the name that _Definitions owns. One parameter that is not
                // Plain is enough, hence the break.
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
    // A macro whose parameters are all Plain is not in _Pasting and gives null, like an unknown
    // name.
    const auto found = _Pasting.find(iName);
    return found == _Pasting.end() ? nullptr : found->second.second;
}

void MacroTable::AddFirstPairs(const std::string& iName)
{
    // The first byte goes high: "LOG" sets the single pair 0x4C4F, which is bit 15 of word 305.
    // The name "F" sets a pair for each byte that cannot continue a word, so "F(" passes.
    const unsigned first = static_cast<unsigned>(static_cast<unsigned char>(iName[0])) << 8;
    for (unsigned second = 0; second < 256; ++second)
        if (iName.size() > 1 ? second == static_cast<unsigned char>(iName[1])
                             : !IsIdentifierChar(static_cast<char>(second)))
            _NameFirstPairs[(first | second) / 64] |= std::uint64_t{1} << ((first | second) % 64);
}

}  // namespace zorkrn_migrate
