// FatalReportPlaces.h - the source file and line that each of the module's
// fatal reports names.
//
// The reports of broken invariants name the place of their check as the
// module's users and their logs know it: a source file of the module's own
// layout, without extension, and a line there. They identify the reports,
// not places in the files of this tree, so they stay as they are when the
// code around them moves.
#ifndef ZORKRN_FATALREPORTPLACES_H
#define ZORKRN_FATALREPORTPLACES_H

namespace zorkrn {

struct FatalReportPlace {
    const char* _SourceFile;
    int _Line;
};

// A null record handed to the letter table's key callback.
constexpr FatalReportPlace kNullLetterKey{"ZORKRNItfTextUtilities.m/src/ZORKRNLetterAndItf", 25};
// A null record handed to the substitution table's key callback.
constexpr FatalReportPlace kNullSubstKey{"ZORKRNItfTextUtilities.m/src/ZORKRNWordToReplace", 54};
// A null string handed to SimpleHashString.
constexpr FatalReportPlace kNullHashedString{"ZORKRNItfTextUtilities.m/src/ZORKRNItfTextUtilities", 378};
// A null string handed to SimpleCompareString.
constexpr FatalReportPlace kNullComparedString{"ZORKRNItfTextUtilities.m/src/ZORKRNItfTextUtilities", 385};
// A record refused as a duplicate whose chain head the table then cannot find.
constexpr FatalReportPlace kLostChainHead{"ZORKRNItfTextUtilities.m/src/ZORKRNReplaceParamReader", 63};

}  // namespace zorkrn

#endif
