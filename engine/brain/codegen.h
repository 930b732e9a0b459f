// codegen.h -- the brain code writer: fixed IA-32 byte templates written at
// the write position of the code area. Nothing is optimised; the same input
// always gives the same bytes. Every emit_* writes its whole template and
// advances the write position; when the template would pass the limit the
// bytes are not written and CODEGEN.full is set (the compiler turns that into
// an error message).
#pragma once
#include <stdint.h>

// Argument registers in call order.
enum { ARG_EAX = 0, ARG_EBX = 1, ARG_ECX = 2, ARG_EDX = 3, ARG_ESI = 4, ARG_COUNT = 5 };

// Operand kinds of the operand resolver.
enum {
  OPERAND_ERROR = -1,
  OPERAND_CONSTANT = 0,  // value: the 32-bit constant (negation folded in)
  OPERAND_VARIABLE = 1,  // value: byte offset in the slot
  OPERAND_ELEMENT = 2,   // value: byte displacement from the running slot
  OPERAND_TEMP = 3,      // value: absolute address of the temporary
};

struct operand {
  int32_t kind;     // OPERAND_*
  int32_t value;    // see above
  int32_t negated;  // 1 when a negation mark stood in front
};

// Operator characters as the rewritten statement holds them.
enum {
  OP_DIV = '/', OP_MUL = '*', OP_SUB = '-', OP_ADD = '+',
  OP_EQ = '=', OP_NE = '!', OP_LT = '<', OP_GT = '>',
  OP_LE = 0xA3, OP_GE = '$', OP_OR = 0xF5, OP_AND = '&', OP_XOR = 0xF8,
  OP_NEGATION_MARK = 0xD1,  // unary minus
  OP_ELEMENT_BACK = '\\',   // "#-" inside an element reference
};

struct Codegen {
  uint8_t* area;    // code area start
  uint32_t write;   // write position, bytes from area start
  uint32_t limit;   // templates may not pass this offset
  int32_t full;     // 1 once a template did not fit
};
extern Codegen CODEGEN;

// ---- codegen.cpp: primitives ---------------------------------------------------
void emit_setup(uint8_t* area, uint32_t write, uint32_t limit);
void emit_bytes(const uint8_t* bytes, int32_t count);
uint32_t emit_address(void);  // absolute address of the write position

// ---- codegen.cpp: templates --------------------------------------------------
// Operand of any kind into argument register reg (kind 0..3).
void emit_load(int32_t reg, const operand* o);
// EAX = EAX <op> right, for the arithmetic and bitwise operators.
void emit_operation(int32_t op, const operand* right);
// EAX = 1 when EAX <op> right holds, else 0 (signed).
void emit_compare(int32_t op, const operand* right);
void emit_store_variable(int32_t disp);   // 3E 89 87 disp32
void emit_store_temp(uint32_t address);   // 3E A3 addr32
void emit_call(uint32_t target);          // E8 rel32
void emit_negate(void);                   // F7 D8
// if: 83 F8 00; 0F 84 rel32(open). Returns the offset just after it.
uint32_t emit_if(void);
// else: E9 00 00 00 00 (open). Returns the offset just after it.
uint32_t emit_else(void);
// Makes the open rel32 that ends at offset p land at offset w.
void emit_patch(uint32_t p, uint32_t w);
// goto placeholder: the name padded with blanks to 16 bytes.
void emit_goto_placeholder(const char* name, int32_t length);
// Overwrites the placeholder at offset site with E9 rel32 to offset target.
void emit_goto_fix(uint32_t site, uint32_t target);
void emit_return(void);                   // C3
