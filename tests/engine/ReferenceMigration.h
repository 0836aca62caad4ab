// ReferenceMigration.h - the text migration written the plain way, a word at
// a time through the exported cursor operations and lookups, against which
// the engine's output is compared.
#ifndef ZORKRN_TESTS_REFERENCEMIGRATION_H
#define ZORKRN_TESTS_REFERENCEMIGRATION_H

class ZORSysSimpleHashTable;

namespace engine_test {

// The same arguments and the same calls of iOutput as MigrateToItf.
void ReferenceMigrateToItf(const char* iText, const ZORSysSimpleHashTable& iNoSubstHTab,
                           const ZORSysSimpleHashTable& iSubstHTab, void (*iOutput)(const char*, int),
                           unsigned char iProtectedMode, unsigned char iAlwaysOutput);

}  // namespace engine_test

#endif
