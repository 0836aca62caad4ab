// SubstLookup.h - the lookup of a substitution chain by a key given as a
// pointer and a length, for callers that meet the key inside a larger text.
#ifndef ZORKRN_SUBSTLOOKUP_H
#define ZORKRN_SUBSTLOOKUP_H

#include <cstddef>

class ZORKRNWordToReplace;
class ZORSysSimpleHashTable;

namespace zorkrn {

// The head of the chain whose _Keyword1 equals the iLength characters at
// iKeyword1, or null. Sets ZORKRNWordToReplace::_pKeyword1CriteriaAddr for
// the one Locate call and resets it to null.
ZORKRNWordToReplace* FindFirstWordToReplace(const char* iKeyword1, std::size_t iLength,
                                            const ZORSysSimpleHashTable& iSubstHTab);

}  // namespace zorkrn

#endif
