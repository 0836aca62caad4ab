// ReportMerge.cpp - adding up the reports of a run's shards.
#include "audit/ReportMerge.h"

#include "Messages.h"
#include "Options.h"
#include "audit/ReportCheck.h"
#include "audit/SpooledWarnings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace zorkrn_migrate {

namespace {

// Merges the reports of a run's shards into one and prints it on standard output. MergeReports has
// MergeInto read the reports one at a time: the first becomes the running whole, and each later
// one must match it as a run of the same shape before its counts are added index by index. A
// ShardRoll kept through the loop refuses a shard or a file seen twice and finally looks for a
// gap. Warnings bypass the whole and wait in a spool until the output is written. Printing starts
// only once the merge has succeeded.
bool SameEntry(const ParamEntry& iOne, const ParamEntry& iOther)
{
    return iOne._Kind == iOther._Kind && iOne._Name == iOther._Name &&
           iOne._Replacement == iOther._Replacement && iOne._Line == iOther._Line;
}

std::string ShardName(const RunReport& iReport)
{
    return std::to_string(iReport._ShardIndex) + "/" + std::to_string(iReport._ShardCount);
}

// "with --leave=comments,strings", or "without --leave".
std::string LeftPhrase(const std::vector<std::string>& iLeft)
{
    std::string list;
    for (const std::string& name : iLeft)
        list += (list.empty() ? "" : ",") + name;
    return list.empty() ? "without --leave" : "with --leave=" + list;
}

// Why iShard cannot be a shard of the run of iWhole: another run, another mode, other tables.
std::string OtherRunProblem(const RunReport& iShard, const RunReport& iWhole)
{
    // The texts returned from here hold one %s, where Named puts the path of the report compared
    // with.
    if (iShard._ShardCount != iWhole._ShardCount)
        return "is shard " + ShardName(iShard) + ", but the run of %s had " +
               std::to_string(iWhole._ShardCount) + " shards";
    if (iShard._ProtectedMode != iWhole._ProtectedMode)
        return std::string("ran in ") + (iShard._ProtectedMode ? "protected" : "normal") + " mode, %s in " +
               (iWhole._ProtectedMode ? "protected" : "normal") + " mode";
    if (iShard._Left != iWhole._Left)
        return "ran " + LeftPhrase(iShard._Left) + ", %s " + LeftPhrase(iWhole._Left);
    // The sizes are compared first, so the loop below can index both lists with one index.
    bool sameEntries = iShard._TablesFingerprint == iWhole._TablesFingerprint &&
                       iShard._Entries.size() == iWhole._Entries.size();
    for (std::size_t index = 0; sameEntries && index < iShard._Entries.size(); ++index)
        sameEntries = SameEntry(iShard._Entries[index]._Entry, iWhole._Entries[index]._Entry);
    if (!sameEntries)
        return "ran with other tables than %s: its parameter files hold other entries";
    // Only the checks and their order must agree; the counts differ from shard to shard and are
    // what AddTotals sums.
    bool sameFixes = iShard._Fixes.size() == iWhole._Fixes.size();
    for (std::size_t index = 0; sameFixes && index < iShard._Fixes.size(); ++index)
        sameFixes = iShard._Fixes[index]._Check == iWhole._Fixes[index]._Check;
    if (!sameFixes)
        return "ran with other --fix than %s";
    return "";
}

std::string Named(const std::string& iShardPath, const std::string& iProblem, const std::string& iOtherPath)
{
    // The problem must contain %s, since both cuts are made around it: "ran with other --fix than
    // %s" for b.json against a.json reads "b.json ran with other --fix than a.json".
    const std::size_t mark = iProblem.find("%s");
    return MessageLine(iShardPath + " " + iProblem.substr(0, mark) + iOtherPath + iProblem.substr(mark + 2));
}

bool AddTotals(const RunReport& iShard, RunReport& ioWhole)
{
    // The first sum that overflows ends the adding and leaves ioWhole partly summed, so a caller
    // must drop it when this returns false.
    bool fits = AddCount(ioWhole._FilesScanned, iShard._FilesScanned) &&
                AddCount(ioWhole._FilesChanged, iShard._FilesChanged) &&
                AddCount(ioWhole._Replacements, iShard._Replacements);
    for (std::size_t index = 0; fits && index < iShard._Entries.size(); ++index)
        fits = AddCount(ioWhole._Entries[index]._Occurrences, iShard._Entries[index]._Occurrences) &&
               AddCount(ioWhole._Entries[index]._Files, iShard._Entries[index]._Files);
    // The same fixes, in the same order (OtherRunProblem).
    for (std::size_t index = 0; fits && index < iShard._Fixes.size(); ++index)
        fits = AddCount(ioWhole._Fixes[index]._Count, iShard._Fixes[index]._Count);
    return fits;
}

}  // namespace

std::string AddShard(const RunReport& iShard, const std::string& iShardPath, const std::string& iFirstPath,
                     RunReport& ioWhole)
{
    // This has to come before AddTotals, which indexes the whole's entries and fixes by the
    // shard's positions and relies on equal lists.
    const std::string problem = OtherRunProblem(iShard, ioWhole);
    if (!problem.empty())
        return Named(iShardPath, problem, iFirstPath);
    if (!AddTotals(iShard, ioWhole))
        return MessageLine(iShardPath + " has counts that, added to those before it, overflow");
    ioWhole._Files.insert(ioWhole._Files.end(), iShard._Files.begin(), iShard._Files.end());
    return "";
}

void SortByPath(RunReport& ioReport)
{
    // Sorts the files alone, comparing paths byte by byte; files with equal paths would keep their
    // order.
    std::stable_sort(
        ioReport._Files.begin(), ioReport._Files.end(),
        [](const ReportFile& iOne, const ReportFile& iOther) { return iOne._Path < iOther._Path; });
}

namespace {

// The shards' reports, each once, all of them, no file in two of them.
class ShardRoll {
public:
    std::string Add(const RunReport& iShard, const std::string& iPath)
    {
        // emplace leaves an index already present untouched, so on failure shard.first is the
        // earlier report and its path can be named.
        const auto shard = _PathOfShard.emplace(iShard._ShardIndex, iPath);
        if (!shard.second)
            return MessageLine(iPath + " is shard " + ShardName(iShard) + " again, as is " +
                               shard.first->second);
        for (const ReportFile& file : iShard._Files) {
            // The value points at the path held in _PathOfShard, so each file costs a pointer and
            // not another copy of the report's path.
            const auto listed = _PathOfFile.emplace(file._Path, &shard.first->second);
            if (!listed.second)
                return MessageLine(iPath + " lists " + PathShown(file._Path) + ", as does " +
                                   *listed.first->second);
        }
        return "";
    }

    // Names the lowest missing shard only, or returns an empty text when 1 to iCount are all
    // there.
    std::string Missing(unsigned iCount) const
    {
        unsigned expected = 1;
        // The map runs in ascending index order, so the first mismatch is the gap: shards 1, 2 and
        // 4 of 5 stop with expected at 3, while 1, 2 and 3 of 3 leave it at 4, past the count.
        for (const auto& shard : _PathOfShard) {
            if (shard.first != expected)
                break;
            ++expected;
        }
        if (expected > iCount)
            return "";
        return MessageLine("the report of shard " + std::to_string(expected) + "/" + std::to_string(iCount) +
                           " is missing");
    }

private:
    std::map<unsigned, std::string> _PathOfShard;  // by shard index; nodes stay in place
    std::unordered_map<std::string, const std::string*> _PathOfFile;
};

// The shards' warnings go to oWarnings as they are read.
std::string MergeInto(const std::vector<std::string>& iPaths, RunReport& oWhole, SpooledWarnings& oWarnings)
{
    ShardRoll roll;
    bool first = true;
    const WarningTaker spool = [&oWarnings](ReportWarning&& iWarning) { oWarnings.Add(iWarning); };
    for (const std::string& path : iPaths) {
        RunReport shard;
        // Warnings may be spooled before the report proves bad; any problem ends the merge, and
        // MergeReports then prints none of them.
        std::string problem = ReadReport(path, shard, spool);
        if (problem.empty() && first) {
            first = false;
            // The roll must take the shard before the next line moves its contents away; it keeps
            // its own copies of the paths.
            problem = roll.Add(shard, path);
            oWhole = std::move(shard);
        } else if (problem.empty()) {
            // The comparison with the first report comes before the roll, so a report of another
            // run is refused as such and not as a repeated shard.
            problem = AddShard(shard, path, iPaths.front(), oWhole);
            if (problem.empty())
                problem = roll.Add(shard, path);
        }
        if (!problem.empty())
            return problem;
    }
    return roll.Missing(oWhole._ShardCount);
}

}  // namespace

int MergeReports(const std::vector<std::string>& iPaths)
{
    RunReport whole;
    SpooledWarnings warnings;
    const std::string problem = MergeInto(iPaths, whole, warnings);
    if (!problem.empty()) {
        std::fputs(problem.c_str(), stderr);
        return kExitFileFailed;
    }
    // The report of the whole run, as one run without shards.
    whole._ShardIndex = 1;
    // Changed only now, because MergeInto needed the real count to look for missing shards.
    whole._ShardCount = 1;
    // Set before ReportHead is given the report, as the warnings themselves are in the spool and
    // not in whole.
    whole._StreamedWarnings = warnings.Count();
    SortByPath(whole);
    bool written = true;
    const auto write = [&written](const std::string& iPiece) {
        // After one failed or short write the later pieces are skipped, so nothing follows a hole
        // in the output.
        written = written && std::fwrite(iPiece.data(), 1, iPiece.size(), stdout) == iPiece.size();
    };
    std::string json = ReportHead(whole);
    const int failure = warnings.WriteInPathOrder(json, write);
    if (failure == 0)
        WriteReportTail(whole, json, write);
    // The flush brings out errors that buffering hid, such as a full disk; it is not tried when a
    // write has already failed.
    if (failure != 0 || !written || std::fflush(stdout) != 0) {
        std::fputs(SystemFailure("write", "standard output", failure != 0 ? failure : errno).c_str(), stderr);
        return kExitFileFailed;
    }
    return kExitOk;
}

}  // namespace zorkrn_migrate
