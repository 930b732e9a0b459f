// rows_test.cpp -- every row of the built-in table points at a real handler:
// each handler address is looked up in this program's own symbol table and
// must name a function of a family, never a placeholder that answers 0.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <map>
#include <string>

#include "brain/builtins/builtins.h"

namespace {

// Function symbols of this program by their offset from its load address.
std::map<uintptr_t, std::string> own_functions() {
  std::map<uintptr_t, std::string> names;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return names;
  self[n] = 0;
  FILE* p = popen(("nm --defined-only '" + std::string(self) + "' 2>/dev/null").c_str(), "r");
  if (!p) return names;
  char line[1024];
  while (fgets(line, sizeof line, p)) {
    unsigned long at = 0;
    char kind = 0, name[900];
    if (sscanf(line, "%lx %c %899s", &at, &kind, name) == 3 && (kind == 'T' || kind == 't'))
      names[(uintptr_t)at] = name;
  }
  pclose(p);
  return names;
}

TEST(BuiltinRows, EveryRowCallsAFamilyHandler) {
  std::map<uintptr_t, std::string> names = own_functions();
  ASSERT_FALSE(names.empty()) << "nm could not read this program";
  Dl_info info;
  ASSERT_TRUE(dladdr((void*)&own_functions, &info));
  uintptr_t base = (uintptr_t)info.dli_fbase;
  // A program linked at a fixed address lists absolute addresses.
  if (names.count((uintptr_t)&own_functions - base) == 0) base = 0;
  for (int r = 0; r < BUILTIN_COUNT; ++r) {
    ASSERT_NE(BUILTINS[r].handler, nullptr) << BUILTINS[r].descriptor;
    auto it = names.find((uintptr_t)BUILTINS[r].handler - base);
    ASSERT_NE(it, names.end()) << BUILTINS[r].descriptor << ": handler is no function";
    // Plain or mangled, the symbol holds the function's source name.
    EXPECT_EQ(it->second.find("pending_"), std::string::npos) << BUILTINS[r].descriptor << " -> " << it->second;
  }
}

}  // namespace
