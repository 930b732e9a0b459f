// fixedmem.cpp -- blocks mapped at fixed addresses, with a fallback.
#include "platform/fixedmem.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

static int32_t fixedmem_refused;  // blocks that did not get their place

void* fixedmem_map(uint32_t address, uint32_t bytes, int32_t writable, const char* name) {
  int prot = writable ? PROT_READ | PROT_WRITE : PROT_NONE;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
  void* want = (void*)(uintptr_t)address;
  void* p = mmap(want, bytes, prot, flags | MAP_FIXED_NOREPLACE, -1, 0);
  if (p == want) return p;
  int why = errno;
  if (p != MAP_FAILED) munmap(p, bytes);  // a kernel that took the address as a hint only
  p = mmap(nullptr, bytes, prot, flags, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  ++fixedmem_refused;
  fprintf(stderr, "MEMORY: the %s could not be placed at 0x%08X (%s); it lies at 0x%08X, so element addresses may differ between runs\n",
          name, (unsigned)address, strerror(why), (unsigned)(uintptr_t)p);
  return p;
}

int32_t fixedmem_all_placed(void) { return fixedmem_refused == 0; }
