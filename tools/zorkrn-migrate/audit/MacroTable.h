// MacroTable.h - the function-like macros of a tree that paste (##) or
// stringize (#) their parameters, and the arguments of their calls in a text.
//
// A first pass reads the #define lines of every selected file (with their
// continuation lines) into the table; Finish() then follows the parameters
// that a macro hands on to another one, where that one pastes them:
//
//   MacroTable table;
//   for (file : files) table.AddDefinitions(path, text, size);
//   table.Finish();
//   for (span : table.PastedArguments(text, size)) ...
//
// A replacement inside such an argument changes the names the macro makes
// (LOG(WARNING) with "#define LOG(severity) LOG_##severity" makes LOG_WARNING).
#ifndef ZORKRN_MIGRATE_MACROTABLE_H
#define ZORKRN_MIGRATE_MACROTABLE_H

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zorkrn_migrate {

// How a macro uses one of its parameters, in increasing weight: a parameter
// both stringized and pasted counts as pasted. PastedWithOthers: only into
// names that join it with another parameter (a ## _ ## b ## _Test), which
// code rarely spells out; Pasted: also with fixed words alone or on its own
// (name ## Matcher, LOG_ ## severity).
enum class ParameterUse : unsigned char { Plain, Stringized, PastedWithOthers, Pasted };

struct MacroDefinition {
    std::string _Where;                    // "FILE:LINE" of its first #define
    std::vector<std::string> _Parameters;  // "__VA_ARGS__" for "..."
    std::vector<ParameterUse> _Uses;       // one per parameter
    // The parameters named in the arguments of the macros it calls: (callee,
    // argument, parameter), for Finish().
    struct Forward {
        std::string _Callee;
        std::size_t _Argument;
        std::size_t _Parameter;
        bool _Whole;  // the argument is the parameter alone
    };
    std::vector<Forward> _Forwards;
    // The names it makes of one parameter and fixed words: "name ## Matcher"
    // makes NAMEMatcher of the argument NAME.
    struct MadeName {
        std::size_t _Parameter;
        std::string _Before;
        std::string _After;
    };
    std::vector<MadeName> _MadeNames;
    // One per parameter: whether it is pasted, also through the macros it
    // hands it on to, into a name that _MadeNames does not spell (p ## 1,
    // or an argument such as "p ## x" handed on to a pasting macro).
    std::vector<bool> _PastedUnnamed;
};

// The fixed words a made name joins its argument with.
struct MadeNameForm {
    std::string _Before;
    std::string _After;
    bool operator==(const MadeNameForm& iOther) const
    {
        return _Before == iOther._Before && _After == iOther._After;
    }
};

// A name that a call makes by pasting its argument, and where the call stands.
struct MadeNameCall {
    std::string _Macro;
    std::string _Argument;
    std::size_t _Line;                     // of the argument
    std::vector<std::size_t> _OtherLines;  // of later calls of the text that make it too
};

// An argument of a call whose macro pastes or stringizes it: the bytes
// [_Begin, _End) of the text.
struct PastedArgument {
    std::size_t _Begin;
    std::size_t _End;
    const std::string* _pMacro;  // the macro's name
    const MacroDefinition* _pDefinition;
    std::size_t _Argument;  // 0-based
};

class MacroTable {
public:
    void AddDefinitions(const std::string& iPath, const char* iText, std::size_t iSize);
    // Takes in the definitions of texts read after this table's, as if
    // AddDefinitions had read them here.
    void Merge(MacroTable&& ioLater);
    // Marks the parameters handed on to a pasting macro as pasted too.
    void Finish();

    bool Empty() const { return _Pasting.empty(); }
    // Whether AddDefinitions found a function-like macro.
    bool HasDefinitions() const { return !_Definitions.empty(); }
    // The macros that paste or stringize a parameter, after Finish().
    std::size_t Count() const { return _Pasting.size(); }
    const MacroDefinition* Find(const std::string& iName) const;
    // The pasted and stringized arguments of the calls in the text, in text
    // order.
    std::vector<PastedArgument> PastedArguments(const char* iText, std::size_t iSize) const;
    // Whether some macro makes names of fixed words and an argument.
    bool MakesNames() const { return _MakesNames; }
    // The names that the calls of iArguments (PastedArguments of iText) make
    // of fixed words and an argument, each with its call.
    std::unordered_map<std::string, MadeNameCall> MadeNames(const char* iText,
                                                            std::vector<PastedArgument> iArguments) const;
    // Every name that argument iArgument of a call of iDefinition is pasted
    // into, as the fixed words around it; false when some of them joins it
    // otherwise (then the names cannot be told).
    static bool FormsOfArgument(const MacroDefinition& iDefinition, std::size_t iArgument,
                                std::vector<MadeNameForm>& oForms);
    // Adds the identifiers of iText's code (a #define's body too, but not
    // an operand of ##) that have the form of a name some macro makes: the
    // names that code spells out.
    void AddSpelledMadeNames(const char* iText, std::size_t iSize,
                             std::unordered_set<std::string>& ioNames) const;

private:
    void AddDefinition(const std::string& iWhere, const std::string& iDefinition);
    void AddFirstPairs(const std::string& iName);
    // A word may be one of _Pasting's names by its first two bytes (the
    // second of a word of one byte: the byte after it, or NUL at the end).
    bool MayBeName(char iFirst, char iSecond) const;
    // Adds a definition, or joins it to an earlier one of the same name.
    void Combine(const std::string& iName, MacroDefinition&& ioDefinition);
    // The arguments of the call whose "(" stands at iOpen that iDefinition
    // pastes or stringizes.
    void AddArguments(const char* iText, std::size_t iSize, std::size_t iOpen, const std::string& iName,
                      const MacroDefinition& iDefinition, std::vector<PastedArgument>& ioArguments) const;

    std::unordered_map<std::string, MacroDefinition> _Definitions;
    bool _MakesNames = false;
    // Of the names in _Pasting: their first characters and lengths, and
    // their first two bytes (a name of one byte: with every byte that no
    // identifier has), a bit for each pair.
    std::bitset<256> _NameFirstChars;
    std::vector<std::uint64_t> _NameFirstPairs;
    std::size_t _ShortestName = 0;
    std::size_t _LongestName = 0;
    // Finish(): of them, those that paste or stringize a parameter, by the
    // names that _Definitions keeps.
    std::unordered_map<std::string_view, std::pair<const std::string*, const MacroDefinition*>> _Pasting;
    // Finish(): the forms of the names the macros make, and an index of
    // them for AddSpelledMadeNames: the forms by their _Before word (the
    // _After words of each), and those without one by their _After word.
    std::vector<MadeNameForm> _Forms;
    std::unordered_map<std::string_view, std::vector<std::string_view>> _AfterOfBefore;
    std::unordered_set<std::string_view> _AfterAlone;
    // The lengths of the _Before words by their first two bytes, and of the
    // _After words without one by their last two (a word of one byte: by
    // kOneByte and it).
    std::unordered_map<unsigned, std::vector<std::size_t>> _BeforeLengthsOfPair;
    std::unordered_map<unsigned, std::vector<std::size_t>> _AfterAloneLengthsOfPair;
    // A bit for each pair of bytes that a made name may begin with (its
    // _Before word's first two, or the first one with any byte) or, of the
    // forms without one, end with: most words fail both without a hash.
    std::vector<std::uint64_t> _MadeFirstPairs;
    std::vector<std::uint64_t> _MadeLastPairs;
    std::size_t _ShortestMadeName = 0;
    // Whether iWord has a form of _Forms, with something between its words.
    bool HasMadeNameForm(std::string_view iWord) const;
    bool HasBeforeForm(std::string_view iWord, const std::vector<std::size_t>& iLengths) const;
    bool HasAfterAloneForm(std::string_view iWord, const std::vector<std::size_t>& iLengths) const;
    void IndexForms();
};

// Whether the word scan of AddSpelledMadeNames meets iName (a name of a
// made form, all identifier characters) in iText: a search for it, the scan
// run only up to the places it stands as a word, away from any ##.
bool SpellsOutName(const char* iText, std::size_t iSize, std::string_view iName);

// The text from iAt to the end of its line, continuation lines joined (the
// backslash-newlines left out), and where it ends.
std::string LogicalLine(const char* iText, std::size_t iSize, std::size_t iAt, std::size_t& oEnd);

}  // namespace zorkrn_migrate

#endif
