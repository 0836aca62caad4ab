// HunkReview.cpp - the questions of --interactive, asked on the terminal.
#include "HunkReview.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zorkrn_migrate {

namespace {

// Asks about a file's change hunk by hunk and builds the text that holds just the accepted hunks.
// Review splits both texts into lines, shows each hunk and calls Ask, which repeats its question
// until ReadLine brings a valid letter or the terminal ends. The answers become one flag per hunk,
// from which WithHunksApplied makes the result. _Quit outlasts the call, so after a q each later
// Review returns false at once. HunkReview uses the descriptor it is given but does not close it.
constexpr const char kHelp[] =
    "y - apply this change\n"
    "n - do not apply this change\n"
    "a - apply this change and all later changes in the file\n"
    "d - do not apply this change nor any later change in the file\n"
    "q - quit; do not apply this change nor any other not yet answered\n"
    "? - print help\n";

// git's colours for its questions and its help.
constexpr const char kPromptColour[] = "\033[1;34m";
constexpr const char kHelpColour[] = "\033[1;31m";
constexpr const char kColourEnd[] = "\033[m";

}  // namespace

int OpenReviewTerminal(std::string& oProblem)
{
    // The terminal is opened by name because standard input and output may be redirected; O_NOCTTY
    // keeps the open from changing the controlling terminal.
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        oProblem = std::string("--interactive asks on a terminal, and this run has none (/dev/tty: ") +
                   std::strerror(errno) + ")";
        return -1;
    }
    if (!isatty(fd)) {
        close(fd);
        oProblem = "--interactive asks on a terminal, and /dev/tty is none";
        return -1;
    }
    return fd;
}

void HunkReview::Tell(const std::string& iLine) const
{
    const char* at = iLine.data();
    std::size_t left = iLine.size();
    // One write may take only part of the text, so the rest is sent in further rounds.
    while (left > 0) {
        const ssize_t written = write(_Terminal, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;  // a terminal gone: the next read ends the review
        at += written;
        left -= static_cast<std::size_t>(written);
    }
}

bool HunkReview::ReadLine(std::string& oLine) const
{
    oLine.clear();
    for (;;) {
        // Reading a single byte a call leaves whatever was typed after the newline for the next
        // question.
        char byte = 0;
        const ssize_t got = read(_Terminal, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // A line broken off by the end or an error counts as no answer, even when some bytes of it
        // had arrived.
        if (got <= 0)
            return false;
        if (byte == '\n')
            return true;
        oLine += byte;
    }
}

char HunkReview::Ask(std::size_t iNumber, std::size_t iCount)
{
    const bool coloured = _Style._Coloured;
    const std::string question = (coloured ? kPromptColour : "") + std::string("(") +
                                 std::to_string(iNumber) + "/" + std::to_string(iCount) +
                                 ") Apply this change [y,n,a,d,q,?]? " + (coloured ? kColourEnd : "");
    for (;;) {
        Tell(question);
        std::string answer;
        if (!ReadLine(answer)) {
            // Ends the line on which the question still stands open.
            Tell("\n");
            return 'q';
        }
        // Only the first character that is not blank counts: " yes" is taken as y, while "Y" or an
        // empty line brings the help and the question again.
        const std::size_t first = answer.find_first_not_of(" \t\r");
        const char choice = first == std::string::npos ? '\0' : answer[first];
        // strchr also finds the terminating NUL, so the '\0' of an empty answer has to be ruled
        // out separately.
        if (std::strchr("ynadq", choice) != nullptr && choice != '\0')
            return choice;
        Tell(coloured ? std::string(kHelpColour) + kHelp + kColourEnd : std::string(kHelp));
    }
}

bool HunkReview::Review(const std::string& iDiffPath, std::string_view iOld, std::string_view iNew,
                        std::string& oAccepted)
{
    oAccepted.clear();
    if (_Quit)
        return false;
    const std::vector<std::string_view> oldLines = SplitLines(iOld);
    const std::vector<std::string_view> newLines = SplitLines(iNew);
    const std::vector<LineHunk> hunks = HunksOfChange(oldLines, newLines);
    std::string header;
    AppendFileHeader(iDiffPath, _Style, header);
    Tell(header);
    std::vector<bool> accepted(hunks.size(), false);
    char rest = '\0';  // 'a' or 'd' for the rest of the file
    for (std::size_t index = 0; index < hunks.size() && !_Quit && rest == '\0'; ++index) {
        std::string shown;
        AppendHunk(oldLines, newLines, hunks[index], _Style, shown);
        Tell(shown);
        const char answer = Ask(index + 1, hunks.size());
        if (answer == 'q')
            _Quit = true;
        else if (answer == 'a' || answer == 'd')
            rest = answer;
        // Quitting keeps earlier answers: y then q on three hunks gives true, false, false, and
        // the first hunk is still applied.
        accepted[index] = answer == 'y' || answer == 'a';
        // An a at hunk 2 of 4 also sets the flags of hunks 3 and 4; for d they simply stay false.
        for (std::size_t later = index + 1; rest == 'a' && later < hunks.size(); ++later)
            accepted[later] = true;
    }
    bool any = false;
    for (const bool one : accepted)
        any = any || one;
    if (any)
        oAccepted = WithHunksApplied(oldLines, newLines, hunks, accepted);
    return any;
}

}  // namespace zorkrn_migrate
