// state_elements.cpp -- addressing and finding elements, their aspect kind,
// and running another element's brain at once.
#include <string.h>

#include "brain/builtins/builtins.h"
#include "brain/builtins/motion.h"
#include "brain/builtins/state.h"
#include "brain/compiler.h"
#include "core/engine.h"
#include "project/project.h"
#include "project/slot.h"

static int32_t address_of(int32_t index) {
  return (int32_t)(uintptr_t)(BLOCKS.slots + index * SLOT_WORDS);
}

static int32_t last_index(void) {
  int32_t n = project_element_count();
  if (n > MAX_ELEMENTS) n = MAX_ELEMENTS;
  return n > 0 ? n - 1 : 0;
}

int32_t state_element_index(int32_t*, int32_t e, int32_t n, int32_t, int32_t, int32_t) {
  return (int32_t)((uint32_t)e + (uint32_t)n * SLOT_BYTES);
}

int32_t state_first_element(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return address_of(0);
}

int32_t state_last_element(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return address_of(last_index());
}

int32_t state_element_id(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_ID];
}

int32_t state_element_id_set(int32_t*, int32_t e, int32_t v, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_ID] = v;
  return v;
}

// Mode 1 any, 2 only off, 3 only on (sign removed); anything else matches none.
static int32_t mode_matches(const int32_t* s, int32_t mode) {
  if (mode == 1) return 1;
  if (mode == 2) return !(s[W_STATUS] & STATUS_ON);
  if (mode == 3) return (s[W_STATUS] & STATUS_ON) != 0;
  return 0;
}

// The search of element_find and machine_element_find: from start (not
// included) in the direction of mode's sign, the end slot of that direction
// never a candidate. machine < 0 means any owner. Returns the n-th match.
static int32_t find_from(int32_t start, int32_t mask, int32_t n, int32_t mode, int32_t machine) {
  int32_t index = slot_index(start);
  if (index < 0 || mode == 0) return 0;
  int32_t step = mode > 0 ? 1 : -1;
  int32_t kind = mode > 0 ? mode : (mode == INT32_MIN ? 0 : -mode);
  int32_t last = last_index();
  for (int32_t i = index + step;; i += step) {
    if (step > 0 && i >= last) return 0;
    if (step < 0 && i <= 0) return 0;
    const int32_t* s = BLOCKS.slots + i * SLOT_WORDS;
    if (!(s[W_ID] & mask) || !mode_matches(s, kind)) continue;
    if (machine >= 0 && s[W_OWNER] != machine) continue;
    if (--n == 0) return address_of(i);
  }
}

int32_t state_element_find(int32_t*, int32_t start, int32_t mask, int32_t n, int32_t mode, int32_t) {
  if (n <= 0) return start;
  return find_from(start, mask, n, mode, -1);
}

int32_t state_machine_element_find(int32_t*, int32_t start, int32_t mask, int32_t m, int32_t mode,
                                   int32_t) {
  if (m < 0) return 0;  // no element is owned by a negative machine number
  return find_from(start, mask, 1, mode, m);
}

int32_t state_random_element(int32_t*, int32_t e, int32_t mask, int32_t, int32_t, int32_t) {
  int32_t count = project_element_count();
  if (count > MAX_ELEMENTS) count = MAX_ELEMENTS;
  int32_t found = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t* s = BLOCKS.slots + i * SLOT_WORDS;
    if (address_of(i) != e && (s[W_STATUS] & STATUS_ON) && (s[W_ID] & mask)) ++found;
  }
  if (found == 0) return 0;
  int32_t k = motion_random(1, found);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t* s = BLOCKS.slots + i * SLOT_WORDS;
    if (address_of(i) != e && (s[W_STATUS] & STATUS_ON) && (s[W_ID] & mask) && --k == 0)
      return address_of(i);
  }
  return 0;
}

int32_t state_type(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  static const char* const TAGS[] = {"d30.", "d3a.", "d3b.", "d3e.", "d3f.", "d3g.",
                                     "d3h.", "d3i.", "d3l.", "d3v.", "d3m.", "d3x."};
  uint32_t at = (uint32_t)slot_checked(e)[W_INSTANCE];
  uint32_t base = (uint32_t)(uintptr_t)BLOCKS.instances;
  if (!BLOCKS.instances || at < base || at - base > BLOCK_INSTANCES - 4) return -1;
  const void* tag = (const void*)(uintptr_t)at;
  for (int32_t k = 0; k < (int32_t)(sizeof TAGS / sizeof TAGS[0]); ++k)
    if (memcmp(tag, TAGS[k], 4) == 0) return k;
  return -1;
}

// Calls compiled brain code with EDI = slot, all registers saved and the
// stack aligned to 16; returns what the brain left in EAX (the pushal frame
// keeps EAX at offset 28, where popal reloads it from).
extern "C" int32_t state_brain_enter_value(int32_t* slot, uint32_t entry);
asm(R"(
        .text
        .globl  state_brain_enter_value
        .type   state_brain_enter_value, @function
state_brain_enter_value:
        push    %ebp
        mov     %esp, %ebp
        pushal
        mov     8(%ebp), %edi
        mov     12(%ebp), %eax
        and     $-16, %esp
        call    *%eax
        lea     -32(%ebp), %esp
        mov     %eax, 28(%esp)
        popal
        pop     %ebp
        ret
        .size   state_brain_enter_value, .-state_brain_enter_value
)");

int32_t state_execute(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  int32_t index = slot_index(e);
  if (index < 0) return 0;
  int32_t* s = BLOCKS.slots + index * SLOT_WORDS;
  uint32_t entry = (uint32_t)s[W_BRAIN];
  if (!brain_entry_valid(entry)) return 0;
  // A brain that executes itself (or a ring of brains) would recurse until
  // the stack ran out; beyond the depth limit execute gives 0 instead.
  if (RUNCTL.execute_depth >= EXECUTE_DEPTH_MAX) return 0;
  RUNCTL.execute_depth++;
  int32_t result = state_brain_enter_value(s, entry);
  RUNCTL.execute_depth--;
  return result;
}
