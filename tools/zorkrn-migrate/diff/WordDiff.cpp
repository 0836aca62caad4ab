// WordDiff.cpp - the words of two texts, their changes, and the text that
// shows them.
#include "diff/WordDiff.h"

#include "diff/DiffPalette.h"
#include "diff/SequenceDiff.h"

#include <unordered_map>
#include <vector>

namespace zorkrn_migrate {

namespace {

// Past this many bytes, the texts are compared line by line (when they have
// as many lines), which keeps the search's cost to that of each line.
constexpr std::size_t kMostBytesAtOnce = 1 << 20;

bool IsSpace(char iChar) { return iChar == ' ' || iChar == '\t' || iChar == '\n' || iChar == '\r'; }

struct Word {
    std::size_t _Begin, _End;
};

std::vector<Word> WordsOf(std::string_view iText)
{
    std::vector<Word> words;
    std::size_t at = 0;
    for (;;) {
        while (at < iText.size() && IsSpace(iText[at]))
            ++at;
        if (at == iText.size())
            return words;
        const std::size_t begin = at;
        while (at < iText.size() && !IsSpace(iText[at]))
            ++at;
        words.push_back({begin, at});
    }
}

// Equal words get equal numbers, in both texts.
class WordClasses {
public:
    ItemClasses Of(std::string_view iText, const std::vector<Word>& iWords)
    {
        ItemClasses classes;
        classes.reserve(iWords.size());
        for (const Word& word : iWords)
            classes.push_back(
                _Numbers.emplace(iText.substr(word._Begin, word._End - word._Begin), _Numbers.size())
                    .first->second);
        return classes;
    }

private:
    std::unordered_map<std::string_view, std::uint32_t> _Numbers;
};

// iText in iColour between iOpen and iClose, each line of it on its own:
// a newline stands outside the marks.
void AppendMarked(std::string_view iText, std::string_view iOpen, std::string_view iClose,
                  std::string_view iColour, const DiffPalette& iPalette, std::string& ioDiff)
{
    while (!iText.empty()) {
        const std::size_t newline = iText.find('\n');
        const std::string_view piece = iText.substr(0, newline);
        if (!piece.empty()) {
            ioDiff += iColour;
            ioDiff += iOpen;
            ioDiff += piece;
            ioDiff += iClose;
            if (!iColour.empty())
                ioDiff += iPalette._Reset;
        }
        if (newline == std::string_view::npos)
            return;
        ioDiff += '\n';
        iText.remove_prefix(newline + 1);
    }
}

// Where a run of words begins and ends in its text; an empty run stands
// at the end of the word before it.
void RunBounds(const std::vector<Word>& iWords, std::size_t iStart, std::size_t iCount, std::size_t& oBegin,
               std::size_t& oEnd)
{
    if (iCount > 0) {
        oBegin = iWords[iStart]._Begin;
        oEnd = iWords[iStart + iCount - 1]._End;
    } else {
        oBegin = oEnd = iStart == 0 ? 0 : iWords[iStart - 1]._End;
    }
}

void AppendWordsCompared(std::string_view iOld, std::string_view iNew, const DiffPalette& iPalette,
                         std::string& ioDiff)
{
    const std::vector<Word> oldWords = WordsOf(iOld), newWords = WordsOf(iNew);
    WordClasses classes;
    const ItemClasses oldClasses = classes.Of(iOld, oldWords);
    const ItemClasses newClasses = classes.Of(iNew, newWords);
    std::size_t shownOfNew = 0;
    for (const SequenceHunk& hunk : HunksOf(DiffSequences(oldClasses, newClasses))) {
        std::size_t oldBegin = 0, oldEnd = 0, newBegin = 0, newEnd = 0;
        RunBounds(oldWords, hunk._OldStart, hunk._OldCount, oldBegin, oldEnd);
        RunBounds(newWords, hunk._NewStart, hunk._NewCount, newBegin, newEnd);
        AppendMarked(iNew.substr(shownOfNew, newBegin - shownOfNew), {}, {}, {}, iPalette, ioDiff);
        AppendMarked(iOld.substr(oldBegin, oldEnd - oldBegin), "[-", "-]", iPalette._Removed, iPalette,
                     ioDiff);
        AppendMarked(iNew.substr(newBegin, newEnd - newBegin), "{+", "+}", iPalette._Added, iPalette, ioDiff);
        shownOfNew = newEnd;
    }
    AppendMarked(iNew.substr(shownOfNew), {}, {}, {}, iPalette, ioDiff);
}

std::vector<std::string_view> LinesOf(std::string_view iText)
{
    std::vector<std::string_view> lines;
    while (!iText.empty()) {
        const std::size_t newline = iText.find('\n');
        const std::size_t end = newline == std::string_view::npos ? iText.size() : newline + 1;
        lines.push_back(iText.substr(0, end));
        iText.remove_prefix(end);
    }
    return lines;
}

}  // namespace

void AppendWordDiff(std::string_view iOld, std::string_view iNew, const DiffPalette& iPalette,
                    std::string& ioDiff)
{
    if (iNew.empty()) {
        AppendMarked(iOld, "[-", "-]", iPalette._Removed, iPalette, ioDiff);
        return;
    }
    const std::vector<std::string_view> oldLines = LinesOf(iOld), newLines = LinesOf(iNew);
    if (iOld.size() + iNew.size() <= kMostBytesAtOnce || oldLines.size() != newLines.size()) {
        AppendWordsCompared(iOld, iNew, iPalette, ioDiff);
        return;
    }
    for (std::size_t line = 0; line < oldLines.size(); ++line)
        AppendWordsCompared(oldLines[line], newLines[line], iPalette, ioDiff);
}

}  // namespace zorkrn_migrate
