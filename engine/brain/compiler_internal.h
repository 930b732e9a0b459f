// compiler_internal.h -- state shared by the parts of the brain compiler
// (statements in compiler.cpp, expressions in compiler_expr.cpp).
#pragma once
#include <stdint.h>

#include "brain/codegen.h"
#include "brain/compiler.h"
#include "text/text.h"

enum { LABEL_NAME_BYTES = 16 };

// One declared variable of the brain being compiled.
struct brain_variable {
  int32_t kind;    // 0 for "var " lines, else the unit code's kind 1..6
  int32_t offset;  // byte offset in the slot: 1020, 1016, ...
  int32_t length;  // name length
  char name[BRAIN_LINE_BYTES];
};

struct brain_label {
  char name[LABEL_NAME_BYTES];  // padded with blanks
  uint32_t offset;              // code offset where the label stands
};

struct brain_goto {
  char name[LABEL_NAME_BYTES];  // padded with blanks
  uint32_t offset;              // code offset of the 16-byte placeholder
  int32_t line;                 // source line number of the goto
};

// Per-brain compile state (emptied at the start of each brain).
struct BrainUnit {
  text message;                 // error message, empty while all is well
  int32_t variable_count;
  brain_variable variables[BRAIN_VARIABLE_MAX];
  int32_t label_count;
  brain_label labels[BRAIN_LABEL_MAX];
  int32_t goto_count;
  int32_t control_depth;        // entries on the control stack above the bottom marker
  uint32_t control[BRAIN_CONTROL_DEPTH];
  int32_t control_line[BRAIN_CONTROL_DEPTH];  // source line of each entry's if
  int32_t temp_next;            // next temporary of the statement
  int32_t last_temp;            // number of the last temporary written, -1 none
};
extern BrainUnit UNIT;

// goto placeholders of the brain being compiled (at most one per 16 code bytes).
enum { BRAIN_GOTO_MAX = 32768 };
extern brain_goto BRAIN_GOTOS[BRAIN_GOTO_MAX];

// ---- compiler.cpp ---------------------------------------------------------------
// Sets the message from up to three parts (a C string, a piece of text, a C
// string) unless one is set already; returns 0 so callers can `return fail(..)`.
// Whole brain file into a malloc'ed buffer (free it); null when missing.
char* brain_file_read(const text* path, int32_t* size);
int32_t fail(const char* a, const char* piece = nullptr, int32_t piece_length = 0,
             const char* b = nullptr);

// ---- compiler_expr.cpp -----------------------------------------------------------
int32_t is_operator_char(uint8_t c);
// Resolves a simple operand; on failure kind is OPERAND_ERROR and the
// unknown-symbol message is set.
operand operand_resolve(const char* s, int32_t length);
// Compiles an expression held in e (changed in place); its value ends in EAX.
// *reduced is 1 when something was reduced, 0 for a single operand.
int32_t expression_compile(text* e, int32_t* reduced);
// Compiles name(args) with args as written; used by editor mode with the
// text not rewritten. 1 ok, 0 error (message set).
int32_t call_compile(const char* name, int32_t name_length, const char* args, int32_t args_length);
// Stores EAX in a new temporary of the statement; 0 when none is left.
int32_t temp_store_new(void);
