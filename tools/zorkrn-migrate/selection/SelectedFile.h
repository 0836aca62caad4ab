// SelectedFile.h - an entry of the selection: a file to migrate, or what
// -o's whole tree makes of another entry of a folder walked.
#ifndef ZORKRN_MIGRATE_SELECTEDFILE_H
#define ZORKRN_MIGRATE_SELECTEDFILE_H

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zorkrn_migrate {

// A physical file, as stat tells it.
struct FileId {
    dev_t _Device;
    ino_t _Inode;
    bool operator==(const FileId& iOther) const
    {
        return _Device == iOther._Device && _Inode == iOther._Inode;
    }
};

struct FileIdHash {
    std::size_t operator()(const FileId& iId) const
    {
        return std::hash<ino_t>()(iId._Inode) ^ (std::hash<dev_t>()(iId._Device) * 0x9e3779b97f4a7c15ULL);
    }
};

// What a run makes of an entry of the selection. Only -o's whole tree holds
// other kinds than the files migrated.
enum class OutputKind : unsigned char {
    Migrated,  // a file the selection takes: read and migrated
    Copied,    // another file of a folder walked: copied byte for byte
    Link,      // a symbolic link into the folder walked: made again
    Folder,    // a folder that holds nothing else that is written: made
};

struct SelectedFile {
    std::string _Path;          // to open; also printed and used in diffs
    std::string _RelativePath;  // its place under the output folder
    dev_t _Device;              // both 0 for a file the walk did not tell apart
    ino_t _Inode;
    // With -o, the places of the file's other names (hard links) under the
    // PATHs: the file is migrated once and written to each of them.
    std::vector<std::string> _OtherRelativePaths;
    OutputKind _Kind = OutputKind::Migrated;
    std::string _LinkTarget;  // of a link, as it reads
};

}  // namespace zorkrn_migrate

#endif
