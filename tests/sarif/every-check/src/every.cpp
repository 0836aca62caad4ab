#include "ZORBody.h"
#include "ZORThread/parts.h"
#include "gen.def"
#include "log.h"

// A ZORBody named in a comment.
const char* name = "ZORBody";
ZORBody* body = new ZORBody;
auto* list = new Sequence;
int all = List::AppendAll();
auto thread = CreateThread();
int level = LOG(WARNING);
ZORBody* café = new ZORBody;  // "é"
