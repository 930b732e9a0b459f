// codegen.cpp -- the byte templates of brain code, each with its mnemonic.
#include <string.h>

#include "brain/codegen.h"

Codegen CODEGEN;

// The compiler's register list "eax|ebx|ecx|edx|esi|184|187|185|186|190|135|
// 159|143|151|183|199|223|207|215|247|192|195|193|194|198|5|29|13|21|53|216|
// 219|217|218|222": after the names the R, M, P, Q, A and N bytes, each group
// in register order EAX, EBX, ECX, EDX, ESI.
static const uint8_t R_MOV_IMM[ARG_COUNT] = {0xB8, 0xBB, 0xB9, 0xBA, 0xBE};  // mov r, imm32
static const uint8_t M_LOAD_VAR[ARG_COUNT] = {0x87, 0x9F, 0x8F, 0x97, 0xB7}; // mov r, [edi+disp32]
static const uint8_t P_MOV_EDI[ARG_COUNT] = {0xC7, 0xDF, 0xCF, 0xD7, 0xF7};  // mov r, edi
static const uint8_t Q_ADD_IMM[ARG_COUNT] = {0xC0, 0xC3, 0xC1, 0xC2, 0xC6};  // add r, imm32
static const uint8_t A_LOAD_ABS[ARG_COUNT] = {0x05, 0x1D, 0x0D, 0x15, 0x35}; // mov r, [addr32]
static const uint8_t N_NEG[ARG_COUNT] = {0xD8, 0xDB, 0xD9, 0xDA, 0xDE};      // neg r

// ---- primitives -----------------------------------------------------------------

void emit_setup(uint8_t* area, uint32_t write, uint32_t limit) {
  CODEGEN.area = area;
  CODEGEN.write = write;
  CODEGEN.limit = limit;
  CODEGEN.full = 0;
}

void emit_bytes(const uint8_t* bytes, int32_t count) {
  if (CODEGEN.full || !CODEGEN.area || CODEGEN.write + (uint32_t)count > CODEGEN.limit) {
    CODEGEN.full = 1;
    return;
  }
  memcpy(CODEGEN.area + CODEGEN.write, bytes, count);
  CODEGEN.write += count;
}

uint32_t emit_address(void) { return (uint32_t)(uintptr_t)(CODEGEN.area + CODEGEN.write); }

static void put32(uint8_t* p, uint32_t v) {
  p[0] = v; p[1] = v >> 8; p[2] = v >> 16; p[3] = v >> 24;
}

static void g1(uint8_t a) { emit_bytes(&a, 1); }
static void g2(uint8_t a, uint8_t b) { uint8_t t[2] = {a, b}; emit_bytes(t, 2); }
// opcode bytes followed by a 32-bit field
static void g_32(const uint8_t* op, int32_t n, uint32_t v) {
  uint8_t t[8];
  memcpy(t, op, n);
  put32(t + n, v);
  emit_bytes(t, n + 4);
}
static void o1_32(uint8_t a, uint32_t v) { uint8_t op[1] = {a}; g_32(op, 1, v); }
static void o2_32(uint8_t a, uint8_t b, uint32_t v) { uint8_t op[2] = {a, b}; g_32(op, 2, v); }
static void o3_32(uint8_t a, uint8_t b, uint8_t c, uint32_t v) { uint8_t op[3] = {a, b, c}; g_32(op, 3, v); }
static void o4_32(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint32_t v) {
  uint8_t op[4] = {a, b, c, d}; g_32(op, 4, v);
}

// ---- loads -----------------------------------------------------------------------

void emit_load(int32_t reg, const operand* o) {
  switch (o->kind) {
    case OPERAND_CONSTANT:
      o1_32(R_MOV_IMM[reg], o->value);                 // mov r, imm32
      break;
    case OPERAND_VARIABLE:
      o3_32(0x3E, 0x8B, M_LOAD_VAR[reg], o->value);    // mov r, ds:[edi+disp32]
      if (o->negated) g2(0xF7, N_NEG[reg]);            // neg r
      break;
    case OPERAND_ELEMENT:
      g2(0x8B, P_MOV_EDI[reg]);                        // mov r, edi
      o2_32(0x81, Q_ADD_IMM[reg], o->value);           // add r, imm32
      break;
    case OPERAND_TEMP:
      o3_32(0x3E, 0x8B, A_LOAD_ABS[reg], o->value);    // mov r, ds:[addr32]
      if (o->negated) g2(0xF7, N_NEG[reg]);            // neg r
      break;
  }
}

// ---- operations ------------------------------------------------------------------

// Bitwise operators: opcode with EAX, [edi+disp32] / [addr32], and EBX forms.
static void emit_bitwise(uint8_t imm_op, uint8_t mem_op, const operand* r) {
  if (r->kind == OPERAND_CONSTANT) { o1_32(imm_op, r->value); return; }  // op eax, imm32
  uint8_t modrm_var = 0x87, modrm_abs = 0x05;
  if (r->negated) {
    // Negated right operand goes through EBX.
    if (r->kind == OPERAND_VARIABLE) o3_32(0x3E, 0x8B, 0x9F, r->value);  // mov ebx, ds:[edi+disp32]
    else o3_32(0x3E, 0x8B, 0x1D, r->value);                              // mov ebx, ds:[addr32]
    g2(0xF7, 0xDB);                                                      // neg ebx
    g2(mem_op, 0xC3);                                                    // op eax, ebx
    return;
  }
  if (r->kind == OPERAND_VARIABLE) o3_32(0x3E, mem_op, modrm_var, r->value);  // op eax, ds:[edi+disp32]
  else o3_32(0x3E, mem_op, modrm_abs, r->value);                             // op eax, ds:[addr32]
}

// "-" and "+": with a negated right operand -(-left op right) = left op -right.
static void emit_additive(uint8_t imm_op, uint8_t mem_op, const operand* r) {
  if (r->kind == OPERAND_CONSTANT) { o1_32(imm_op, r->value); return; }  // sub/add eax, imm32
  if (r->negated) g2(0xF7, 0xD8);                                        // neg eax
  if (r->kind == OPERAND_VARIABLE) o3_32(0x3E, mem_op, 0x87, r->value);  // op eax, ds:[edi+disp32]
  else o3_32(0x3E, mem_op, 0x05, r->value);                              // op eax, ds:[addr32]
  if (r->negated) g2(0xF7, 0xD8);                                        // neg eax
}

void emit_operation(int32_t op, const operand* r) {
  switch (op) {
    case OP_DIV:
      if (r->kind == OPERAND_CONSTANT) o1_32(0xB9, r->value);              // mov ecx, imm32
      else if (r->kind == OPERAND_VARIABLE) o3_32(0x3E, 0x8B, 0x8F, r->value);  // mov ecx, ds:[edi+disp32]
      else o3_32(0x3E, 0x8B, 0x0D, r->value);                              // mov ecx, ds:[addr32]
      if (r->kind != OPERAND_CONSTANT && r->negated) g2(0xF7, 0xD9);       // neg ecx
      g1(0x99);                                                            // cdq
      g2(0xF7, 0xF9);                                                      // idiv ecx
      break;
    case OP_MUL:
      if (r->kind == OPERAND_CONSTANT) { o2_32(0x69, 0xC0, r->value); break; }  // imul eax, eax, imm32
      if (r->kind == OPERAND_VARIABLE) o4_32(0x3E, 0x0F, 0xAF, 0x87, r->value); // imul eax, ds:[edi+disp32]
      else o4_32(0x3E, 0x0F, 0xAF, 0x05, r->value);                        // imul eax, ds:[addr32]
      if (r->negated) g2(0xF7, 0xD8);                                      // neg eax
      break;
    case OP_SUB: emit_additive(0x2D, 0x2B, r); break;   // sub
    case OP_ADD: emit_additive(0x05, 0x03, r); break;   // add
    case OP_OR: emit_bitwise(0x0D, 0x0B, r); break;     // or
    case OP_AND: emit_bitwise(0x25, 0x23, r); break;    // and
    case OP_XOR: emit_bitwise(0x35, 0x33, r); break;    // xor
  }
}

void emit_compare(int32_t op, const operand* r) {
  g2(0x8B, 0xD8);                                      // mov ebx, eax
  o1_32(0xB8, 1);                                      // mov eax, 1
  int32_t flipped = 0;
  if (r->kind == OPERAND_CONSTANT) {
    o2_32(0x81, 0xFB, r->value);                       // cmp ebx, imm32
  } else {
    flipped = r->negated;
    if (r->negated) g2(0xF7, 0xDB);                    // neg ebx
    if (r->kind == OPERAND_VARIABLE) o3_32(0x3E, 0x3B, 0x9F, r->value);  // cmp ebx, ds:[edi+disp32]
    else o3_32(0x3E, 0x3B, 0x1D, r->value);            // cmp ebx, ds:[addr32]
  }
  uint8_t jcc = 0x74;
  switch (op) {
    case OP_EQ: jcc = 0x74; break;                     // je
    case OP_NE: jcc = 0x75; break;                     // jne
    case OP_LT: jcc = flipped ? 0x7F : 0x7C; break;    // jl  (jg when flipped)
    case OP_GT: jcc = flipped ? 0x7C : 0x7F; break;    // jg  (jl)
    case OP_LE: jcc = flipped ? 0x7D : 0x7E; break;    // jle (jge)
    case OP_GE: jcc = flipped ? 0x7E : 0x7D; break;    // jge (jle)
  }
  g2(jcc, 0x02);                                       // jcc +2
  g2(0x33, 0xC0);                                      // xor eax, eax
}

// ---- stores, calls, control flow ----------------------------------------------------

void emit_store_variable(int32_t disp) { o3_32(0x3E, 0x89, 0x87, disp); }  // mov ds:[edi+disp32], eax

void emit_store_temp(uint32_t address) { o2_32(0x3E, 0xA3, address); }    // mov ds:[addr32], eax

void emit_call(uint32_t target) {
  uint32_t after = emit_address() + 5;
  o1_32(0xE8, target - after);                         // call rel32
}

void emit_negate(void) { g2(0xF7, 0xD8); }             // neg eax

uint32_t emit_if(void) {
  uint8_t t[9] = {0x83, 0xF8, 0x00,                    // cmp eax, 0
                  0x0F, 0x84, 0, 0, 0, 0};             // je rel32 (patched later)
  emit_bytes(t, 9);
  return CODEGEN.write;
}

uint32_t emit_else(void) {
  uint8_t t[5] = {0xE9, 0x00, 0, 0, 0};                // jmp rel32 (patched later)
  emit_bytes(t, 5);
  return CODEGEN.write;
}

void emit_patch(uint32_t p, uint32_t w) {
  if (p < 4 || p > CODEGEN.limit) return;
  put32(CODEGEN.area + p - 4, w - p);
}

void emit_goto_placeholder(const char* name, int32_t length) {
  uint8_t t[16];
  memset(t, ' ', 16);
  memcpy(t, name, length > 16 ? 16 : length);
  emit_bytes(t, 16);                                   // label name, jmp written by the fix-up
}

void emit_goto_fix(uint32_t site, uint32_t target) {
  if (site + 16 > CODEGEN.limit) return;
  uint8_t* p = CODEGEN.area + site;
  p[0] = 0xE9;                                         // jmp rel32
  put32(p + 1, target - (site + 5));
}

void emit_return(void) { g1(0xC3); }                   // ret
