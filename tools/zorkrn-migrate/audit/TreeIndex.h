// TreeIndex.h - every file under the folders of a run, by name, and the
// #include lines of a text: what the include checks compare.
//
//   TreeIndex index;
//   index.AddFolder("src");            // every file, whatever its extension
//   index.FindPathEnding("absl/x.inc") // a file whose path ends so, or null
//
// A name is found as a compiler's include folders find it: by the end of a
// path, cut at a slash ("x.inc" finds src/a/x.inc, "a/x.inc" too, "/x.inc"
// and "b/x.inc" do not).
#ifndef ZORKRN_MIGRATE_TREEINDEX_H
#define ZORKRN_MIGRATE_TREEINDEX_H

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorkrn_migrate {

class TreeIndex {
public:
    // Walks iFolder (symbolic links and .git folders passed over).
    void AddFolder(const std::string& iFolder);
    void AddFile(const std::string& iPath);
    std::size_t Size() const { return _Paths.size(); }

    // A file whose path ends with iName, or null; iNear first, when it ends so.
    const std::string* FindPathEnding(std::string_view iName, const std::string& iNear = "") const;

private:
    std::vector<std::string> _Paths;
    std::unordered_multimap<std::string, std::size_t> _ByBaseName;
};

// One #include (#include_next, #import) line of a text.
struct IncludeLine {
    std::size_t _Line;    // 1-based
    std::size_t _Column;  // of the name
    std::string _Name;    // between the quotes or the angle brackets
};

// The #include lines of iText whose name is written out (no macro).
std::vector<IncludeLine> IncludeLines(const char* iText, std::size_t iSize);

// The name that the #include line holding iAt of iText names, and where it
// begins; false when iAt is not inside such a name.
bool IncludedNameAt(const char* iText, std::size_t iSize, std::size_t iAt, std::size_t& oNameAt,
                    std::string& oName);

}  // namespace zorkrn_migrate

#endif
