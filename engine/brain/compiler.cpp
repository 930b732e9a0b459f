// compiler.cpp -- compiling one brain: lines, variables, statement forms,
// labels and their fix-up, string instructions and editor mode.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "brain/builtins/builtins.h"
#include "brain/compiler_internal.h"
#include "brain/watch_lines.h"
#include "brain/linemap.h"
#include "core/engine.h"
#include "platform/codemem.h"
#include "project/project.h"
#include "text/files.h"

// Turns the text of one brain into IA-32 code at the write position of the code area. A first pass
// over the source gathers the declarations; a second sends each line to the handler for its form,
// which emits code through CODEGEN. Jumps to places not yet known stay open: ifs and elses wait on
// a stack in UNIT, gotos wait in BRAIN_GOTOS until the whole brain is compiled. UNIT holds the
// state of the current brain and must be reset before each one, while BRAINC carries the cursors
// from brain to brain.
BrainUnit UNIT;
brain_goto BRAIN_GOTOS[BRAIN_GOTO_MAX];

// Compiled code holds the absolute addresses of these texts, so an entry must stay in place for as
// long as code that uses it can run.
static uint8_t BRAIN_LITERALS[BRAIN_LITERAL_BYTES];  // quoted texts, NUL-terminated

// Returned by control_pop when no if or else is open.
static const uint32_t CONTROL_BOTTOM = 0xFFFFFFFFu;  // never a code offset

// Code bytes kept free at the end of the area for the single return of
// every brain that fails (one per element).
enum { RETURN_RESERVE = 256 };

static const char NESTING_ERROR[] = "If...endif nesting error!";
// full_in_debug_build recognises this text at the end of a message, so anything added to such a
// message has to go in front of it.
static const char AREA_FULL[] = "Brain code area full!";

// The first error wins: once a message exists, later calls change nothing. The result is 0 in
// every case, so a caller can report and give up with a single "return fail(...)".
int32_t fail(const char* a, const char* piece, int32_t piece_length, const char* b) {
  if (UNIT.message.length) return 0;
  text_append_c(&UNIT.message, a);
  if (piece) {
    // The piece is clipped to the space left in the message, so a long name cannot run past its
    // buffer.
    int32_t room = TEXT_CAPACITY - UNIT.message.length;
    int32_t n = piece_length < room ? piece_length : room;
    memcpy(UNIT.message.chars + UNIT.message.length, piece, n);
    UNIT.message.length += n;
  }
  if (b) text_append_c(&UNIT.message, b);
  return 0;
}

// ---- lines ---------------------------------------------------------------------------

// Lower-case, TAB to blank, cut at the first ";", trim blanks.
static void line_normalise(const char* s, int32_t n, text* out) {
  int32_t len = 0;
  // The limit counts characters before trimming, so leading blanks use up part of the 1020.
  for (int32_t i = 0; i < n && len < BRAIN_LINE_BYTES; ++i) {
    char c = s[i];
    if (c == ';') break;
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c == '\t') c = ' ';
    out->chars[len++] = c;
  }
  int32_t a = 0;
  while (a < len && out->chars[a] == ' ') ++a;
  while (len > a && out->chars[len - 1] == ' ') --len;
  memmove(out->chars, out->chars + a, len - a);
  out->length = len - a;
}

// Splits the source into lines (LF, with an optional CR before it).
struct line_reader {
  // Points into the caller's source. The lines handed out are slices of it without a terminating
  // NUL, so they go with their length and are valid only while the source is.
  const char* s;
  int32_t length, at;
};

static int32_t line_next(line_reader* r, const char** line, int32_t* n) {
  if (r->at >= r->length) return 0;
  int32_t a = r->at, b = a;
  while (b < r->length && r->s[b] != '\n') ++b;
  // Steps over the LF. On a last line without one this lands one past the length, which the test
  // at the top accepts as the end. For "a", CR, LF, "b" the lines are "a" and "b", and the
  // position goes 0, 3, 5.
  r->at = b + 1;
  if (b > a && r->s[b - 1] == '\r') --b;
  *line = r->s + a;
  *n = b - a;
  return 1;
}

static int32_t starts_with(const text* t, const char* p) {
  int32_t n = (int32_t)strlen(p);
  return t->length >= n && memcmp(t->chars, p, n) == 0;
}

// ---- variables ---------------------------------------------------------------------------

static const char* const UNIT_CODES[6] = {"ele ", "int ", "met ", "deg ", "vel ", "spi "};

// Kind of a declaration line: 0 for "var ", 1..6 for a unit code in
// characters 5 to 8, -1 when the line declares nothing.
static int32_t declaration_kind(const text* t) {
  if (starts_with(t, "var ")) return 0;
  // The first four characters are not looked at here. A line with "met " in characters 5 to 8
  // gives kind 3, and its name starts at index 8.
  if (t->length >= 8)
    for (int32_t k = 0; k < 6; ++k)
      if (memcmp(t->chars + 4, UNIT_CODES[k], 4) == 0) return k + 1;
  return -1;
}

// Collects every declaration of the file; 0 with the message at 128.
static int32_t variables_collect(const char* source, int32_t length) {
  // Runs over the whole source before any code is written, so a statement may use a variable that
  // is declared further down.
  line_reader r = {source, length, 0};
  const char* s;
  int32_t n;
  text t;
  UNIT.variable_count = 0;
  int32_t found = 0;
  while (line_next(&r, &s, &n)) {
    line_normalise(s, n, &t);
    int32_t kind = declaration_kind(&t);
    if (kind < 0) continue;
    if (++found >= 128) return fail("Too many variables defined!");
    // The name runs from behind the prefix to the "=", or to the end of the line, without outer
    // blanks. "var speed = 5" starts with a = 4 and b = 10 and gives "speed", length 5.
    int32_t a = kind == 0 ? 4 : 8, b = a;
    while (b < t.length && t.chars[b] != '=') ++b;
    while (a < b && t.chars[a] == ' ') ++a;
    while (b > a && t.chars[b - 1] == ' ') --b;
    brain_variable* v = &UNIT.variables[UNIT.variable_count];
    v->kind = kind;
    // Slot words are handed out downwards in order of declaration: 1020, 1016, 1012 and so on.
    // Moving a declaration therefore changes the slot words of the others.
    v->offset = 1020 - 4 * UNIT.variable_count;
    v->length = b - a;
    memcpy(v->name, t.chars + a, b - a);
    UNIT.variable_count++;
  }
  return 1;
}

// ---- rewriting ---------------------------------------------------------------------------

// The first occurrence of from (fn bytes) in t at or after start, or 0.
static const char* find_from(const text* t, int32_t start, const char* from, int32_t fn) {
  const char* p = t->chars + start;
  const char* end = t->chars + t->length;
  while (end - p >= fn) {
    // The search window ends where a full match could still begin, so the memcmp below never reads
    // beyond the text.
    const char* q = (const char*)memchr(p, from[0], (size_t)(end - p - fn + 1));
    if (!q) return 0;
    if (memcmp(q, from, fn) == 0) return q;
    p = q + 1;
  }
  return 0;
}

// Replaces every occurrence of from, left to right; a line without one is
// left as it is, untouched.
static int32_t replace_all(text* t, const char* from, const char* to) {
  int32_t fn = (int32_t)strlen(from), tn = (int32_t)strlen(to);
  const char* hit = find_from(t, 0, from, fn);
  if (!hit) return 1;
  text out;
  out.length = 0;
  int32_t i = 0;
  // The search resumes behind the replaced piece in the old text. Inserted text is not scanned
  // again, so a replacement that contains the searched text cannot cause an endless loop.
  for (; hit; hit = find_from(t, i, from, fn)) {
    int32_t at = (int32_t)(hit - t->chars);
    if (out.length + (at - i) + tn > TEXT_CAPACITY) return fail("Line too long!");
    memcpy(out.chars + out.length, t->chars + i, at - i);
    out.length += at - i;
    memcpy(out.chars + out.length, to, tn);
    out.length += tn;
    i = at + fn;
  }
  if (out.length + (t->length - i) > TEXT_CAPACITY) return fail("Line too long!");
  memcpy(out.chars + out.length, t->chars + i, t->length - i);
  out.length += t->length - i;
  text_copy(t, &out);
  return 1;
}

// Rewrites a statement; keeps its first three characters (before blanks go)
// in if_test. 0 on a bracket error.
static int32_t statement_rewrite(text* t, char if_test[3]) {
  // These words are recognised by the blanks around them, so they must be replaced before the
  // blanks are removed.
  if (!replace_all(t, " and ", "&") || !replace_all(t, " or ", "\xF5") ||
      !replace_all(t, " xor ", "\xF8"))
    return 0;
  // Without its blanks "if x" can't be told from a name such as "ifx", hence the copy taken now.
  // The zero fill keeps a statement shorter than three characters from matching "if ".
  memset(if_test, 0, 3);
  memcpy(if_test, t->chars, t->length < 3 ? t->length : 3);
  int32_t n = 0;
  for (int32_t i = 0; i < t->length; ++i)
    if (t->chars[i] != ' ') t->chars[n++] = t->chars[i];
  t->length = n;
  // Negation marks and "#-".
  static const char AFTER[] = "=<>/*-+\xF5&\xF8([,";
  for (int32_t i = 1; i < t->length; ++i) {
    if (t->chars[i] != '-') continue;
    char before = t->chars[i - 1];
    if (before == '#') {
      memmove(t->chars + i, t->chars + i + 1, t->length - i - 1);
      t->length--;
      t->chars[i - 1] = '\\';
      // The next character has moved into this position, so the index steps back to have it
      // examined too.
      --i;
    } else if (memchr(AFTER, before, sizeof AFTER - 1)) {
      // A minus behind an operator, an opening bracket or a comma is a sign; behind a name, a
      // number or a closing bracket it remains a subtraction. In "a=-b-c" only the first becomes a
      // mark.
      t->chars[i] = (char)OP_NEGATION_MARK;
    }
  }
  // Must come after the negation marks: in "x<=-1" the minus is known as a sign by the "=" before
  // it, and the one-character code that replaces "<=" is not in AFTER. It also leaves "=" only
  // where a plain one was written, which statement() relies on to find assignments.
  if (!replace_all(t, "<=", "\xA3") || !replace_all(t, "=<", "\xA3") ||
      !replace_all(t, ">=", "$") || !replace_all(t, "=>", "$") ||
      !replace_all(t, "<>", "!") || !replace_all(t, "><", "!"))
    return 0;
  // Brackets: properly nested, none left open.
  char stack[TEXT_CAPACITY];
  int32_t depth = 0;
  for (int32_t i = 0; i < t->length; ++i) {
    char c = t->chars[i];
    if (c == '(' || c == '[') stack[depth++] = c;
    else if (c == ')' || c == ']') {
      if (!depth || stack[depth - 1] != (c == ')' ? '(' : '[')) return fail("Brackets nesting error!");
      --depth;
    }
  }
  if (depth) return fail("Brackets nesting error!");
  // Temporaries live for one statement only, so the next one starts again at cell 0.
  UNIT.temp_next = 0;
  UNIT.last_temp = -1;
  return 1;
}

// ---- statements -----------------------------------------------------------------------------

// The source line of the open if travels with its entry (nesting messages).
static int32_t control_push(uint32_t p, int32_t line) {
  // One entry of the arrays stays unused: with BRAIN_CONTROL_DEPTH at 1024, the 1024th open if is
  // refused.
  if (UNIT.control_depth >= BRAIN_CONTROL_DEPTH - 1) return fail("If...endif nesting too deep!");
  UNIT.control_line[UNIT.control_depth] = line;
  UNIT.control[UNIT.control_depth++] = p;
  return 1;
}

// Only the depth changes. The popped entry's line can still be read at control_line[control_depth]
// until the next push, and both the else form and the check for open ifs depend on that.
static uint32_t control_pop(void) {
  if (UNIT.control_depth == 0) return CONTROL_BOTTOM;
  return UNIT.control[--UNIT.control_depth];
}

// Names become fixed 16-byte fields filled with blanks and without a NUL, so memcmp can compare
// them and "loop :" matches "goto loop". The caller must have checked that n is at most 16.
static void label_pad(const char* s, int32_t n, char out[LABEL_NAME_BYTES]) {
  memset(out, ' ', LABEL_NAME_BYTES);
  memcpy(out, s, n);
}

// Writes a placeholder and notes its offset and source line, because the label may come later.
// labels_fix turns it into a jump.
static int32_t goto_statement(const text* t, int32_t line) {
  int32_t n = t->length - 5;
  if (n > LABEL_NAME_BYTES) return fail("Labels can't be longer than 16 characters");
  if (UNIT.goto_count >= BRAIN_GOTO_MAX) return fail(AREA_FULL);
  brain_goto* g = &BRAIN_GOTOS[UNIT.goto_count];
  label_pad(t->chars + 5, n, g->name);
  g->offset = CODEGEN.write;
  g->line = line;
  emit_goto_placeholder(t->chars + 5, n);
  // A placeholder that did not fit was never written, so it must not be listed for fixing;
  // compile_lines reports the full area.
  if (!CODEGEN.full) UNIT.goto_count++;
  return 1;
}

// Emits nothing: a label is the offset at which the next code will be written.
static int32_t label_statement(const text* t) {
  int32_t n = t->length - 1;
  if (n > LABEL_NAME_BYTES) return fail("Labels can't be longer than 16 characters");
  char name[LABEL_NAME_BYTES];
  label_pad(t->chars, n, name);
  for (int32_t i = 0; i < UNIT.label_count; ++i)
    if (memcmp(UNIT.labels[i].name, name, LABEL_NAME_BYTES) == 0) return fail("Label already defined");
  if (UNIT.label_count >= BRAIN_LABEL_MAX) return fail("Too many labels defined!");
  memcpy(UNIT.labels[UNIT.label_count].name, name, LABEL_NAME_BYTES);
  UNIT.labels[UNIT.label_count].offset = CODEGEN.write;
  UNIT.label_count++;
  return 1;
}

// The project folder ('/'-terminated) for "./" in play and globals lines.
static void project_folder(text* out) {
  text_copy(out, &PROJECT.folder);
  for (int32_t i = 0; i < out->length; ++i)
    if (out->chars[i] == '\\') out->chars[i] = '/';
}

// Compiles a line that contains a double quote into a call of a built-in routine, with the address
// of the joined text in EAX. The line skips statement_rewrite, so blanks and operators inside the
// quotes survive.
static int32_t string_instruction(text* t) {
  static const struct {
    const char* word;
    // wait is the constant passed in EBX, or -1 when the routine gets no second argument.
    // file_check demands that the file exists while compiling, and paths turns on the slash and
    // "./" handling.
    int32_t routine, wait, file_check, paths;
  } WORDS[] = {
      {"run(", ROUTINE_RUN_PROGRAM, 0, 0, 0},       {"run_task(", ROUTINE_RUN_PROGRAM, 1, 0, 0},
      {"play(", ROUTINE_PLAY_VIDEO, 0, 1, 1},       {"play_task(", ROUTINE_PLAY_VIDEO, 1, 1, 1},
      {"globals_save(", ROUTINE_GLOBALS_SAVE, -1, 0, 1},
      {"globals_load(", ROUTINE_GLOBALS_LOAD, -1, 0, 1},
  };
  if (BRAINC.editor_mode) return 1;  // the virtual editor skips them
  int32_t w = -1;
  for (int32_t i = 0; i < 6; ++i)
    if (starts_with(t, WORDS[i].word)) { w = i; break; }
  if (w < 0) return fail("Unknown instruction!");
  if (WORDS[w].paths) {
    for (int32_t i = 0; i < t->length; ++i)
      if (t->chars[i] == '\\') t->chars[i] = '/';
    // Slashes are unified first, so that a "./" written with a backslash is found as well.
    text folder;
    project_folder(&folder);
    if (!replace_all(t, "./", text_cstr(&folder))) return 0;
  }
  // Every character between pairs of double quotes, joined.
  text literal;
  literal.length = 0;
  int32_t inside = 0, last_quote = -1;
  for (int32_t i = 0; i < t->length; ++i) {
    if (t->chars[i] == '"') { inside = !inside; last_quote = i; continue; }
    if (inside) literal.chars[literal.length++] = t->chars[i];
  }
  if (inside) {
    // An unpaired quote: the text after it is not between a pair.
    literal.length -= t->length - 1 - last_quote;
  }
  if (WORDS[w].file_check && file_exists(&literal) != -1) return fail("File not found!");
  // The pool is shared by all brains of a compilation and is emptied only by brain_compile_begin.
  // The extra byte is for the NUL.
  if (BRAINC.literal_fill + literal.length + 1 > BRAIN_LITERAL_BYTES)
    return fail("Too many texts in brain instructions!");
  uint8_t* at = BRAIN_LITERALS + BRAINC.literal_fill;
  memcpy(at, literal.chars, literal.length);
  at[literal.length] = 0;
  BRAINC.literal_fill += literal.length + 1;
  operand address = {OPERAND_CONSTANT, (int32_t)(uintptr_t)at, 0};
  emit_load(ARG_EAX, &address);
  if (WORDS[w].wait >= 0) {
    operand wait = {OPERAND_CONSTANT, WORDS[w].wait, 0};
    emit_load(ARG_EBX, &wait);
  }
  emit_call(routine_entry(WORDS[w].routine));
  return 1;
}

// Editor mode: "name(args) editor" compiled directly as a call; any error
// discards the line's code.
static void editor_statement(const text* t) {
  static const char TAIL[] = ") editor";
  int32_t tn = (int32_t)sizeof TAIL - 1;
  if (t->length < tn || memcmp(t->chars + t->length - tn, TAIL, tn) != 0) return;
  // For "f(3) editor" the length is 11, so end = 11 - 8 + 1 = 4, and with the bracket at 1 the
  // arguments passed on are "3)".
  int32_t end = t->length - tn + 1;  // keep the ")"
  int32_t open = 0;
  while (open < end && t->chars[open] != '(') ++open;
  uint32_t undo = CODEGEN.write;
  int32_t name_end = open;
  while (name_end > 0 && t->chars[name_end - 1] == ' ') --name_end;
  if (open < end && call_compile(t->chars, name_end, t->chars + open + 1, end - open - 1) &&
      !CODEGEN.full)
    return;
  // Puts back the write position, the full mark and the message, so compile_lines goes on as if
  // the line were not there.
  CODEGEN.write = undo;
  CODEGEN.full = 0;
  UNIT.message.length = 0;
}

// The left side must resolve to a variable of the brain's own slot. The right side is compiled
// next, leaving its value in EAX, which is then stored.
static int32_t assignment(const text* t, int32_t eq) {
  operand left = operand_resolve(t->chars, eq);
  if (left.kind == OPERAND_ERROR) return 0;
  if (left.kind != OPERAND_VARIABLE) return fail("Variable expected left of '='!");
  int32_t end = eq + 1;
  while (end < t->length && t->chars[end] != '=') ++end;
  text right;
  right.length = end - eq - 1;
  memcpy(right.chars, t->chars + eq + 1, right.length);
  int32_t reduced;
  if (!expression_compile(&right, &reduced)) return 0;
  emit_store_variable(left.value);
  return 1;
}

// Tells the forms apart after rewriting, when blanks are gone: "else" and "endif" must be the
// whole statement, while an if is recognised by the characters saved beforehand.
static int32_t statement(text* t, int32_t line) {
  char if_test[3];
  if (!statement_rewrite(t, if_test)) return 0;
  int32_t reduced;
  if (memcmp(if_test, "if ", 3) == 0) {
    text cond;
    cond.length = t->length - 2;
    memcpy(cond.chars, t->chars + 2, cond.length);
    if (!expression_compile(&cond, &reduced)) return 0;
    // The jump is taken when the condition is 0. Its target stays open until the matching else or
    // endif patches it.
    uint32_t p = emit_if();
    return control_push(p, line);
  }
  if (t->length == 4 && memcmp(t->chars, "else", 4) == 0) {
    // The jump over the else part is written before the if is patched, so that a false condition
    // lands behind it, on the first statement of the else part.
    uint32_t jump = emit_else();
    uint32_t p = control_pop();
    if (p == CONTROL_BOTTOM) return fail(NESTING_ERROR);
    emit_patch(p, CODEGEN.write);
    // The else's own jump takes the place of the if on the stack but keeps the line number of the
    // if for error messages.
    return control_push(jump, UNIT.control_line[UNIT.control_depth]);
  }
  if (t->length == 5 && memcmp(t->chars, "endif", 5) == 0) {
    uint32_t p = control_pop();
    if (p == CONTROL_BOTTOM) return fail(NESTING_ERROR);
    emit_patch(p, CODEGEN.write);
    return 1;
  }
  const void* eq = memchr(t->chars, '=', t->length);
  // An "=" at the very end has no right side, so such a line is compiled as an expression, as are
  // plain calls.
  if (eq && (const char*)eq - t->chars < t->length - 1)
    return assignment(t, (int32_t)((const char*)eq - t->chars));
  return expression_compile(t, &reduced);
}

// ---- one brain --------------------------------------------------------------------------------

static void context_prepend(const text* line, int32_t number) {
  text c;
  text_copy(&c, line);
  text_append_c(&c, " (");
  text_append(&c, text_from_int(number));
  text_append_c(&c, ")|");
  text_append(&c, &UNIT.message);
  text_copy(&UNIT.message, &c);
}

// Runs once all labels are known, so jumps go forwards as well as backwards. An undefined label is
// reported with the line of the goto, which is rebuilt from the stored name without its padding.
static int32_t labels_fix(void) {
  for (int32_t g = 0; g < UNIT.goto_count; ++g) {
    const brain_goto* site = &BRAIN_GOTOS[g];
    int32_t found = -1;
    for (int32_t i = 0; i < UNIT.label_count && found < 0; ++i)
      if (memcmp(UNIT.labels[i].name, site->name, LABEL_NAME_BYTES) == 0) found = i;
    if (found < 0) {
      fail("Label not defined");
      text line;
      int32_t n = LABEL_NAME_BYTES;
      while (n > 0 && site->name[n - 1] == ' ') --n;
      text_set(&line, "goto ");
      memcpy(line.chars + 5, site->name, n);
      line.length = 5 + n;
      context_prepend(&line, site->line);
      return 0;
    }
    emit_goto_fix(site->offset, UNIT.labels[found].offset);
  }
  return 1;
}

static void unit_reset(void) {
  UNIT.message.length = 0;
  UNIT.variable_count = 0;
  UNIT.label_count = 0;
  UNIT.goto_count = 0;
  UNIT.control_depth = 0;
  UNIT.temp_next = 0;
  UNIT.last_temp = -1;
}

static int32_t compile_lines(const char* source, int32_t length) {
  line_reader r = {source, length, 0};
  const char* s;
  int32_t n, number = 0;
  text line, t;
  while (line_next(&r, &s, &n)) {
    // Empty and comment lines count too, so the numbers agree with the source file.
    ++number;
    line_normalise(s, n, &line);
    if (!line.length) continue;
    watch_lines_mark(CODEGEN.write, number);
    text_copy(&t, &line);
    int32_t ok = 1;
    // Lines that give code (the same order of forms as below) are mapped.
    if (LINEMAP.recording && !BRAINC.editor_mode &&
        (memchr(t.chars, '"', t.length) ||
         (declaration_kind(&t) < 0 && (starts_with(&t, "goto ") || t.chars[t.length - 1] != ':'))))
      linemap_statement(number, &t);
    // The order of the tests decides: a quote anywhere makes a string instruction, and a goto is
    // recognised before a label.
    if (memchr(t.chars, '"', t.length)) {
      ok = string_instruction(&t);
    } else if (declaration_kind(&t) >= 0) {
      // a declaration: no code
    } else if (starts_with(&t, "goto ")) {
      if (!BRAINC.editor_mode) ok = goto_statement(&t, number);
    } else if (t.chars[t.length - 1] == ':') {
      ok = label_statement(&t);
    } else if (BRAINC.editor_mode) {
      editor_statement(&t);
    } else {
      static const char TAIL[] = ") editor";
      int32_t tn = (int32_t)sizeof TAIL - 1;
      // Takes off the 7 characters of " editor" but keeps the bracket, so the call compiles like
      // any other outside editor mode.
      if (t.length >= tn && memcmp(t.chars + t.length - tn, TAIL, tn) == 0) t.length -= tn - 1;
      ok = statement(&t, number);
    }
    // The emitters return no error; they only set the full mark, which is therefore tested after
    // every line.
    if (ok && CODEGEN.full) ok = fail(AREA_FULL);
    if (!ok) {
      context_prepend(&line, number);
      return 0;
    }
  }
  if (control_pop() != CONTROL_BOTTOM) {
    // An if left open: the message names the innermost one's line.
    fail(NESTING_ERROR);
    // The pop above has already lowered the depth, so this index is that of the innermost open if.
    int32_t open = UNIT.control_line[UNIT.control_depth];
    line_reader again = {source, length, 0};
    for (int32_t k = 1; line_next(&again, &s, &n); ++k)
      if (k == open) {
        line_normalise(s, n, &line);
        context_prepend(&line, open);
        break;
      }
    return 0;
  }
  emit_return();
  if (CODEGEN.full) return fail(AREA_FULL);
  return labels_fix();
}

// A debug build that filled the code area: the brain is compiled again
// without hooks, with the hooks of the brains before it taken off the limit;
// when that fits, only the debug build is too big and the message says so.
static void full_in_debug_build(const char* source, int32_t length, uint32_t entry, uint32_t limit) {
  // Saved because unit_reset and the second attempt both overwrite the message. The brain counts
  // as failed whatever the retry gives; only the wording can change.
  text message;
  text_copy(&message, &UNIT.message);
  int32_t recording = LINEMAP.recording;
  uint32_t earlier = (uint32_t)LINEMAP.hooks_before * LINEMAP_HOOK_BYTES;
  LINEMAP.debug_build = LINEMAP.recording = 0;
  unit_reset();
  emit_setup(BRAINC.area, entry, limit > earlier ? limit - earlier : 0);
  int32_t fits = variables_collect(source, length) && compile_lines(source, length);
  LINEMAP.debug_build = 1;
  LINEMAP.recording = recording;
  text_copy(&UNIT.message, &message);
  int32_t n = (int32_t)sizeof AREA_FULL - 1;
  if (fits && message.length >= n && !memcmp(message.chars + message.length - n, AREA_FULL, n)) {
    UNIT.message.length -= n;
    text_append_c(&UNIT.message, "Brain code area full in the debug build!");
  }
}

int32_t brain_compile_source(const char* source, int32_t length, text* message) {
  unit_reset();
  if (!BRAINC.area) brain_compile_begin();
  uint32_t entry = BRAINC.write;
  // The space held back lets the caller write a return for a failed brain even when the area is
  // full.
  uint32_t limit = CODE_AREA_BYTES - RETURN_RESERVE -
                   (LINEMAP.wanted || LINEMAP.debug_build ? LINEMAP_STUB_BYTES : 0);
  emit_setup(BRAINC.area, BRAINC.write, limit);
  if (LINEMAP.recording) linemap_begin(CODEGEN.write);
  int32_t ok = variables_collect(source, length) && compile_lines(source, length);
  if (!ok && LINEMAP.debug_build && CODEGEN.full) full_in_debug_build(source, length, entry, limit);
  if (ok) {
    // Only a success moves the shared cursor. After a failure it still stands at the start of this
    // brain, and the next code overwrites what was written.
    BRAINC.write = CODEGEN.write;
    brain_entry_add(entry);
    watch_lines_brain(entry);
    if (LINEMAP.recording) linemap_finish(CODEGEN.write);
  } else {
    watch_lines_cut(entry);
  }
  if (message) text_copy(message, &UNIT.message);
  return ok;
}

char* brain_file_read(const text* path, int32_t* size) {
  char os_name[4096];
  file_os_name(path, os_name, sizeof os_name);
  FILE* f = fopen(os_name, "rb");
  *size = 0;
  if (!f) return nullptr;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  if (n < 0) n = 0;
  // The cap is 16777216 bytes.
  if (n > (1 << 24)) n = 1 << 24;  // far beyond any brain; the rest is not read
  // One byte more than needed, so that an empty file still gives a non-null buffer; null is how
  // brain_compile_file knows that the brain was not found.
  char* source = (char*)malloc(n + 1);
  if (source) *size = (int32_t)fread(source, 1, n, f);
  fclose(f);
  // If the large buffer can't be had, an empty source with size 0 takes its place, so a file that
  // does exist is not reported as missing.
  if (!source) source = (char*)calloc(1, 1);
  return source;
}

int32_t brain_compile_file(const text* path, text* message) {
  int32_t size;
  char* source = brain_file_read(path, &size);
  if (!source) {
    // Needed before fail, which would otherwise keep a message left by the brain before.
    unit_reset();
    fail("Brain not found (", nullptr, 0, nullptr);
    text_append(&UNIT.message, name_of(path));
    text_append_c(&UNIT.message, ")!");
    if (message) text_copy(message, &UNIT.message);
    return 0;
  }
  int32_t ok = brain_compile_source(source, size, message);
  free(source);
  return ok;
}
