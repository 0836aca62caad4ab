// ReportPlace.h - where --report and --sarif may write: never a folder, a
// source, a parameter file or the list of files, nor standard output where
// the run prints there itself, nor the same file for both.
#ifndef ZORKRN_MIGRATE_REPORTPLACE_H
#define ZORKRN_MIGRATE_REPORTPLACE_H

#include "Options.h"

#include <string>

namespace zorkrn_migrate {

// Why the report or the SARIF log may not be written at its path, found
// before anything is read or written (a usage error); empty when they may,
// or without either.
std::string ReportPlaceProblem(const Options& iOptions);

}  // namespace zorkrn_migrate

#endif
