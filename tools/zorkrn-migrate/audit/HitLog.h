// HitLog.h - a log that the run-time hits go to besides the listing and the
// report (the SARIF log of --sarif). The audit hands each file's reported
// hits over on the thread that migrated it, as items of the log, and the
// items of the files in selection order on the reporting thread.
#ifndef ZORKRN_MIGRATE_HITLOG_H
#define ZORKRN_MIGRATE_HITLOG_H

#include "Checks.h"
#include "audit/RiskyHits.h"

#include <string>
#include <string_view>
#include <vector>

namespace zorkrn_migrate {

// A reported hit with the severity it ended up with (--strict, --fatal).
struct LoggedHit {
    const RiskyHit* _pHit;
    Severity _Level;
};

class HitLog {
public:
    virtual ~HitLog() = default;
    // Appends to ioItems the hits iHits of the file iPath, whose text is
    // iSource, in text order. Thread-safe.
    virtual void AppendFileHits(const std::string& iPath, std::string_view iSource,
                                const std::vector<LoggedHit>& iHits, std::string& ioItems) const = 0;
    // Takes the items of one file, the files in selection order.
    virtual void AddResults(const std::string& iItems) = 0;
};

}  // namespace zorkrn_migrate

#endif
