// Tests of ReadParamFile: reading the file, the size limit, line ends, and
// the messages and exit status of every failure.
#include "RecordingReceiver.h"
#include "ZORKRNItfTextUtilities.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using ::testing::ExitedWithCode;

// Runs ReadParamFile on real files in GoogleTest's temporary directory. Good files are read in the
// test process and their calls compared. A failure ends the process with status 1, so those cases
// run as death tests, where a child process does the reading and its whole standard error is
// compared. Some of them also register an exit handler that reports a parameter file left open,
// which spoils the expected message.
class ReadParamFileTest : public ::testing::Test {
protected:
    // Writes iContent byte for byte into a fresh file and returns its path.
    std::string WriteFile(const std::string& iName, const std::string& iContent)
    {
        const std::string path = ::testing::TempDir() + "zorkrn_param_" + iName;
        // Binary mode keeps carriage returns and NULs as they are. Opening truncates a file left
        // by an earlier run, and the temporary stream closes it at the end of this statement,
        // before anyone reads it.
        std::ofstream(path, std::ios::binary) << iContent;
        return path;
    }

    Calls Read(const std::string& iPath)
    {
        RecordingReceiver receiver;
        // Returns only when the file was read without an error, so Read suits only files that are
        // expected to be good.
        ReadParamFile(iPath.c_str(), receiver);
        return receiver._Calls;
    }

    // A text of exactly iSize characters whose last line is the entry "Last".
    static std::string TextOfSize(size_t iSize)
    {
        // The entry has no newline behind it, so its last letter is the last character of the file
        // and a text cut short would change the recorded name.
        const std::string tail = "\n[letter_no_subst]\nLast";
        // The tail has 23 characters, so a size of 999999 needs 999974 x behind the two slashes.
        // iSize must be at least 25, or the unsigned subtraction wraps around.
        return "//" + std::string(iSize - 2 - tail.size(), 'x') + tail;
    }
};

TEST_F(ReadParamFileTest, AnEmptyFileGivesNoCall) { EXPECT_EQ(Read(WriteFile("empty", "")), Calls{}); }

TEST_F(ReadParamFileTest, HandsOverTheEntriesInFileOrder)
{
    const std::string path =
        WriteFile("order", "[subst]\nA B\n[interfaced]\nZORBody Public\n[letter_no_subst]\nZORBody");
    EXPECT_EQ(Read(path), (Calls{"subst A|B", "letter ZORBody 1 1", "nosubst ZORBody"}));
}

TEST_F(ReadParamFileTest, Reads999999Characters)
{
    // The largest size that is accepted; the test of refused files starts at one character more.
    EXPECT_EQ(Read(WriteFile("999999", TextOfSize(999999))), Calls{"nosubst Last"});
}

TEST_F(ReadParamFileTest, ANulEndsTheText)
{
    // The explicit length carries the NUL into the string, where a plain literal would end at it.
    // Behind the NUL stand a bracket that would be a syntax error and a [subst] entry that would
    // give a call, so reading on would show either way.
    const std::string path =
        WriteFile("nul", std::string("[letter_no_subst]\nA\n\0B\n] broken", 30) + "\n[subst]\nC D\n");
    EXPECT_EQ(Read(path), Calls{"nosubst A"});
}

TEST_F(ReadParamFileTest, ACrLfFileReadsAsItsLfTwin)
{
    const std::string lf =
        "// c\n[framework]\nA B C\n[interfaced]\nZORBody Public\n[subst]\nGet() Put()\n/* x\n*/\n";
    // Puts a carriage return before each newline, including those in the comments.
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Calls expected = Read(WriteFile("lf", lf));
    // Keeps the comparison below from passing with two empty lists.
    EXPECT_EQ(expected.size(), 3u);
    EXPECT_EQ(Read(WriteFile("crlf", crlf)), expected);
}

// ---------------------------------------------------------------------------
// Failures: one message on standard error, exit status 1
// ---------------------------------------------------------------------------

using ReadParamFileDeathTest = ReadParamFileTest;

// The statement for the death tests. It drops the calls, and should the read return after all,
// EXPECT_EXIT fails because the child did not exit.
void ReadAndForget(const std::string& iPath)
{
    RecordingReceiver receiver;
    ReadParamFile(iPath.c_str(), receiver);
}

// The file being read, for the exit handler below.
std::string gPathBeingRead;

// Runs as the process ends: says so on standard error when the parameter
// file is still open, which the exact stderr comparison then catches.
void ReportParamFileStillOpen()
{
    char wanted[PATH_MAX];
    // The links in /proc hold absolute resolved paths, so the given path is resolved too before
    // they are compared.
    if (realpath(gPathBeingRead.c_str(), wanted) == nullptr)
        return;
    // On Linux this directory holds one symbolic link for each open descriptor of the process.
    DIR* fds = opendir("/proc/self/fd");
    for (dirent* fd = fds ? readdir(fds) : nullptr; fd != nullptr; fd = readdir(fds)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + fd->d_name;
        // readlink writes no terminating NUL, so the string is built from the returned length. For
        // "." and "..", which are no links, it returns -1 and they are passed over.
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<size_t>(length)) == wanted)
            std::fputs("the parameter file is still open\n", stderr);
    }
    if (fds != nullptr)
        closedir(fds);
}

// As ReadAndForget, checking at exit that the file was closed.
void ReadAndCheckClosed(const std::string& iPath)
{
    gPathBeingRead = iPath;
    // Registered before the read, because the read does not return. The path is a global since a
    // handler takes no arguments, and it still exists when the handler runs: its construction
    // ended before this registration, so it is destroyed after the handler.
    std::atexit(ReportParamFileStillOpen);
    ReadAndForget(iPath);
}

TEST_F(ReadParamFileDeathTest, AMissingFileGivesTheFopenMessage)
{
    // The directory in this path is never created, so opening fails before anything is read.
    const std::string path = ::testing::TempDir() + "zorkrn_param_no/such.par";
    EXPECT_EXIT(ReadAndForget(path), ExitedWithCode(1), ::testing::StrEq("fopen(" + path + ") failed\n"));
}

TEST_F(ReadParamFileDeathTest, AFileOfAMillionCharactersIsRefused)
{
    // The first size that is refused, the next one, and one far beyond the limit.
    for (size_t size : {1000000u, 1000001u, 2500000u}) {
        const std::string path = WriteFile("big" + std::to_string(size), TextOfSize(size));
        EXPECT_EXIT(ReadAndCheckClosed(path), ExitedWithCode(1),
                    ::testing::StrEq("fread(" + path + ") failed (more than 1000000 bytes?)\n"))
            << size;
    }
}

TEST_F(ReadParamFileDeathTest, ADirectoryGivesTheFreadMessage)
{
    // On Linux fopen opens a directory for reading and only the read fails, hence the fread
    // message and not the fopen one.
    const std::string path = ::testing::TempDir();
    EXPECT_EXIT(ReadAndForget(path), ExitedWithCode(1),
                ::testing::StrEq("fread(" + path + ") failed (more than 1000000 bytes?)\n"));
}

struct MessageCase {
    // Also used in the name of the file that the test writes.
    const char* name;
    std::string content;
    std::string excerpt;  // what follows "Syntax error in <path>: "
};

void PrintTo(const MessageCase& iCase, std::ostream* oStream) { *oStream << iCase.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside that of the fixture.
class SyntaxErrorMessage : public ReadParamFileTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(SyntaxErrorMessage, NamesThePathAndShowsTheExcerpt)
{
    const MessageCase& c = GetParam();
    const std::string path = WriteFile(c.name, c.content);
    EXPECT_EXIT(ReadAndCheckClosed(path), ExitedWithCode(1),
                ::testing::StrEq("Syntax error in " + path + ": " + c.excerpt));
}

// Every message ends with a newline of its own, so "A B C" at the end of the file gives one and a
// line with its newline gives two. Carriage returns before newlines are gone before the scan, so
// only the lone one in "A\rB" shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyntaxErrorMessage,
    ::testing::Values(
        // The line's own newline stays in the excerpt: an empty line follows.
        MessageCase{"LineWithItsNewline", "[subst]\nA B\nC D E\nF G\n", "C D E\n\n"},
        MessageCase{"LastLineWithoutNewline", "[subst]\nA B C", "A B C\n"},
        MessageCase{"SlashOpensNoComment", "[letter_no_subst]\nA /x y\n", "/x y\n\n"},
        MessageCase{"LineWhereABlockCommentCloses", "/* a\nb */ [subst]\n", "b */ [subst]\n\n"},
        MessageCase{"CrLfLineShownAsItsLfTwin", "[subst]\r\nA B C\r\n", "A B C\n\n"},
        MessageCase{"LoneCarriageReturn", "[letter_no_subst]\r\nA\rB\r\n", "A\rB\n\n"},
        MessageCase{"EntryBeforeAnyHeader", "ZORBody Public\n", "ZORBody Public\n\n"}),
    [](const ::testing::TestParamInfo<MessageCase>& i) { return std::string(i.param.name); });

TEST_F(ReadParamFileDeathTest, ThePathIsShownExactlyAsGiven)
{
    WriteFile("as_given", "]\n");
    // The "./" names the same file by another spelling, which a message built from a resolved path
    // would lose.
    const std::string path = ::testing::TempDir() + "./zorkrn_param_as_given";
    EXPECT_EXIT(ReadAndForget(path), ExitedWithCode(1),
                ::testing::StrEq("Syntax error in " + path + ": ]\n\n"));
}

}  // namespace
