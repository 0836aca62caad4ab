// ReportPlace.cpp - the report's path against the run's other files.
#include "audit/ReportPlace.h"

#include "selection/SourceClash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

// The document at iPath against the files the run reads, and its standard output.
std::string InputProblem(const Options& iOptions, const std::string& iPath, const std::string& iShown)
{
    const std::string& path = iPath;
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

// iPath, given to iOption, names iDocument.
std::string PlaceProblem(const Options& iOptions, const std::string& iPath, const char* iOption,
                         const char* iDocument)
{
    if (iPath.empty())
        return "";
    if (iPath == "-") {
        const char* use = StandardOutputUse(iOptions._Mode);
        return use == nullptr ? "" : std::string(iOption) + " - cannot share standard output with " + use;
    }
    const std::string shown = std::string(iDocument) + " " + iPath;
    if (iPath.back() == '/')
        return shown + " names a folder (it ends in /)";
    return InputProblem(iOptions, iPath, shown);
}

// Whether two paths name one file: the same file where both stand, else the
// same name once made absolute.
bool SamePlace(const std::string& iOne, const std::string& iOther)
{
    struct stat one;
    if (stat(iOne.c_str(), &one) == 0 && SameFile(one, iOther))
        return true;
    std::error_code error;
    const std::filesystem::path oneName = std::filesystem::absolute(iOne, error).lexically_normal();
    const std::filesystem::path otherName = std::filesystem::absolute(iOther, error).lexically_normal();
    return !error && oneName == otherName;
}

}  // namespace

std::string ReportPlaceProblem(const Options& iOptions)
{
    std::string problem = PlaceProblem(iOptions, iOptions._ReportPath, "--report", "the report");
    if (problem.empty())
        problem = PlaceProblem(iOptions, iOptions._SarifPath, "--sarif", "the SARIF log");
    if (problem.empty() && !iOptions._ReportPath.empty() && !iOptions._SarifPath.empty() &&
        SamePlace(iOptions._ReportPath, iOptions._SarifPath))
        problem = "--report and --sarif name the same file, " + iOptions._SarifPath;
    return problem;
}

}  // namespace zorkrn_migrate
