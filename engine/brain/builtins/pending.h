// pending.h -- handlers of built-ins whose family is not written yet: each
// returns 0. brain/builtins/pending.cpp holds the one list of them.
#pragma once
#include <stdint.h>

#define PENDING_HANDLER(name) \
  int32_t pending_##name(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
#include "brain/builtins/pending_list.h"
#undef PENDING_HANDLER
