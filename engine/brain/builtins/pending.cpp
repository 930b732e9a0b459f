// pending.cpp -- definitions of the pending handlers: each returns 0 until
// its family replaces the table row (see pending_list.h).
#include "brain/builtins/pending.h"

#define PENDING_HANDLER(name) \
  int32_t pending_##name(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
#include "brain/builtins/pending_list.h"
#undef PENDING_HANDLER
