// ZORFatalError.h - report of a broken invariant; ends the process.
//
// Writes one report to standard error and aborts (SIGABRT); never returns.
// The report is one line:
//
//   ZORFatalError: <message>[ <text1>][ <text2>][ <text3>] (<file>, line <line>)
//
// where each of the three further texts appears only when it is not null.
// For example ZORFatalError("AssertionFailed:p != NULL", 0, 0, 0, "src/X", 25)
// writes "ZORFatalError: AssertionFailed:p != NULL (src/X, line 25)".
#ifndef ZORFATALERROR_H
#define ZORFATALERROR_H

#include "MYXCOREExport.h"

[[noreturn]] MYXCORE_API void ZORFatalError(const char* iMessage, const char* iText1, const char* iText2,
                                            const char* iText3, const char* iSourceFile, int iLine);

#endif
