// compiler.h -- the brain compiler: every element's brain into IA-32 code in
// the code area, entry addresses in slot word 21, and the call into a
// compiled brain.
//
// A compiled brain runs with EDI = its element's slot; variables are slot
// words 255 downwards (byte offsets 1020, 1016, ...); intermediate values
// live in BRAIN_TEMPS; built-ins are called through brain/thunk.S.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum {
  BRAIN_TEMP_COUNT = 1024,     // temporaries per statement
  BRAIN_LABEL_MAX = 102,       // labels per brain
  BRAIN_CONTROL_DEPTH = 1024,  // if/else nesting entries
  BRAIN_VARIABLE_MAX = 127,    // declarations per brain
  BRAIN_LITERAL_BYTES = 65536, // quoted texts of string instructions, all brains
  BRAIN_LINE_BYTES = 1020,     // longest brain line kept
};

// Compiler results and cursors.
struct BrainCompiler {
  int32_t error_flag;        // 1 when some brain failed (the builder clears it first)
  int32_t editor_mode;       // 1: compile for the virtual editor (") editor" calls only)
  uint8_t* area;             // first byte of the code area
  uint32_t start;            // offset of the brain being compiled
  uint32_t write;            // write position (offset)
  uint32_t literal_fill;     // bytes used in the literal pool
  int32_t failed;            // brains that failed in the last brains_compile_all
  int32_t owner[256];        // element whose code element i shares (itself when none)
};
extern BrainCompiler BRAINC;

// Shared temporaries: cell N is named "@N" in a statement's text.
extern int32_t BRAIN_TEMPS[BRAIN_TEMP_COUNT];

// ---- compiler_all.cpp --------------------------------------------------------
// Compiles every element's brain (element record field 4) into the code area,
// sharing code between brains with equal content checksums, and stores each
// entry address in slot word 21. A failed brain shows its message box, sets
// the error flag and becomes a single return. Clears TICK.picking first and
// sets it when a brain calls visual_picked; sets TICK.count to 0. Leaves the
// code area executable. Returns the number of brains that failed.
int32_t brains_compile_all(void);

// ---- compiler.cpp -------------------------------------------------------------
// Compiles one brain file at the write position (code area writable). Returns
// 1 on success (label fix-up done, write position after the code) or 0 with
// the error message, line context in front, in *message.
int32_t brain_compile_file(const text* path, text* message);
// The same for a brain given as its text (bytes, lines ending LF or CR LF).
int32_t brain_compile_source(const char* source, int32_t length, text* message);

// Starts a new compilation: both cursors at the start of the area, literal
// pool empty, area writable. brains_compile_all does this itself.
void brain_compile_begin(void);
// Ends compilation: the area becomes executable.
void brain_compile_end(void);

// ---- brain_call.cpp ------------------------------------------------------------
// Runs element `element`'s compiled brain once (slot word 21), with all
// registers saved, EDI = the slot and a 16-byte aligned stack. Does nothing
// when word 21 is not a brain entry (above). Returns 1 when it ran.
int32_t brain_call(int32_t element);
// The entries the compiler wrote: cleared when a compilation begins; every
// brain compiled (and every return written for a failed one) adds its start
// offset. A word 21 that holds any other value is no brain: brain_call does
// not run it and says so once per element on stderr.
void brain_entries_clear(void);
void brain_entry_add(uint32_t offset);
// 1 when entry is the address of one of those entries and the area runs.
int32_t brain_entry_valid(uint32_t entry);
// Runs the code at `entry` with EDI = `slot` (thunk.S), its frame kept in
// *frame; brain_enter_resume is its return path, where a stopped brain ends.
extern "C" void brain_enter(int32_t* slot, uint32_t entry, uint32_t* frame);
extern "C" char brain_enter_resume[];
