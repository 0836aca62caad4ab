// ZORKRNParamFileReading.h - reads a parameter file as ReadParamFile does,
// but hands a failure back instead of printing it and ending the process.
//
//   ZORKRNParamFileReading reading;
//   if (!reading.Read("migration.par", reader)) {
//       // reading._Error says what went wrong; _Line, _Column and _Excerpt
//       // where (a syntax error), _Reason why (a file that cannot be read).
//   }
//
// The receiver is called exactly as ReadParamFile calls it, and from inside
// its operations it may ask GetLineAndColumn where a field stands.
#ifndef ZORKRNPARAMFILEREADING_H
#define ZORKRNPARAMFILEREADING_H

#include "ZORKRNItfTextUtilities.h"
#include "ZORString.h"

class ZORKRN_API ZORKRNParamFileReading {
public:
    enum Error {
        NoError = 0,
        CannotOpen,   // the file cannot be opened; _SystemError tells why
        CannotRead,   // the read reported an error; _SystemError tells why
        TooLarge,     // the file holds 1,000,000 characters or more
        SyntaxError,  // _Line, _Column, _Excerpt and _pSyntaxFault tell where and what
    };

    ZORKRNParamFileReading();
    virtual ~ZORKRNParamFileReading();
    ZORKRNParamFileReading(const ZORKRNParamFileReading&) = delete;
    ZORKRNParamFileReading& operator=(const ZORKRNParamFileReading&) = delete;

    // Reads iPath whole and hands each entry to ioReader, in file order, like
    // ReadParamFile. Returns 1 when the whole text was scanned, 0 on a failure,
    // which the members below describe. Prints nothing. Each call starts from
    // a clean state.
    unsigned char Read(const char* iPath, ZORKRNParamReader& ioReader);

    // Reads iLength characters of iText as the text of a parameter file
    // named iName (which _Path then holds), with the same limit, results
    // and receiver calls as Read. iText needs no terminating NUL; a NUL
    // inside it ends the text there, as in a file.
    unsigned char ReadText(const char* iName, const char* iText, int iLength, ZORKRNParamReader& ioReader);

    // Only while Read runs, from the receiver's operations: the 1-based line
    // and column of a character of the text being scanned, such as the first
    // character of a field. Asked in text order (or back within the line of
    // the previous answer), each answer costs the distance from the previous
    // one; further back, the walk starts again at the top of the text.
    // Outside Read, or for a pointer before the text, both are 0.
    void GetLineAndColumn(const char* iInText, int& oLine, int& oColumn);

    // Called during Read for each header whose name is none of the five
    // sections, a header that changes nothing: its name without brackets,
    // the 1-based line of its bracket and the section that stays current
    // (null before the first one). Does nothing here.
    virtual void AddUnknownHeader(const char* iName, int iLength, int iLine, const char* iCurrentSection);

    Error _Error;
    ZORString _Path;            // as given to Read
    int _Line;                  // syntax error: 1-based line of the offending character, else 0
    int _Column;                // syntax error: its 1-based column, else 0
    int _ExcerptColumn;         // syntax error: the column where _Excerpt begins, else 0
    ZORString _Excerpt;         // syntax error: the text ReadParamFile shows, with its newline
    const char* _pSyntaxFault;  // syntax error: what is wrong, in a few words; else null
    int _SystemError;           // CannotOpen, CannotRead: the errno; else 0
    ZORString _Reason;          // CannotOpen, CannotRead: strerror of _SystemError; else empty

private:
    const char* _pText;        // while Read scans: the start of the text
    const char* _pPositionAt;  // the last place GetLineAndColumn was asked for
    const char* _pPositionLineStart;
    int _PositionLine;
};

#endif
