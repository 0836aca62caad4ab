// LeftContextSet.h - the contexts --leave names (audit/LeftContexts.h
// takes their replacements back out).
#ifndef ZORKRN_MIGRATE_LEFTCONTEXTSET_H
#define ZORKRN_MIGRATE_LEFTCONTEXTSET_H

namespace zorkrn_migrate {

enum class CodeContext;  // audit/CodeLexer.h

struct LeftContexts {
    bool _Comments = false;
    bool _Strings = false;  // string and character literals, raw strings too
    bool _Includes = false;

    bool Any() const { return _Comments || _Strings || _Includes; }
    bool Leaves(CodeContext iContext) const;
};

}  // namespace zorkrn_migrate

#endif
