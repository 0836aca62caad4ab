// MadeNameForms.cpp - the forms of the names that macros make of fixed words
// and an argument, and the words of a text that have one.
#include "audit/MacroTable.h"
#include "audit/MacroText.h"

#include <algorithm>

namespace zorkrn_migrate {

using namespace macro_text;

// Tells whether a word has the form of a name that some macro makes, such as LOG_WARNING from LOG_
// ## severity, and finds such words in code. IndexForms turns _Forms into pair bits, length lists
// and word maps, and HasMadeNameForm asks them in that order, cheapest first. AddSpelledMadeNames
// puts each word of a text to that test, while SpellsOutName looks for one given name and scans
// only as far as its hits. The index holds views into _Forms, so it has to be rebuilt whenever
// that list changes.
void MacroTable::IndexForms()
{
    _AfterOfBefore.clear();
    _AfterAlone.clear();
    _MadeFirstPairs.assign(kPairWords, 0);
    _MadeLastPairs.assign(kPairWords, 0);
    _ShortestMadeName = static_cast<std::size_t>(-1);
    for (const MadeNameForm& form : _Forms) {
        // The 1 stands for the shortest argument: name ## Matcher needs 0 + 7 + 1 = 8 characters.
        _ShortestMadeName = std::min(_ShortestMadeName, form._Before.size() + form._After.size() + 1);
        if (!form._Before.empty()) {
            _AfterOfBefore[form._Before].push_back(form._After);
            SetPairs(form._Before[0], form._Before.size() > 1 ? form._Before.data() + 1 : nullptr,
                     _MadeFirstPairs);
        } else if (!form._After.empty()) {
            _AfterAlone.insert(form._After);
            const std::size_t size = form._After.size();
            // Pairs from the back put the last byte first, so "Matcher" is filed under 'r', 'e'.
            // HasMadeNameForm has to build its key the same way round.
            SetPairs(form._After[size - 1], size > 1 ? form._After.data() + size - 2 : nullptr,
                     _MadeLastPairs);
        }
    }
    _BeforeLengthsOfPair.clear();
    _AfterAloneLengthsOfPair.clear();
    // Done after the grouping, so that a _Before word shared by several forms is handled once.
    // kOneByte lies above the 16 bits of a pair, so the two kinds of key cannot collide.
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
    // Two bytes are needed for the pairs read below.
    const std::size_t size = iWord.size();
    if (size < _ShortestMadeName || size < 2)
        return false;
    // Both keys are tried, since a one-byte word "L" and a longer "LOG_" can each begin the same
    // name. For LOG_WARNING the pair 'L', 'O' yields length 4, and HasBeforeForm then looks up
    // "LOG_".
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
        // The strict > leaves at least one character for the argument and keeps size -
        // after.size() from wrapping. With "Get" and "Ptr", GetPtr fails on 6 > 6 and GetXPtr
        // passes on 7 > 6.
        for (std::string_view after : found->second)
            if (size > length + after.size() && iWord.compare(size - after.size(), after.size(), after) == 0)
                return true;
    }
    return false;
}

bool MacroTable::HasAfterAloneForm(std::string_view iWord, const std::vector<std::size_t>& iLengths) const
{
    const std::size_t size = iWord.size();
    // For FooMatcher and length 7, the last 7 of 10 characters are looked up and "Foo" remains as
    // the argument.
    for (std::size_t length : iLengths)
        if (length < size && _AfterAlone.count(iWord.substr(size - length)) != 0)
            return true;
    return false;
}

namespace {

// Whether a ## stands beside the word [iBegin, iEnd), blanks between.
bool BesidePaste(const char* iText, std::size_t iSize, std::size_t iBegin, std::size_t iEnd)
{
    while (iBegin > 0 && IsBlank(iText[iBegin - 1]))
        --iBegin;
    while (iEnd < iSize && IsBlank(iText[iEnd]))
        ++iEnd;
    // Two # signs are required on a side, so the operand of a single # still counts as spelled
    // out.
    return (iBegin >= 2 && iText[iBegin - 1] == '#' && iText[iBegin - 2] == '#') ||
           (iEnd + 1 < iSize && iText[iEnd] == '#' && iText[iEnd + 1] == '#');
}

// The word scan of the names code spells out: past the literal, comment or
// other character at iAt, or past the word that begins there.
std::size_t NextWordStep(const char* iText, std::size_t iSize, std::size_t iAt)
{
    // Moves on by at least one byte, since PastNonWord stays put only where a word begins; the
    // loop in SpellsOutName relies on that to end.
    const std::size_t pastNonWord = PastNonWord(iText, iSize, iAt);
    return pastNonWord != iAt ? pastNonWord : WordEnd(iText, iSize, iAt);
}

}  // namespace

void MacroTable::AddSpelledMadeNames(const char* iText, std::size_t iSize,
                                     std::unordered_set<std::string>& ioNames) const
{
    // Also covers a table before Finish, whose pair sets are still empty vectors that HasPair
    // would index.
    if (_Forms.empty())
        return;
    std::size_t at = 0;
    while (at < iSize) {
        const std::size_t pastNonWord = PastNonWord(iText, iSize, at);
        if (pastNonWord != at) {
            at = pastNonWord;
            continue;
        }
        const std::size_t end = WordEnd(iText, iSize, at);
        const std::string_view word(iText + at, end - at);
        // The form test comes first because it turns down most words without looking at the text
        // around them.
        if (HasMadeNameForm(word) && !BesidePaste(iText, iSize, at, end)) {
            std::string name(word);
            if (ioNames.count(name) == 0)  // spares a node for a name already in
                ioNames.insert(std::move(name));
        }
        at = end;
    }
}

bool SpellsOutName(const char* iText, std::size_t iSize, std::string_view iName)
{
    if (iName.empty())
        return false;
    std::size_t walked = 0;  // how far the word scan has come
    for (std::size_t from = 0; from + iName.size() <= iSize;) {
        const void* const found = memmem(iText + from, iSize - from, iName.data(), iName.size());
        if (found == nullptr)
            return false;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - iText);
        const std::size_t end = at + iName.size();
        // One byte on, not past the hit, so that an overlapping occurrence is not missed.
        from = at + 1;
        // Rejecting hits inside longer words here spares the scan for them.
        if ((at > 0 && IsIdentifierChar(iText[at - 1])) || (end < iSize && IsIdentifierChar(iText[end])) ||
            BesidePaste(iText, iSize, at, end))
            continue;
        // Only the scan tells a word of code from one in a literal or a comment.
        while (walked < at)
            walked = NextWordStep(iText, iSize, walked);
        // A scan that has gone beyond the hit stepped over it inside a literal or comment. In
        // "Foo" Foo, quotes included, the hits are at 1 and 6: the scan jumps from 0 to 5 and
        // misses the first, then steps to 6 and meets the second. Hits come in rising order, so
        // walked never has to go back.
        if (walked == at)
            return true;
    }
    return false;
}

}  // namespace zorkrn_migrate
