// MigrateToItf.cpp - the exported entry point of the text migration.
#include "MigrationRun.h"
#include "ZORKRNItfTextUtilities.h"

// Migrates one text through a MigrationRun and hands the result to iOutput piece by piece. The
// plain form is the traced one with a null trace function. Without iAlwaysOutput, a text in which
// nothing is replaced gives no output call at all.
void MigrateToItf(const char* iText, const ZORSysSimpleHashTable& iNoSubstHTab,
                  const ZORSysSimpleHashTable& iSubstHTab, void (*iOutput)(const char*, int),
                  unsigned char iProtectedMode, unsigned char iAlwaysOutput)
{
    MigrateToItfWithTrace(iText, iNoSubstHTab, iSubstHTab, iOutput, iProtectedMode, iAlwaysOutput, nullptr,
                          nullptr);
}

void MigrateToItfWithTrace(const char* iText, const ZORSysSimpleHashTable& iNoSubstHTab,
                           const ZORSysSimpleHashTable& iSubstHTab, void (*iOutput)(const char*, int),
                           unsigned char iProtectedMode, unsigned char iAlwaysOutput,
                           ZORKRNTraceFunction iTrace, void* ioContext)
{
    zorkrn::MigrationRun run(iText, iNoSubstHTab, iSubstHTab, iOutput, iProtectedMode);
    run.SetTrace(iTrace, ioContext);
    run.Scan();
    // Comes after Scan, because it hands over the text from the flush position that the last
    // replacement left.
    run.HandOverRest(iAlwaysOutput != 0);
}
