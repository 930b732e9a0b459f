// build_test.cpp -- the debug build of a brain: the same code as the normal
// build once its hooks are taken out and the jumps and calls re-based, the
// line map that says where the hooks stand.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "../brain/brain_support.h"
#include "brain/linemap.h"
#include "debugger/debug.h"
#include "platform/codemem.h"

namespace {

struct build {
  compiled c;
  std::vector<LineMapLine> lines;
};

build compile_build(const std::string& source, bool debug) {
  LINEMAP.debug_build = debug;
  LINEMAP.recording = 1;
  build b;
  b.c = compile_text(source);
  b.lines.assign(LINEMAP.current.lines, LINEMAP.current.lines + LINEMAP.current.line_count);
  LINEMAP.debug_build = LINEMAP.recording = 0;
  return b;
}

uint32_t rd32(const bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The debug code with its hooks taken out and every rel32 of E8, E9 and
// 0F 84 re-based by the shifts the line map gives.
bytes strip_and_rebase(const build& d, const bytes& normal) {
  std::vector<uint32_t> hooks;
  for (const LineMapLine& l : d.lines) hooks.push_back(l.offset);
  auto shift = [&](uint32_t at) {
    uint32_t s = 0;
    for (uint32_t h : hooks) s += h + LINEMAP_HOOK_BYTES <= at ? LINEMAP_HOOK_BYTES : 0;
    return s;
  };
  bytes out;
  std::vector<uint32_t> origin;  // debug offset of every byte kept
  for (uint32_t at = 0; at < d.c.code.size();) {
    bool hook = false;
    for (uint32_t h : hooks) hook |= h == at;
    if (hook) { at += LINEMAP_HOOK_BYTES; continue; }
    out.push_back(d.c.code[at]);
    origin.push_back(at++);
  }
  for (size_t q = 1; q + 4 <= out.size(); ++q) {
    bool field = out[q - 1] == 0xE8 || out[q - 1] == 0xE9 || (q >= 2 && out[q - 2] == 0x0F && out[q - 1] == 0x84);
    if (!field || q + 4 > normal.size() || rd32(out, q) == rd32(normal, q)) continue;
    uint32_t after = origin[q] + 4, rel = rd32(out, q);
    uint32_t target = after + rel;  // within the brain when it lands inside it
    uint32_t rebased = target <= d.c.code.size() ? (target - shift(target)) - (after - shift(after))
                                                 : rel + shift(after);
    for (int k = 0; k < 4; ++k) out[q + k] = (uint8_t)(rebased >> (8 * k));
  }
  return out;
}

TEST(DebugBuild, WithoutItsHooksItIsTheNormalBuild) {
  const char* brains[] = {
      "var a=0\nvar b=0\n\na = 5\nif a > 2\n  b = a + 3\nelse\n  b = -a\nendif\n",
      // loops through labels both ways, nested ifs, calls, a string instruction
      "var n=0 ; counter\nuserint limit=3\ntop:\nn = n + 1\nif n < limit\n  if n = 2\n    goto skip\n"
      "  endif\n  position_x_set(element, n * 512)\nendif\nskip:\nglobals_save(\"g.txt\")\n"
      "if n < 10\ngoto top\nend if\n",
      "position_y_set(element, position_y(element) + 1)\n\n\nx:\n",
  };
  for (const char* source : brains) {
    build normal = compile_build(source, false);
    build debug = compile_build(source, true);
    ASSERT_TRUE(normal.c.ok && debug.c.ok) << normal.c.message << debug.c.message;
    ASSERT_EQ(normal.lines.size(), debug.lines.size());
    // Every mapped line starts with its hook: mov eax, line; call the stub.
    uint32_t stub = (uint32_t)(uintptr_t)BRAINC.area + CODE_AREA_BYTES - LINEMAP_STUB_BYTES;
    for (size_t i = 0; i < debug.lines.size(); ++i) {
      uint32_t at = debug.lines[i].offset;
      EXPECT_EQ(debug.c.code[at], 0xB8);
      EXPECT_EQ(rd32(debug.c.code, at + 1), (uint32_t)debug.lines[i].line);
      EXPECT_EQ(debug.c.code[at + 5], 0xE8);
      EXPECT_EQ(debug.c.entry + at + 10 + rd32(debug.c.code, at + 6), stub);
      // The normal map's offsets are the debug ones less the hooks before.
      EXPECT_EQ(normal.lines[i].offset, at - LINEMAP_HOOK_BYTES * i);
      EXPECT_EQ(normal.lines[i].line, debug.lines[i].line);
    }
    EXPECT_EQ(hex_of(strip_and_rebase(debug, normal.c.code)), hex_of(normal.c.code)) << source;
  }
}

// The debug build runs to the same values, with the stub returning at once
// and with every line passing through the debugger (traced).
TEST(DebugBuild, RunsLikeTheNormalBuildThroughTheHooks) {
  const std::string source =
      "var n=0\nvar s=0\nvar k=0\ntop:\nn = n + 1\nif n < 20\n  k = [n * 7] / 3\n  s = s + k - n\n"
      "  goto top\nendif\nposition_x_set(element, s)\n";
  int32_t expected[4] = {0};
  for (int pass = 0; pass < 3; ++pass) {
    LINEMAP.debug_build = LINEMAP.recording = pass > 0;
    compiled c = compile_text(source);
    LINEMAP.debug_build = LINEMAP.recording = 0;
    brain_compile_end();
    ASSERT_TRUE(c.ok) << c.message;
    FILE* log = tmpfile();
    DEBUG.log = log;
    DEBUG.trace[0] = pass == 2;
    debug_flag_update();
    int32_t* slot = slot_of(0);
    memset(slot, 0, SLOT_WORDS * 4);
    slot[W_BRAIN] = (int32_t)c.entry;
    brain_call(0);
    int32_t got[4] = {var_of(slot, 0), var_of(slot, 1), var_of(slot, 2), slot[W_POS_X]};
    if (pass == 0) memcpy(expected, got, sizeof got);
    else for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], expected[k]) << "pass " << pass;
    rewind(log);
    char line[200];
    int traced = 0;
    while (fgets(line, sizeof line, log)) traced += strstr(line, " trace") != nullptr;
    // 19 rounds of five lines, the last round's two, the call
    EXPECT_EQ(traced, pass == 2 ? 19 * 5 + 2 + 1 : 0) << "pass " << pass;
    fclose(log);
    DEBUG.log = nullptr;
    DEBUG.trace[0] = 0;
    debug_flag_update();
  }
  EXPECT_EQ(expected[0], 20);
}

// A brain that fits the code area only without its hooks says so.
TEST(DebugBuild, CodeAreaFullOnlyInTheDebugBuild) {
  std::string big = "var x=0\n";
  for (int i = 0; i < CODE_AREA_BYTES / 16; ++i) big += "x = 1\n";  // 12 bytes a line, 22 with the hook
  build normal = compile_build(big, false);
  EXPECT_TRUE(normal.c.ok) << normal.c.message;
  build debug = compile_build(big, true);
  EXPECT_FALSE(debug.c.ok);
  EXPECT_NE(debug.c.message.find("|Brain code area full in the debug build!"), std::string::npos)
      << debug.c.message;
  std::string huge = "var x=0\n";
  for (int i = 0; i < CODE_AREA_BYTES / 11; ++i) huge += "x = 1\n";  // too big for both
  debug = compile_build(huge, true);
  EXPECT_NE(debug.c.message.find("|Brain code area full!"), std::string::npos) << debug.c.message;
}

}  // namespace
