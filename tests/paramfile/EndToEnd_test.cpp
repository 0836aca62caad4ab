// The whole road: a parameter file read through ZORKRNReplaceParamReader
// gives the tables with which MigrateToItf rewrites a text.
#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <ostream>
#include <string>

namespace {

// Writes a parameter file, reads it into the substitution tables, migrates one line of code with
// them and compares the whole output. MigrateToItf hands its output over in pieces to a plain
// function without context, so the pieces are gathered in this global, which has to be cleared
// before each migration. The same road is run with both line endings.
std::string gMigrated;

void Collect(const char* iPiece, int iLength)
{
    // A negative length marks a NUL-terminated piece, which has to be measured here.
    gMigrated.append(iPiece, iLength < 0 ? std::strlen(iPiece) : static_cast<size_t>(iLength));
}

// Replaces every "@" of iPattern by iStem.
std::string WithStem(std::string iPattern, const std::string& iStem)
{
    // The search resumes behind the inserted stem, so an "@" within the stem itself would not be
    // replaced again.
    for (size_t at = iPattern.find('@'); at != std::string::npos; at = iPattern.find('@', at + iStem.size()))
        iPattern.replace(at, 1, iStem);
    return iPattern;
}

// The name is also the stem of the letter names, which must differ from
// case to case: letters stay in the process-wide table.
struct LineEnd {
    const char* name;
    const char* chars;
};

void PrintTo(const LineEnd& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class EndToEnd : public ::testing::TestWithParam<LineEnd> {};

TEST_P(EndToEnd, TheFilesTablesMigrateAText)
{
    const std::string stem = GetParam().name;
    const std::string lines[] = {
        "// letters of the road test",
        "[interfaced]",
        "ZOR@Body Public",
        "ZOR@Shell Public /* kept as it is below */",
        "[renamed]",
        "ZOR@Face\tProtected",
        "[letter_no_subst]",
        "ZOR@Shell",
        "[subst]",
        "Get@Body() Get@Shape()",
    };
    std::string content;
    for (const std::string& line : lines)
        content += WithStem(line, stem) + GetParam().chars;
    const std::string path = ::testing::TempDir() + "zorkrn_road_" + stem + ".par";
    // Binary mode keeps "\r\n" as written. The temporary stream is closed at the end of this
    // statement, so the file is complete before it is read.
    std::ofstream(path, std::ios::binary) << content;

    ZORSysSimpleHashTable substs(0, ZORKRNWordToReplace::SimpleHash, ZORKRNWordToReplace::SimpleCompare);
    ZORKRNReplaceParamReader reader(path.c_str(), substs);
    ReadParamFile(path.c_str(), reader);
    ZORSysSimpleHashTable noSubsts(0, ZORKRNLetterAndItf::SimpleHash, ZORKRNLetterAndItf::SimpleCompare);
    // Has to follow the reading, which collects the [letter_no_subst] names, and precede the
    // migration, which consults the table.
    reader.FillLetterNotToSubstHTab(noSubsts);

    gMigrated.clear();
    const std::string text = WithStem("ZOR@Body* b = new ZOR@Face(); ZOR@Shell s; b->Get@Body();\n", stem);
    MigrateToItf(text.c_str(), noSubsts, substs, &Collect, 0, 1);
    // With stem "Lf", ZORLfBody becomes ZORIKRNLfBody, the new expression for ZORLfFace becomes
    // ZORVRNCreateLfFace(), and GetLfBody becomes GetLfShape. ZORLfShell is interfaced too but
    // stays, because [letter_no_subst] lists it.
    EXPECT_EQ(gMigrated,
              WithStem("ZORIKRN@Body* b = ZORVRNCreate@Face(); ZOR@Shell s; b->Get@Shape();\n", stem));

    // The table does not delete its elements, so the one [subst] entry is freed here, after its
    // last use. It is found without the "()" that the file gives it.
    delete FindFirstWordToReplace(WithStem("Get@Body", stem).c_str(), substs);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, EndToEnd, ::testing::Values(LineEnd{"Lf", "\n"}, LineEnd{"CrLf", "\r\n"}),
                         [](const ::testing::TestParamInfo<LineEnd>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
