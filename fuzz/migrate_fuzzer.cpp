// migrate_fuzzer.cpp - migrates arbitrary texts with arbitrary substitutions.
//
// Input: byte 0 chooses which of the fixed letters go into the
// no-substitution table (one bit each); byte 1 modulo 8 is the number of
// substitution lines that follow, each "word<TAB>replacement<LF>"; the rest
// is the text. The letters are registered once, since the letter table
// keeps them for the life of the process; the tables are new for each input.
//
// For all four settings of the two flags it checks: the pieces put together
// equal what the plain reference migration gives; text pieces come in text
// order and never overlap; the probe-key pointers are null during every
// output call and after the migration; with no rule able to apply, the
// output is nothing or the text itself; MigrationChangesText says whether
// the migrated text differs from the text.
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"
#include "engine/ReferenceMigration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Migration costs are linear; longer inputs only slow the search down.
const std::size_t kMaxInputSize = 64 * 1024;

struct LetterSpec {
    const char* _Name;
    unsigned char _Interfaced;
    unsigned char _Public;
};

// Every prefix, tag and Create form, interfaced and renamed, public and protected.
const LetterSpec kLetters[] = {
    {"ZORBody", 1, 1}, {"ZORFace", 0, 0},     {"HYDBRSEdge", 1, 0}, {"ZORGMPlate", 1, 1},
    {"HYDRim", 0, 1},  {"ZORKRNWheel", 1, 0}, {"Axle", 0, 1},       {"ZORShell", 1, 1},
};

void Require(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

void RegisterLettersOnce()
{
    static const bool registered = [] {
        for (const LetterSpec& letter : kLetters)
            ZORKRNLetterAndItf::AddLetter("migrate_fuzzer", letter._Name,
                                          static_cast<int>(std::strlen(letter._Name)), letter._Interfaced,
                                          letter._Public);
        return true;
    }();
    Require(registered);
}

bool ProbesAreNull()
{
    return ZORKRNLetterAndItf::_pClassNameCriteriaAddr == nullptr &&
           ZORKRNWordToReplace::_pKeyword1CriteriaAddr == nullptr;
}

// What one migration handed over.
struct Recording {
    const char* _pText = nullptr;
    const char* _pNul = nullptr;
    std::string _Joined;
    const char* _pLastTextEnd = nullptr;  // end of the last text piece
    std::size_t _Calls = 0;
};

Recording* gRecording = nullptr;

void Record(const char* iPiece, int iLength)
{
    Recording& recording = *gRecording;
    Require(ProbesAreNull());
    Require(iPiece != nullptr && iLength >= -1);
    ++recording._Calls;
    const std::size_t length = iLength < 0 ? std::strlen(iPiece) : static_cast<std::size_t>(iLength);
    if (iPiece >= recording._pText && iPiece <= recording._pNul) {
        Require(iPiece >= recording._pLastTextEnd);  // in order, no overlap
        Require(iPiece + length <= recording._pNul);
        recording._pLastTextEnd = iPiece + length;
    } else {
        Require(iLength == -1);  // a constant, a new word or the word buffer
    }
    recording._Joined.append(iPiece, length);
}

// The substitution table of one input; deleting the heads deletes the chains.
class SubstTable {
public:
    SubstTable() : _Table(0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare) {}
    ~SubstTable()
    {
        _Table.RemoveAll();
        for (ZORKRNWordToReplace* head : _Heads)
            delete head;
    }
    SubstTable(const SubstTable&) = delete;
    SubstTable& operator=(const SubstTable&) = delete;

    void Add(const std::string& iWord, const std::string& iNewWord)
    {
        auto* record = new ZORKRNWordToReplace(iWord.c_str(), static_cast<int>(iWord.size()),
                                               iNewWord.c_str(), static_cast<int>(iNewWord.size()));
        // As the reader does: no record without a key.
        if (record->_Keyword1.GetLengthInChar() == 0) {
            delete record;
            return;
        }
        auto* head = static_cast<ZORKRNWordToReplace*>(_Table.Locate(record));
        if (head == nullptr) {
            _Table.Insert(record);
            _Heads.push_back(record);
            return;
        }
        while (head->_pNext != nullptr)
            head = head->_pNext;
        head->_pNext = record;
    }

    ZORSysSimpleHashTable _Table;
    std::vector<ZORKRNWordToReplace*> _Heads;
};

// Reads the substitution lines from the front of the input; gives the text.
std::string ReadInput(const std::uint8_t* iData, std::size_t iSize, unsigned& oNoSubstMask,
                      SubstTable& ioSubst)
{
    oNoSubstMask = iData[0];
    const unsigned count = iData[1] % 8;
    std::string rest(reinterpret_cast<const char*>(iData) + 2, iSize - 2);
    for (unsigned line = 0; line < count; ++line) {
        const std::size_t end = rest.find('\n');
        if (end == std::string::npos)
            break;
        const std::string entry = rest.substr(0, end);
        rest.erase(0, end + 1);
        const std::size_t tab = entry.find('\t');
        if (tab != std::string::npos && tab > 0 && tab + 1 < entry.size())
            ioSubst.Add(entry.substr(0, tab), entry.substr(tab + 1));
    }
    // The engine reads up to the first NUL.
    return rest.substr(0, rest.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    if (iSize < 2 || iSize > kMaxInputSize)
        return 0;
    RegisterLettersOnce();
    unsigned noSubstMask = 0;
    SubstTable subst;
    const std::string text = ReadInput(iData, iSize, noSubstMask, subst);

    ZORSysSimpleHashTable noSubst(0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare);
    bool everyLetterListed = true;
    for (unsigned index = 0; index < 8; ++index) {
        if ((noSubstMask & (1u << index)) == 0) {
            everyLetterListed = false;
            continue;
        }
        const char* name = kLetters[index]._Name;
        const ZORString cutName(std::strncmp(name, "ZOR", 3) == 0 ? name + 3 : name);
        noSubst.Insert(ZORKRNLetterAndItf::FindLetterWithCutName(cutName));
    }
    const bool noRuleCanApply = everyLetterListed && subst._Heads.empty();

    // A copy of exactly the text and its NUL, so that ASan sees a read past it.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    const char* const chars = buffer.data();

    for (unsigned char protectedMode = 0; protectedMode <= 1; ++protectedMode)
        for (unsigned char always = 0; always <= 1; ++always) {
            Recording engine{chars, chars + text.size(), {}, chars, 0};
            gRecording = &engine;
            MigrateToItf(chars, noSubst, subst._Table, Record, protectedMode, always);
            Require(ProbesAreNull());

            Recording reference{chars, chars + text.size(), {}, chars, 0};
            gRecording = &reference;
            engine_test::ReferenceMigrateToItf(chars, noSubst, subst._Table, Record, protectedMode, always);
            gRecording = nullptr;

            Require(engine._Joined == reference._Joined);
            Require(engine._Calls == reference._Calls);
            if (always != 0) {
                Require(engine._Calls > 0);
                Require((MigrationChangesText(chars, text.size(), noSubst, subst._Table, protectedMode) !=
                         0) == (reference._Joined != text));
                Require(ProbesAreNull());
            }
            if (noRuleCanApply)
                Require(always != 0 ? engine._Joined == text && engine._Calls == 1 : engine._Calls == 0);
        }
    return 0;
}
