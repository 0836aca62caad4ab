// ZORFatalError.cpp - report of a broken invariant; ends the process.
#include "ZORFatalError.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Writes the report to standard error piece by piece and then aborts; null texts are left out or
// replaced by a placeholder.
void AppendText(const char* iText)
{
    if (iText != nullptr)
        std::fprintf(stderr, " %s", iText);
}

}  // namespace

void ZORFatalError(const char* iMessage, const char* iText1, const char* iText2, const char* iText3,
                   const char* iSourceFile, int iLine)
{
    // Flushed before aborting, because abort need not write out buffered streams and pending
    // output could be lost.
    std::fflush(stdout);
    std::fprintf(stderr, "ZORFatalError: %s", iMessage != nullptr ? iMessage : "(no message)");
    AppendText(iText1);
    AppendText(iText2);
    AppendText(iText3);
    std::fprintf(stderr, " (%s, line %d)\n", iSourceFile != nullptr ? iSourceFile : "(unknown file)", iLine);
    std::fflush(stderr);
    std::abort();
}
