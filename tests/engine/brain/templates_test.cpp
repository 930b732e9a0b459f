// templates_test.cpp -- the byte templates of the code writer, family by
// family, against hand-written bytes and (where binutils is installed)
// against the disassembler's reading of the same bytes.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include "brain/codegen.h"
#include "platform/codemem.h"
#include "brain_support.h"

namespace {

const uint32_t T5 = 0x11223344;  // a temporary's address, as a field

// Runs one or more emitters from a clean start and returns a copy of the bytes they wrote. Writing
// begins at offset 0 with the whole area as the limit, so CODEGEN.write is both the length of the
// result and the end of the last template, and positions such as those from emit_if count from the
// first returned byte.
template <class F>
bytes emitted(F f) {
  engine_memory_init();
  brain_compile_begin();
  emit_setup(BRAINC.area, 0, CODE_AREA_BYTES);
  f();
  return bytes(BRAINC.area, BRAINC.area + CODEGEN.write);
}

// The third field is the negation mark. It stays 0 here because a negative constant carries its
// sign in the value: K(-1) loads as FF FF FF FF.
operand K(int32_t v) { return operand{OPERAND_CONSTANT, v, 0}; }
// The value is a byte offset from the slot address in EDI, so 1020 appears in the code as FC 03 00
// 00. With neg set, the emitted code has to use the variable's negated value.
operand V(int32_t d, int neg = 0) { return operand{OPERAND_VARIABLE, d, neg}; }
// The value is a byte distance from the running slot: 1024 is the next slot (256 words of 4 bytes)
// and -2048 lies two slots back.
operand E(int32_t d) { return operand{OPERAND_ELEMENT, d, 0}; }
operand T(uint32_t a, int neg = 0) { return operand{OPERAND_TEMP, (int32_t)a, neg}; }

struct load_case {
  int reg;
  operand o;
  const char* expected;
};

// A negated operand is loaded first and then negated in the same register, hence the F7 D8 to F7
// DE endings. An element copies EDI and adds its distance, and the add is emitted even for
// distance 0, so an element load has the same length for every distance.
TEST(Templates, LoadsByKindAndRegister) {
  const load_case cases[] = {
      {ARG_EAX, K(5), "B8 05 00 00 00"},
      {ARG_EBX, K(-1), "BB FF FF FF FF"},
      {ARG_ECX, K(0x1000), "B9 00 10 00 00"},
      {ARG_EDX, K(7), "BA 07 00 00 00"},
      {ARG_ESI, K(7), "BE 07 00 00 00"},
      {ARG_EAX, V(1020), "3E 8B 87 FC 03 00 00"},
      {ARG_EBX, V(1016), "3E 8B 9F F8 03 00 00"},
      {ARG_ECX, V(1012), "3E 8B 8F F4 03 00 00"},
      {ARG_EDX, V(1008), "3E 8B 97 F0 03 00 00"},
      {ARG_ESI, V(1004), "3E 8B B7 EC 03 00 00"},
      {ARG_EAX, V(1020, 1), "3E 8B 87 FC 03 00 00 F7 D8"},
      {ARG_EBX, V(1020, 1), "3E 8B 9F FC 03 00 00 F7 DB"},
      {ARG_ECX, V(1020, 1), "3E 8B 8F FC 03 00 00 F7 D9"},
      {ARG_EDX, V(1020, 1), "3E 8B 97 FC 03 00 00 F7 DA"},
      {ARG_ESI, V(1020, 1), "3E 8B B7 FC 03 00 00 F7 DE"},
      {ARG_EAX, E(0), "8B C7 81 C0 00 00 00 00"},
      {ARG_EBX, E(1024), "8B DF 81 C3 00 04 00 00"},
      {ARG_ECX, E(-2048), "8B CF 81 C1 00 F8 FF FF"},
      {ARG_EDX, E(0), "8B D7 81 C2 00 00 00 00"},
      {ARG_ESI, E(0), "8B F7 81 C6 00 00 00 00"},
      {ARG_EAX, T(T5), "3E 8B 05 44 33 22 11"},
      {ARG_EBX, T(T5), "3E 8B 1D 44 33 22 11"},
      {ARG_ECX, T(T5), "3E 8B 0D 44 33 22 11"},
      {ARG_EDX, T(T5), "3E 8B 15 44 33 22 11"},
      {ARG_ESI, T(T5, 1), "3E 8B 35 44 33 22 11 F7 DE"},
  };
  for (const load_case& c : cases) {
    bytes got = emitted([&] { emit_load(c.reg, &c.o); });
    EXPECT_EQ(hex_of(got), hex_of(hx(c.expected))) << "register " << c.reg << " kind " << c.o.kind;
  }
}

// The left operand is already in EAX when the operation runs, and the result is left there too, so
// a case names just the operator and the right side.
struct op_case {
  int op;
  operand right;
  const char* expected;
};

// Memory operands are not changed to negate them. Subtraction and addition negate EAX before and
// after: 7 - -3 becomes -7 - 3 = -10, then 10. Multiplication negates the product afterwards.
// Division and the bitwise words load the operand into ECX or EBX and negate it there, because a
// bitwise result cannot be corrected by negating it later. EBX, ECX and EDX therefore do not
// survive an operation.
TEST(Templates, OperationsByOperatorAndRightKind) {
  const op_case cases[] = {
      {OP_DIV, K(4), "B9 04 00 00 00 99 F7 F9"},
      {OP_DIV, V(1020), "3E 8B 8F FC 03 00 00 99 F7 F9"},
      {OP_DIV, V(1020, 1), "3E 8B 8F FC 03 00 00 F7 D9 99 F7 F9"},
      {OP_DIV, T(T5), "3E 8B 0D 44 33 22 11 99 F7 F9"},
      {OP_DIV, T(T5, 1), "3E 8B 0D 44 33 22 11 F7 D9 99 F7 F9"},
      {OP_MUL, K(3), "69 C0 03 00 00 00"},
      {OP_MUL, V(1020), "3E 0F AF 87 FC 03 00 00"},
      {OP_MUL, V(1020, 1), "3E 0F AF 87 FC 03 00 00 F7 D8"},
      {OP_MUL, T(T5), "3E 0F AF 05 44 33 22 11"},
      {OP_MUL, T(T5, 1), "3E 0F AF 05 44 33 22 11 F7 D8"},
      {OP_SUB, K(3), "2D 03 00 00 00"},
      {OP_SUB, V(1016), "3E 2B 87 F8 03 00 00"},
      {OP_SUB, V(1016, 1), "F7 D8 3E 2B 87 F8 03 00 00 F7 D8"},
      {OP_SUB, T(T5), "3E 2B 05 44 33 22 11"},
      {OP_SUB, T(T5, 1), "F7 D8 3E 2B 05 44 33 22 11 F7 D8"},
      {OP_ADD, K(-3), "05 FD FF FF FF"},
      {OP_ADD, V(1016), "3E 03 87 F8 03 00 00"},
      {OP_ADD, V(1016, 1), "F7 D8 3E 03 87 F8 03 00 00 F7 D8"},
      {OP_ADD, T(T5), "3E 03 05 44 33 22 11"},
      {OP_ADD, T(T5, 1), "F7 D8 3E 03 05 44 33 22 11 F7 D8"},
      {OP_OR, K(1), "0D 01 00 00 00"},
      {OP_OR, V(1016), "3E 0B 87 F8 03 00 00"},
      {OP_OR, V(1016, 1), "3E 8B 9F F8 03 00 00 F7 DB 0B C3"},
      {OP_OR, T(T5), "3E 0B 05 44 33 22 11"},
      {OP_OR, T(T5, 1), "3E 8B 1D 44 33 22 11 F7 DB 0B C3"},
      {OP_AND, K(1), "25 01 00 00 00"},
      {OP_AND, V(1016), "3E 23 87 F8 03 00 00"},
      {OP_AND, V(1016, 1), "3E 8B 9F F8 03 00 00 F7 DB 23 C3"},
      {OP_AND, T(T5), "3E 23 05 44 33 22 11"},
      {OP_AND, T(T5, 1), "3E 8B 1D 44 33 22 11 F7 DB 23 C3"},
      {OP_XOR, K(1), "35 01 00 00 00"},
      {OP_XOR, V(1016), "3E 33 87 F8 03 00 00"},
      {OP_XOR, V(1016, 1), "3E 8B 9F F8 03 00 00 F7 DB 33 C3"},
      {OP_XOR, T(T5), "3E 33 05 44 33 22 11"},
      {OP_XOR, T(T5, 1), "3E 8B 1D 44 33 22 11 F7 DB 33 C3"},
  };
  for (const op_case& c : cases) {
    bytes got = emitted([&] { emit_operation(c.op, &c.right); });
    // Both sides pass through hex_of, so the spacing of the expected text does not matter and a
    // failure prints two readable byte strings.
    EXPECT_EQ(hex_of(got), hex_of(hx(c.expected))) << "operator " << c.op;
  }
}

// The left value moves to EBX and EAX is set to 1 before the compare, then a taken jump skips the
// instruction that clears EAX. A negated right side is handled by negating the left one and
// mirroring the condition: -5 < -3 is tested as 5 > 3.
TEST(Templates, ComparisonsWithPlainAndNegatedRightOperands) {
  const char* head = "8B D8 B8 01 00 00 00 ";
  // The flipped jump is the mirrored condition, not the opposite one: less becomes greater, not
  // greater-or-equal. Equal and not-equal read the same from both sides and keep their opcode.
  struct cmp_case { int op; const char* jump; const char* flipped; } cases[] = {
      {OP_EQ, "74", "74"}, {OP_NE, "75", "75"}, {OP_LT, "7C", "7F"},
      {OP_GT, "7F", "7C"}, {OP_LE, "7E", "7D"}, {OP_GE, "7D", "7E"},
  };
  for (const cmp_case& c : cases) {
    operand k = K(2), v = V(1020), vn = V(1020, 1), t = T(T5), tn = T(T5, 1);
    // The 02 is the jump distance, exactly the length of the 33 C0 that it skips.
    std::string tail = std::string(" 02 33 C0");
    EXPECT_EQ(hex_of(emitted([&] { emit_compare(c.op, &k); })),
              hex_of(hx((std::string(head) + "81 FB 02 00 00 00 " + c.jump + tail).c_str())));
    EXPECT_EQ(hex_of(emitted([&] { emit_compare(c.op, &v); })),
              hex_of(hx((std::string(head) + "3E 3B 9F FC 03 00 00 " + c.jump + tail).c_str())));
    EXPECT_EQ(hex_of(emitted([&] { emit_compare(c.op, &vn); })),
              hex_of(hx((std::string(head) + "F7 DB 3E 3B 9F FC 03 00 00 " + c.flipped + tail).c_str())));
    EXPECT_EQ(hex_of(emitted([&] { emit_compare(c.op, &t); })),
              hex_of(hx((std::string(head) + "3E 3B 1D 44 33 22 11 " + c.jump + tail).c_str())));
    EXPECT_EQ(hex_of(emitted([&] { emit_compare(c.op, &tn); })),
              hex_of(hx((std::string(head) + "F7 DB 3E 3B 1D 44 33 22 11 " + c.flipped + tail).c_str())));
  }
}

TEST(Templates, StoresCallsControlFlowAndReturn) {
  EXPECT_EQ(hex_of(emitted([] { emit_store_variable(1020); })), hex_of(hx("3E 89 87 FC 03 00 00")));
  EXPECT_EQ(hex_of(emitted([] { emit_store_temp(T5); })), hex_of(hx("3E A3 44 33 22 11")));
  EXPECT_EQ(hex_of(emitted([] { emit_negate(); })), hex_of(hx("F7 D8")));
  EXPECT_EQ(hex_of(emitted([] { emit_return(); })), hex_of(hx("C3")));
  // call rel32 = target - address after the call
  bytes call = emitted([] { emit_call(emit_address() + 5 + 0x100); });
  EXPECT_EQ(hex_of(call), hex_of(hx("E8 00 01 00 00")));
  bytes back = emitted([] { emit_call(emit_address()); });
  // A call to its own first byte must go back over its 5 bytes, so the distance is -5, or FB FF FF
  // FF.
  EXPECT_EQ(hex_of(back), hex_of(hx("E8 FB FF FF FF")));
  // if and else leave their rel32 open; patching p to w writes w - p at p - 4
  uint32_t p = 0, q = 0;
  bytes ifs = emitted([&] {
    p = emit_if();
    emit_return();
    q = emit_else();
    // Patched after emit_else, so that a false condition lands behind the else jump. Here p is 9
    // and the write position is 15, which stores 6; patching before emit_else would send the false
    // case into the jump over its own branch.
    emit_patch(p, CODEGEN.write);
    emit_return();
    emit_patch(q, CODEGEN.write);
  });
  EXPECT_EQ(p, 9u);
  EXPECT_EQ(q, 15u);
  EXPECT_EQ(hex_of(ifs), hex_of(hx("83 F8 00 0F 84 06 00 00 00 C3 E9 01 00 00 00 C3")));
  // goto: a blank-padded 16-byte placeholder, then E9 rel32 over its first 5
  bytes g = emitted([] { emit_goto_placeholder("loop", 4); });
  EXPECT_EQ(std::string(g.begin(), g.end()), "loop            ");
  bytes fixed = emitted([] {
    emit_return();
    emit_goto_placeholder("loop", 4);
    emit_goto_fix(1, 0);
  });
  // The placeholder starts at offset 1 and its jump ends at 6, so reaching offset 0 takes -6, or
  // FA FF FF FF.
  EXPECT_EQ(hex_of(bytes(fixed.begin(), fixed.begin() + 6)), hex_of(hx("C3 E9 FA FF FF FF")));
  // One return byte plus the 16-byte placeholder: the fix overwrites bytes in place and does not
  // move the write position.
  EXPECT_EQ(fixed.size(), 17u);
}

TEST(Templates, FullAreaWritesNothingAndSaysSo) {
  engine_memory_init();
  brain_compile_begin();
  // Starts the writer 6 bytes before the limit, so the first store ends exactly on it and the next
  // template has no room.
  emit_setup(BRAINC.area, CODE_AREA_BYTES - 6, CODE_AREA_BYTES);
  emit_store_temp(T5);                // 6 bytes: fits exactly
  EXPECT_FALSE(CODEGEN.full);
  BRAINC.area[CODE_AREA_BYTES - 1] = 0xAA;
  operand k = K(1);
  emit_load(ARG_EAX, &k);             // 5 more: refused
  EXPECT_TRUE(CODEGEN.full);
  EXPECT_EQ(CODEGEN.write, (uint32_t)CODE_AREA_BYTES);
  emit_return();
  // Even a one-byte template is refused once the area is full, and the write position stays at the
  // limit.
  EXPECT_EQ(CODEGEN.write, (uint32_t)CODE_AREA_BYTES);
}

// The disassembler reads every template as the instruction its comment names.
TEST(Templates, DisassemblerAgrees) {
  // Without objdump this test is skipped, not failed; the byte tables above do not depend on it.
  if (system("objdump --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "objdump not installed";
  operand v = V(1020, 1), t = T(T5), k = K(2), e = E(1024);
  // These bytes are only disassembled, never executed, so the sequence need not make sense as a
  // program. Its order must match the expected list below.
  bytes code = emitted([&] {
    emit_load(ARG_ESI, &v);
    emit_load(ARG_EDX, &t);
    emit_load(ARG_EBX, &e);
    emit_operation(OP_DIV, &v);
    emit_operation(OP_MUL, &t);
    emit_operation(OP_XOR, &v);
    emit_compare(OP_LE, &k);
    emit_store_variable(1016);
    emit_store_temp(T5);
    emit_return();
  });
  std::string bin = testing::TempDir() + "templates.bin";
  FILE* f = fopen(bin.c_str(), "wb");
  fwrite(code.data(), 1, code.size(), f);
  fclose(f);
  // A raw binary has no headers, so the format and the i386 instruction set are given explicitly.
  // The sed step drops the address and byte columns and leaves just the instruction text.
  std::string cmd = "objdump -D -b binary -m i386 " + bin + " | sed -n 's/^ *[0-9a-f]*:\\t[0-9a-f ]*\\t//p'";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  const char* expected[] = {
      "mov    %ds:0x3fc(%edi),%esi", "neg    %esi",
      "mov    %ds:0x11223344,%edx",
      "mov    %edi,%ebx", "add    $0x400,%ebx",
      "mov    %ds:0x3fc(%edi),%ecx", "neg    %ecx", "cltd", "idiv   %ecx",
      "imul   %ds:0x11223344,%eax",
      "mov    %ds:0x3fc(%edi),%ebx", "neg    %ebx", "xor    %ebx,%eax",
      "mov    %eax,%ebx", "mov    $0x1,%eax", "cmp    $0x2,%ebx", "jle", "xor    %eax,%eax",
      "mov    %eax,%ds:0x3f8(%edi)", "mov    %eax,%ds:0x11223344", "ret",
  };
  size_t at = 0;
  // Each search starts behind the previous hit, so the instructions must appear in this order.
  // Only a part of the line has to match, which lets "jle" stand without its target address.
  for (const char* e : expected) {
    size_t hit = out.find(e, at);
    ASSERT_NE(hit, std::string::npos) << "missing '" << e << "' in\n" << out;
    at = hit + strlen(e);
  }
}

}  // namespace
