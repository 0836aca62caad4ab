// ReportMerge.cpp - reading reports back and adding them up.
#include "ReportMerge.h"

#include "Messages.h"
#include "Options.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zorkrn_migrate {

namespace {

using Json = nlohmann::json;

std::size_t Count(const Json& iObject, const char* iKey) { return iObject.at(iKey).get<std::size_t>(); }

ParamEntry EntryOf(const Json& iEntry)
{
    ParamEntry entry;
    if (!KindOfName(iEntry.at("kind").get<std::string>(), entry._Kind))
        throw std::runtime_error("unknown entry kind " + iEntry.at("kind").dump());
    entry._Name = iEntry.at("name").get<std::string>();
    if (entry._Kind == EntryKind::Subst)
        entry._Replacement = iEntry.at("replacement").get<std::string>();
    entry._ParamFile = iEntry.at("param_file").get<std::string>();
    entry._Line = iEntry.at("line").get<int>();
    return entry;
}

void FillReport(const Json& iJson, RunReport& oReport)
{
    if (iJson.at("version").get<int>() != RunReport::kVersion)
        throw std::runtime_error("version " + iJson.at("version").dump() + ", not " +
                                 std::to_string(RunReport::kVersion));
    const Json& totals = iJson.at("totals");
    oReport._FilesScanned = Count(totals, "files_scanned");
    oReport._FilesChanged = Count(totals, "files_changed");
    oReport._Replacements = Count(totals, "replacements");
    for (const Json& file : iJson.at("files"))
        oReport._Files.push_back(ReportFile{file.at("path").get<std::string>(),
                                            file.at("changed").get<bool>(), Count(file, "replacements")});
    for (const Json& entry : iJson.at("entries"))
        oReport._Entries.push_back(
            ReportEntry{EntryOf(entry), Count(entry, "occurrences"), Count(entry, "files")});
    for (const Json& warning : iJson.at("warnings"))
        oReport._Warnings.push_back(ReportWarning{
            warning.at("check").get<std::string>(), warning.at("path").get<std::string>(),
            Count(warning, "line"), Count(warning, "column"), warning.at("before").get<std::string>(),
            warning.at("after").get<std::string>(), warning.at("message").get<std::string>(),
            warning.contains("fixed") && warning.at("fixed").get<bool>()});
    if (iJson.contains("fixes"))
        for (const auto& fix : iJson.at("fixes").items())
            oReport._Fixes.push_back(ReportFix{fix.key(), fix.value().get<std::size_t>()});
}

bool SameEntry(const ParamEntry& iOne, const ParamEntry& iOther)
{
    return iOne._Kind == iOther._Kind && iOne._Name == iOther._Name &&
           iOne._Replacement == iOther._Replacement && iOne._ParamFile == iOther._ParamFile &&
           iOne._Line == iOther._Line;
}

}  // namespace

std::string ReadReport(const std::string& iPath, RunReport& oReport)
{
    std::ifstream file(iPath, std::ios::binary);
    if (!file)
        return SystemFailure("read", iPath, errno);
    std::ostringstream text;
    text << file.rdbuf();
    try {
        FillReport(Json::parse(text.str()), oReport);
    } catch (const std::exception& error) {
        return MessageLine(iPath + " is no report of zorkrn-migrate: " + error.what());
    }
    return "";
}

std::string AddShard(const RunReport& iShard, const std::string& iShardPath, RunReport& ioWhole)
{
    bool sameEntries = iShard._Entries.size() == ioWhole._Entries.size();
    for (std::size_t index = 0; sameEntries && index < iShard._Entries.size(); ++index)
        sameEntries = SameEntry(iShard._Entries[index]._Entry, ioWhole._Entries[index]._Entry);
    if (!sameEntries)
        return MessageLine(iShardPath + " lists other parameter-file entries than the reports before it: " +
                           "its run read other parameter files");
    ioWhole._FilesScanned += iShard._FilesScanned;
    ioWhole._FilesChanged += iShard._FilesChanged;
    ioWhole._Replacements += iShard._Replacements;
    ioWhole._Files.insert(ioWhole._Files.end(), iShard._Files.begin(), iShard._Files.end());
    ioWhole._Warnings.insert(ioWhole._Warnings.end(), iShard._Warnings.begin(), iShard._Warnings.end());
    for (const ReportFix& fix : iShard._Fixes) {
        auto same = std::find_if(ioWhole._Fixes.begin(), ioWhole._Fixes.end(),
                                 [&fix](const ReportFix& iWhole) { return iWhole._Check == fix._Check; });
        if (same == ioWhole._Fixes.end())
            ioWhole._Fixes.push_back(fix);
        else
            same->_Count += fix._Count;
    }
    for (std::size_t index = 0; index < iShard._Entries.size(); ++index) {
        ioWhole._Entries[index]._Occurrences += iShard._Entries[index]._Occurrences;
        ioWhole._Entries[index]._Files += iShard._Entries[index]._Files;
    }
    return "";
}

void SortByPath(RunReport& ioReport)
{
    std::stable_sort(
        ioReport._Files.begin(), ioReport._Files.end(),
        [](const ReportFile& iOne, const ReportFile& iOther) { return iOne._Path < iOther._Path; });
    std::stable_sort(
        ioReport._Warnings.begin(), ioReport._Warnings.end(),
        [](const ReportWarning& iOne, const ReportWarning& iOther) { return iOne._Path < iOther._Path; });
}

int MergeReports(const std::vector<std::string>& iPaths)
{
    RunReport whole;
    for (std::size_t index = 0; index < iPaths.size(); ++index) {
        RunReport shard;
        std::string problem = ReadReport(iPaths[index], shard);
        if (problem.empty() && index == 0)
            whole = std::move(shard);
        else if (problem.empty())
            problem = AddShard(shard, iPaths[index], whole);
        if (!problem.empty()) {
            std::fputs(problem.c_str(), stderr);
            return kExitFileFailed;
        }
    }
    SortByPath(whole);
    const std::string json = ReportJson(whole);
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() || std::fflush(stdout) != 0) {
        std::fputs(SystemFailure("write", "standard output", errno).c_str(), stderr);
        return kExitFileFailed;
    }
    return kExitOk;
}

}  // namespace zorkrn_migrate
