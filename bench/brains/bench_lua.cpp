// bench_lua.cpp -- the brain benchmarks' logic as Lua scripts (Lua 5.4, or
// LuaJIT when built with BENCH_LUAJIT), calling the engine's built-in
// handlers registered as C functions over the same slots.
#include <stdio.h>
#include <string.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/engine.h"
#include "harness.h"
#include "logic.h"

#ifdef BENCH_LUAJIT
static const char* const VARIANT = "luajit";
static const char* const SOURCE = LUAJIT_SOURCE;
#else
static const char* const VARIANT = "lua54";
static const char* const SOURCE = LUA54_SOURCE;
#endif

// Every registered built-in: upvalue 1 is the handler, upvalue 2 whether
// argument 1 is an element. Scripts pass an element as its index (turned
// into its slot address here, so LuaJIT's numbers never carry a 32-bit
// address), every other argument as an integer. The running element is
// running_slot, set before each brain runs.
static int32_t* running_slot;

static int call_builtin(lua_State* L) {
  builtin_handler h = (builtin_handler)lua_touserdata(L, lua_upvalueindex(1));
  int element_first = (int)lua_tointeger(L, lua_upvalueindex(2));
  int32_t a[5] = {0, 0, 0, 0, 0};
  int n = lua_gettop(L);
  for (int i = 0; i < n && i < 5; ++i) a[i] = (int32_t)lua_tointeger(L, i + 1);
  if (element_first) a[0] = (int32_t)(uintptr_t)bench_slot(a[0]);
  lua_pushinteger(L, h(running_slot, a[0], a[1], a[2], a[3], a[4]));
  return 1;
}

static void run_execution(lua_State* L, int round) {
  if (luaL_loadstring(L, SOURCE) || lua_pcall(L, 0, 1, 0)) {
    fprintf(stderr, "bench: %s\n", lua_tostring(L, -1));
    exit(1);
  }
  int brain = luaL_ref(L, LUA_REGISTRYINDEX);
  {
    bench_reset_slots();
    // Per-element variable tables {n, acc, k}.
    int vars[BENCH_ELEMENTS];
    for (int i = 0; i < BENCH_ELEMENTS; ++i) {
      lua_createtable(L, 3, 0);
      for (int k = 1; k <= 3; ++k) {
        lua_pushinteger(L, 0);
        lua_rawseti(L, -2, k);
      }
      vars[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    double t0 = bench_now();
    for (int step = 0; step < BENCH_STEPS; ++step)
      for (int i = 0; i < BENCH_ELEMENTS; ++i) {
        running_slot = bench_slot(i);
        lua_rawgeti(L, LUA_REGISTRYINDEX, brain);
        lua_pushinteger(L, i);
        lua_rawgeti(L, LUA_REGISTRYINDEX, vars[i]);
        if (lua_pcall(L, 2, 0, 0)) {
          fprintf(stderr, "bench: %s\n", lua_tostring(L, -1));
          exit(1);
        }
      }
    double t = bench_now() - t0;
    // The variables go into the slot words the compiled brain uses.
    for (int i = 0; i < BENCH_ELEMENTS; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, vars[i]);
      for (int k = 1; k <= 3; ++k) {
        lua_rawgeti(L, -1, k);
        bench_slot(i)[256 - k] = (int32_t)lua_tointeger(L, -1);
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
      luaL_unref(L, LUA_REGISTRYINDEX, vars[i]);
    }
    bench_report("exec", VARIANT, t, bench_checksum(), "", round);
  }
}

#ifdef BENCH_LUAJIT
// The FFI variant: the chunk returns a function that runs a number of steps
// of every element's brain by itself.
static void run_execution_ffi(lua_State* L, int round) {
  if (luaL_loadstring(L, LUAJIT_FFI_SOURCE)) {
    fprintf(stderr, "bench: %s\n", lua_tostring(L, -1));
    exit(1);
  }
  lua_createtable(L, 0, LOGIC_BUILTIN_COUNT);
  for (int i = 0; i < LOGIC_BUILTIN_COUNT; ++i) {
    lua_pushlightuserdata(L, (void*)bench_builtin(LOGIC_BUILTINS[i].name));
    lua_setfield(L, -2, LOGIC_BUILTINS[i].name);
  }
  lua_pushlightuserdata(L, (void*)bench_slot(0));
  lua_pushinteger(L, BENCH_ELEMENTS);
  if (lua_pcall(L, 3, 1, 0)) {
    fprintf(stderr, "bench: %s\n", lua_tostring(L, -1));
    exit(1);
  }
  bench_reset_slots();
  double t0 = bench_now();
  lua_pushinteger(L, BENCH_STEPS);
  if (lua_pcall(L, 1, 0, 0)) {
    fprintf(stderr, "bench: %s\n", lua_tostring(L, -1));
    exit(1);
  }
  bench_report("exec", "luajit_ffi", bench_now() - t0, bench_checksum(), "", round);
}
#endif

static void run_compilation(lua_State* L, int round) {
  const int brains = 200, lines = 500;
  std::vector<std::string> corpus = bench_corpus_lua(brains, lines,
#ifdef BENCH_LUAJIT
                                                     true
#else
                                                     false
#endif
  );
  double t0 = bench_now();
  for (auto& s : corpus) {
    if (luaL_loadbuffer(L, s.data(), s.size(), "corpus")) {
      fprintf(stderr, "bench: %s\n", lua_tostring(L, -1));
      exit(1);
    }
    lua_pop(L, 1);
  }
  double t = bench_now() - t0;
  char extra[160];
  snprintf(extra, sizeof extra, "brains_per_s=%.0f lines_per_s=%.0f seconds_per_line=%.3g", brains / t,
           brains * (double)(lines + 2) / t, t / (brains * (double)(lines + 2)));
  bench_report("compile", VARIANT, t, 0, extra, round);
}

int main(int argc, char** argv) {
  bench_setup();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (int i = 0; i < LOGIC_BUILTIN_COUNT; ++i) {
    lua_pushlightuserdata(L, (void*)bench_builtin(LOGIC_BUILTINS[i].name));
    lua_pushinteger(L, LOGIC_BUILTINS[i].element_first);
    lua_pushcclosure(L, call_builtin, 2);
    lua_setglobal(L, LOGIC_BUILTINS[i].name);
  }
  const int round = bench_round();
#ifdef BENCH_LUAJIT
  // The two LuaJIT bindings in turns, odd rounds with the C API first.
  if (round % 2) run_execution(L, round), run_execution_ffi(L, round);
  else run_execution_ffi(L, round), run_execution(L, round);
#else
  run_execution(L, round);
#endif
  run_compilation(L, round);
  lua_close(L);
  return 0;
}
