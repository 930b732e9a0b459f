// logic.h -- the one piece of brain logic every variant of the brain
// benchmarks runs: the Zelko brain text, the same logic as Lua 5.4 and
// LuaJIT scripts, and as plain C++. All variants call the engine's own
// built-in handlers over the same object slots, so their final slots must
// agree word for word.
#pragma once

// Variables: n (word 255), acc (254), k (253).
static const char BRAIN_SOURCE[] =
    "; benchmark brain: arithmetic, if/else, a goto loop, motion and maths calls\r\n"
    "var n\r\n"
    "var acc\r\n"
    "var k\r\n"
    "n = n + 1\r\n"
    "acc = acc + [n * 7] - [n / 3]\r\n"
    "if acc > 100000\r\n"
    "  acc = acc - 100000\r\n"
    "else\r\n"
    "  acc = acc + 3\r\n"
    "endif\r\n"
    "k = 5\r\n"
    "loop:\r\n"
    "k = k - 1\r\n"
    "acc = acc xor k\r\n"
    "if k > 0\r\n"
    "  goto loop\r\n"
    "endif\r\n"
    "gravity(element, 0, -20, 0)\r\n"
    "velocity_update(element)\r\n"
    "spin_update(element)\r\n"
    "rotation_y_add(element, 512)\r\n"
    "signal_set(element, abs(k - 3))\r\n"
    "if position_y(element) < 0\r\n"
    "  position_y_set(element, 0)\r\n"
    "  velocity_y_set(element, 0)\r\n"
    "endif\r\n";

// Lua 5.4: integers and native bitwise operators. `e` is the running slot's
// address, `v` the element's variable table.
static const char LUA54_SOURCE[] =
    "return function(e, v)\n"
    "  local n = v[1] + 1\n"
    "  local acc = v[2] + (n * 7 - n // 3)\n"
    "  if acc > 100000 then acc = acc - 100000 else acc = acc + 3 end\n"
    "  local k = 5\n"
    "  repeat\n"
    "    k = k - 1\n"
    "    acc = acc ~ k\n"
    "  until not (k > 0)\n"
    "  gravity(e, 0, -20, 0)\n"
    "  velocity_update(e)\n"
    "  spin_update(e)\n"
    "  rotation_y_add(e, 512)\n"
    "  signal_set(e, abs(k - 3))\n"
    "  if position_y(e) < 0 then\n"
    "    position_y_set(e, 0)\n"
    "    velocity_y_set(e, 0)\n"
    "  end\n"
    "  v[1] = n; v[2] = acc; v[3] = k\n"
    "end\n";

// LuaJIT (Lua 5.1 language): bit.bxor and math.floor division.
static const char LUAJIT_SOURCE[] =
    "local bxor, floor = bit.bxor, math.floor\n"
    "return function(e, v)\n"
    "  local n = v[1] + 1\n"
    "  local acc = v[2] + (n * 7 - floor(n / 3))\n"
    "  if acc > 100000 then acc = acc - 100000 else acc = acc + 3 end\n"
    "  local k = 5\n"
    "  repeat\n"
    "    k = k - 1\n"
    "    acc = bxor(acc, k)\n"
    "  until not (k > 0)\n"
    "  gravity(e, 0, -20, 0)\n"
    "  velocity_update(e)\n"
    "  spin_update(e)\n"
    "  rotation_y_add(e, 512)\n"
    "  signal_set(e, abs(k - 3))\n"
    "  if position_y(e) < 0 then\n"
    "    position_y_set(e, 0)\n"
    "    velocity_y_set(e, 0)\n"
    "  end\n"
    "  v[1] = n; v[2] = acc; v[3] = k\n"
    "end\n";

// LuaJIT through its FFI, the way users bind C from LuaJIT for speed: the
// same handlers called as C function pointers, the variables in the slot
// words (s[255], s[254], s[253]) as the compiled brain keeps them, and the
// step loop itself in Lua, so the whole run can be one compiled trace. The
// chunk gets the handlers' addresses and the slot block's address.
static const char LUAJIT_FFI_SOURCE[] =
    "local ffi = require('ffi')\n"
    "ffi.cdef[[typedef int32_t (*zelko_handler)(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t);]]\n"
    "local H, base, elements = ...\n"
    "local function h(name) return ffi.cast('zelko_handler', H[name]) end\n"
    "local gravity, velocity_update, spin_update = h('gravity'), h('velocity_update'), h('spin_update')\n"
    "local rotation_y_add, signal_set, abs = h('rotation_y_add'), h('signal_set'), h('abs')\n"
    "local position_y, position_y_set, velocity_y_set = h('position_y'), h('position_y_set'), h('velocity_y_set')\n"
    "local bxor, floor = bit.bxor, math.floor\n"
    "local first = ffi.cast('int32_t*', base)\n"
    "local first_address = tonumber(ffi.cast('intptr_t', first))\n"
    "local function brain(s, e)\n"
    "  local n = s[255] + 1\n"
    "  local acc = s[254] + (n * 7 - floor(n / 3))\n"
    "  if acc > 100000 then acc = acc - 100000 else acc = acc + 3 end\n"
    "  local k = 5\n"
    "  repeat\n"
    "    k = k - 1\n"
    "    acc = bxor(acc, k)\n"
    "  until not (k > 0)\n"
    "  s[255] = n; s[254] = acc; s[253] = k\n"
    "  gravity(s, e, 0, -20, 0, 0)\n"
    "  velocity_update(s, e, 0, 0, 0, 0)\n"
    "  spin_update(s, e, 0, 0, 0, 0)\n"
    "  rotation_y_add(s, e, 512, 0, 0, 0)\n"
    "  signal_set(s, e, abs(s, k - 3, 0, 0, 0, 0), 0, 0, 0)\n"
    "  if position_y(s, e, 0, 0, 0, 0) < 0 then\n"
    "    position_y_set(s, e, 0, 0, 0, 0)\n"
    "    velocity_y_set(s, e, 0, 0, 0, 0)\n"
    "  end\n"
    "end\n"
    "return function(steps)\n"
    "  for step = 1, steps do\n"
    "    for i = 0, elements - 1 do brain(first + 256 * i, first_address + 1024 * i) end\n"
    "  end\n"
    "end\n";

// The built-ins the logic calls, and whether their first argument is an
// element (the scripts pass its index, the handler gets its slot address).
struct logic_builtin { const char* name; int element_first; };
static const logic_builtin LOGIC_BUILTINS[] = {
    {"gravity", 1},  {"velocity_update", 1}, {"spin_update", 1},    {"rotation_y_add", 1},
    {"signal_set", 1}, {"abs", 0},           {"position_y", 1},     {"position_y_set", 1},
    {"velocity_y_set", 1},
};
enum { LOGIC_BUILTIN_COUNT = sizeof LOGIC_BUILTINS / sizeof LOGIC_BUILTINS[0] };
