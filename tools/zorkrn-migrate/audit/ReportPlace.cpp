// ReportPlace.cpp - the report's path against the run's other files.
#include "ReportPlace.h"

#include "FileSelection.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zorkrn_migrate {

namespace {

bool SameFile(const struct stat& iOne, const std::string& iOtherPath)
{
    struct stat other;
    return stat(iOtherPath.c_str(), &other) == 0 && other.st_dev == iOne.st_dev &&
           other.st_ino == iOne.st_ino;
}

// What the run itself prints on standard output, if anything.
const char* StandardOutputUse(Mode iMode)
{
    switch (iMode) {
        case Mode::Preview:
            return "the diff";
        case Mode::Check:
            return "--check's list";
        case Mode::Stdout:
            return "--stdout's text";
        case Mode::InPlace:
        case Mode::OutputDir:
            break;
    }
    return nullptr;
}

// Whether the file iReport is the run's standard output, as a pipe or a
// file, where the two would mix (a device such as /dev/null takes both).
bool IsStandardOutput(const struct stat& iReport)
{
    struct stat output;
    return fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == iReport.st_dev &&
           output.st_ino == iReport.st_ino && !S_ISCHR(output.st_mode);
}

// The report against the files the run reads, and its standard output.
std::string InputProblem(const Options& iOptions, const std::string& iShown)
{
    const std::string& path = iOptions._ReportPath;
    struct stat report;
    if (stat(path.c_str(), &report) == 0) {
        if (S_ISDIR(report.st_mode))
            return iShown + " is a folder";
        const char* use = StandardOutputUse(iOptions._Mode);
        if (use != nullptr && IsStandardOutput(report))
            return iShown + " is standard output, which " + use + " goes to";
        for (const std::string& params : iOptions._ParamFiles)
            if (SameFile(report, params))
                return iShown + " is the parameter file " + params;
        if (!iOptions._FilesFrom.empty() && iOptions._FilesFrom != "-" &&
            SameFile(report, iOptions._FilesFrom))
            return iShown + " is the --files-from list";
    }
    return SourceClash(iOptions, iOptions._Paths, path, iShown);
}

}  // namespace

std::string ReportPlaceProblem(const Options& iOptions)
{
    const std::string& path = iOptions._ReportPath;
    if (path.empty())
        return "";
    if (path == "-") {
        const char* use = StandardOutputUse(iOptions._Mode);
        return use == nullptr ? "" : std::string("--report - cannot share standard output with ") + use;
    }
    const std::string shown = "the report " + path;
    if (path.back() == '/')
        return shown + " names a folder (it ends in /)";
    return InputProblem(iOptions, shown);
}

}  // namespace zorkrn_migrate
