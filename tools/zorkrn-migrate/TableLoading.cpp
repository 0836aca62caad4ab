// TableLoading.cpp - parameter files to migration tables.
#include "TableLoading.h"

#include "audit/ParamLint.h"

#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNParamFileReading.h"
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"

#include <unordered_map>

namespace zorkrn_migrate {

namespace {

// The files, then the -e rules (if any) as one more file.
std::vector<std::string> SourceNames(const std::vector<std::string>& iParamFiles, bool iHasRules)
{
    std::vector<std::string> names = iParamFiles;
    if (iHasRules)
        names.push_back(kCommandLineRulesName);
    return names;
}

std::string JoinedNames(const std::vector<std::string>& iNames)
{
    std::string names;
    for (const std::string& name : iNames)
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

// Each argument begins a line of its own: line N of the text is counted
// across the arguments.
std::string JoinedRules(const std::vector<std::string>& iRules)
{
    std::string text;
    for (std::size_t index = 0; index < iRules.size(); ++index)
        text += (index == 0 ? "" : "\n") + iRules[index];
    return text;
}

// The library's receiver, naming the file being read in its messages.
class NamingReader : public ZORKRNReplaceParamReader {
public:
    NamingReader(const char* iParamFileName, ZORSysSimpleHashTable& ioSubstHTab)
        : ZORKRNReplaceParamReader(iParamFileName, ioSubstHTab)
    {
    }

    // The file being read, and the reading that knows where its fields stand.
    void StartFile(const std::string& iPath, ZORKRNParamFileReading& ioReading)
    {
        NameInMessages(iPath);
        _pPath = &iPath;
        _pReading = &ioReading;
    }

    // The library prints this name in its messages as it is: control bytes
    // escaped, and kept alive as long as the reader.
    void NameInMessages(const std::string& iName)
    {
        _NameInMessages = EscapeControlBytes(iName);
        _ParamFileName = _NameInMessages.c_str();
    }

protected:
    const std::string* _pPath = nullptr;
    ZORKRNParamFileReading* _pReading = nullptr;

private:
    std::string _NameInMessages;
};

// The naming receiver, which also notes each entry with its place into
// oEntries.
class EntryRecordingReader : public NamingReader {
public:
    EntryRecordingReader(const char* iParamFileName, ZORSysSimpleHashTable& ioSubstHTab,
                         ParamEntries& oEntries)
        : NamingReader(iParamFileName, ioSubstHTab), _Entries(oEntries)
    {
    }

    void AddLetter(const char* iName, int iLength, unsigned char iInterfaced, unsigned char iPublic) override
    {
        Note(iInterfaced ? EntryKind::Interfaced : EntryKind::Renamed, iName, iLength, nullptr, 0)._Public =
            iPublic != 0;
        ZORKRNReplaceParamReader::AddLetter(iName, iLength, iInterfaced, iPublic);
    }

    void AddNoSubst(const char* iName, int iLength) override
    {
        Note(EntryKind::LetterNoSubst, iName, iLength, nullptr, 0);
        ZORKRNReplaceParamReader::AddNoSubst(iName, iLength);
    }

    void AddSubst(const char* iWord, int iLength, const char* iNewWord, int iNewLength) override
    {
        const std::string key(iWord, static_cast<std::size_t>(CutKeyword1(iWord, iLength)));
        const ZORKRNWordToReplace* const head =
            key.empty() ? nullptr : FindFirstWordToReplace(key.c_str(), *_SubstHTab);
        const ZORKRNWordToReplace* const last = head == nullptr ? nullptr : LastOfChain(head);
        Note(EntryKind::Subst, iWord, iLength, iNewWord, iNewLength);
        ZORKRNReplaceParamReader::AddSubst(iWord, iLength, iNewWord, iNewLength);
        // The reader drops a word without a key; it makes any other the head
        // of a chain of its own, or hangs it behind the chain's last record.
        const ZORKRNWordToReplace* const made = key.empty() ? nullptr
                                                : last == nullptr
                                                    ? FindFirstWordToReplace(key.c_str(), *_SubstHTab)
                                                    : last->_pNext;
        _Entries.back()._pRecord = made;
        if (made != nullptr)
            _LastOfChain[head == nullptr ? made : head] = made;
    }

private:
    // The last record of the chain that begins at iHead: from the one this
    // reader hung on last, if any.
    const ZORKRNWordToReplace* LastOfChain(const ZORKRNWordToReplace* iHead) const
    {
        const auto known = _LastOfChain.find(iHead);
        const ZORKRNWordToReplace* last = known == _LastOfChain.end() ? iHead : known->second;
        while (last->_pNext != nullptr)
            last = last->_pNext;
        return last;
    }

    ParamEntry& Note(EntryKind iKind, const char* iName, int iLength, const char* iReplacement,
                     int iReplacementLength)
    {
        ParamEntry entry;
        entry._Kind = iKind;
        entry._Name.assign(iName, static_cast<std::size_t>(iLength));
        if (iReplacement != nullptr)
            entry._Replacement.assign(iReplacement, static_cast<std::size_t>(iReplacementLength));
        entry._ParamFile = *_pPath;
        _pReading->GetLineAndColumn(iName, entry._Line, entry._Column);
        _Entries.push_back(std::move(entry));
        return _Entries.back();
    }

    ParamEntries& _Entries;
    std::unordered_map<const ZORKRNWordToReplace*, const ZORKRNWordToReplace*> _LastOfChain;  // by head
};

// The reading that hands the headers naming no section to the lint.
class LintedReading : public ZORKRNParamFileReading {
public:
    explicit LintedReading(ParamLint& ioLint) : _Lint(ioLint) {}

    void AddUnknownHeader(const char* iName, int iLength, int iLine, const char* iCurrentSection) override
    {
        _Lint.AddUnknownHeader(std::string(iName, static_cast<std::size_t>(iLength)), iLine, iCurrentSection);
    }

private:
    ParamLint& _Lint;
};

// A terminal shows the UTF-8 byte-order mark (U+FEFF) as nothing at all.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkSize = 3;

// The excerpt as the message shows it: control bytes escaped, and each
// byte-order mark as its bytes.
std::string ShownExcerpt(const std::string& iExcerpt)
{
    std::string shown;
    for (std::size_t start = 0;;) {
        const std::size_t mark = iExcerpt.find(kByteOrderMark, start);
        shown += EscapeControlBytes(iExcerpt.substr(start, mark - start));
        if (mark == std::string::npos)
            return shown;
        shown += "\\xef\\xbb\\xbf";
        start = mark + kByteOrderMarkSize;
    }
}

// "PATH: error: ..." or "PATH:LINE:COL: error: ...", and for a syntax error
// the line with a caret under the offending character.
void ReportReadingError(const ZORKRNParamFileReading& iReading, const std::string& iPath,
                        Diagnostics& ioDiagnostics)
{
    switch (iReading._Error) {
        case ZORKRNParamFileReading::CannotOpen:
            ioDiagnostics.Error(iPath, 0, 0,
                                std::string("cannot open: ") + static_cast<const char*>(iReading._Reason));
            return;
        case ZORKRNParamFileReading::CannotRead:
            ioDiagnostics.Error(iPath, 0, 0,
                                std::string("cannot read: ") + static_cast<const char*>(iReading._Reason));
            return;
        case ZORKRNParamFileReading::TooLarge:
            ioDiagnostics.Error(iPath, 0, 0, "too large: a parameter file holds at most 999999 bytes");
            return;
        case ZORKRNParamFileReading::SyntaxError:
        case ZORKRNParamFileReading::NoError:
            break;
    }
    std::string excerpt(iReading._Excerpt);
    if (!excerpt.empty() && excerpt.back() == '\n')
        excerpt.pop_back();
    const std::size_t before = static_cast<std::size_t>(iReading._Column - iReading._ExcerptColumn);
    const bool markHere =
        before <= excerpt.size() && excerpt.compare(before, kByteOrderMarkSize, kByteOrderMark) == 0;
    ioDiagnostics.Error(iPath, iReading._Line, iReading._Column,
                        std::string("syntax error: ") + iReading._pSyntaxFault +
                            (markHere ? " (the character here is a byte-order mark, U+FEFF)" : ""));
    // The caret stands under the character as the escaped excerpt shows it.
    std::string shown = "    " + ShownExcerpt(excerpt) + "\n";
    if (before <= excerpt.size())
        shown += std::string(4 + ShownExcerpt(excerpt.substr(0, before)).size(), ' ') + "^\n";
    std::fputs(shown.c_str(), stderr);
}

}  // namespace

bool LoadMigrationTables(const std::vector<std::string>& iParamFiles,
                         const std::vector<std::string>& iCommandLineRules, bool iProtectedMode,
                         bool iRecordEntries, Diagnostics& ioDiagnostics, MigrationTables& oTables)
{
    // Kept reachable for the whole process: the records hang in the tables.
    static auto* substs =
        new ZORSysSimpleHashTable(0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare);
    static auto* noSubsts =
        new ZORSysSimpleHashTable(0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare);
    oTables._Entries.clear();
    const std::vector<std::string> names = SourceNames(iParamFiles, !iCommandLineRules.empty());
    const std::string rules = JoinedRules(iCommandLineRules);
    ParamLint lint;
    // Only the checks, the report and --explain need the entries.
    NamingReader plainReader(names.front().c_str(), *substs);
    EntryRecordingReader recordingReader(names.front().c_str(), *substs, oTables._Entries);
    NamingReader& reader = iRecordEntries ? recordingReader : plainReader;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string& name = names[index];
        // The receiver names its file in its messages: the one being read.
        LintedReading reading(lint);
        reader.StartFile(name, reading);
        lint.StartFile(name);
        const bool isRules = index == iParamFiles.size();
        const bool read = isRules ? reading.ReadText(name.c_str(), rules.data(),
                                                     static_cast<int>(rules.size()), reader) != 0
                                  : reading.Read(name.c_str(), reader) != 0;
        if (!read) {
            // What led to a syntax error (a mistyped header, say) comes first.
            lint.Report(ioDiagnostics);
            ReportReadingError(reading, name, ioDiagnostics);
            return false;
        }
    }
    reader.NameInMessages(JoinedNames(names));
    reader.FillLetterNotToSubstHTab(*noSubsts);
    lint.CheckEntries(oTables._Entries, ioDiagnostics);
    lint.Report(ioDiagnostics);
    oTables._pNoSubsts = noSubsts;
    oTables._pSubsts = substs;
    oTables._ProtectedMode = static_cast<unsigned char>(iProtectedMode ? 1 : 0);
    return true;
}

}  // namespace zorkrn_migrate
