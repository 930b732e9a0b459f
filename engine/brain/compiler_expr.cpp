// compiler_expr.cpp -- the expression reducer of the brain compiler: argument
// groups, calls, square brackets and operators are reduced piece by piece;
// each piece's code leaves its value in EAX, which is stored in a temporary
// whose name "@N" replaces the piece in the text.
#include <string.h>

#include "brain/builtins/builtins.h"
#include "brain/compiler_internal.h"
#include "brain/tick.h"

// Operator characters in the order of their binding, tightest first.
static const uint8_t BINDING_ORDER[] = {OP_DIV, OP_MUL, OP_SUB, OP_ADD, OP_EQ, OP_NE, OP_LT,
                                        OP_GT,  OP_LE,  OP_GE,  OP_OR,  OP_AND, OP_XOR};

int32_t is_operator_char(uint8_t c) {
  return memchr(BINDING_ORDER, c, sizeof BINDING_ORDER) != nullptr;
}

static int32_t is_comparison(uint8_t c) {
  return c == OP_EQ || c == OP_NE || c == OP_LT || c == OP_GT || c == OP_LE || c == OP_GE;
}

static int32_t is_name_char(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

static int32_t is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// Replaces e[from, to) by s; 0 when the result would not fit.
static int32_t span_replace(text* e, int32_t from, int32_t to, const char* s, int32_t n) {
  int32_t grown = e->length - (to - from) + n;
  if (grown > TEXT_CAPACITY) return fail("Line too long!");
  memmove(e->chars + from + n, e->chars + to, e->length - to);
  memcpy(e->chars + from, s, n);
  e->length = grown;
  return 1;
}

// Replaces e[from, to) by the name of the last temporary written.
static int32_t replace_by_last_temp(text* e, int32_t from, int32_t to) {
  char name[16];
  int32_t n = 0, v = UNIT.last_temp;
  char digits[12];
  int32_t d = 0;
  do { digits[d++] = (char)('0' + v % 10); v /= 10; } while (v);
  name[n++] = '@';
  while (d) name[n++] = digits[--d];
  return span_replace(e, from, to, name, n);
}

int32_t temp_store_new(void) {
  if (UNIT.temp_next >= BRAIN_TEMP_COUNT) return fail("Too many temporaries in one line!");
  UNIT.last_temp = UNIT.temp_next++;
  emit_store_temp((uint32_t)(uintptr_t)&BRAIN_TEMPS[UNIT.last_temp]);
  return 1;
}

// ---- operands ----------------------------------------------------------------------

// Decimal to integer as the text library does it, on a piece of text.
static int32_t piece_to_int(const char* s, int32_t n) {
  text t;
  t.length = n;
  memcpy(t.chars, s, n);
  return text_to_int(&t);
}

// Fixed-point literal with a unit suffix into engine units (64-bit, toward 0).
static int32_t unit_value(const char* s, int32_t n, char u0, char u1) {
  text t;
  t.length = n;
  memcpy(t.chars, s, n);
  int64_t milli = text_to_milli(&t);
  int64_t v = 0;
  if (u0 == 'm' && u1 == 't') v = milli * 512;                // metres
  else if (u0 == 'd' && u1 == 'g') v = milli * 512 / 1000;    // degrees
  else if (u0 == 'm' && u1 == 's') v = milli * 17067 / 1000;  // metres per second
  else if (u0 == 'r' && u1 == 'm') v = milli * 1024 / 10000;  // revolutions per minute
  return (int32_t)(uint32_t)v;
}

static int32_t is_unit_suffix(char a, char b) {
  return (a == 'm' && b == 't') || (a == 'd' && b == 'g') || (a == 'm' && b == 's') ||
         (a == 'r' && b == 'm');
}

static operand unknown_symbol(const char* s, int32_t n) {
  fail("Unknown symbol '", s, n, "'!");
  return operand{OPERAND_ERROR, 0, 0};
}

static operand resolve_plain(const char* s, int32_t n, int32_t negated) {
  operand o = {OPERAND_ERROR, 0, negated};
  if (n >= 7 && memcmp(s, "element", 7) == 0) {
    // element, element#N (N slots after), element\N (written element#-N, before)
    if (n == 7) { o.kind = OPERAND_ELEMENT; o.value = 0; return o; }
    if (s[7] == '#' || s[7] == OP_ELEMENT_BACK) {
      int32_t k = piece_to_int(s + 8, n - 8);
      o.kind = OPERAND_ELEMENT;
      o.value = (int32_t)((uint32_t)k * 1024u);
      if (s[7] == OP_ELEMENT_BACK) o.value = (int32_t)(0u - (uint32_t)o.value);
      return o;
    }
    return unknown_symbol(s, n);
  }
  if (n >= 1 && s[0] == '@') {
    // A temporary: digits only, within the temporaries (a brain may write "@N").
    int32_t v = 0;
    if (n < 2 || n > 5) return unknown_symbol(s, n);
    for (int32_t i = 1; i < n; ++i) {
      if (!is_digit(s[i])) return unknown_symbol(s, n);
      v = v * 10 + (s[i] - '0');
    }
    if (v >= BRAIN_TEMP_COUNT) return unknown_symbol(s, n);
    o.kind = OPERAND_TEMP;
    o.value = (int32_t)(uintptr_t)&BRAIN_TEMPS[v];
    return o;
  }
  int32_t numeric = (n >= 1 && s[0] == '0') || (n >= 2 && s[0] == '-' && s[1] == '0') ||
                    piece_to_int(s, n) != 0;
  if (numeric) {
    int32_t value;
    if (n >= 2 && is_unit_suffix(s[n - 2], s[n - 1])) {
      value = unit_value(s, n - 2, s[n - 2], s[n - 1]);
    } else {
      int32_t first = n >= 2 ? n - 2 : 0;
      for (int32_t i = first; i < n; ++i)
        if (!is_digit(s[i]) && !(i == first && s[i] == '-')) return unknown_symbol(s, n);
      value = piece_to_int(s, n);
    }
    o.kind = OPERAND_CONSTANT;
    o.value = negated ? (int32_t)(0u - (uint32_t)value) : value;
    o.negated = 0;
    return o;
  }
  for (int32_t i = 0; i < UNIT.variable_count; ++i) {
    const brain_variable* v = &UNIT.variables[i];
    if (v->length == n && memcmp(v->name, s, n) == 0) {
      o.kind = OPERAND_VARIABLE;
      o.value = v->offset;
      return o;
    }
  }
  return unknown_symbol(s, n);
}

operand operand_resolve(const char* s, int32_t n) {
  int32_t negated = 0;
  if (n >= 1 && (uint8_t)s[0] == OP_NEGATION_MARK) { negated = 1; ++s; --n; }
  operand o = resolve_plain(s, n, negated);
  // The virtual editor reads variables and temporaries as 0.
  if (BRAINC.editor_mode && (o.kind == OPERAND_VARIABLE || o.kind == OPERAND_TEMP))
    o = operand{OPERAND_CONSTANT, 0, 0};
  return o;
}

// ---- calls ---------------------------------------------------------------------------

// The short form a call with `count` arguments uses (one fewer than the
// row wants), or null.
static const builtin_short_form* short_form_of(const char* name, int32_t length, int32_t count, int32_t wanted) {
  if (count != wanted - 1) return nullptr;
  for (const builtin_short_form* f = BUILTIN_SHORT_FORMS; f->name; ++f)
    if (f->count == count && (int32_t)strlen(f->name) == length && memcmp(f->name, name, length) == 0) return f;
  return nullptr;
}

int32_t call_compile(const char* name, int32_t name_length, const char* args, int32_t n) {
  // Arguments: ","-separated fields with every ")" removed (none for empty).
  char a[TEXT_CAPACITY];
  int32_t len = 0;
  for (int32_t i = 0; i < n && len < TEXT_CAPACITY; ++i)
    if (args[i] != ')') a[len++] = args[i];
  int32_t count = 0, starts[TEXT_CAPACITY + 1], ends[TEXT_CAPACITY + 1];
  if (len > 0) {
    starts[0] = 0;
    for (int32_t i = 0; i <= len; ++i)
      if (i == len || a[i] == ',') { ends[count++] = i; starts[count] = i + 1; }
  }
  if (name_length == 0) return fail("Square brackets '[' exected but round brackets '(' found instead!");
  int32_t row = builtin_find(name, name_length);
  if (row < 0) return fail("Unknown function/instruction '", name, name_length, "'!");
  int32_t wanted = builtin_param_count(row);
  const builtin_short_form* shorter = short_form_of(name, name_length, count, wanted);
  if (wanted != count && !shorter) {
    char c[2] = {(char)('0' + wanted), 0};
    fail("'", name, name_length, nullptr);
    text_append_c(&UNIT.message, "' requires ");
    text_append_c(&UNIT.message, c);
    text_append_c(&UNIT.message, " parameter(s)!");
    return 0;
  }
  for (int32_t i = 0; i < count; ++i) {
    operand o = operand_resolve(a + starts[i], ends[i] - starts[i]);
    if (o.kind == OPERAND_ERROR) {
      UNIT.message.length = 0;
      return fail("Unknown parameter '", a + starts[i], ends[i] - starts[i], "'!");
    }
    emit_load(i, &o);
  }
  if (shorter) {
    operand last = {OPERAND_CONSTANT, shorter->last, 0};
    emit_load(count, &last);
  }
  static int32_t picked_row = -2;
  if (picked_row == -2) picked_row = builtin_find("visual_picked", 13);
  if (picked_row >= 0 && BUILTINS[row].handler == BUILTINS[picked_row].handler) TICK.picking = 1;
  emit_call(builtin_entry(row));
  return 1;
}

// ---- reductions -------------------------------------------------------------------------

// Step 1: the first piece between "(" or "," and the next "," or ")" that
// holds an operator character (a piece with a "(" inside is a nested call).
static int32_t find_argument_group(const text* e, int32_t* from, int32_t* to) {
  const uint8_t* c = (const uint8_t*)e->chars;
  for (int32_t i = 0; i < e->length; ++i) {
    if (c[i] != '(' && c[i] != ',') continue;
    int32_t j = i + 1;
    while (j < e->length && c[j] != '(' && c[j] != ',' && c[j] != ')') ++j;
    if (j >= e->length || c[j] == '(') continue;
    for (int32_t k = i + 1; k < j; ++k)
      if (is_operator_char(c[k])) { *from = i + 1; *to = j; return 1; }
  }
  return 0;
}

static int32_t find_char(const text* e, char ch, int32_t from) {
  for (int32_t i = from; i < e->length; ++i)
    if (e->chars[i] == ch) return i;
  return -1;
}

static int32_t find_last_before(const text* e, char ch, int32_t before) {
  for (int32_t i = before - 1; i >= 0; --i)
    if (e->chars[i] == ch) return i;
  return -1;
}

static int32_t compile_piece(const text* e, int32_t from, int32_t to, int32_t* reduced) {
  text piece;
  piece.length = to - from;
  memcpy(piece.chars, e->chars + from, piece.length);
  return expression_compile(&piece, reduced);
}

// Step 4: one operation, left and right operand around the operator at p.
static int32_t operation_compile(text* e, int32_t p) {
  const uint8_t* c = (const uint8_t*)e->chars;
  int32_t from = p, to = p + 1;
  while (from > 0 && !is_operator_char(c[from - 1])) --from;
  while (to < e->length && !is_operator_char(c[to])) ++to;
  if (to == p + 1)
    return fail("Variable (or value, or function) expected: ", e->chars + from, to - from);
  operand left = operand_resolve(e->chars + from, p - from);
  if (left.kind == OPERAND_ERROR) return 0;
  emit_load(ARG_EAX, &left);
  operand right = operand_resolve(e->chars + p + 1, to - p - 1);
  if (right.kind == OPERAND_ERROR) return 0;
  if (right.kind == OPERAND_ELEMENT) return fail("Variable 'element' must be left operand");
  if (is_comparison(c[p])) emit_compare(c[p], &right);
  else emit_operation(c[p], &right);
  if (!temp_store_new()) return 0;
  return replace_by_last_temp(e, from, to);
}

int32_t expression_compile(text* e, int32_t* reduced) {
  *reduced = 0;
  for (;;) {
    int32_t from, to, inner;
    // 1. argument group holding an operator
    if (find_argument_group(e, &from, &to)) {
      if (!compile_piece(e, from, to, &inner)) return 0;
      if (!inner && !temp_store_new()) return 0;
      if (!replace_by_last_temp(e, from, to)) return 0;
      *reduced = 1;
      continue;
    }
    // 2. call: the first ")" and the last "(" before it
    int32_t close = find_char(e, ')', 0);
    if (close >= 0) {
      int32_t open = find_last_before(e, '(', close);
      if (open < 0) return fail("Brackets nesting error!");
      int32_t start = open;
      while (start > 0 && is_name_char((uint8_t)e->chars[start - 1])) --start;
      int32_t negated = start > 0 && (uint8_t)e->chars[start - 1] == OP_NEGATION_MARK;
      if (!call_compile(e->chars + start, open - start, e->chars + open + 1, close - open - 1))
        return 0;
      if (negated) emit_negate();
      if (!temp_store_new()) return 0;
      if (!replace_by_last_temp(e, negated ? start - 1 : start, close + 1)) return 0;
      *reduced = 1;
      continue;
    }
    // 3. square brackets: the first "]" and the last "[" before it
    close = find_char(e, ']', 0);
    if (close >= 0) {
      int32_t open = find_last_before(e, '[', close);
      if (open < 0) return fail("Brackets nesting error!");
      if (!compile_piece(e, open + 1, close, &inner)) return 0;
      if (!inner && !temp_store_new()) return 0;
      int32_t negated = open > 0 && (uint8_t)e->chars[open - 1] == OP_NEGATION_MARK;
      if (negated) {
        emit_negate();
        if (!temp_store_new()) return 0;
      }
      if (!replace_by_last_temp(e, negated ? open - 1 : open, close + 1)) return 0;
      *reduced = 1;
      continue;
    }
    // 4. operators in binding order
    int32_t any = 0;
    for (uint8_t op : BINDING_ORDER) {
      for (;;) {
        const void* hit = memchr(e->chars, op, e->length);
        if (!hit) break;
        if (!operation_compile(e, (int32_t)((const char*)hit - e->chars))) return 0;
        any = 1;
      }
    }
    if (any) *reduced = 1;
    break;
  }
  if (!*reduced) {
    // 5. a single operand
    operand o = operand_resolve(e->chars, e->length);
    if (o.kind == OPERAND_ERROR) return 0;
    emit_load(ARG_EAX, &o);
  }
  return 1;
}
