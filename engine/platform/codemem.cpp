// codemem.cpp -- the brain code area mapping and the division-fault handler.
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <ucontext.h>

#include "platform/codemem.h"
#include "platform/fixedmem.h"

// Protection works on whole pages, so the size is rounded up to one; 8 MB is exactly 2048 pages
// and stays unchanged.
enum { PAGE = 4096, AREA_MAPPED = (CODE_AREA_BYTES + PAGE - 1) / PAGE * PAGE };
static_assert(FIXED_CODE + AREA_MAPPED + 2ull * PAGE <= FIXED_END, "the code area outgrows its fixed range");

static struct {
  uint8_t* area;            // first byte of the code area, 0 until mapped
  int32_t writable;         // 1 while PROT_READ|PROT_WRITE
  int32_t handler_installed;
  volatile uint32_t faults; // division faults recovered
  struct sigaction previous;
} CODEMEM;

uint8_t* codemem_area(void) {
  if (CODEMEM.area) return CODEMEM.area;
  // Guard page, area, guard page: a stray write past either end faults.
  void* p = fixedmem_map(FIXED_CODE, AREA_MAPPED + 2 * PAGE, 0, "brain code area");
  if (!p) return nullptr;
  uint8_t* area = (uint8_t*)p + PAGE;
  // The whole mapping starts inaccessible; opening only the middle leaves the page on either side
  // as a guard.
  if (mprotect(area, AREA_MAPPED, PROT_READ | PROT_WRITE) != 0) return nullptr;
  CODEMEM.area = area;
  CODEMEM.writable = 1;
  codemem_fault_handler_install();
  return area;
}

void codemem_writable(void) {
  if (!codemem_area()) return;
  mprotect(CODEMEM.area, AREA_MAPPED, PROT_READ | PROT_WRITE);
  CODEMEM.writable = 1;
}

void codemem_executable(void) {
  if (!codemem_area()) return;
  mprotect(CODEMEM.area, AREA_MAPPED, PROT_READ | PROT_EXEC);
  CODEMEM.writable = 0;
}

int32_t codemem_is_writable(void) { return CODEMEM.writable; }

// Does nothing while the area is unmapped or writable, so a hold never disturbs compiling. The
// writable flag stays 0 throughout the hold.
void codemem_hold(int32_t hold) {
  if (!CODEMEM.area || CODEMEM.writable) return;
  mprotect(CODEMEM.area, AREA_MAPPED, hold ? PROT_READ : PROT_READ | PROT_EXEC);
}

uint32_t codemem_division_faults(void) { return CODEMEM.faults; }

static void division_fault(int sig, siginfo_t* info, void* context) {
  ucontext_t* uc = (ucontext_t*)context;
  greg_t* r = uc->uc_mcontext.gregs;
  uint8_t* ip = (uint8_t*)(uintptr_t)r[REG_EIP];
  uint8_t* area = CODEMEM.area;
  // The range test comes first, so both opcode bytes are known to lie inside the area before they
  // are read.
  if (area && ip >= area && ip + 2 <= area + CODE_AREA_BYTES && ip[0] == 0xF7 &&
      ip[1] == 0xF9) {
    // idiv ecx: zero divisor gives 0; INT_MIN / -1 gives INT_MIN (wraps).
    r[REG_EAX] = (r[REG_ECX] == 0) ? 0 : (greg_t)(int32_t)0x80000000;
    r[REG_EDX] = 0;
    // Steps over the two-byte instruction; returning without this would run the same division
    // again and fault forever.
    r[REG_EIP] += 2;
    CODEMEM.faults++;
    return;
  }
  // Not ours: hand it on as the previous disposition would.
  if (CODEMEM.previous.sa_flags & SA_SIGINFO) {
    if (CODEMEM.previous.sa_sigaction) { CODEMEM.previous.sa_sigaction(sig, info, context); return; }
  } else if (CODEMEM.previous.sa_handler != SIG_DFL && CODEMEM.previous.sa_handler != SIG_IGN &&
             CODEMEM.previous.sa_handler) {
    CODEMEM.previous.sa_handler(sig);
    return;
  }
  // With the default action restored, the raised signal ends the process.
  signal(SIGFPE, SIG_DFL);
  raise(SIGFPE);
}

void codemem_fault_handler_install(void) {
  if (CODEMEM.handler_installed) return;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = division_fault;
  // SA_SIGINFO supplies the register context that division_fault edits. SA_NODEFER leaves SIGFPE
  // unblocked inside the handler, so its final raise acts at once.
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  // Installing twice would record division_fault as its own predecessor, and a foreign fault would
  // then recurse; the flag prevents that.
  if (sigaction(SIGFPE, &sa, &CODEMEM.previous) == 0) CODEMEM.handler_installed = 1;
}
