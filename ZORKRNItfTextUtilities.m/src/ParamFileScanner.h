// ParamFileScanner.h - the syntax of a parameter file, checked in one pass.
//
// ScanParamText walks a NUL-terminated parameter text, cuts each entry into
// its fields and hands it to the receiver, in text order. It prints nothing
// and never ends the process: on a syntax error it stops and tells where, so
// that ReadParamFile can report it.
//
//   zorkrn::ParamScanResult result = zorkrn::ScanParamText(text, receiver);
//   if (result.IsSyntaxError())
//       FillLine(result._pExcerptStart, 0);  // the line to show the user
#ifndef ZORKRN_PARAMFILESCANNER_H
#define ZORKRN_PARAMFILESCANNER_H

class ZORKRNParamReader;

namespace zorkrn {

struct ParamScanResult {
    // Null when the scan reached the NUL; else the character that broke it.
    const char* _pErrorAt;
    // Where the user's excerpt begins: the start of the broken line, or the
    // slash that opens no comment. Null when there is no error.
    const char* _pExcerptStart;
    // What is wrong, in a few words; null when there is no error.
    const char* _pFault;

    bool IsSyntaxError() const { return _pErrorAt != nullptr; }
};

// Hears of what the scan accepts but the receiver never sees.
class ParamScanObserver {
public:
    virtual ~ParamScanObserver() = default;
    // A header whose name (iName, iLength, behind the bracket) is no section;
    // iCurrentSection is the section that stays current, null before any.
    virtual void AddUnknownHeader(const char* iName, int iLength, const char* iCurrentSection) = 0;
};

// Scans iText up to its NUL, calling ioReader once per entry, each field a
// pointer into iText and a length. An entry is handed over before anything
// that follows it on its line is looked at.
ParamScanResult ScanParamText(const char* iText, ZORKRNParamReader& ioReader,
                              ParamScanObserver* ioObserver = nullptr);

// Drops every carriage return that directly precedes a newline in the first
// iLength characters of ioText, so that a CR LF text scans as its LF twin.
// Returns the new length; the characters behind it are left as they were.
int DropCarriageReturnsBeforeNewlines(char* ioText, int iLength);

}  // namespace zorkrn

#endif
