// Mode.h - what a run does with the files it migrates.
#ifndef ZORKRN_MIGRATE_MODE_H
#define ZORKRN_MIGRATE_MODE_H

namespace zorkrn_migrate {

enum class Mode {
    Preview,    // unified diff on standard output, nothing written
    InPlace,    // -i
    OutputDir,  // -o DIR
    Check,      // --check
    Stdout,     // --stdout
};

// The preview and --check only tell what a run would change.
inline bool WritesNothing(Mode iMode) { return iMode == Mode::Preview || iMode == Mode::Check; }

}  // namespace zorkrn_migrate

#endif
