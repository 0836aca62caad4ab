// MigrationTables.cpp - parameter files to migration tables.
#include "MigrationTables.h"

#include "ZORKRNItfTextUtilities.h"
#include "ZORKRNLetterAndItf.h"
#include "ZORKRNReplaceParamReader.h"
#include "ZORKRNWordToReplace.h"
#include "ZORSysSimpleHashTable.h"

namespace zorkrn_migrate {

namespace {

std::string JoinedNames(const std::vector<std::string>& iPaths) {
    std::string names;
    for (const std::string& path : iPaths) names += (names.empty() ? "" : ", ") + path;
    return names;
}

}  // namespace

MigrationTables LoadMigrationTables(const std::vector<std::string>& iParamFiles,
                                    bool iProtectedMode) {
    // Kept reachable for the whole process: the records hang in the tables.
    static auto* substs = new ZORSysSimpleHashTable(0, ZORKRNWordToReplace::SimpleHash,
                                                    ZORKRNWordToReplace::SimpleCompare);
    static auto* noSubsts = new ZORSysSimpleHashTable(0, ZORKRNLetterAndItf::SimpleHash,
                                                      ZORKRNLetterAndItf::SimpleCompare);
    ZORKRNReplaceParamReader reader(iParamFiles.front().c_str(), *substs);
    for (const std::string& path : iParamFiles) {
        // The receiver names its file in its messages: the one being read.
        reader._ParamFileName = path.c_str();
        ReadParamFile(path.c_str(), reader);
    }
    reader._ParamFileName = JoinedNames(iParamFiles).c_str();
    reader.FillLetterNotToSubstHTab(*noSubsts);
    return {noSubsts, substs, static_cast<unsigned char>(iProtectedMode ? 1 : 0)};
}

}  // namespace zorkrn_migrate
