// EngineHarness.h - runs MigrateToItf with a recording output function.
//
// Every call of the output function becomes a Piece: its characters, the
// length it was given, where its pointer lay, and whether both probe-key
// pointers were null at that moment. The example tables are those of the
// engine's worked examples; the letters are registered once per program.
#ifndef ZORKRN_TESTS_ENGINEHARNESS_H
#define ZORKRN_TESTS_ENGINEHARNESS_H

#include "ZORSysSimpleHashTable.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine_test {

struct Piece {
    std::string _Chars;
    int _Length = 0;
    // Index into the caller's text, or -1 when the pointer lies elsewhere.
    std::ptrdiff_t _TextIndex = -1;
    bool _ProbesNull = true;
};

struct Migration {
    std::vector<Piece> _Pieces;

    std::string Joined() const;
    // The characters of the pieces from index iFirst on.
    std::vector<std::string> CharsFrom(std::size_t iFirst) const;
};

// Substitution and no-substitution tables owned by the test; the substitution
// records are deleted with the table.
class Tables {
public:
    Tables();
    ~Tables();
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    // Appends a record at the end of its key's chain, as the reader does.
    void AddSubst(const std::string& iWord, const std::string& iNewWord);
    // Puts a letter, found by its cut name, into the no-substitution table.
    void AddNoSubst(const std::string& iCutName);

    ZORSysSimpleHashTable _NoSubst;
    ZORSysSimpleHashTable _Subst;

private:
    std::vector<void*> _Heads;
};

// ZORBody, ZORFace, HYDBRSEdge, ZORGMPlate and ZORShell, once per program.
void RegisterExampleLetters();
// The worked examples' tables: ZORShell not to substitute; Alpha -> Omega,
// Alpha::Beta -> Gamma and GetBody() -> GetShape(), in this order.
void FillExampleTables(Tables& ioTables);

typedef void (*OutputFunction)(const char*, int);

// Both values of a flag, for the loops over them.
inline constexpr unsigned char kFlagValues[] = {0, 1};

// Runs iMigrate on iText (NUL-terminated at iText.size()) with a recording
// output function, and gives what it recorded.
Migration RecordPieces(const std::string& iText,
                       const std::function<void(const char*, OutputFunction)>& iMigrate);

// Migrates iText (NUL-terminated at iText.size()) and records every call.
Migration Migrate(const std::string& iText, const Tables& iTables, unsigned char iProtectedMode,
                  unsigned char iAlwaysOutput);

// The migrated text, with the always-output flag set.
std::string Migrated(const std::string& iText, const Tables& iTables, unsigned char iProtectedMode = 0);

// With the always-output flag 0 no call at all; with 1 one call, the whole
// text from its start with the length -1.
void ExpectNoCallOrOneWholeCall(const std::string& iText, const Tables& iTables,
                                unsigned char iProtectedMode);

}  // namespace engine_test

#endif
