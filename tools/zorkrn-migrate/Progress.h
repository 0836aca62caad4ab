// Progress.h - the progress line on a terminal and the closing summary.
#ifndef ZORKRN_MIGRATE_PROGRESS_H
#define ZORKRN_MIGRATE_PROGRESS_H

#include <chrono>
#include <cstddef>
#include <string>

namespace zorkrn_migrate {

// Each file taken counts once: scanned (read and migrated whole, changed or
// not), skipped or failed.
struct RunCounts {
    std::size_t _Scanned = 0;
    std::size_t _Changed = 0;
    std::size_t _Copied = 0;  // -o's whole tree: files, links and folders written as they are
    std::size_t _Skipped = 0;
    std::size_t _Failed = 0;
    std::size_t _Bytes = 0;
};

class Progress {
public:
    // The line is shown only when iEnabled and standard error is a terminal.
    // The run's time counts from here.
    explicit Progress(bool iEnabled);

    // The number of files, known once the walk has ended: the line is drawn
    // only from then on (the walk's own messages come before any report).
    void SetTotalFiles(std::size_t iTotalFiles) { _TotalFiles = iTotalFiles; }

    // Redraws the line, at most a few times a second and only once the run
    // has lasted half a second.
    void Update(const RunCounts& iCounts);
    // Erases the line, if it is drawn, before a message on standard error; it
    // comes back at the next redraw that is due.
    void Erase();

    double ElapsedSeconds() const;

private:
    using Clock = std::chrono::steady_clock;

    bool _Enabled;
    bool _Drawn = false;  // the line is on the terminal now
    bool _EverDrawn = false;
    std::size_t _TotalFiles = 0;
    Clock::time_point _Start;
    Clock::time_point _LastDraw;
};

// "N files scanned, N changed, N skipped[, N failed], X MB in T s" (or
// bytes, kB); "N would change" for a run that writes nothing.
std::string SummaryLine(const RunCounts& iCounts, double iSeconds, bool iWritesNothing);

}  // namespace zorkrn_migrate

#endif
