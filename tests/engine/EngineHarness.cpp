// EngineHarness.cpp - the recording output function and the example tables.
#include "EngineHarness.h"

#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNWordToReplace.h"

#include <gtest/gtest.h>

#include <mutex>

namespace engine_test {

namespace {

// The recording of the migration running on this thread.
struct Recording {
    // Borrowed from the string given to RecordPieces; used to tell pieces of the text from
    // replacement characters.
    const char* _pTextBegin = nullptr;
    const char* _pTextEnd = nullptr;  // the terminating NUL
    Migration* _pMigration = nullptr;
};

// The output function receives just a piece and a length, so it finds its target here. Being
// thread-local, it lets several threads record at once. Recordings on one thread must not nest:
// the inner one would clear the outer one's target.
thread_local Recording tRecording;

void Record(const char* iPiece, int iLength)
{
    Piece piece;
    piece._Length = iLength;
    // A negative length means the piece runs to its NUL. The characters are copied, so the
    // recording doesn't depend on the pointer after the call.
    piece._Chars = iLength < 0 ? std::string(iPiece) : std::string(iPiece, static_cast<std::size_t>(iLength));
    // The end is included so that an empty rest at the NUL still gets an offset: for "x ZORBody"
    // with its last word replaced, that is 9.
    if (iPiece >= tRecording._pTextBegin && iPiece <= tRecording._pTextEnd)
        piece._TextIndex = iPiece - tRecording._pTextBegin;
    // Taken during the call itself, which shows whether a lookup was still open when the piece was
    // handed over.
    piece._ProbesNull = ZORKRNLetterAndItf::_pClassNameCriteriaAddr == nullptr &&
                        ZORKRNWordToReplace::_pKeyword1CriteriaAddr == nullptr;
    tRecording._pMigration->_Pieces.push_back(piece);
}

}  // namespace

std::string Migration::Joined() const
{
    std::string text;
    for (const Piece& piece : _Pieces)
        text += piece._Chars;
    return text;
}

std::vector<std::string> Migration::CharsFrom(std::size_t iFirst) const
{
    std::vector<std::string> chars;
    for (std::size_t index = iFirst; index < _Pieces.size(); ++index)
        chars.push_back(_Pieces[index]._Chars);
    return chars;
}

Tables::Tables()
    : _NoSubst(0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare),
      _Subst(0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare)
{
}

// The table is emptied before the records it points to are freed. Deleting a head deletes its
// whole chain, so _Heads must hold heads only; a chained record in it would be freed twice. The
// letters in _NoSubst are not freed here.
Tables::~Tables()
{
    _Subst.RemoveAll();
    for (void* head : _Heads)
        delete static_cast<ZORKRNWordToReplace*>(head);
}

void Tables::AddSubst(const std::string& iWord, const std::string& iNewWord)
{
    auto* record = new ZORKRNWordToReplace(iWord.c_str(), static_cast<int>(iWord.size()), iNewWord.c_str(),
                                           static_cast<int>(iNewWord.size()));
    // The new record serves as its own probe: Locate returns the head with the same _Keyword1, if
    // there is one.
    auto* head = static_cast<ZORKRNWordToReplace*>(_Subst.Locate(record));
    if (head == nullptr) {
        ASSERT_NE(_Subst.Insert(record), 0);
        _Heads.push_back(record);
        return;
    }
    // Appending at the tail keeps the chain in the order of the calls.
    while (head->_pNext != nullptr)
        head = head->_pNext;
    head->_pNext = record;
}

// The letter must be registered already, and is named without its prefix: "Shell" finds ZORShell.
void Tables::AddNoSubst(const std::string& iCutName)
{
    ZORKRNLetterAndItf* letter = ZORKRNLetterAndItf::FindLetterWithCutName(ZORString(iCutName.c_str()));
    ASSERT_NE(letter, nullptr) << iCutName;
    _NoSubst.Insert(letter);
}

// Many tests call this, but the letter table is shared by the process, so the letters are added
// once, even with calls from several threads.
void RegisterExampleLetters()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The number is the length of the name. The two flags shape the new name: 1, 1 turns
        // ZORBody into ZORIKRNBody, while 0, 0 turns ZORFace into ZORVRNFace.
        ZORKRNLetterAndItf::AddLetter("engine_test", "ZORBody", 7, 1, 1);
        ZORKRNLetterAndItf::AddLetter("engine_test", "ZORFace", 7, 0, 0);
        ZORKRNLetterAndItf::AddLetter("engine_test", "HYDBRSEdge", 10, 1, 0);
        ZORKRNLetterAndItf::AddLetter("engine_test", "ZORGMPlate", 10, 1, 1);
        ZORKRNLetterAndItf::AddLetter("engine_test", "ZORShell", 8, 1, 1);
    });
}

void FillExampleTables(Tables& ioTables)
{
    // Has to come first, because AddNoSubst looks up Shell among the registered letters.
    RegisterExampleLetters();
    ioTables.AddNoSubst("Shell");
    ioTables.AddSubst("Alpha", "Omega");
    ioTables.AddSubst("Alpha::Beta", "Gamma");
    ioTables.AddSubst("GetBody()", "GetShape()");
}

Migration RecordPieces(const std::string& iText,
                       const std::function<void(const char*, OutputFunction)>& iMigrate)
{
    Migration migration;
    // Set before iMigrate runs, as Record writes through it, and cleared afterwards so that no
    // pointer to the local result or the text stays behind.
    tRecording = Recording{iText.c_str(), iText.c_str() + iText.size(), &migration};
    iMigrate(iText.c_str(), Record);
    tRecording = Recording{};
    return migration;
}

Migration Migrate(const std::string& iText, const Tables& iTables, unsigned char iProtectedMode,
                  unsigned char iAlwaysOutput)
{
    return RecordPieces(iText, [&](const char* iChars, OutputFunction iOutput) {
        MigrateToItf(iChars, iTables._NoSubst, iTables._Subst, iOutput, iProtectedMode, iAlwaysOutput);
    });
}

std::string Migrated(const std::string& iText, const Tables& iTables, unsigned char iProtectedMode)
{
    // Passes 1 for always-output; with 0 an unchanged text would come back as an empty string.
    return Migrate(iText, iTables, iProtectedMode, 1).Joined();
}

void ExpectNoCallOrOneWholeCall(const std::string& iText, const Tables& iTables, unsigned char iProtectedMode)
{
    SCOPED_TRACE(iText);
    EXPECT_TRUE(Migrate(iText, iTables, iProtectedMode, 0)._Pieces.empty());
    const Migration always = Migrate(iText, iTables, iProtectedMode, 1);
    // Must be fatal, since the checks below read element 0. They require the caller's own text,
    // from offset 0 to its NUL, rather than a copy.
    ASSERT_EQ(always._Pieces.size(), 1u);
    EXPECT_EQ(always._Pieces[0]._TextIndex, 0);
    EXPECT_EQ(always._Pieces[0]._Length, -1);
    EXPECT_EQ(always._Pieces[0]._Chars, iText);
}

}  // namespace engine_test
