// MYXCOREExport.h - symbol export macro of the foundation library MYXCORE.
#ifndef MYXCORE_EXPORT_H
#define MYXCORE_EXPORT_H

// The library is built with hidden visibility; only what carries this macro
// is exported from libMYXCORE.so.
#define MYXCORE_API __attribute__((visibility("default")))

#endif
