// ReadParamFile.cpp - reads a parameter file whole and scans it; the reading
// that hands back its failure, and ReadParamFile, which reports it and ends
// the process.
#include "ParamFileScanner.h"
#include "SubstChainEnd.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNParamFileReading.h"
#include "ZORKRNParamReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The file may hold at most one character less: a read that fills the
// buffer cannot tell whether the file ended there.
const int kParamTextCapacity = 1000000;

// Passes the headers that name no section on to the reading.
class UnknownHeaderRelay : public zorkrn::ParamScanObserver {
public:
    explicit UnknownHeaderRelay(ZORKRNParamFileReading& ioReading) : _Reading(ioReading) {}

    void AddUnknownHeader(const char* iName, int iLength, const char* iCurrentSection) override
    {
        int line = 0;
        int column = 0;
        _Reading.GetLineAndColumn(iName - 1, line, column);
        _Reading.AddUnknownHeader(iName, iLength, line, iCurrentSection);
    }

private:
    ZORKRNParamFileReading& _Reading;
};

void ClearFailure(ZORKRNParamFileReading& oReading)
{
    oReading._Error = ZORKRNParamFileReading::NoError;
    oReading._Line = 0;
    oReading._Column = 0;
    oReading._ExcerptColumn = 0;
    oReading._Excerpt = "";
    oReading._pSyntaxFault = nullptr;
    oReading._SystemError = 0;
    oReading._Reason = "";
}

void SetSystemFailure(ZORKRNParamFileReading::Error iError, int iErrno, ZORKRNParamFileReading& oReading)
{
    oReading._Error = iError;
    oReading._SystemError = iErrno;
    oReading._Reason = std::strerror(iErrno);
}

// Reads the whole file into oText (kParamTextCapacity characters) and sets
// oLength; on a failure, tells ioReading and gives 0.
unsigned char ReadWholeFile(ZORKRNParamFileReading& ioReading, char* oText, int& oLength)
{
    errno = 0;
    std::FILE* file = std::fopen(ioReading._Path, "r");
    if (file == nullptr) {
        SetSystemFailure(ZORKRNParamFileReading::CannotOpen, errno, ioReading);
        return 0;
    }
    errno = 0;
    const size_t read = std::fread(oText, 1, kParamTextCapacity, file);
    const int readErrno = errno != 0 ? errno : EIO;
    if (std::ferror(file) != 0)
        SetSystemFailure(ZORKRNParamFileReading::CannotRead, readErrno, ioReading);
    else if (read >= static_cast<size_t>(kParamTextCapacity))
        ioReading._Error = ZORKRNParamFileReading::TooLarge;
    std::fclose(file);
    oLength = static_cast<int>(read);
    return ioReading._Error == ZORKRNParamFileReading::NoError ? 1 : 0;
}

}  // namespace

ZORKRNParamFileReading::ZORKRNParamFileReading()
    : _pText(nullptr), _pPositionAt(nullptr), _pPositionLineStart(nullptr), _PositionLine(0)
{
    ClearFailure(*this);
}

ZORKRNParamFileReading::~ZORKRNParamFileReading() = default;

void ZORKRNParamFileReading::AddUnknownHeader(const char*, int, int, const char*) {}

unsigned char ZORKRNParamFileReading::Read(const char* iPath, ZORKRNParamReader& ioReader)
{
    ClearFailure(*this);
    _Path = iPath;
    // One heap buffer per call: too large for the caller's stack, and it
    // must not outlive the call.
    std::unique_ptr<char[]> buffer(new char[kParamTextCapacity]);
    int length = 0;
    if (!ReadWholeFile(*this, buffer.get(), length))
        return 0;
    return ReadText(iPath, buffer.get(), length, ioReader);
}

unsigned char ZORKRNParamFileReading::ReadText(const char* iName, const char* iText, int iLength,
                                               ZORKRNParamReader& ioReader)
{
    ClearFailure(*this);
    _Path = iName;
    if (iLength < 0 || iLength >= kParamTextCapacity) {
        _Error = TooLarge;
        return 0;
    }
    // The scan needs a NUL at the end, and the receiver's fields point into
    // the copy only while the scan runs.
    std::unique_ptr<char[]> buffer(new char[kParamTextCapacity]);
    char* const text = buffer.get();
    std::memcpy(text, iText, static_cast<size_t>(iLength));
    text[zorkrn::DropCarriageReturnsBeforeNewlines(text, iLength)] = '\0';

    _pText = text;
    _pPositionAt = nullptr;
    UnknownHeaderRelay relay(*this);
    const zorkrn::ChainEndsWhileReading chainEnds(ioReader);
    const zorkrn::ParamScanResult result = zorkrn::ScanParamText(text, ioReader, &relay);
    if (result.IsSyntaxError()) {
        _Error = SyntaxError;
        _pSyntaxFault = result._pFault;
        GetLineAndColumn(result._pExcerptStart, _Line, _ExcerptColumn);
        GetLineAndColumn(result._pErrorAt, _Line, _Column);
        FillLine(result._pExcerptStart, 0);
        _Excerpt = Line;
    }
    _pText = nullptr;
    _pPositionAt = nullptr;
    return _Error == NoError ? 1 : 0;
}

void ZORKRNParamFileReading::GetLineAndColumn(const char* iInText, int& oLine, int& oColumn)
{
    if (_pText == nullptr || iInText < _pText) {
        oLine = 0;
        oColumn = 0;
        return;
    }
    // A step back within the line of the last answer needs no walk.
    if (_pPositionAt == nullptr || iInText < _pPositionLineStart) {
        _pPositionAt = _pText;
        _pPositionLineStart = _pText;
        _PositionLine = 1;
    }
    // From newline to newline up to the place asked for.
    while (_pPositionAt < iInText) {
        const void* const newline =
            std::memchr(_pPositionAt, '\n', static_cast<std::size_t>(iInText - _pPositionAt));
        if (newline == nullptr) {
            _pPositionAt = iInText;
            break;
        }
        ++_PositionLine;
        _pPositionLineStart = static_cast<const char*>(newline) + 1;
        _pPositionAt = _pPositionLineStart;
    }
    oLine = _PositionLine;
    oColumn = static_cast<int>(iInText - _pPositionLineStart) + 1;
}

void ReadParamFile(const char* iPath, ZORKRNParamReader& ioReader)
{
    ZORKRNParamFileReading reading;
    if (reading.Read(iPath, ioReader))
        return;
    switch (reading._Error) {
        case ZORKRNParamFileReading::CannotOpen:
            std::fprintf(stderr, "fopen(%s) failed\n", iPath);
            break;
        case ZORKRNParamFileReading::CannotRead:
        case ZORKRNParamFileReading::TooLarge:
            std::fprintf(stderr, "fread(%s) failed (more than %d bytes?)\n", iPath, kParamTextCapacity);
            break;
        case ZORKRNParamFileReading::SyntaxError:
        case ZORKRNParamFileReading::NoError:
            std::fprintf(stderr, "Syntax error in %s: %s\n", iPath,
                         static_cast<const char*>(reading._Excerpt));
            break;
    }
    std::exit(1);
}
