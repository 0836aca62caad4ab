// Diagnostics.cpp - check names, the --warn lists and the warning sink.
#include "Diagnostics.h"

#include <cstdio>

namespace zorkrn_migrate {

namespace {

// In the order of Check.
const char* const kCheckNames[kCheckCount] = {
    "unknown-section",     "letter-without-prefix",
    "duplicate-subst",     "duplicate-letter",
    "no-subst-not-letter", "new-not-called",
    "new-subst-key",       "subst-inside-word",
    "create-marker",       "in-comment",
    "in-string",           "in-include",
};

std::string Position(int iLine, int iColumn)
{
    if (iLine <= 0)
        return "";
    std::string position = ":" + std::to_string(iLine);
    if (iColumn > 0)
        position += ":" + std::to_string(iColumn);
    return position;
}

}  // namespace

const char* CheckName(Check iCheck) { return kCheckNames[static_cast<std::size_t>(iCheck)]; }

bool FindCheck(const std::string& iName, Check& oCheck)
{
    for (std::size_t index = 0; index < kCheckCount; ++index) {
        if (iName == kCheckNames[index]) {
            oCheck = static_cast<Check>(index);
            return true;
        }
    }
    return false;
}

std::string AllCheckNames()
{
    std::string names;
    for (const char* name : kCheckNames)
        names += (names.empty() ? "" : ",") + std::string(name);
    return names;
}

std::string ApplyWarnList(const std::string& iList, bool iOn, WarningChoice& ioChoice)
{
    std::size_t begin = 0;
    while (begin <= iList.size()) {
        std::size_t end = iList.find(',', begin);
        if (end == std::string::npos)
            end = iList.size();
        const std::string name = iList.substr(begin, end - begin);
        Check check = Check::UnknownSection;
        if (name == "all")
            ioChoice._Enabled = iOn ? CheckSet().set() : CheckSet();
        else if (FindCheck(name, check))
            ioChoice._Enabled.set(static_cast<std::size_t>(check), iOn);
        else
            return std::string(iOn ? "--warn" : "--no-warn") + ": no check named '" +
                   EscapeControlBytes(name) + "' (checks: all," + AllCheckNames() + ")";
        begin = end + 1;
    }
    return "";
}

std::string EscapeControlBytes(const std::string& iText)
{
    std::string escaped;
    escaped.reserve(iText.size());
    for (const char c : iText) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else if (byte < 0x20 || byte == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            escaped += hex;
        } else
            escaped += c;
    }
    return escaped;
}

std::string DiagnosticLine(const char* iSeverity, const std::string& iPath, int iLine, int iColumn,
                           const std::string& iMessage, const char* iCheck)
{
    std::string line = EscapeControlBytes(iPath) + Position(iLine, iColumn) + ": " + iSeverity + ": " +
                       EscapeControlBytes(iMessage);
    if (iCheck != nullptr)
        line += std::string(" [") + iCheck + "]";
    return line + "\n";
}

Diagnostics::Diagnostics(const WarningChoice& iChoice, bool iQuiet) : _Choice(iChoice), _Quiet(iQuiet) {}

void Diagnostics::Warn(Check iCheck, const std::string& iPath, int iLine, int iColumn,
                       const std::string& iMessage)
{
    std::string line;
    Warn(iCheck, iPath, iLine, iColumn, iMessage, line);
    if (!line.empty())
        Print(line);
}

void Diagnostics::Warn(Check iCheck, const std::string& iPath, int iLine, int iColumn,
                       const std::string& iMessage, std::string& ioLines)
{
    if (!IsEnabled(iCheck))
        return;
    ++_Counts[Index(iCheck)];
    if (!_Quiet)
        ioLines += DiagnosticLine("warning", iPath, iLine, iColumn, iMessage, CheckName(iCheck));
}

void Diagnostics::Fixed(Check iCheck, const std::string& iPath, int iLine, int iColumn,
                        const std::string& iMessage, std::string& ioLines)
{
    ++_FixedCounts[Index(iCheck)];
    if (!_Quiet)
        ioLines += DiagnosticLine("fixed", iPath, iLine, iColumn, iMessage, CheckName(iCheck));
}

void Diagnostics::Error(const std::string& iPath, int iLine, int iColumn, const std::string& iMessage)
{
    Print(DiagnosticLine("error", iPath, iLine, iColumn, iMessage));
}

std::size_t Diagnostics::TotalWarnings() const
{
    std::size_t total = 0;
    for (const std::atomic<std::size_t>& count : _Counts)
        total += count.load();
    return total;
}

void Diagnostics::Print(const std::string& iLine)
{
    const std::lock_guard<std::mutex> lock(_PrintMutex);
    std::fputs(iLine.c_str(), stderr);
}

}  // namespace zorkrn_migrate
