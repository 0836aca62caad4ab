// FileMigration.h - one file: its bytes in, its migrated bytes out.
#ifndef ZORKRN_MIGRATE_FILEMIGRATION_H
#define ZORKRN_MIGRATE_FILEMIGRATION_H

#include "MigrationTables.h"
#include "ZORKRNItfTextUtilities.h"

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zorkrn_migrate {

// The whole contents of a file, followed by a NUL that is not counted.
struct FileText {
    std::unique_ptr<char[]> _Bytes;
    std::size_t _Size = 0;
    struct stat _Status {};  // of the open file, when read
};

// The most that is read from a stream (a pipe, a terminal, a device): more
// fails with EFBIG.
constexpr std::size_t kStreamLimit = std::size_t{256} << 20;

// Reads what iFd holds to its end; 0, or the errno of the failure (ENOMEM
// when the text does not fit in memory, EFBIG past kStreamLimit).
int ReadAll(int iFd, FileText& oText);

// ReadFileText's results besides 0 and errno values: the file was not read.
constexpr int kNotRegularFile = -1;
constexpr int kSymbolicLink = -2;

// Opens iPath for reading into oFd, without following a symbolic link and
// without waiting (a FIFO put there since the walk would block), when it is
// a regular file (oStatus tells it); 0, or a result as ReadFileText gives it.
int OpenRegularFile(const char* iPath, int& oFd, struct stat& oStatus);

// Opens iPath without following a symbolic link and without waiting (a FIFO
// put there since the walk would block), and reads it whole if the open file
// is a regular file.
int ReadFileText(const char* iPath, FileText& oText);

// Whether a ReadFileText result is a file passed over rather than a failure.
inline bool IsSkippedFile(int iReadResult) { return iReadResult < 0; }

// The message of a ReadFileText result other than 0.
std::string ReadProblemMessage(const std::string& iPath, int iReadResult);

enum class MigrationOutcome {
    Unchanged,
    Changed,
    HoldsNul,  // not migrated: the engine would stop at the NUL and cut the text
};

// One replacement of a migration, from the engine's trace: where it stands in
// the source text and in the migrated text, and what made it. A replacement
// that gave back the text it replaced is left out. For
// ZORKRNNewRuleUnchanged, the word after "new", nothing stands in the
// migrated text.
struct TracedReplacement {
    ZORKRNRule _Rule;
    std::size_t _Begin;
    std::size_t _End;
    std::size_t _NewBegin;
    std::size_t _NewEnd;
    const ZORKRNLetterAndItf* _pLetter;
    const ZORKRNWordToReplace* _pRecord;
    ZORKRNMatchedText _Matched;  // the new and letter rules: which text of the word found the letter
};
using ReplacementTrace = std::vector<TracedReplacement>;

// Migrates iText into oMigrated (left empty unless Changed), and when oTrace
// is given, lists the replacements in it (in the text of oMigrated before it
// is emptied). Safe to call from several threads at once with the same tables.
// Throws std::bad_alloc when the migrated text does not fit in memory.
MigrationOutcome MigrateText(const FileText& iText, const MigrationTables& iTables, std::string& oMigrated,
                             ReplacementTrace* oTrace = nullptr);

// The outcome MigrateText would give, found without building the migrated
// text and without scanning past the first change (for --check).
MigrationOutcome CheckText(const FileText& iText, const MigrationTables& iTables);

}  // namespace zorkrn_migrate

#endif
