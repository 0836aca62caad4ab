// Tests of ZORKRNParamFileReading: the reading that hands its failure back
// (kind, place, excerpt, system reason) instead of ending the process, the
// places of fields asked from the receiver, and the headers that name no
// section.
#include "RecordingReceiver.h"
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNParamFileReading.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps carriage returns and newlines as given, on which the expected columns depend.
// The stream is a temporary that closes at the end of its statement, so the content is in the file
// before the path is returned. A name used twice overwrites the earlier file.
std::string WriteFile(const std::string& iName, const std::string& iContent)
{
    const std::string path = ::testing::TempDir() + "zorkrn_reading_" + iName;
    std::ofstream(path, std::ios::binary) << iContent;
    return path;
}

// Notes "name@line:column" for the first field of each entry, asked from
// the reading while it runs.
class PlaceRecorder : public RecordingReceiver {
public:
    // Must be given the same reading that later runs with this receiver, since places are asked
    // from it during the read. The reading has to outlive the recorder.
    explicit PlaceRecorder(ZORKRNParamFileReading& ioReading) : _Reading(ioReading) {}

    // This override also passes the call on to the base, so _Calls holds the letters, while the
    // other two kinds of entry show up in _Places alone.
    void AddLetter(const char* iName, int iLength, unsigned char iInterfaced, unsigned char iPublic) override
    {
        Note(iName, iLength);
        RecordingReceiver::AddLetter(iName, iLength, iInterfaced, iPublic);
    }
    void AddNoSubst(const char* iName, int iLength) override { Note(iName, iLength); }
    // The replacement first, then the word before it: a step back.
    void AddSubst(const char* iWord, int iLength, const char* iNewWord, int iNewLength) override
    {
        Note(iNewWord, iNewLength);
        Note(iWord, iLength);
    }

    std::vector<std::string> _Places;

private:
    void Note(const char* iName, int iLength)
    {
        int line = 0;
        int column = 0;
        // The place follows from the pointer, not from the spelling: the same word can stand in
        // several lines, as ZORBody does in the test of places. A copy of the name would not do
        // here.
        _Reading.GetLineAndColumn(iName, line, column);
        _Places.push_back(std::string(iName, static_cast<size_t>(iLength)) + "@" + std::to_string(line) +
                          ":" + std::to_string(column));
    }

    ZORKRNParamFileReading& _Reading;
};

// Headers that name no section are reported through a virtual method of the reading itself, not
// through the receiver, so this recorder derives from the reading.
class HeaderRecorder : public ZORKRNParamFileReading {
public:
    void AddUnknownHeader(const char* iName, int iLength, int iLine, const char* iCurrentSection) override
    {
        // The section is null as long as no known header has been read.
        _Headers.push_back(std::string(iName, static_cast<size_t>(iLength)) + "@" + std::to_string(iLine) +
                           " in " + (iCurrentSection == nullptr ? "none" : iCurrentSection));
    }

    std::vector<std::string> _Headers;
};

TEST(ParamFileReadingTest, AWholeFileIsReadWithoutFailure)
{
    ZORKRNParamFileReading reading;
    RecordingReceiver receiver;
    ASSERT_EQ(reading.Read(WriteFile("good", "[interfaced]\nZORBody Public\n").c_str(), receiver), 1);
    EXPECT_EQ(reading._Error, ZORKRNParamFileReading::NoError);
    EXPECT_EQ(receiver._Calls, std::vector<std::string>{"letter ZORBody 1 1"});
    // A good read leaves the place at zero, the fault null and the reason empty, so _Error is what
    // decides whether the other fields mean anything.
    EXPECT_EQ(reading._Line, 0);
    EXPECT_EQ(reading._pSyntaxFault, nullptr);
    EXPECT_EQ(reading._Reason.GetLengthInChar(), 0);
}

TEST(ParamFileReadingTest, AMissingFileGivesTheSystemsReason)
{
    ZORKRNParamFileReading reading;
    RecordingReceiver receiver;
    const std::string path = ::testing::TempDir() + "zorkrn_reading_no_such_file.par";
    EXPECT_EQ(reading.Read(path.c_str(), receiver), 0);
    EXPECT_EQ(reading._Error, ZORKRNParamFileReading::CannotOpen);
    EXPECT_EQ(reading._SystemError, ENOENT);
    EXPECT_STREQ(reading._Reason, std::strerror(ENOENT));
    EXPECT_STREQ(reading._Path, path.c_str());
    EXPECT_TRUE(receiver._Calls.empty());
}

// On Linux a folder can be opened for reading, and just the read that follows fails with EISDIR.
// That is why the kind is CannotRead and not CannotOpen.
TEST(ParamFileReadingTest, AFolderCannotBeRead)
{
    ZORKRNParamFileReading reading;
    RecordingReceiver receiver;
    EXPECT_EQ(reading.Read(::testing::TempDir().c_str(), receiver), 0);
    EXPECT_EQ(reading._Error, ZORKRNParamFileReading::CannotRead);
    EXPECT_EQ(reading._SystemError, EISDIR);
    EXPECT_STREQ(reading._Reason, std::strerror(EISDIR));
}

TEST(ParamFileReadingTest, AMillionCharactersAreTooLargeAndNothingIsHandedOver)
{
    // These 20 characters are filled up with newlines to exactly 1000000. The valid entry stands
    // in front so that a reading which handed entries over before checking the size would leave a
    // call in the receiver.
    const std::string entry = "[letter_no_subst]\nA\n";
    ZORKRNParamFileReading reading;
    RecordingReceiver receiver;
    const std::string path = WriteFile("large", entry + std::string(1000000 - entry.size(), '\n'));
    EXPECT_EQ(reading.Read(path.c_str(), receiver), 0);
    EXPECT_EQ(reading._Error, ZORKRNParamFileReading::TooLarge);
    // The refusal comes from the reading's own limit, not from a system call, so there is no
    // system error to report.
    EXPECT_EQ(reading._SystemError, 0);
    EXPECT_TRUE(receiver._Calls.empty());

    // One character less is accepted: the largest size that can be read is 999999.
    const std::string fits = WriteFile("fits", entry + std::string(999999 - entry.size(), '\n'));
    EXPECT_EQ(reading.Read(fits.c_str(), receiver), 1);
    EXPECT_EQ(reading._Error, ZORKRNParamFileReading::NoError);
}

struct SyntaxCase {
    const char* _Text;
    int _Line;
    int _Column;
    // The column of the line at which the excerpt begins. It is 1 where the excerpt holds the line
    // from its start; for "A /x" the excerpt is "/x" and begins at column 3, the same as the
    // fault.
    int _ExcerptColumn;
    const char* _Excerpt;
    const char* _FaultStart;  // the description begins so
};

// Where something is missing, the fault lies just behind the last word: ZORBody alone gives column
// 8. An unknown header such as [rename] opens no section, so the entry after it still counts as
// standing before the first one. Lines go on being counted inside comments, whereas a lone
// carriage return starts no new line.
const SyntaxCase kSyntaxCases[] = {
    {"[interfaced]\nZORBody public\n", 2, 9, 1, "ZORBody public\n", "a letter is"},
    {"[interfaced]\nZORBody\n", 2, 8, 1, "ZORBody\n", "a letter is"},
    {"ZORBody Public", 1, 1, 1, "ZORBody Public", "an entry before the first section"},
    {"[rename]\nZORBody Public\n", 2, 1, 1, "ZORBody Public\n", "an entry before the first section"},
    {"[subst]\n ZORBody X\n", 2, 2, 1, " ZORBody X\n", "an entry or header that does not begin"},
    {"[subst]\nA B C\n", 2, 5, 1, "A B C\n", "more text on the line"},
    {"[letter_no_subst]\nA /x\n", 2, 3, 3, "/x\n", "a slash that opens no comment"},
    {"[sub st]\n", 1, 5, 1, "[sub st]\n", "a section header is [NAME]"},
    {"[]\n", 1, 2, 1, "[]\n", "a section header is [NAME]"},
    {"[subst]\nA\n", 2, 2, 1, "A\n", "a [subst] entry is"},
    {"[framework]\nA B\n", 2, 4, 1, "A B\n", "a [framework] entry holds"},
    {"[subst]\r\rA B\n", 1, 8, 1, "[subst]\r\rA B\n", "a carriage return"},
    {"/* one\ntwo */ ]\n", 2, 8, 1, "two */ ]\n", "a character that begins no"},
};

TEST(ParamFileReadingTest, ASyntaxErrorTellsWhereAndWhat)
{
    int index = 0;
    for (const SyntaxCase& testCase : kSyntaxCases) {
        SCOPED_TRACE(testCase._Text);
        ZORKRNParamFileReading reading;
        RecordingReceiver receiver;
        // The running index gives each case a file of its own, so the file of a failed case is
        // still there to look at.
        const std::string path = WriteFile("syntax" + std::to_string(index++), testCase._Text);
        ASSERT_EQ(reading.Read(path.c_str(), receiver), 0);
        EXPECT_EQ(reading._Error, ZORKRNParamFileReading::SyntaxError);
        EXPECT_EQ(reading._Line, testCase._Line);
        EXPECT_EQ(reading._Column, testCase._Column);
        EXPECT_EQ(reading._ExcerptColumn, testCase._ExcerptColumn);
        EXPECT_STREQ(reading._Excerpt, testCase._Excerpt);
        ASSERT_NE(reading._pSyntaxFault, nullptr);
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // a prefix and leaves the rest of the description free to change.
        EXPECT_EQ(std::string(reading._pSyntaxFault).rfind(testCase._FaultStart, 0), 0u)
            << reading._pSyntaxFault;
        EXPECT_EQ(reading._SystemError, 0);
    }
}

TEST(ParamFileReadingTest, TheReceiverLearnsWhereEachFieldStands)
{
    ZORKRNParamFileReading reading;
    PlaceRecorder receiver(reading);
    const std::string text =
        "// tables\n[interfaced]\nZORBody Public\n/* a\n b */\n[subst]\nA B\r\nC\t D\n"
        "[letter_no_subst]\nZORBody";
    ASSERT_EQ(reading.Read(WriteFile("places", text).c_str(), receiver), 1);
    EXPECT_EQ(receiver._Places,
              (std::vector<std::string>{"ZORBody@3:1", "B@7:3", "A@7:1", "D@8:4", "C@8:1", "ZORBody@10:1"}));
}

// Asks, with each [subst] entry, the place of its word and of the first
// entry's replacement, which lies lines back from the second entry on.
class FirstReplacementRecorder : public RecordingReceiver {
public:
    explicit FirstReplacementRecorder(ZORKRNParamFileReading& ioReading) : _Reading(ioReading) {}

    void AddSubst(const char* iWord, int, const char* iNewWord, int) override
    {
        // The pointer is kept from one call to the next, which relies on the reading's text
        // staying where it is until the read ends.
        if (_pFirstNewWord == nullptr)
            _pFirstNewWord = iNewWord;
        // On the second entry this asks for 4:1 and the next call for 2:3, so the lookup has to go
        // back over whole lines and not just within one.
        Note(iWord);
        Note(_pFirstNewWord);
    }

    std::vector<std::string> _Places;

private:
    void Note(const char* iName)
    {
        int line = 0;
        int column = 0;
        _Reading.GetLineAndColumn(iName, line, column);
        _Places.push_back(std::to_string(line) + ":" + std::to_string(column));
    }

    ZORKRNParamFileReading& _Reading;
    const char* _pFirstNewWord = nullptr;
};

TEST(ParamFileReadingTest, APlaceLinesBackIsFoundAgain)
{
    ZORKRNParamFileReading reading;
    FirstReplacementRecorder receiver(reading);
    ASSERT_EQ(reading.Read(WriteFile("back", "[subst]\nA B\n\nC D\n").c_str(), receiver), 1);
    EXPECT_EQ(receiver._Places, (std::vector<std::string>{"2:1", "2:3", "4:1", "2:3"}));
}

TEST(ParamFileReadingTest, OutsideAReadThereIsNoPlace)
{
    ZORKRNParamFileReading reading;
    // Starting from -1 shows that the method writes both values itself. Zero cannot be mistaken
    // for a place, because lines and columns count from 1.
    int line = -1;
    int column = -1;
    reading.GetLineAndColumn("text", line, column);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
}

// Section names are case-sensitive, so [Interfaced] names none. After [rename] the section
// interfaced stays in force, which is why "ZOREdge Public" is still a valid entry and the read
// succeeds. The header inside the comment is not reported.
TEST(ParamFileReadingTest, HeadersThatNameNoSectionAreHandedOverWithTheSectionThatStays)
{
    HeaderRecorder reading;
    RecordingReceiver receiver;
    const std::string text =
        "[Interfaced]\n[interfaced]\nZORBody Public\n[rename]\nZOREdge Public\n"
        "/* [hidden] */\n[subst]\n[SUBST]\n";
    ASSERT_EQ(reading.Read(WriteFile("headers", text).c_str(), receiver), 1);
    EXPECT_EQ(reading._Headers, (std::vector<std::string>{"Interfaced@1 in none", "rename@4 in interfaced",
                                                          "SUBST@8 in subst"}));
}

// A text in memory is read as the same text in a file: the same receiver
// calls and places, the same failures, and its name as the path.
TEST(ParamFileReadingTest, ATextIsReadAsAFileOfItsName)
{
    // One text that reads well, with both kinds of line end and no newline at its end, and two
    // that fail. The second has a sound entry before its fault, so what the receiver got before
    // the failure is compared too.
    const std::string texts[] = {"[subst]\nA B\r\n\n[interfaced]\nZORBody Public", "[subst]\nA B\nC\n",
                                 "[framework]\nA B\n"};
    int index = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ZORKRNParamFileReading fromFile;
        PlaceRecorder fileReceiver(fromFile);
        const unsigned char fileRead =
            fromFile.Read(WriteFile("as_text" + std::to_string(index++), text).c_str(), fileReceiver);
        ZORKRNParamFileReading fromText;
        PlaceRecorder textReceiver(fromText);
        // No NUL after the text: its length ends it.
        const std::string padded = text + "\nZORMore Public";
        // The result of the file is the expected value here. In the first text, going past the
        // given length would meet ZORMore while interfaced is in force and add a letter that the
        // file does not have.
        EXPECT_EQ(fromText.ReadText("<rules>", padded.data(), static_cast<int>(text.size()), textReceiver),
                  fileRead);
        EXPECT_STREQ(fromText._Path, "<rules>");
        EXPECT_EQ(textReceiver._Calls, fileReceiver._Calls);
        EXPECT_EQ(textReceiver._Places, fileReceiver._Places);
        EXPECT_EQ(fromText._Error, fromFile._Error);
        EXPECT_EQ(fromText._Line, fromFile._Line);
        EXPECT_EQ(fromText._Column, fromFile._Column);
        EXPECT_STREQ(fromText._Excerpt, fromFile._Excerpt);
    }
}

TEST(ParamFileReadingTest, ATextOfAMillionCharactersIsTooLarge)
{
    ZORKRNParamFileReading reading;
    RecordingReceiver receiver;
    // The string is 20 characters longer than either length passed below. The size check therefore
    // has to go by the length argument, and one buffer serves both sides of the limit.
    const std::string text = "[letter_no_subst]\nA\n" + std::string(1000000, '\n');
    EXPECT_EQ(reading.ReadText("<rules>", text.data(), 1000000, receiver), 0);
    EXPECT_EQ(reading._Error, ZORKRNParamFileReading::TooLarge);
    EXPECT_TRUE(receiver._Calls.empty());
    EXPECT_EQ(reading.ReadText("<rules>", text.data(), 999999, receiver), 1);
    // One call in total: the refused read before it added nothing to the same receiver.
    EXPECT_EQ(receiver._Calls, std::vector<std::string>{"nosubst A"});
}

TEST(ParamFileReadingTest, ASecondReadStartsClean)
{
    ZORKRNParamFileReading reading;
    RecordingReceiver receiver;
    ASSERT_EQ(reading.Read(WriteFile("broken", "[subst]\nA\n").c_str(), receiver), 0);
    ASSERT_EQ(reading.Read(WriteFile("clean", "[subst]\nA B\n").c_str(), receiver), 1);
    EXPECT_EQ(reading._Error, ZORKRNParamFileReading::NoError);
    EXPECT_EQ(reading._Line, 0);
    EXPECT_EQ(reading._Column, 0);
    EXPECT_EQ(reading._Excerpt.GetLengthInChar(), 0);
    EXPECT_EQ(reading._pSyntaxFault, nullptr);
}

}  // namespace
