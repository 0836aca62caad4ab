// ZORKRNItfTextUtilities.h - free functions and constants of the module.
//
// The module migrates C++ source texts: the class names of listed classes
// ("letters") become the names of their interfaces, "new" of a letter becomes
// a call of its creation function, and listed words are replaced.
//
// The road of one migration:
//
//   ZORSysSimpleHashTable substs(0, ZORKRNWordToReplace::SimpleHash,
//                                   ZORKRNWordToReplace::SimpleCompare);
//   ZORKRNReplaceParamReader reader("migration.par", substs);
//   ReadParamFile("migration.par", reader);   // exits with status 1 on error
//   ZORSysSimpleHashTable noSubsts(0, ZORKRNLetterAndItf::SimpleHash,
//                                     ZORKRNLetterAndItf::SimpleCompare);
//   reader.FillLetterNotToSubstHTab(noSubsts);
//   MigrateToItf(text, noSubsts, substs, &Write, /*protected*/ 0, /*always*/ 1);
//
// where Write(const char* piece, int length) receives the migrated text piece
// by piece; a length of -1 means "up to the terminating NUL".
#ifndef ZORKRNITFTEXTUTILITIES_H
#define ZORKRNITFTEXTUTILITIES_H

// The module is built with hidden visibility; only what carries ZORKRN_API
// is exported from the shared library.
#include "ZORKRNItfTextUtilitiesExport.h"

#include <cstddef>

class ZORSysSimpleHashTable;
class ZORKRNParamReader;
class ZORKRNLetterAndItf;
class ZORKRNWordToReplace;

// ---------------------------------------------------------------------------
// Constants and the shared line buffer
// ---------------------------------------------------------------------------

// Largest number of characters FillLine copies.
extern ZORKRN_API const int LineSize;
// LineSize + 1 characters: FillLine's copy and its NUL. One buffer for the
// whole process: take its contents before anything else may fill it.
extern ZORKRN_API char Line[1000 + 1];

extern ZORKRN_API const char* const PublicStr;     // "Public"
extern ZORKRN_API const int PublicStrLength;       // 6
extern ZORKRN_API const char* const ProtectedStr;  // "Protected"
extern ZORKRN_API const int ProtectedStrLength;    // 9

// ---------------------------------------------------------------------------
// Text primitives
// ---------------------------------------------------------------------------

// Copies iText into Line up to and including its first newline, its NUL, or
// its first iCount characters (1000 when iCount is not in 1..1000), then a NUL.
ZORKRN_API void FillLine(const char* iText, int iCount);

// 1 for the 63 keyword characters 0-9, A-Z, a-z and '_', else 0.
ZORKRN_API unsigned char IsAKeywordChar(char iChar);

// Cursor operations over a NUL-terminated text; they only move forward and
// never pass the NUL.
ZORKRN_API void SkipSpaces(const char*& ioCursor);     // over spaces and tabs
ZORKRN_API void SkipNonSpaces(const char*& ioCursor);  // up to NUL, tab, newline or space
ZORKRN_API void SkipWord(const char*& ioCursor);       // over keyword characters
ZORKRN_API void SkipNonWord(const char*& ioCursor);    // up to a keyword character or NUL

// 1 when the iLength characters at iText are "Public" (flag := 1) or
// "Protected" (flag := 0); otherwise 0 and the flag is left alone.
ZORKRN_API unsigned char SetPubItfOrProItf(const char* iText, int iLength, unsigned char& oPublic);

// ---------------------------------------------------------------------------
// Parameter file
// ---------------------------------------------------------------------------

// Reads the parameter file at iPath and hands each entry, in file order, to
// ioReader. A file that cannot be read, or a syntax error, prints one line on
// standard error and ends the process with exit status 1.
ZORKRN_API void ReadParamFile(const char* iPath, ZORKRNParamReader& ioReader);

// ---------------------------------------------------------------------------
// Words to replace and string tables
// ---------------------------------------------------------------------------

// The head of the chain of substitution records whose key is iKeyword1.
ZORKRN_API ZORKRNWordToReplace* FindFirstWordToReplace(const char* iKeyword1,
                                                       const ZORSysSimpleHashTable& iSubstHTab);

// The record that the substitution rule takes for the word of iLength
// characters at iWord, the key of its chain, where the NUL-terminated text
// goes on behind it: of the chain's records that match the text there, the
// first, or in protected mode (iProtectedMode nonzero) the last; null when
// none does.
ZORKRN_API const ZORKRNWordToReplace* FindSubstitutionWinner(const char* iWord, std::size_t iLength,
                                                             const ZORSysSimpleHashTable& iSubstHTab,
                                                             unsigned char iProtectedMode);

// The length of the key (_Keyword1) of a record made of the word iWord with
// the length iLength: the leading run of keyword characters of its first
// iLength characters (1000 when iLength is not in 1..1000), up to its NUL.
ZORKRN_API int CutKeyword1(const char* iWord, int iLength);

// The letter that a [letter_no_subst] name stands for, as
// ZORKRNReplaceParamReader::FillLetterNotToSubstHTab finds it: the letter
// whose cut name is iName less a leading "ZOR", or failing that, less "ZOR"
// and "Create"; null when there is none.
ZORKRN_API ZORKRNLetterAndItf* FindLetterNotToSubst(const char* iName);

// Hash and compare callbacks for tables whose elements are ZORString objects.
ZORKRN_API unsigned int SimpleHashString(void* iString);
ZORKRN_API int SimpleCompareString(void* iString1, void* iString2);

// ---------------------------------------------------------------------------
// Class-name analysis
// ---------------------------------------------------------------------------

// Positions just behind the prefix ("ZOR", "HYD", "HYDBRS"), the tag ("GM",
// "KRN") and the Create marker of iWord; null where a landmark is absent.
ZORKRN_API void CutWord(const char* iWord, const char*& oAfterPrefix, const char*& oAfterTag,
                        const char*& oAfterCreate);

// 1 when iWord names a letter: by the whole word, behind its prefix, or
// behind its Create marker (oMatched tells which).
ZORKRN_API unsigned char WordToRename(const char* iWord, const char*& oAfterPrefix, const char*& oAfterTag,
                                      const char*& oAfterCreate, const char*& oMatched,
                                      unsigned char& oInterfaceName, unsigned char& oPublic,
                                      const ZORKRNLetterAndItf*& oLetter);
ZORKRN_API unsigned char WordToRename(const char* iWord, const char*& oAfterPrefix, const char*& oAfterTag,
                                      const char*& oAfterCreate, const char*& oMatched,
                                      unsigned char& oInterfaceName, unsigned char& oPublic);

// ---------------------------------------------------------------------------
// Text migration
// ---------------------------------------------------------------------------

// Migrates the NUL-terminated iText and hands the result to iOutput in
// pieces, in text order. Nothing is handed over for a text that needs no
// change unless iAlwaysOutput is nonzero.
ZORKRN_API void MigrateToItf(const char* iText, const ZORSysSimpleHashTable& iNoSubstHTab,
                             const ZORSysSimpleHashTable& iSubstHTab, void (*iOutput)(const char*, int),
                             unsigned char iProtectedMode, unsigned char iAlwaysOutput);

// What a traced migration tells its trace function about one rule that it
// applied: the rule, the text it replaced in the caller's text (from _pOld
// up to _pOldEnd), and the letter (new and letter rules) or the substitution
// record that made the replacement.
enum ZORKRNRule {
    ZORKRNNewRule = 1,           // "new", blanks and a letter's class name
    ZORKRNSubstitutionRule = 2,  // a record of the substitution table
    ZORKRNLetterRule = 3,        // a letter's class name
    // "new" and blanks before a word that is no letter: nothing was replaced,
    // _pOld.._pOldEnd is that word, and the word was tried by no other rule.
    ZORKRNNewRuleUnchanged = 4,
};

// Which text of a word found its letter, in the order they are tried.
enum ZORKRNMatchedText {
    ZORKRNNoMatchedText = 0,       // the substitution rule, ZORKRNNewRuleUnchanged
    ZORKRNWholeWordMatched = 1,    // the whole word
    ZORKRNAfterPrefixMatched = 2,  // the word behind its prefix
    ZORKRNAfterCreateMatched = 3,  // the word behind its Create marker
};

struct ZORKRNReplacement {
    ZORKRNRule _Rule;
    const char* _pOld;
    const char* _pOldEnd;
    const ZORKRNLetterAndItf* _pLetter;   // null for the substitution rule
    const ZORKRNWordToReplace* _pRecord;  // the winning record, or null
    ZORKRNMatchedText _Matched;           // the new and letter rules: what found _pLetter
};

typedef void (*ZORKRNTraceFunction)(const ZORKRNReplacement& iReplacement, void* ioContext);

// MigrateToItf, and after the pieces of each replacement have been handed to
// iOutput, one call of iTrace with ioContext; one call too for each
// ZORKRNNewRuleUnchanged. The pieces handed over are exactly MigrateToItf's.
ZORKRN_API void MigrateToItfWithTrace(const char* iText, const ZORSysSimpleHashTable& iNoSubstHTab,
                                      const ZORSysSimpleHashTable& iSubstHTab,
                                      void (*iOutput)(const char*, int), unsigned char iProtectedMode,
                                      unsigned char iAlwaysOutput, ZORKRNTraceFunction iTrace,
                                      void* ioContext);

// Whether MigrateToItf would change the NUL-terminated iText, which holds
// iLength characters before its NUL: 1 when the migrated text differs from
// iText, else 0. The scan stops at the first replacement that makes the two
// texts differ, so a text that changes near its beginning costs little more
// than its first replacement.
ZORKRN_API unsigned char MigrationChangesText(const char* iText, std::size_t iLength,
                                              const ZORSysSimpleHashTable& iNoSubstHTab,
                                              const ZORSysSimpleHashTable& iSubstHTab,
                                              unsigned char iProtectedMode);

// ---------------------------------------------------------------------------
// Module marker
// ---------------------------------------------------------------------------

// Exported undecorated; tells a loader that this is the module. Returns 1.
extern "C" ZORKRN_API int ORBENTIS_QUV2_INTERNAL_ZORKRNItfTextUtilities();

#endif
