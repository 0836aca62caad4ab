// Progress.cpp - progress line and summary on standard error.
#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace zorkrn_migrate {

namespace {

// Draws a progress line that overwrites itself on a terminal, and formats the run's closing
// summary. Update draws only after a quiet start and then at a limited rate, and Erase takes the
// line away until a later Update is due. The drawing state has no lock, so Update and Erase must
// not run at the same time on different threads.
constexpr double kQuietSeconds = 0.5;
constexpr double kRedrawSeconds = 0.25;

double Megabytes(std::size_t iBytes) { return static_cast<double>(iBytes) / 1e6; }

// "512 bytes", "12.3 kB", "45.6 MB".
std::string Amount(std::size_t iBytes)
{
    char text[64];
    if (iBytes < 1000)
        std::snprintf(text, sizeof text, "%zu bytes", iBytes);
    else if (iBytes < 1000000)
        std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(iBytes) / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f MB", Megabytes(iBytes));
    return text;
}

}  // namespace

Progress::Progress(bool iEnabled)
    : _Enabled(iEnabled && isatty(STDERR_FILENO)), _Start(Clock::now()), _LastDraw(_Start)
{
}

double Progress::ElapsedSeconds() const
{
    return std::chrono::duration<double>(Clock::now() - _Start).count();
}

void Progress::Update(const RunCounts& iCounts)
{
    if (!_Enabled)
        return;
    const Clock::time_point now = Clock::now();
    // Past the next check this is at least 0.5, so the rate below never divides by zero.
    const double elapsed = std::chrono::duration<double>(now - _Start).count();
    if (elapsed < kQuietSeconds)
        return;
    // Erasing the line for a message does not shorten the wait for its redraw.
    if (_EverDrawn && std::chrono::duration<double>(now - _LastDraw).count() < kRedrawSeconds)
        return;
    // The carriage return and clear-to-end sequence let a shorter line replace a longer one
    // without remains. _Changed is not added, as those files are already in _Scanned.
    std::fprintf(stderr, "\r\033[Kzorkrn-migrate: %zu of %zu files, %.1f MB/s",
                 iCounts._Scanned + iCounts._Copied + iCounts._Skipped + iCounts._Failed, _TotalFiles,
                 Megabytes(iCounts._Bytes) / elapsed);
    std::fflush(stderr);
    _Drawn = true;
    _EverDrawn = true;
    _LastDraw = now;
}

void Progress::Erase()
{
    if (!_Drawn)
        return;
    std::fputs("\r\033[K", stderr);
    _Drawn = false;
}

std::string SummaryLine(const RunCounts& iCounts, double iSeconds, bool iWritesNothing)
{
    char line[256];
    // line serves as scratch space here and for the copied part, so each piece is moved into its
    // own string before the next use. A zero count leaves its piece empty.
    const int failedLength =
        iCounts._Failed ? std::snprintf(line, sizeof line, ", %zu failed", iCounts._Failed) : 0;
    std::string failed(line, static_cast<std::size_t>(failedLength > 0 ? failedLength : 0));
    const int copiedLength =
        iCounts._Copied ? std::snprintf(line, sizeof line, ", %zu copied", iCounts._Copied) : 0;
    std::string copied(line, static_cast<std::size_t>(copiedLength > 0 ? copiedLength : 0));
    // With 3 scanned, 1 changed, 2 skipped, 1 failed, 12345 bytes and 0.5 s: "3 files scanned, 1
    // changed, 2 skipped, 1 failed, 12.3 kB in 0.50 s".
    std::snprintf(line, sizeof line, "%zu file%s scanned, %zu %s%s, %zu skipped%s, %s in %.2f s",
                  iCounts._Scanned, iCounts._Scanned == 1 ? "" : "s", iCounts._Changed,
                  iWritesNothing ? "would change" : "changed", copied.c_str(), iCounts._Skipped,
                  failed.c_str(), Amount(iCounts._Bytes).c_str(), iSeconds);
    return line;
}

}  // namespace zorkrn_migrate
