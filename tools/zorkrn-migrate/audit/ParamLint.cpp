// ParamLint.cpp - the five checks of the parameter files.
#include "audit/ParamLint.h"

#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "audit/EntryAttribution.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace zorkrn_migrate {

namespace {

// LikelySection walks these names in this order and replaces its best match only on a strictly
// smaller distance, so on a tie the earlier name is suggested.
const char* const kSectionNames[] = {"framework", "interfaced", "renamed", "letter_no_subst", "subst"};

std::string Place(const ParamEntry& iEntry) { return iEntry._ParamFile + ":" + std::to_string(iEntry._Line); }

// The edit distance of two short names, for a "did you mean".
std::size_t EditDistance(const std::string& iA, const std::string& iB)
{
    // One row does the work of the whole table: before round i, row[j] is the distance between the
    // first i - 1 characters of iA and the first j of iB. The starting row is the distance from an
    // empty text, which is j insertions.
    std::vector<std::size_t> row(iB.size() + 1);
    for (std::size_t j = 0; j <= iB.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= iA.size(); ++i) {
        // The old row[j - 1] is overwritten before column j needs it, so its value is carried
        // along in diagonal.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= iB.size(); ++j) {
            const std::size_t above = row[j];
            // Case does not count, so "Subst" is at distance 0 from "subst". The casts are needed
            // because std::tolower is undefined for a negative char, as a byte above 127 can be.
            const bool same = std::tolower(static_cast<unsigned char>(iA[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(iB[j - 1]));
            // The cheapest of dropping a character of iA, inserting one of iB, or going on from
            // the diagonal, which costs 1 unless the characters match. "supst" against "subst"
            // takes one exchange and ends at 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[iB.size()];
}

// The section a mistyped name most likely meant, or an empty text.
std::string LikelySection(const std::string& iName)
{
    std::string best;
    // With the strict comparison below, a start of 3 lets through at most two edits: "rename" is 1
    // away from "renamed" and gets a suggestion, while "letter" is 9 away from "letter_no_subst"
    // and gets none.
    std::size_t bestDistance = 3;
    for (const char* section : kSectionNames) {
        const std::size_t distance = EditDistance(iName, section);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = section;
        }
    }
    return best;
}

std::string UnknownSectionMessage(const std::string& iName, const char* iCurrentSection)
{
    std::string message = "[" + iName + "] names no section, so it changes nothing: ";
    if (iCurrentSection == nullptr)
        message += "the entries after it stand before any section, which is a syntax error";
    else
        message += "the entries after it fall into [" + std::string(iCurrentSection) + "]";
    const std::string likely = LikelySection(iName);
    if (!likely.empty())
        message += "; did you mean [" + likely + "]?";
    return message;
}

// Entries of the other kinds stay out of CheckLetters; CheckSubsts and CheckNoSubsts look at
// those.
bool IsLetter(const ParamEntry& iEntry)
{
    return iEntry._Kind == EntryKind::Interfaced || iEntry._Kind == EntryKind::Renamed;
}

std::string LetterDescription(const ParamEntry& iEntry)
{
    return std::string(iEntry._Kind == EntryKind::Interfaced ? "[interfaced]" : "[renamed]") +
           (iEntry._Public ? " Public" : " Protected");
}

// A word is looked up as a letter only when it has a prefix or a Create
// marker; a name without either is never found by its own text.
bool MigratesByItsName(const std::string& iClassName)
{
    const char* afterPrefix = nullptr;
    const char* afterTag = nullptr;
    const char* afterCreate = nullptr;
    // A pointer that is still null after the call counts as not found. The tag alone does not make
    // a name migrate, so afterTag is not looked at.
    CutWord(iClassName.c_str(), afterPrefix, afterTag, afterCreate);
    return afterPrefix != nullptr || afterCreate != nullptr;
}

std::string NoPrefixMessage(const std::string& iName)
{
    return "the letter " + iName + " has no ZOR or HYD prefix, so the word " + iName +
           " itself is never rewritten; only forms such as ZOR" + iName + ", HYD" + iName + ", Create" +
           iName + " and new ZOR" + iName + " migrate";
}

// Whether the library finds a letter for a [letter_no_subst] name.
bool NamesALetter(const std::string& iName) { return FindLetterNotToSubst(iName.c_str()) != nullptr; }

}  // namespace

std::size_t ParamLint::FileIndex(const std::string& iPath)
{
    // The index is the order in which a path was first seen, and Report sorts by it first. A path
    // given again keeps its old index.
    const auto known = std::find(_Files.begin(), _Files.end(), iPath);
    if (known != _Files.end())
        return static_cast<std::size_t>(known - _Files.begin());
    _Files.push_back(iPath);
    return _Files.size() - 1;
}

void ParamLint::StartFile(const std::string& iPath)
{
    // Registering the file before it has any finding fixes its rank. Otherwise an unknown header
    // in the second file, found while reading, would put that file ahead of the first one, whose
    // letter findings come later from CheckEntries.
    FileIndex(iPath);
    _CurrentFile = iPath;
}

void ParamLint::AddUnknownHeader(const std::string& iName, int iLine, const char* iCurrentSection)
{
    // A header comes with a line but no column, so the finding is placed at column 1.
    _Findings.push_back({Check::UnknownSection, FileIndex(_CurrentFile), _CurrentFile, iLine, 1,
                         UnknownSectionMessage(iName, iCurrentSection)});
}

// The place comes from the entry and not from _CurrentFile, which by the time of CheckEntries is
// the last file started.
void ParamLint::Add(Check iCheck, const ParamEntry& iEntry, const std::string& iMessage)
{
    _Findings.push_back(
        {iCheck, FileIndex(iEntry._ParamFile), iEntry._ParamFile, iEntry._Line, iEntry._Column, iMessage});
}

void ParamLint::CheckEntries(const ParamEntries& iEntries, const Diagnostics& iDiagnostics)
{
    // One pass over the letters makes the findings of both checks, so it runs when either is on.
    if (iDiagnostics.IsEnabled(Check::LetterWithoutPrefix) || iDiagnostics.IsEnabled(Check::DuplicateLetter))
        CheckLetters(iEntries);
    if (iDiagnostics.IsEnabled(Check::DuplicateSubst))
        CheckSubsts(iEntries);
    if (iDiagnostics.IsEnabled(Check::NoSubstNotLetter))
        CheckNoSubsts(iEntries);
}

void ParamLint::CheckLetters(const ParamEntries& iEntries)
{
    // The pointers lead into iEntries, which must not change while the map lives. The key is the
    // cut name, so two spellings that CutName reduces to the same text are duplicates of each
    // other.
    std::map<std::string, const ParamEntry*> firstByCutName;
    for (const ParamEntry& entry : iEntries) {
        if (!IsLetter(entry))
            continue;
        if (!MigratesByItsName(entry._Name))
            Add(Check::LetterWithoutPrefix, entry, NoPrefixMessage(entry._Name));
        // emplace leaves an existing key alone, so a third listing is still compared with the
        // first one and not with the second.
        const auto inserted = firstByCutName.emplace(CutName(entry._Name), &entry);
        if (inserted.second)
            continue;
        const ParamEntry& first = *inserted.first->second;
        Add(Check::DuplicateLetter, entry,
            "the letter " + entry._Name + " is listed again (first as " + first._Name + ", " +
                LetterDescription(first) + ", at " + Place(first) + "): the first one stays, this " +
                LetterDescription(entry) + " entry is dropped");
    }
}

void ParamLint::CheckSubsts(const ParamEntries& iEntries)
{
    // The records of one word keep file order in their chain: the first
    // wins without --protected, the last with it.
    std::map<std::string, std::vector<const ParamEntry*>> byWord;
    for (const ParamEntry& entry : iEntries) {
        // Appending keeps the order of iEntries, on which the meaning of front() as first and
        // back() as last below depends.
        if (entry._Kind == EntryKind::Subst)
            byWord[entry._Name].push_back(&entry);
    }
    for (const auto& word : byWord) {
        const std::vector<const ParamEntry*>& same = word.second;
        const ParamEntry& first = *same.front();
        const ParamEntry& last = *same.back();
        // The first listing is no finding, so the loop starts at 1 and a word listed once adds
        // nothing. Of three listings A, B and C, the findings stand at B and C, and both name A as
        // first and C as last.
        for (std::size_t index = 1; index < same.size(); ++index) {
            Add(Check::DuplicateSubst, *same[index],
                "the word to replace " + word.first + " is listed again (first at " + Place(first) +
                    "): without --protected the first, " + Place(first) + " (" + first._Replacement +
                    "), wins; with --protected the last, " + Place(last) + " (" + last._Replacement + ")");
        }
    }
}

void ParamLint::CheckNoSubsts(const ParamEntries& iEntries)
{
    for (const ParamEntry& entry : iEntries) {
        if (entry._Kind == EntryKind::LetterNoSubst && !NamesALetter(entry._Name))
            Add(Check::NoSubstNotLetter, entry,
                "the [letter_no_subst] name " + entry._Name + " names no letter, so the entry has no effect");
    }
}

void ParamLint::Report(Diagnostics& ioDiagnostics)
{
    // The sort is stable, so findings at one place keep the order in which they were added: a
    // letter that has no prefix and is also a duplicate shows the prefix finding first.
    std::stable_sort(_Findings.begin(), _Findings.end(), [](const Finding& iA, const Finding& iB) {
        if (iA._FileIndex != iB._FileIndex)
            return iA._FileIndex < iB._FileIndex;
        if (iA._Line != iB._Line)
            return iA._Line < iB._Line;
        return iA._Column < iB._Column;
    });
    for (const Finding& finding : _Findings)
        ioDiagnostics.Report(finding._Check, RowOf(finding._Check)._InCode, finding._Path, finding._Line,
                             finding._Column, finding._Message);
    // Without this a second call would report the same findings again. _Files is kept, so the
    // ranks of the files hold for later findings.
    _Findings.clear();
}

}  // namespace zorkrn_migrate
