// ReferenceMigration.cpp - the text migration written the plain way.
#include "ReferenceMigration.h"

#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"

#include <cstring>

namespace engine_test {
namespace {

// Migrates a text by trying the rules on one word at a time in a fixed order: new, then
// substitution, then letter. Unchanged text is not copied out at once; it stays pending from
// _pFlush until a replacement hands it over or the final call gives out the rest. Word returns
// where the scan goes on, which may lie behind the word when a rule took in more text. The rules
// share _Buffer, so it must hold the current word before a lookup.
class Reference {
public:
    Reference(const char* iText, const ZORSysSimpleHashTable& iNoSubst, const ZORSysSimpleHashTable& iSubst,
              void (*iOutput)(const char*, int), unsigned char iProtected)
        : _pFlush(iText), _NoSubst(iNoSubst), _Subst(iSubst), _Output(iOutput), _Protected(iProtected != 0)
    {
    }

    bool _Replaced = false;
    // First character not yet handed over. It moves only when a replacement was written, so text
    // passed by without a change stays in the pending run.
    const char* _pFlush;

    // Where the scan goes on after the word at iWord, ending at iEnd.
    const char* Word(const char* iWord, const char* iEnd)
    {
        if (iEnd - iWord == 3 && std::strncmp(iWord, "new", 3) == 0 && (*iEnd == ' ' || *iEnd == '\t'))
            return New(iWord, iEnd);
        // The buffer needs one place for the NUL, so 4095 characters is the longest word looked
        // up; a longer one stays as it is.
        if (iEnd - iWord >= 4096)
            return iEnd;
        std::memcpy(_Buffer, iWord, static_cast<std::size_t>(iEnd - iWord));
        _Buffer[iEnd - iWord] = '\0';
        // A substitution wins over the letter rule: once a record matched, the word is not looked
        // up as a letter.
        if (const char* substEnd = Subst(iWord))
            return substEnd;
        Letter(iWord, iEnd);
        return iEnd;
    }

private:
    const char* New(const char* iNew, const char* iEnd)
    {
        const char* name = iEnd;
        SkipSpaces(name);
        const char* nameEnd = name;
        SkipWord(nameEnd);
        if (nameEnd == name)
            return name;
        if (nameEnd - name >= 4096)
            return nameEnd;
        std::memcpy(_Buffer, name, static_cast<std::size_t>(nameEnd - name));
        _Buffer[nameEnd - name] = '\0';
        const char *afterPrefix, *afterTag, *afterCreate, *matched;
        unsigned char interfaceName, isPublic;
        const ZORKRNLetterAndItf* letter = nullptr;
        if (!WordToRename(_Buffer, afterPrefix, afterTag, afterCreate, matched, interfaceName, isPublic,
                          letter))
            return nameEnd;
        if (_NoSubst.Locate(const_cast<ZORKRNLetterAndItf*>(letter)) != nullptr)
            return nameEnd;
        // The pending run ends before "new", so "new" and the spaces behind it drop out of the
        // result.
        Pending(iNew);
        _Output("ZOR", -1);
        _Output(Tag(*letter), -1);
        _Output("Create", -1);
        // Only ZOR is cut here, not a tag: ZORGMPlate gives GMPlate and HYDBRSEdge stays whole.
        // The name comes from the caller's text, where no NUL ends it, hence the explicit length.
        const char* start = std::strncmp(name, "ZOR", 3) == 0 ? name + 3 : name;
        _Output(start, static_cast<int>(nameEnd - start));
        _pFlush = nameEnd;
        return nameEnd;
    }

    const char* Subst(const char* iWord)
    {
        const ZORKRNWordToReplace* winner = nullptr;
        const std::size_t length = std::strlen(_Buffer);
        for (const ZORKRNWordToReplace* record = FindFirstWordToReplace(_Buffer, _Subst); record != nullptr;
             record = record->_pNext) {
            const std::size_t recordLength =
                static_cast<std::size_t>(record->_WordToReplace.GetLengthInChar());
            // A longer record is compared with the text itself, not the buffer, so it can reach
            // past the word: GetBody() matches from the word GetBody. strncmp stops at the text's
            // NUL.
            if (recordLength == length || std::strncmp(iWord, record->_WordToReplace, recordLength) == 0) {
                winner = record;
                if (!_Protected)
                    break;
            }
        }
        if (winner == nullptr)
            return nullptr;
        Pending(iWord);
        _Output(winner->_NewWord, -1);
        // Skips the record's length, not the word's: Alpha::Beta takes 11 characters although the
        // word Alpha has 5.
        _pFlush = iWord + winner->_WordToReplace.GetLengthInChar();
        return _pFlush;
    }

    void Letter(const char* iWord, const char* iEnd)
    {
        const char *afterPrefix, *afterTag, *afterCreate, *matched;
        unsigned char interfaceName, isPublic;
        const ZORKRNLetterAndItf* letter = nullptr;
        if (!WordToRename(_Buffer, afterPrefix, afterTag, afterCreate, matched, interfaceName, isPublic,
                          letter))
            return;
        if (_NoSubst.Locate(const_cast<ZORKRNLetterAndItf*>(letter)) != nullptr)
            return;
        if (afterPrefix && afterTag && afterCreate)
            return;
        const char* prefix =
            (afterCreate && matched != afterPrefix) ? "ZOR" : (letter->_Interfaced ? "ZORI" : "ZOR");
        // ZORGMPlate goes on from behind its tag, with Plate; ZORCreateBody from behind its
        // prefix, with CreateBody; KRNCreateBody has no prefix and is kept whole.
        const char* rest = _Buffer;
        if (afterTag && !afterCreate)
            rest = afterTag;
        else if (afterPrefix)
            rest = afterPrefix;
        Pending(iWord);
        _Output(prefix, -1);
        _Output(Tag(*letter), -1);
        _Output(rest, -1);
        _pFlush = iEnd;
    }

    // Must run before the replacement is written and before _pFlush moves, or the output loses its
    // order. An empty run gives no call, but the replacement still counts.
    void Pending(const char* iStart)
    {
        if (iStart != _pFlush)
            _Output(_pFlush, static_cast<int>(iStart - _pFlush));
        _Replaced = true;
    }

    const char* Tag(const ZORKRNLetterAndItf& iLetter) const
    {
        return (_Protected || !iLetter._Public) ? "VRN" : "KRN";
    }

    const ZORSysSimpleHashTable& _NoSubst;
    const ZORSysSimpleHashTable& _Subst;
    void (*_Output)(const char*, int);
    bool _Protected;
    char _Buffer[4096];
};

}  // namespace

void ReferenceMigrateToItf(const char* iText, const ZORSysSimpleHashTable& iNoSubstHTab,
                           const ZORSysSimpleHashTable& iSubstHTab, void (*iOutput)(const char*, int),
                           unsigned char iProtectedMode, unsigned char iAlwaysOutput)
{
    Reference reference(iText, iNoSubstHTab, iSubstHTab, iOutput, iProtectedMode);
    const char* cursor = iText;
    while (*cursor != '\0') {
        SkipNonWord(cursor);
        if (*cursor == '\0')
            break;
        const char* end = cursor;
        SkipWord(end);
        cursor = reference.Word(cursor, end);
    }
    // After a replacement the rest is handed over even when it is empty. Without one _pFlush is
    // still iText, so the flag alone gives the whole text in one call.
    if (reference._Replaced || iAlwaysOutput)
        iOutput(reference._pFlush, -1);
}

}  // namespace engine_test
