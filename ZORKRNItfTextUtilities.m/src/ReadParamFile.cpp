// ReadParamFile.cpp - reads a parameter file whole, scans it, reports failures.
#include "ParamFileScanner.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNParamReader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The file may hold at most one character less: a read that fills the
// buffer cannot tell whether the file ended there.
const int kParamTextCapacity = 1000000;

// Reads the whole file into oText (kParamTextCapacity characters) and
// returns the number of characters read. Ends the process when the file
// cannot be opened or read whole.
int ReadWholeFile(const char* iPath, char* oText)
{
    std::FILE* file = std::fopen(iPath, "r");
    if (file == nullptr) {
        std::fprintf(stderr, "fopen(%s) failed\n", iPath);
        std::exit(1);
    }
    const size_t read = std::fread(oText, 1, kParamTextCapacity, file);
    const bool failed = std::ferror(file) != 0 || read >= static_cast<size_t>(kParamTextCapacity);
    std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "fread(%s) failed (more than %d bytes?)\n", iPath, kParamTextCapacity);
        std::exit(1);
    }
    return static_cast<int>(read);
}

}  // namespace

void ReadParamFile(const char* iPath, ZORKRNParamReader& ioReader)
{
    // One heap buffer per call: too large for the caller's stack, and it
    // must not outlive the call.
    std::unique_ptr<char[]> buffer(new char[kParamTextCapacity]);
    char* const text = buffer.get();
    const int length = ReadWholeFile(iPath, text);
    text[zorkrn::DropCarriageReturnsBeforeNewlines(text, length)] = '\0';

    const zorkrn::ParamScanResult result = zorkrn::ScanParamText(text, ioReader);
    if (result.IsSyntaxError()) {
        FillLine(result._pExcerptStart, 0);
        buffer.reset();
        std::fprintf(stderr, "Syntax error in %s: %s\n", iPath, Line);
        std::exit(1);
    }
}
