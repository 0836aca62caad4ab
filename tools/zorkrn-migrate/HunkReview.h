// HunkReview.h - --interactive: each hunk of a file's change shown on the
// terminal and accepted or refused there, as git add -p asks.
#ifndef ZORKRN_MIGRATE_HUNKREVIEW_H
#define ZORKRN_MIGRATE_HUNKREVIEW_H

#include "diff/UnifiedDiff.h"

#include <string>
#include <string_view>

namespace zorkrn_migrate {

// Opens the controlling terminal (/dev/tty) for the questions: its
// descriptor, or -1 with oProblem saying why there is none.
int OpenReviewTerminal(std::string& oProblem);

class HunkReview {
public:
    // iTerminal: open for reading and writing; the hunks are shown in iStyle.
    HunkReview(int iTerminal, const DiffStyle& iStyle) : _Terminal(iTerminal), _Style(iStyle) {}

    // Shows the hunks of iOld -> iNew one by one under the headers of
    // iDiffPath and asks about each; oAccepted receives iOld with the
    // accepted hunks applied. False, with oAccepted empty, when none was
    // accepted. After q (or the terminal's end) no more is asked.
    bool Review(const std::string& iDiffPath, std::string_view iOld, std::string_view iNew,
                std::string& oAccepted);

    bool HasQuit() const { return _Quit; }
    // Tells the person something on the terminal (a line, with its newline).
    void Tell(const std::string& iLine) const;

private:
    // The answer to the question about hunk iNumber of iCount: one of
    // y, n, a, d, q ('q' also at the terminal's end).
    char Ask(std::size_t iNumber, std::size_t iCount);
    // A line typed on the terminal, without its newline; false at its end.
    bool ReadLine(std::string& oLine) const;

    const int _Terminal;
    const DiffStyle _Style;
    bool _Quit = false;
};

}  // namespace zorkrn_migrate

#endif
