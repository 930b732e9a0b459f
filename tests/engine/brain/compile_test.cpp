// compile_test.cpp -- the compiler front end: statement layouts byte for
// byte, every error message with its line context, labels, editor mode and
// the built-in names.
#include <gtest/gtest.h>

#include <sstream>

#include "brain_support.h"
#include "brain/tick.h"

namespace {

// Variable n lives in slot word 255 - n, so offsets fall by four bytes in declaration order: 255 *
// 4 = 1020 and 254 * 4 = 1016. In the expected bytes these appear as the little-endian
// displacements FC 03 00 00 and F8 03 00 00. Swapping or adding a declaration in front changes
// every layout below that uses this text.
const char* HEADER = "var speed=0\nvar gain=0\n";  // speed at 1020, gain at 1016

bytes body_of(const compiled& c) { return bytes(c.code.begin(), c.code.end() - 1); }

// Absolute call target of an E8 at offset `at` of compiled code.
uint32_t call_target(const compiled& c, size_t at) {
  // The displacement is signed and sits unaligned in the byte vector, hence the memcpy into an
  // int32_t instead of a pointer cast.
  int32_t rel;
  memcpy(&rel, &c.code[at + 1], 4);
  // An E8 displacement counts from the end of its five-byte instruction. The sum is done in
  // uint32_t, so a negative displacement wraps round to the right lower address. It works on the
  // copied bytes because entry keeps the address at which they were compiled.
  return c.entry + (uint32_t)at + 5 + (uint32_t)rel;
}

// The four layouts go from a plain assignment to a conditional jump. Each compile_text call starts
// a fresh code area, so every result begins at offset 0 and ends with its own C3, the ret that
// closes a brain.
TEST(Compile, StatementLayouts) {
  // A constant is loaded with mov eax, imm32 (B8, 5 bytes) and stored with mov [edi+1020], eax (3E
  // 89 87, 7 bytes). EDI holds the slot address while a brain runs. With the ret that makes 13
  // bytes.
  compiled a = compile_text(std::string(HEADER) + "speed = 5\n");
  ASSERT_TRUE(a.ok) << a.message;
  EXPECT_EQ(hex_of(a.code), hex_of(hx("B8 05 00 00 00 3E 89 87 FC 03 00 00 C3")));

  compiled b = compile_text(std::string(HEADER) + "speed = gain + 3\n");
  ASSERT_TRUE(b.ok) << b.message;
  // The result of an operation is first written to temporary 0 (3E A3) and then to the variable.
  // The address of that temporary is only known at run time, so le(temp_address(0)) puts it into
  // the expected bytes.
  EXPECT_EQ(hex_of(b.code), hex_of(hx("3E 8B 87 F8 03 00 00 05 03 00 00 00 3E A3") + le(temp_address(0)) +
                                    hx("3E 89 87 FC 03 00 00 C3")));

  // The bare word element becomes mov eax, edi followed by add eax, 0, where the added number is
  // the distance to the wanted element. The second argument goes to EBX, and the call's result is
  // kept in temporary 0 even though the statement does not use it.
  compiled c = compile_text(std::string(HEADER) + "position_x_set(element, speed)\n");
  ASSERT_TRUE(c.ok) << c.message;
  bytes expect_c = hx("8B C7 81 C0 00 00 00 00 3E 8B 9F FC 03 00 00 E8") + le(0) + hx("3E A3") +
                   le(temp_address(0)) + hx("C3");
  // This has to stop the test on a mismatch, because the memcpy after it reads and writes bytes 16
  // to 19 of both vectors.
  ASSERT_EQ(c.code.size(), expect_c.size());
  memcpy(&expect_c[16], &c.code[16], 4);  // rel32 checked below
  EXPECT_EQ(hex_of(c.code), hex_of(expect_c));
  // The argument loads take 2 + 6 + 7 = 15 bytes, so the E8 is at offset 15 and its displacement
  // at 16. Since that displacement was copied into the expected bytes above, this is the only
  // check that the call reaches the right function.
  EXPECT_EQ(call_target(c, 15), builtin_entry(builtin_find("position_x_set", 14)));

  // The comparison is turned into a number: EAX starts as 1, and xor eax, eax clears it unless jg
  // skips those two bytes. The je then tests that number and jumps 12 bytes, the size of the body
  // (5 for the load, 7 for the store), which lands on the ret.
  compiled d = compile_text(std::string(HEADER) + "if speed > 2\nspeed = 0\nendif\n");
  ASSERT_TRUE(d.ok) << d.message;
  bytes expect_d = hx("3E 8B 87 FC 03 00 00 8B D8 B8 01 00 00 00 81 FB 02 00 00 00 7F 02 33 C0 3E A3") +
                   le(temp_address(0)) + hx("83 F8 00 0F 84") + le(12) +
                   hx("B8 00 00 00 00 3E 89 87 FC 03 00 00 C3");
  EXPECT_EQ(hex_of(d.code), hex_of(expect_d));
}

// Variables here are x at 1020, a at 1016 (F8 03) and b at 1012 (F4 03).
TEST(Compile, NegationMarksInTheCode) {
  // x = a - -b: load a; neg; sub b; neg
  compiled c = compile_text("var x=0\nvar a=0\nvar b=0\nx = a - -b\n");
  ASSERT_TRUE(c.ok) << c.message;
  // The two negations around the subtraction give a + b without a second register. With a = 7 and
  // b = 2, EAX goes 7, -7, -9, 9.
  EXPECT_EQ(hex_of(c.code), hex_of(hx("3E 8B 87 F8 03 00 00 F7 D8 3E 2B 87 F4 03 00 00 F7 D8 3E A3") +
                                    le(temp_address(0)) + hx("3E 89 87 FC 03 00 00 C3")));
  // a negative constant is folded; a negated variable loads then negates
  compiled k = compile_text("var x=0\nvar a=0\nx=-7\nx=-a\n");
  ASSERT_TRUE(k.ok) << k.message;
  // A lone operand, negated or not, goes straight to the variable with no store to temporary 0,
  // unlike the result of an operation. F9 FF FF FF is -7 in two's complement.
  EXPECT_EQ(hex_of(k.code), hex_of(hx("B8 F9 FF FF FF 3E 89 87 FC 03 00 00 "
                                      "3E 8B 87 F8 03 00 00 F7 D8 3E 89 87 FC 03 00 00 C3")));
  // a < -b is computed as -a > b
  compiled l = compile_text("var x=0\nvar a=0\nvar b=0\nx=a<-b\n");
  ASSERT_TRUE(l.ok) << l.message;
  // The slice skips the 7-byte load of a and covers the 20 bytes of the comparison. Negating both
  // sides turns the relation round: for a = -5 and b = 3, -5 < -3 becomes 5 > 3, and for a = -3
  // both forms are false.
  EXPECT_EQ(hex_of(bytes(l.code.begin() + 7, l.code.begin() + 27)),
            hex_of(hx("8B D8 B8 01 00 00 00 F7 DB 3E 3B 9F F4 03 00 00 7F 02 33 C0")));
}

// Two identical statements must give the same argument loads, so the second call does not count on
// registers left over from the first.
TEST(Compile, CallsGetFreshArgumentLoads) {
  compiled c = compile_text("var a=0\nposition_x_set(element,a)\nposition_x_set(element,a)\n");
  ASSERT_TRUE(c.ok) << c.message;
  // The final ret is left out before halving, so half is the offset of the second call. Only the
  // first 15 bytes of each half are compared: the E8 displacement after them differs, as the same
  // target is called from two places.
  size_t half = (c.code.size() - 1) / 2;
  EXPECT_EQ(hex_of(bytes(c.code.begin(), c.code.begin() + 15)),
            hex_of(bytes(c.code.begin() + half, c.code.begin() + half + 15)));
  // five arguments in EAX, EBX, ECX, EDX, ESI
  compiled f = compile_text("var a=0\nfollow(element#1,2,a,element,-a)\n");
  ASSERT_TRUE(f.ok) << f.message;
  // The 38 bytes end with the E8 opcode, leaving out its displacement. For element#1 the added
  // distance is 00 04 00 00, or 1024 bytes, which is one slot of 256 words. The negated argument
  // is loaded into ESI and then negated there by F7 DE.
  EXPECT_EQ(hex_of(bytes(f.code.begin(), f.code.begin() + 38)),
            hex_of(hx("8B C7 81 C0 00 04 00 00 BB 02 00 00 00 3E 8B 8F FC 03 00 00 "
                      "8B D7 81 C2 00 00 00 00 3E 8B B7 FC 03 00 00 F7 DE E8")));
}

// One refused brain. The message is compared whole: the offending line, its number in brackets, a
// '|' and the reason. The pointers are borrowed, so strings built at run time must outlive the
// table and stay unchanged.
struct error_case {
  const char* name;
  const char* source;
  const char* message;
};

// Line numbers start at 1 and count blank lines. The quoted line is lower-cased and loses its
// indent and its comment, so "End If" is reported as "end if". The generated sources reach the
// limits: the 103rd label and the 1024th open if are the ones refused, so 102 labels and 1023
// levels get through. Too many variables is reported without any line.
TEST(Compile, EveryErrorMessageWithItsLineContext) {
  std::string many;
  for (int i = 0; i < 128; ++i) many += "var v" + std::to_string(i) + "=0\n";
  std::string labels;
  for (int i = 0; i < 103; ++i) labels += "l" + std::to_string(i) + ":\n";
  std::string deep;
  for (int i = 0; i < 1024; ++i) deep += "if 1\n";
  const error_case cases[] = {
      {"too many variables", many.c_str(), "Too many variables defined!"},
      {"unknown instruction", "\nprint(\"a\")\n", "print(\"a\") (2)|Unknown instruction!"},
      {"file not found", "play(\"./no_such_video.avi\")\n", "play(\"./no_such_video.avi\") (1)|File not found!"},
      {"open bracket", "var x=0\nx=[1+2\n", "x=[1+2 (2)|Brackets nesting error!"},
      {"crossed brackets", "var x=0\nx=abs([1)]\n", "x=abs([1)] (2)|Brackets nesting error!"},
      // the nesting message names the unmatched else/endif, or the innermost open if
      {"else alone", "\nelse\n", "else (2)|If...endif nesting error!"},
      {"endif alone", "endif\n", "endif (1)|If...endif nesting error!"},
      {"if left open", "if 1\n", "if 1 (1)|If...endif nesting error!"},
      {"innermost open if, past its else", "var x=0\nif x>1\nendif\nif x>2\n  if x<5 ; inner\n  else\n  x=1\n",
       "if x<5 (5)|If...endif nesting error!"},
      {"endif after all closed", "if 1\nendif\nEnd If\n", "end if (3)|If...endif nesting error!"},
      {"long goto", "goto abcdefghijklmnopq\n", "goto abcdefghijklmnopq (1)|Labels can't be longer than 16 characters"},
      {"long label", "abcdefghijklmnopq:\n", "abcdefghijklmnopq: (1)|Labels can't be longer than 16 characters"},
      {"label twice", "here:\n\nHere:\n", "here: (3)|Label already defined"},
      {"unknown symbol", "var x=0\nx = y ; comment\n", "x = y (2)|Unknown symbol 'y'!"},
      {"minus at the start", "var x=0\nif -5<x\nendif\n", "if -5<x (2)|Unknown symbol ''!"},
      {"element-prefixed name", "var elementary=0\nelementary=1\n", "elementary=1 (2)|Unknown symbol 'elementary'!"},
      {"decimal without unit", "var x=0\nx=1.5\n", "x=1.5 (2)|Unknown symbol '1.5'!"},
      {"unknown parameter", "position_x(q)\n", "position_x(q) (1)|Unknown parameter 'q'!"},
      {"unknown function", "var x=0\nx=foo(1)\n", "x=foo(1) (2)|Unknown function/instruction 'foo'!"},
      {"round brackets", "var x=0\nx=2*(x+1)\n", "x=2*(x+1) (2)|Square brackets '[' exected but round brackets '(' found instead!"},
      {"round brackets around a negation", "var x=0\nx=x-(-x)\n", "x=x-(-x) (2)|Square brackets '[' exected but round brackets '(' found instead!"},
      {"if( is a call", "var x=0\nif(x)\n", "if(x) (2)|Unknown function/instruction 'if'!"},
      {"parameter count", "var x=0\nx=position_x(1,2)\n", "x=position_x(1,2) (2)|'position_x' requires 1 parameter(s)!"},
      {"no parameters given", "var x=0\nx=year(1)\n", "x=year(1) (2)|'year' requires 0 parameter(s)!"},
      {"element on the right", "var x=0\nx=1+element\n", "x=1+element (2)|Variable 'element' must be left operand"},
      {"operand missing", "var x=0\nx=x+\n", "x=x+ (2)|Variable (or value, or function) expected: x+"},
      // limits and cases the language leaves open
      {"goto without label", "goto nowhere\nx:\n", "goto nowhere (1)|Label not defined"},
      {"number on the left", "5=3\n", "5=3 (1)|Variable expected left of '='!"},
      {"element on the left", "element=3\n", "element=3 (1)|Variable expected left of '='!"},
      {"too many labels", labels.c_str(), "l102: (103)|Too many labels defined!"},
      {"nesting too deep", deep.c_str(), "if 1 (1024)|If...endif nesting too deep!"},
      {"temporary out of range", "var x=0\nx=@1024\n", "x=@1024 (2)|Unknown symbol '@1024'!"},
  };
  for (const error_case& c : cases) {
    // Every case compiles from a fresh state, so rows can be added or reordered without affecting
    // each other.
    compiled r = compile_text(c.source);
    // EXPECT keeps the loop going after a failure, and the streamed name tells which row it was.
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.message, c.message) << c.name;
  }
}

// The failure happens before any line is read, so the message has no line context, and the folders
// in front of the file name are dropped.
TEST(Compile, MissingFileMessageNamesTheFileOnly) {
  // compile_text only takes source text, so the two preparation calls it normally makes are done
  // here by hand, in the same order.
  engine_memory_init();
  brain_compile_begin();
  text path, message;
  text_set(&path, "/tmp/no/such/folder/lost.brn");
  EXPECT_FALSE(brain_compile_file(&path, &message));
  EXPECT_STREQ(text_cstr(&message), "Brain not found (lost.brn)!");
}

// Only acceptance is checked here, not the code produced. Many of the forms sit right next to a
// refused one in the error table, such as a minus after an operator against one at the start of an
// expression.
TEST(Compile, AcceptedForms) {
  const char* good[] = {
      "var x=0\nif x>-5\nendif\n",          // a minus after an operator is a negation
      "var x=0\nif x=1\nelse\nend if\n",     // "end if" reads as endif
      "var x=0\nx=x ; only a comment\n",
      "var x=0\nx=element#3-5\nx=element#-3+1\n",  // element references on the left
      "var x=0\nx=1.5mt+90dg+2ms+60rm\n",
      "var x=0\nx=0x10\n",                  // begins with 0: a number (0)
      "userint speed=10\nspeed=speed+1\n",  // unit-coded user parameter is a variable
      "var x=0\nx=@0\n",                    // a temporary may be named
      "var x=0\nx=year()\n",                // empty brackets for no parameters
      "var x=0\nx=abs(x) editor\n",         // ") editor" ends a normal line as ")"
      "\tVAR   Big = 1\n\tBIG = big * 2\n",  // case and tabs do not matter
  };
  for (const char* s : good) {
    compiled r = compile_text(s);
    // The source and the compiler's message are both printed, since the rows have no names.
    EXPECT_TRUE(r.ok) << s << " -> " << r.message;
  }
  // "user int" (blank first) and "userxyz " declare nothing, so the line is
  // compiled as a statement
  EXPECT_EQ(compile_text("user int speed=10\n").message, "user int speed=10 (1)|Unknown symbol 'userintspeed'!");
  // The quoted line keeps its blanks while the symbol is shown without them, so the whole left
  // side has become one unknown name.
  EXPECT_EQ(compile_text("userxyz speed=10\n").message, "userxyz speed=10 (1)|Unknown symbol 'userxyzspeed'!");
}

// A goto takes 16 bytes whatever the length of its label, the same number as the longest label
// allowed. That fixed size lets a forward jump be filled in later without moving any code. Label
// lines themselves produce no bytes.
TEST(Compile, LabelsForwardsAndBackwards) {
  compiled c = compile_text("var x=0\ngoto forward\nback:\nx=1\nforward:\ngoto back\n");
  ASSERT_TRUE(c.ok) << c.message;
  // goto forward at 0 (16 bytes), back: at 16, x=1 (12 bytes), forward: at 28, goto back at 28
  ASSERT_EQ(c.code.size(), 16u + 12u + 16u + 1u);
  int32_t rel;
  // E9 is jmp rel32, counted from the end of its five bytes. The forward jump is therefore 28 - 5
  // = 23, and the backward one, which ends at 33, is 16 - 33 = -17.
  EXPECT_EQ(c.code[0], 0xE9);
  memcpy(&rel, &c.code[1], 4);
  EXPECT_EQ(rel, 28 - 5);
  EXPECT_EQ(c.code[28], 0xE9);
  memcpy(&rel, &c.code[29], 4);
  EXPECT_EQ(rel, 16 - (28 + 5));
  // the rest of each placeholder stays the blank-padded name
  EXPECT_EQ(std::string(c.code.begin() + 5, c.code.begin() + 16), "rd         ");
}

// Lines that would be refused in a normal compile, like the goto without a label or the unknown
// print, must not make this one fail.
TEST(Compile, EditorMode) {
  const char* src =
      "var v=3\n"
      "scale_set(element,2,2,2) editor\n"      // a call
      "scale_set(element, 2, 2, 2) editor\n"   // blanks: silently none
      "scale_set(element,v,[1],2) editor\n"    // variable read as 0; "[1]" fails: none
      "scale_set(element,v,@3,-4) editor\n"    // variable and temporary as 0
      "position_x_set(element,5)\n"            // not an editor line: no code
      "goto nowhere\n"                         // skipped
      "run(\"x\")\n"                           // skipped
      "print(\"x\")\n"                         // skipped too: no instruction check
      "here:\n";
  compiled c = compile_text(src, true);
  ASSERT_TRUE(c.ok) << c.message;
  uint32_t scale = builtin_entry(builtin_find("scale_set", 9));
  // Three constants follow the element: EBX, ECX and EDX each take a five-byte load, so the
  // sequence is 8 + 15 + 1 = 24 bytes up to and including the E8.
  bytes one = hx("8B C7 81 C0 00 00 00 00 BB 02 00 00 00 B9 02 00 00 00 BA 02 00 00 00 E8");
  // v reads as 0 although it is declared as 3, and so does @3, while the constant -4 is kept as FC
  // FF FF FF.
  bytes two = hx("8B C7 81 C0 00 00 00 00 BB 00 00 00 00 B9 00 00 00 00 BA FC FF FF FF E8");
  // Each call is 24 bytes plus a 4-byte displacement, so two calls and the ret make 57. The exact
  // size also proves that the other lines gave nothing and that no result is stored to a temporary
  // after a call here.
  ASSERT_EQ(c.code.size(), 2 * (one.size() + 4) + 1);
  EXPECT_EQ(hex_of(bytes(c.code.begin(), c.code.begin() + one.size())), hex_of(one));
  EXPECT_EQ(call_target(c, one.size() - 1), scale);
  // The second call starts at 24 + 4 = 28, directly behind the displacement of the first.
  EXPECT_EQ(hex_of(bytes(c.code.begin() + 28, c.code.begin() + 28 + two.size())), hex_of(two));
  EXPECT_EQ(c.code.back(), 0xC3);
}

// Compiling alone sets the flag; neither brain is run. TICK is shared by the whole test program,
// so the flag is cleared first to make the opening check meaningful and again at the end for later
// tests.
TEST(Compile, PickingFlagFollowsVisualPicked) {
  TICK.picking = 0;
  EXPECT_TRUE(compile_text("position_x(element)\n").ok);
  EXPECT_EQ(TICK.picking, 0);
  EXPECT_TRUE(compile_text("visual_picked(element)\n").ok);
  EXPECT_EQ(TICK.picking, 1);
  TICK.picking = 0;
}

// Family lists: every name with its parameter count.
struct name_count { std::string name; int count; };

// The list must match the table exactly: its length equals BUILTIN_COUNT and no row is met twice,
// so together every row is covered. Adding or removing a built-in means changing this list as
// well.
TEST(Builtins, AllNamesResolveWithTheirCounts) {
  const char* lists =
      "position_copy 2 position_x 1 position_y 1 position_z 1 position_x_add 2 position_y_add 2 "
      "position_z_add 2 position_x_set 2 position_y_set 2 position_z_set 2 rotation_copy 2 rotation_x 1 "
      "rotation_y 1 rotation_z 1 rotation_x_add 2 rotation_y_add 2 rotation_z_add 2 rotation_x_set 2 "
      "rotation_y_set 2 rotation_z_set 2 speed 1 speed_lz 1 speed_set 2 speed_xz 1 speed_xz_set 2 "
      "speed_xz_limit 2 spin_copy 2 spin_update 1 spin_x 1 spin_y 1 spin_z 1 spin_x_add 2 spin_y_add 2 "
      "spin_z_add 2 spin_x_set 2 spin_y_set 2 spin_z_set 2 velocity 1 velocity_xz 1 velocity_copy 2 "
      "velocity_set 2 velocity_set_xz 2 velocity_x 1 velocity_y 1 velocity_z 1 velocity_x_add 2 "
      "velocity_y_add 2 velocity_z_add 2 velocity_x_set 2 velocity_y_set 2 velocity_z_set 2 "
      "velocity_update 1 attract 3 attract_xz 3 attract_point 5 attract_xr 3 attract_y 3 attract_yr 3 "
      "attract_zr 3 boing_x 1 boing_y 1 boing_z 1 rebound_x 1 rebound_y 1 rebound_z 1 rebound 2 "
      "rebound_yr 2 rebound_yr_factor 1 child_pos 5 child_rot 5 drag 2 drag_xz 2 drag_y 2 follow 5 "
      "friction 2 friction_xz 2 friction_y 2 friction_xr 2 friction_yr 2 friction_zr 2 gravity 4 "
      "interpolate 5 join 2 join_pos 2 lift 3 orient_straight 3 orient_forward 5 oscillate 3 steer 3 "
      "steer_angle_to 3 thrust 2 thrust_xz 2 track 2 track_yr 2 track_smooth 3 track_yr_smooth 3 "
      "angle 2 dimension_abs 2 direction_xz 2 distance 2 distance_xz 2 inside_area_xz 5 "
      "nearest_element 2 radius 1 radius_max 1 random_position_xz 5 sight 4 abs 1 absolute_value 1 "
      "between 3 divide 2 factor_512 2 limit 3 multiply 2 random 2 subtract 2 sum 2 wrap 3 sin_512 1 "
      "cos_512 1 tan_512 1 atan_512 1 sqrt_512 1 global 1 global_add 2 global_set 2 globals_io_set 2 "
      "globals_sort 2 local 2 local_set 3 register 2 register_set 3 pocket 2 pocket_add 3 pocket_set 3 "
      "push 1 pop 1 credits 1 credits_add 2 credits_set 2 score 1 score_add 2 score_set 2 signal 2 "
      "signal_set 2 signal_reset 2 state 2 state_set 2 state_reset 2 status 1 on 1 off 1 on_list 3 "
      "on_range 2 hide 1 show 1 enable 1 disable 1 timer 1 timer_set 2 every_tics 2 year 0 month 0 "
      "day 0 hour 0 minute 0 second 0 element_index 2 first_element 0 last_element 0 element_id 1 "
      "element_id_set 2 element_find 4 machine_element_find 4 random_element 2 type 1 execute 1 "
      "debug 1 engine_get 0 engine_set 1 exemode 1 exit 1 pause 0 save 0 save_x 1 resume 0 resume_x 1 "
      "play_set 5 stop_task 0 play_task_status 0 input_b 1 input_w 1 input_d 1 output_b 2 output_w 2 "
      "output_d 2 track_record 1 track_record_reset 0 track_play 2 track_play_loop 2 track_play_back 2 "
      "track_play_reset 2 spline 4 spline_key_add 3 spline_key_set 5 spline_key_remove 2 spline_pos_x 3 "
      "spline_pos_y 3 spline_pos_z 3 race_on 1 race_off 1 race_lap 1 race_lap_set 2 "
      "race_next_checkpoint 1 race_next_checkpoint_set 2 race_position 1 checkpoint 2 "
      "checkpoint_add 4 checkpoint_reset 0 checkpoint_height_set 2 collision 2 collisions_on 1 "
      "collisions_off 1 collision_color 1 collision_list 3 collision_range 3 collision_map 2 "
      "collision_map_set 3 collision_check 2 box_collisions_on 1 box_collisions_off 1 volume_rebound 4 "
      "volume_slide 5 volume_set 1 inside_volume 1 ground_level 1 ground_slope 1 ground_color 1 "
      "ground_color_rebound 2 ground_set 1 over_ground 2 over_ground_g 3 over_ground_slope 3 "
      "above_ground_level 1 agl 1 aglevel 1 boundary_rebound 2 animate 4 animation_frame 1 "
      "animation_frame_set 2 last_animation_frame 1 h_animation_speed 1 h_animation_speed_set 2 "
      "scale_set 4 scale_x 1 scale_y 1 scale_z 1 flat_scale_set 3 flat_scale_x 1 flat_scale_y 1 "
      "bottom 1 visual_color_set 4 visual_rgba_set 5 3dbg_color_set 3 fog_color_set 3 fog_set 2 "
      "fog_start 0 fog_end 0 clip_distance 0 background_color 1 camera_fov 1 light_color_set 4 "
      "light_color_red 1 light_color_green 1 light_color_blue 1 light_intensity_set 2 "
      "light_intensity 1 visual_picked 1 visual_picked_get 0 visual_ray 2 sprite_clip_set 5 "
      "sprite_clip_x1 1 sprite_clip_x2 1 sprite_clip_y1 1 sprite_clip_y2 1 sprite_dim_x 1 "
      "sprite_dim_y 1 sprite_picked 1 counter_picked 1 translucent 2 flash 1 sprite_3d_pos 5 "
      "frame_refresh 1 frame_refresh_all 0 play_sound 1 stop_sound 1 sound_status 1 sound_mode_set 2 "
      "sound_rate_set 2 samplerate_set 2 stop_sound_system 0 restart_sound_system 0 hearer 1 "
      "listener 1 any_input 0 keyboard 1 joy_b 1 joy1_b 1 joy1_x 2 joy1_y 2 joy1_z 2 joy1_xr 0 "
      "joy1_yr 0 joy1_zr 0 joy1_dir1 0 joy1_dir2 0 joy1_dir3 0 joy1_dir4 0 joy2_b 1 joy2_x 2 joy2_y 2 "
      "joy2_z 2 joy2_xr 0 joy2_yr 0 joy2_zr 0 joy2_dir1 0 joy2_dir2 0 joy2_dir3 0 joy2_dir4 0 "
      "mouse_on 0 mouse_off 0 mouse_set 2 mouse_x 0 mouse_y 0 mouse_click 0 host 0 machine_number 0 "
      "machine_number_set 1 machine_status 1 machine_element 1 network_mode 0 network_mismatch 0";
  std::vector<name_count> names;
  std::istringstream in(lists);
  std::string n;
  int k;
  while (in >> n >> k) names.push_back({n, k});
  // A malformed pair would end the reading loop early, and the shorter list is caught here.
  ASSERT_EQ(names.size(), (size_t)BUILTIN_COUNT);
  std::vector<bool> seen(BUILTIN_COUNT, false);
  for (const name_count& nc : names) {
    int32_t row = builtin_find(nc.name.c_str(), (int32_t)nc.name.size());
    // This stops the test on an unknown name, since a row of -1 would index outside seen and the
    // table.
    ASSERT_GE(row, 0) << nc.name;
    EXPECT_FALSE(seen[row]) << nc.name;
    seen[row] = true;
    EXPECT_EQ(builtin_param_count(row), nc.count) << nc.name;
    // a call with the right count compiles; one more argument is refused
    std::string args;
    // Builds "1,1,1" for a count of 3 and an empty string for 0, which gives the empty brackets a
    // function without parameters accepts.
    for (int i = 0; i < nc.count; ++i) args += i ? ",1" : "1";
    compiled ok = compile_text(nc.name + "(" + args + ")\n");
    EXPECT_TRUE(ok.ok) << nc.name << ": " << ok.message;
    // With no parameters the extra argument must stand alone, as a leading comma would test a
    // different mistake.
    std::string more = args.empty() ? "1" : args + ",1";
    compiled bad = compile_text(nc.name + "(" + more + ")\n");
    // Only the end of the message is searched for, because the quoted line in front differs for
    // each name.
    EXPECT_NE(bad.message.find("requires " + std::to_string(nc.count) + " parameter(s)!"),
              std::string::npos) << nc.name;
  }
  // The table has one more row than BUILTIN_COUNT, and that last row is the end mark.
  EXPECT_STREQ(BUILTINS[BUILTIN_COUNT].descriptor, "END");
  // descriptors are r|name|n|f| with NUL padding
  for (int r = 0; r < BUILTIN_COUNT; ++r) {
    const char* d = BUILTINS[r].descriptor;
    EXPECT_TRUE((d[0] == '0' || d[0] == '1') && d[1] == '|') << d;
    // strlen stops at the first NUL, so this looks at the last character before the padding.
    EXPECT_EQ(d[strlen(d) - 1], '|') << d;
    EXPECT_NE(BUILTINS[r].handler, nullptr) << d;
  }
}

// The lookup needs the full name in exact case. Brain source may use any case, as the compiler
// lower-cases it, but direct callers of builtin_find must pass lower case. A miss gives -1, also
// for element, which is a word of the language and not a table row.
TEST(Builtins, NamesThatAreNotBuiltinsAreNotFound) {
  // Prefixes, extensions, other cases and empty names of real names.
  for (const char* name : {"", "position_x_se", "position_x_sett", "Position_x_set", "abs ", "ab",
                           "network_mismatchx", "3dbg", "x", "element"})
    EXPECT_EQ(builtin_find(name, (int32_t)strlen(name)), -1) << name;
  // Only the given length counts.
  EXPECT_EQ(builtin_find("absolutely", 3), builtin_find("abs", 3));
}

// Each synonym has its own table row but must share the handler, the entry address and the
// parameter count with the first name of its group.
TEST(Builtins, SynonymsCallTheSameHandler) {
  const char* groups[][3] = {
      {"above_ground_level", "agl", "aglevel"}, {"absolute_value", "abs", nullptr},
      {"boing_x", "rebound_x", nullptr}, {"boing_y", "rebound_y", nullptr},
      {"boing_z", "rebound_z", nullptr}, {"credits_add", "score_add", nullptr},
      {"credits_set", "score_set", nullptr}, {"credits", "score", nullptr},
      {"flat_scale_x", "scale_x", nullptr}, {"flat_scale_y", "scale_y", nullptr},
      {"joy_b", "joy1_b", nullptr}, {"samplerate_set", "sound_rate_set", nullptr},
      {"speed_set", "velocity_set", nullptr}, {"speed_xz_set", "velocity_set_xz", nullptr},
      {"boundary_rebound", "ground_color_rebound", nullptr}, {"hearer", "listener", nullptr},
  };
  for (auto& g : groups) {
    int32_t first = builtin_find(g[0], (int32_t)strlen(g[0]));
    // Groups of two end with nullptr. The bound is tested first, so g[i] is not read past the
    // third entry.
    for (int i = 1; i < 3 && g[i]; ++i) {
      int32_t other = builtin_find(g[i], (int32_t)strlen(g[i]));
      EXPECT_EQ(BUILTINS[first].handler, BUILTINS[other].handler) << g[i];
      EXPECT_EQ(builtin_entry(first), builtin_entry(other)) << g[i];
      EXPECT_EQ(builtin_param_count(first), builtin_param_count(other)) << g[i];
    }
  }
  // abs and absolute_value compile to calls of one address
  compiled a = compile_text("abs(1)\n"), b = compile_text("absolute_value(1)\n");
  // The single constant argument takes five bytes (B8 and its value), which puts the E8 at offset
  // 5.
  EXPECT_EQ(call_target(a, 5), call_target(b, 5));
  // The equal addresses above would mean nothing if builtin_entry gave one address for every row,
  // so two different functions must differ.
  EXPECT_NE(builtin_entry(builtin_find("sum", 3)), builtin_entry(builtin_find("subtract", 8)));
}

}  // namespace
