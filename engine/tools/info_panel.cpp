// info_panel.cpp -- the element info and parameter panel: one page per user
// parameter of an element's brain, its value edited in a text box or chosen
// from the elements, reset to the defaults, or applied to the whole group.
#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/project.h"
#include "text/files.h"
#include "tools/info_panel.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Lets the user walk through an element's parameters one page at a time and change their values.
// info_panel_edit() is the loop: it skips parameters of kind PARAM_VAR, has draw_page() build the
// page and its controls, and lets wait_page() collect keys and clicks. What wait_page() returns
// decides the next step: another page, the element chooser, a reset or a copy to the group. An
// edited text is stored before wait_page() returns, so the actions that follow read the new value.
// The value control must be made first, because a hit of 0 stands for it.
enum { SCAN_ESC = 1, SCAN_PGUP = 73, SCAN_PGDN = 81 };

// The entry number is the type plus one, as field_get() counts from 1. The empty entry holds the
// place of type 4; without it SPRITE, type 5, and the names after it would move down by one.
static const char TYPE_NAMES[] =
    "CAMERA-type element|3D-SHAPE-type element|FLAT-SHAPE-type element|SHADOW-type element||"
    "SPRITE-type element|FRAME-type element|BACKGROUND-type element|COUNTER-type element|"
    "TRACK-type element|LIGHT-type element|VISUAL-type element|BOUNDARY-type element";

text* info_type_name(int32_t type) {
  text* names = text_new();
  text_set(names, TYPE_NAMES);
  text* r = text_result();
  if (type < 0) r->length = 0;
  else text_copy(r, field_get(names, type + 1, '|'));
  text_release(names);
  return text_result();
}

text* info_title(int32_t element) {
  text* s = text_new();
  text_copy(s, record_field(element, F_NAME));
  text_append_c(s, " (");
  text_append(s, info_type_name(record_field_int(element, F_TYPE)));
  text_append_c(s, ")");
  text_copy(text_result(), s);
  text_release(s);
  return text_result();
}

// One page of the panel: the controls it made.
struct InfoPage {
  int32_t previous, next;   // "<<", ">>" (-1 when absent)
  int32_t reset, group;     // "Reset", "Apply Setting To Group" (-1 when absent)
};

// v is the parameter's place in the table, w its number among the pages shown. With 5 parameters
// of which 2 are PARAM_VAR, shown is 3 and w runs from 1 to 3.
static void draw_page(int32_t e, int32_t v, int32_t w, int32_t shown, InfoPage* page) {
  screen_clear();
  panel_frame(20, 0, 620, 168);
  panel_frame(20, 172, 620, 476);
  set_text_colour(WHITE_TEXT);
  draw_text_centred(info_title(e), 370, 13);
  text* s = text_new();
  text_set(s, "Editing Parameter ");
  text_append(s, text_from_int(w));
  text_append_c(s, " of ");
  text_append(s, text_from_int(shown));
  text_append_c(s, " (PagUp/PagDown keys = Previous/Next)");
  draw_text_centred(s, 320, 464);
  text_copy(s, brain_path(e));
  brain_description_draw(s, 40, 64, 600, 136, 0, 3600);
  text_copy(s, param_description(e, v));
  draw_text_box(s, 100, 180, 540, 370);
  int32_t marker = record_field_int(e, F_GROUP_MARKER);
  int32_t x1 = marker == 1 ? 100 : 200, x2 = marker == 1 ? 340 : 440;
  controls_clear();
  set_text_colour(panel_colour(PANEL_COLOUR_LABEL));
  text_copy(s, param_value(e, v));
  if (param_kind(e, v) == PARAM_ELEMENT) {
    int32_t c = control_add(x1, 360, x2, 390, 0);
    control_label(record_field(text_to_int(s), F_NAME), c);
  } else {
    int32_t c = control_add(x1, 360, x2, 390, 1);
    control_text(s, c);
  }
  page->previous = page->next = page->group = -1;
  if (shown > 1) {
    page->previous = control_add(292, 424, 318, 442, 0);
    control_label(text_set(s, "<<"), page->previous);
    page->next = control_add(322, 424, 348, 442, 0);
    control_label(text_set(s, ">>"), page->next);
  }
  page->reset = control_add(270, 142, 370, 166, 0);
  control_label(text_set(s, "Reset"), page->reset);
  if (marker >= 1) {
    page->group = control_add(342, 360, 540, 390, 0);
    control_label(text_set(s, "Apply Setting To Group"), page->group);
  }
  text_release(s);
}

static void apply_to_group(int32_t e, int32_t v) {
  text* value = text_new();
  text* group = text_new();
  text* signature = text_new();
  text_copy(value, param_value(e, v));
  text_copy(group, record_field(e, F_GROUP));
  text_copy(signature, record_field(e, F_SIGNATURE));
  // An element matches when both group and signature agree (text_equal() gives 0 for equal texts);
  // v then serves as the parameter number in its table too. The element edited is among the
  // matches.
  for (int32_t k = 0; k <= PROJECT.last; ++k)
    if (text_equal(record_field(k, F_GROUP), group) == 0 &&
        text_equal(record_field(k, F_SIGNATURE), signature) == 0)
      param_set_value(k, v, value);
  text_release(signature);
  text_release(group);
  text_release(value);
}

static int32_t ask_reset(void) {
  text* body = text_new();
  text* yes = text_new();
  text* no = text_new();
  text_set(body, "Are you sure you want to reset the|current element's parameters to default values?");
  text_set(yes, " YES ");
  text_set(no, " NO ");
  int32_t answer = panel_message(body, yes, no);
  text_release(no);
  text_release(yes);
  text_release(body);
  return answer == 1;
}

// Waits on the page: returns the scan code that ended it (Esc, PgUp,
// PgDn) or 0 with the control clicked in *hit. A text value is edited
// meanwhile and stored when the wait ends.
static int32_t wait_page(int32_t e, int32_t v, int32_t* hit) {
  int32_t text_kind = param_kind(e, v) != PARAM_ELEMENT;
  text* split = text_new();
  text_copy(split, param_value(e, v));
  // The bar splits the value at the caret, which starts at the end: a value of 12 is held as 12|.
  // With the caret between the digits it is 1|2, and fields 1 and 2 joined give 12 again.
  text_append_c(split, "|");
  int32_t scan = 0;
  *hit = -1;
  for (;;) {
    if (tool_input_idle()) { scan = SCAN_ESC; break; }
    tool_input_pump();
    text* typed = read_typed_char();
    scan = TEXTRT.last_scan_code;
    if (text_kind) {
      text* t = text_new();
      text_copy(t, typed);
      text_copy(split, control_edit_key(split, 0, t, scan));
      text_release(t);
    }
    if (scan == SCAN_ESC || scan == SCAN_PGUP || scan == SCAN_PGDN) break;
    // Other keys are cleared, so that a return value of 0 means a control was clicked.
    scan = 0;
    if (TEXTRT.mouse_buttons & 3) {
      int32_t h = control_hit();
      // A click into the text box itself does not end the wait, so hit 0 reaches the caller for
      // element values alone.
      if (h >= 0 && !(text_kind && h == 0)) {
        *hit = h;
        break;
      }
    }
  }
  if (text_kind) {
    text* value = text_new();
    text_copy(value, field_get(split, 1, '|'));
    text_append(value, field_get(split, 2, '|'));
    // Runs after Esc as well, so leaving the panel keeps the edit; a click on the group button
    // stores the value before apply_to_group() reads it.
    param_set_value(e, v, value);
    text_release(value);
  }
  text_release(split);
  return scan;
}

void info_panel_edit(int32_t e) {
  if (!record_valid(e)) return;
  text* path = text_new();
  text_copy(path, brain_path(e));
  int32_t exists = file_exists(path);
  text_release(path);
  if (!exists) return;
  int32_t n = param_count(e), shown = 0;
  for (int32_t k = 0; k < n; ++k) shown += param_kind(e, k) != PARAM_VAR;
  // At least one page must be shown: the loop below keeps stepping over PARAM_VAR entries and
  // would not end if there was nothing else.
  if (n < 1 || shown == 0) {
    info_description_panel(e);
    return;
  }
  int32_t v = clamp_value(record_field_int(e, F_INFO_PARAM), 0, n - 1);
  // The stored page is one less than the last one seen. The first pass has moving set and
  // direction 1, so a stored 2 opens page 3 again.
  int32_t w = record_field_int(e, F_INFO_PAGE);
  int32_t direction = 1, moving = 1;
  for (;;) {
    if (param_kind(e, v) == PARAM_VAR) {
      // Hidden parameters are passed in the direction last taken, without touching the page
      // number.
      v = wrap_value(v + direction, 0, n - 1);
      continue;
    }
    if (moving) {
      w += direction;
      if (w < 1) w = shown;
      if (w > shown) w = 1;
      moving = 0;
    }
    InfoPage page;
    draw_page(e, v, w, shown, &page);
    int32_t hit = -1;
    int32_t scan = wait_page(e, v, &hit);
    if (scan == SCAN_ESC) break;
    int32_t step = 0;
    // The test for hit >= 0 is needed: an absent button is -1, the same value hit has when nothing
    // was clicked.
    if (scan == SCAN_PGDN || (hit >= 0 && hit == page.next)) step = 1;
    else if (scan == SCAN_PGUP || (hit >= 0 && hit == page.previous)) step = -1;
    else if (hit == 0) {
      int32_t chosen = element_chooser(text_to_int(param_value(e, v)));
      // A copy of its own: the setter reads the table before the value.
      text* number = text_new();
      text_copy(number, text_from_int(chosen));
      param_set_value(e, v, number);
      text_release(number);
    } else if (hit >= 0 && hit == page.reset) {
      tool_input_release();
      if (ask_reset()) brain_parse_header(e);
      // Parsing the header again can change the number of parameters, so v is limited to the new
      // table.
      n = param_count(e);
      if (n < 1) break;
      v = clamp_value(v, 0, n - 1);
    } else if (hit >= 0 && hit == page.group) {
      apply_to_group(e, v);
    }
    if (step) {
      direction = step;
      moving = 1;
      v = wrap_value(v + step, 0, n - 1);
    }
    tool_input_release();
  }
  record_set_field(e, F_INFO_PARAM, text_from_int(v));
  record_set_field(e, F_INFO_PAGE, text_from_int(w - 1));
  screen_clear();
}

void info_panel_run_mode(void) {
  if (PROJECT.last < 0) return;
  tool_input_load_env();
  info_panel_edit(clamp_value(ENGINE.selected_element, 0, PROJECT.last));
}

// The brain family's call point after a changed header. Weak so that the
// brain family's tests can put their own in.
__attribute__((weak)) void info_panel_open(int32_t element) { info_panel_edit(element); }
