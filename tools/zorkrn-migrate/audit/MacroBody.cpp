// MacroBody.cpp - what the body of a function-like macro does with its
// parameters: pastes or stringizes them, makes names of them, hands them on.
#include "audit/MacroText.h"

#include <algorithm>
#include <string_view>

namespace zorkrn_migrate {

namespace macro_text {

namespace {

// The body of a definition as tokens: identifiers, "##", "#", one literal
// each, and single characters; blanks and comments left out.
std::vector<std::string_view> Tokens(const std::string& iBody)
{
    // The tokens are views into iBody and must not outlive it; the readers below copy into strings
    // what they store.
    std::vector<std::string_view> tokens;
    const char* const text = iBody.data();
    const std::size_t size = iBody.size();
    std::size_t at = 0;
    while (at < size) {
        const std::size_t afterComment = CommentEnd(text, size, at);
        std::size_t end = at + 1;
        // CommentEnd gives back at itself when no comment starts there, so any other result is the
        // place to go on from.
        if (afterComment != at || IsBlank(text[at]) || text[at] == '\n') {
            at = afterComment != at ? afterComment : at + 1;
            continue;
        }
        if (IsIdentifierChar(text[at])) {
            while (end < size && IsIdentifierChar(text[end]))
                ++end;
        } else if (text[at] == '"' || text[at] == '\'') {
            // A literal stays one token, so that a comma, a parenthesis or a parameter's name
            // inside it is not taken for part of the body's structure.
            end = LiteralEnd(text, size, at);
        } else if (text[at] == '#' && at + 1 < size && text[at + 1] == '#') {
            // Taken as a pair, or else the second # would make the parameter after it look
            // stringized.
            end = at + 2;
        }
        tokens.emplace_back(text + at, end - at);
        at = end;
    }
    return tokens;
}

}  // namespace

// Splits at the commas and trims blanks: "a, b , ..." gives a, b and __VA_ARGS__. An empty list
// gives no parameters, while a trailing comma gives a last, empty name.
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
        // The body refers to the unnamed variadic parameter as __VA_ARGS__, so it is stored under
        // that name for the token comparisons to find it.
        if (name == "...")
            name = "__VA_ARGS__";
        else if (name.size() > 3 && name.compare(name.size() - 3, 3, "...") == 0)
            name.erase(name.size() - 3);  // GCC's named variadic parameter
        parameters.push_back(name);
        begin = end + 1;
    }
    return parameters;
}

namespace {

// Returns the size of iNames when the name is not among them; the callers compare with that size
// before they use the index.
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
    // Compared by spelling, so a parameter pasted with itself, as in "x ## x", does not count as
    // pasted with another.
    const auto isOther = [&](std::size_t iIndex) {
        return iTokens[iIndex] != iTokens[iAt] && IndexOf(iParameters, iTokens[iIndex]) != iParameters.size();
    };
    // Operands of a chain stand two tokens apart. For "a ## _ ## b" asked at a, the walk to the
    // right passes the fixed "_" and finds b.
    for (std::size_t at = iAt; at >= 2 && iTokens[at - 1] == "##"; at -= 2)
        if (isOther(at - 2))
            return true;
    for (std::size_t at = iAt; at + 2 < iTokens.size() && iTokens[at + 1] == "##"; at += 2)
        if (isOther(at + 2))
            return true;
    return false;
}

// How the body uses each parameter.
void ReadUses(const std::vector<std::string_view>& iTokens, MacroDefinition& ioDefinition)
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
        // Pasting is tested before stringizing, and both neighbours count: in "p ## X" the ##
        // follows the parameter, in "X ## p" it precedes it.
        if ((afterPaste && !commaDrop) || beforePaste)
            use = PastesWithOthers(iTokens, index, parameters) ? ParameterUse::PastedWithOthers
                                                               : ParameterUse::Pasted;
        else if (index > 0 && iTokens[index - 1] == "#")
            use = ParameterUse::Stringized;
        // A parameter used several times keeps its greatest use, so the order of the ParameterUse
        // enumerators matters. _Uses must already have an entry for each parameter.
        ioDefinition._Uses[parameter] = std::max(ioDefinition._Uses[parameter], use);
    }
}

// The names the body makes of one parameter and fixed words: "WORD ## p",
// "p ## WORD" and "WORD ## p ## WORD", WORD no parameter.
void ReadMadeNames(const std::vector<std::string_view>& iTokens, MacroDefinition& ioDefinition)
{
    const std::vector<std::string>& parameters = ioDefinition._Parameters;
    const auto isWord = [&parameters](std::string_view iToken) {
        return IsIdentifierChar(iToken[0]) && IndexOf(parameters, iToken) == parameters.size();
    };
    for (std::size_t index = 0; index < iTokens.size(); ++index) {
        const std::size_t parameter = IndexOf(parameters, iTokens[index]);
        if (parameter == parameters.size())
            continue;
        const bool pastedBefore = index >= 2 && iTokens[index - 1] == "##";
        const bool pastedAfter = index + 2 < iTokens.size() && iTokens[index + 1] == "##";
        // The word must be the end of its chain. In "A ## B ## p" the B is itself pasted to A, so
        // "B ## p" would not be the whole name and p gets no made name from it.
        const bool wordBefore =
            pastedBefore && isWord(iTokens[index - 2]) && (index < 3 || iTokens[index - 3] != "##");
        const bool wordAfter = pastedAfter && isWord(iTokens[index + 2]) &&
                               (index + 3 >= iTokens.size() || iTokens[index + 3] != "##");
        if ((pastedBefore && !wordBefore) || (pastedAfter && !wordAfter) || (!wordBefore && !wordAfter)) {
            const bool commaDrop =
                pastedBefore && !pastedAfter && iTokens[index] == "__VA_ARGS__" && iTokens[index - 2] == ",";
            // The parameter is pasted into a name that cannot be told from it and fixed words, and
            // FormsOfArgument then refuses to list forms for it. Pasting with other parameters is
            // left out, as ReadUses records that as a use of its own.
            if ((pastedBefore || pastedAfter) && !commaDrop && !PastesWithOthers(iTokens, index, parameters))
                ioDefinition._PastedUnnamed[parameter] = true;
            continue;
        }
        // "New ## p ## _Init" is stored as the parameter's index with "New" and "_Init"; a call
        // with Foo then makes NewFoo_Init. A side without a word is stored empty.
        ioDefinition._MadeNames.push_back({parameter, std::string(wordBefore ? iTokens[index - 2] : ""),
                                           std::string(wordAfter ? iTokens[index + 2] : "")});
    }
}

// The parameters the body hands on to the macros it calls.
void ReadForwards(const std::vector<std::string_view>& iTokens, MacroDefinition& ioDefinition)
{
    const std::vector<std::string>& parameters = ioDefinition._Parameters;
    for (std::size_t index = 0; index + 1 < iTokens.size(); ++index) {
        // A parameter in front of the parenthesis is passed over, as the macro it would name is
        // known only at the call.
        if (iTokens[index + 1] != "(" || !IsIdentifierChar(iTokens[index][0]) ||
            IndexOf(parameters, iTokens[index]) != parameters.size())
            continue;
        std::size_t depth = 0;
        std::size_t argument = 0;
        // The scan starts on the opening parenthesis, which brings depth to 1. Nested calls are
        // read again by the outer loop: for "F(a, G(b))" F gets a whole as argument 0 and b in
        // part as argument 1, and G gets b whole as argument 0.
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
            // Whole means that the parameter alone makes up the argument: separators stand on both
            // sides of it at the call's own depth. In "F(x + 1)" x is handed on, but not whole.
            const bool whole = depth == 1 && bounds(iTokens[at - 1]) && at + 1 < iTokens.size() &&
                               (iTokens[at + 1] == "," || iTokens[at + 1] == ")");
            ioDefinition._Forwards.push_back({std::string(iTokens[index]), argument, parameter, whole});
        }
    }
}

}  // namespace

// ioDefinition must come with _Parameters filled and with _Uses and _PastedUnnamed sized to match,
// since the readers index both by parameter. Made names and forwards are appended, so reading a
// body twice would double them.
void ReadBody(const std::string& iBody, MacroDefinition& ioDefinition)
{
    const std::vector<std::string_view> tokens = Tokens(iBody);
    ReadUses(tokens, ioDefinition);
    ReadMadeNames(tokens, ioDefinition);
    ReadForwards(tokens, ioDefinition);
}

}  // namespace macro_text

}  // namespace zorkrn_migrate
