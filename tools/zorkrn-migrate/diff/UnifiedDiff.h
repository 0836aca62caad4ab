// UnifiedDiff.h - a unified diff of one file, for git apply and patch -p1.
#ifndef ZORKRN_MIGRATE_UNIFIEDDIFF_H
#define ZORKRN_MIGRATE_UNIFIEDDIFF_H

#include <string>
#include <string_view>
#include <vector>

namespace zorkrn_migrate {

// Lines of unchanged text shown around each change.
constexpr int kContextLines = 3;

struct DiffStyle {
    // In git's default colours: file headers bold, hunk headers cyan,
    // removed lines red, added lines green, and in a removed and an added
    // line at the same place the part that differs in reverse video (as
    // git's diff-highlight marks it); context lines and the "\ No newline"
    // marker stay plain.
    bool _Coloured = false;
    // Changed lines as git's --word-diff=plain shows them: [-removed-] and
    // {+added+} words within the line, context lines without their blank,
    // no "\ No newline" marker.
    bool _WordDiff = false;
};

// Appends to ioDiff the diff from iOld to iNew with the headers "--- a/PATH"
// and "+++ b/PATH" (PATH quoted where git would quote it). Lines are compared byte for byte, a carriage
// return included; a last line without newline is marked as such. The migration keeps the number of lines, so
// lines are paired by their index; texts whose line counts differ get one hunk that replaces every line.
void AppendUnifiedDiff(const std::string& iPath, std::string_view iOld, std::string_view iNew,
                       const DiffStyle& iStyle, std::string& ioDiff);

// Each line of iText with its newline; the last one may have none.
std::vector<std::string_view> SplitLines(std::string_view iText);

// One hunk of a diff: the old lines [_Begin, _End) against the new lines
// [_NewBegin, _NewEnd), context included.
struct LineHunk {
    std::size_t _Begin, _End, _NewBegin, _NewEnd;
};

// The hunks AppendUnifiedDiff shows, in order: for texts of equal line
// count, each run of changed lines with its context (runs whose context
// meets make one hunk); else one hunk of every line.
std::vector<LineHunk> HunksOfChange(const std::vector<std::string_view>& iOld,
                                    const std::vector<std::string_view>& iNew);

// The "--- a/PATH" and "+++ b/PATH" lines.
void AppendFileHeader(const std::string& iPath, const DiffStyle& iStyle, std::string& ioDiff);

// One hunk of HunksOfChange, with its "@@" line.
void AppendHunk(const std::vector<std::string_view>& iOld, const std::vector<std::string_view>& iNew,
                const LineHunk& iHunk, const DiffStyle& iStyle, std::string& ioDiff);

// The old text with the hunks of HunksOfChange marked in iApplied (one flag
// each) taken from the new text.
std::string WithHunksApplied(const std::vector<std::string_view>& iOld,
                             const std::vector<std::string_view>& iNew, const std::vector<LineHunk>& iHunks,
                             const std::vector<bool>& iApplied);

}  // namespace zorkrn_migrate

#endif
