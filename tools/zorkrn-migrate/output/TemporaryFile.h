// TemporaryFile.h - the hidden file a new text is written to before it is
// renamed over its target, so the target is at every instant wholly old or
// wholly new.
#ifndef ZORKRN_MIGRATE_TEMPORARYFILE_H
#define ZORKRN_MIGRATE_TEMPORARYFILE_H

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace zorkrn_migrate {

// Makes SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE (unless it is ignored) and
// std::terminate remove the temporary files that exist at that moment before
// the program ends.
void RemoveTemporaryFilesWhenEnded();

// Writes iSize bytes to iFd; 0 or the errno of the failure.
int WriteAllBytes(int iFd, const char* iBytes, std::size_t iSize);

// A temporary file created beside iTargetName in the folder iFolderFd, and
// removed again when it is destroyed without having been renamed: no error
// path leaves it behind.
class TemporaryFile {
public:
    TemporaryFile(int iFolderFd, const std::string& iTargetName, mode_t iMode);
    // A temporary symbolic link to iLinkTarget instead, which has no Fd().
    TemporaryFile(int iFolderFd, const std::string& iTargetName, const std::string& iLinkTarget);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // 0 when the file was created, else the errno of the failure.
    int Failure() const { return _Failure; }
    int Fd() const { return _Fd; }

    // Closes the file; 0 or the errno of the failure.
    int Close();
    // Closes the file and renames it over the target; 0 or the errno.
    int RenameOverTarget();

private:
    // Claims a slot and makes the temporary entry with iMake(name), which
    // gives a descriptor, kMadeWithoutFd for an entry without one, or -1
    // with errno.
    template <typename Make>
    void Create(Make iMake);
    static constexpr int kMadeWithoutFd = -2;

    int _FolderFd;
    std::string _TargetName;
    std::string _Name;
    int _Fd = -1;
    int _Failure = 0;
    bool _Renamed = false;
    int _Slot = -1;  // in the list of files removed when the run is ended
};

}  // namespace zorkrn_migrate

#endif
