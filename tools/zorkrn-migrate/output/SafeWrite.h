// SafeWrite.h - writing files so that no byte is ever lost.
#ifndef ZORKRN_MIGRATE_SAFEWRITE_H
#define ZORKRN_MIGRATE_SAFEWRITE_H

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace zorkrn_migrate {

// Replaces the file at iPath by iSize bytes: they go to a temporary file in
// the same folder with the original's permission bits (and owner, when run
// as root), are flushed to the disk and renamed over the original, so the
// file is at every instant wholly old or wholly new. The file must still be
// the one described by iReadStatus (same inode, size and modification time)
// and must be writable: a file without any write permission is left alone.
// Returns an empty string, or the message for a file left as it was.
std::string ReplaceFile(const std::string& iPath, const struct stat& iReadStatus, const char* iBytes,
                        std::size_t iSize);

// Whether the file at iPath, which iStatus describes, may be replaced: it
// has some write permission, and this process may write it (root may write
// anything, but a file without write bits still says "keep off").
bool MayReplace(const std::string& iPath, const struct stat& iStatus);

// Gives the file iFd the owner (when run as root) and the permission bits
// of the file iStatus describes; 0 or the errno of the failure.
int TakeOverAttributes(int iFd, const struct stat& iStatus);

// Flushes a folder's entries (the renames into it) to the disk.
void SyncFolder(const std::string& iFolder);

}  // namespace zorkrn_migrate

#endif
