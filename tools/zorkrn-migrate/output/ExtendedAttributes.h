// ExtendedAttributes.h - an in-place rewrite keeps the extended attributes
// (ACLs among them) of the file it replaces.
#ifndef ZORKRN_MIGRATE_EXTENDEDATTRIBUTES_H
#define ZORKRN_MIGRATE_EXTENDEDATTRIBUTES_H

#include <string>

namespace zorkrn_migrate {

// Gives the file open as iFd exactly the extended attributes of the file at
// iPath: its own (inherited, e.g. a folder's default ACL) are removed, the
// original's copied. Returns 0, or the errno of the failure with the
// attribute's name in oName. A file system without extended attributes has
// none to keep.
int CopyExtendedAttributes(const std::string& iPath, int iFd, std::string& oName);

}  // namespace zorkrn_migrate

#endif
