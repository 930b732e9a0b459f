// settings_screens.cpp -- the engine settings screen (the quality word as a
// list of options stepped by choosing them) and the visibility settings
// screen with its questions for clipping, fog and the 3D background picture.
#include "tools/settings_screens.h"

#include "core/engine.h"
#include "project/project.h"
#include "render/display.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Runs two looped menus over shared state: one steps the packed quality word in DISPLAY, the other
// edits the visibility values in PROJECT, and both write straight to the stored value. Each pass
// calls smalltools_feed first, so that a scripted key is queued before panel_choice reads.
// Questions go through smalltools_ask, which hands back its answer in the shared result text, so
// callers copy it at once. A refused answer is asked again until it is valid or the scripted input
// has run out.
enum { SCAN_ENTER = 28, SCAN_ESC = 1, BOX_WIDTH = 400, FOG_UNIT = 512, QUALITY_ENTRIES = 10 };

static const char DEVICE_TEXTS[] = "SOFTWARE DEVICE (RGB)|HARDWARE DEVICE|SOFTWARE DEVICE (RAMP)";
static const char OPTION_TEXTS[] =
    "TEST MODE DISPLAY|NORMAL DISPLAY|TEXTURE FILTERING: NO|TEXTURE FILTERING: YES|FOG EFFECT: NO|"
    "FOG EFFECT: YES|DITHERING: NO|DITHERING: YES|ADVANCED SPECULARITY: NO|ADVANCED SPECULARITY: YES|"
    "HIGH QUALITY TEXTURES: NO|HIGH QUALITY TEXTURES: YES|3D BACKGROUND: NO|3D BACKGROUND: YES";
static const char SOUND_TEXTS[] =
    "SOUND QUALITY: OFF|SOUND QUALITY: NORMAL|SOUND QUALITY: HIGH|SOUND QUALITY: ULTRA-HIGH|"
    "SOUND MIXING QUALITY: LOW|SOUND MIXING QUALITY: NORMAL|SOUND MIXING QUALITY: HIGH|"
    "SOUND MIXING QUALITY: ULTRA-HIGH";
static const char VISIBILITY_MENU[] =
    "Set clipping distance & closeness factor|Set fog distance (visibility)|Set fog color|"
    "Set 3D background image|Set 3D Background hood";

void smalltools_feed(void) {
  while (tool_input_pending() > 0) {
    tool_input_pump();
    text* typed = read_typed_char();
    int32_t character = typed->length ? (uint8_t)typed->chars[0] : 0;
    int32_t scan = TEXTRT.last_scan_code;
    if (character || scan) {
      // The read above took the key out of the queue, so it is put back for the choice that
      // follows.
      typed_queue_push(character, scan);
      return;
    }
    if (TEXTRT.mouse_buttons & 3) return;
  }
}

// Field n of a constant '|' list appended to out.
static void append_field(text* out, const char* list, int32_t n) {
  text* all = text_new();
  text_set(all, list);
  text_append(out, field_get(all, n, '|'));
  text_release(all);
}

text* settings_quality_entries(uint32_t q) {
  text* out = text_new();
  int32_t device = (int32_t)(q & 3);
  // Fields count from 1, so devices 0, 1 and 2 take texts 1, 2 and 3; the spare value 3 is shown
  // with the hardware text.
  append_field(out, DEVICE_TEXTS, device == 3 ? 2 : device + 1);
  for (int32_t b = 2; b <= 8; ++b) {
    text_append_c(out, "|");
    // Each bit owns a pair of texts, clear first and set second: bit 4 set gives field 2 * 2 + 1 +
    // 1 = 6, "FOG EFFECT: YES".
    append_field(out, OPTION_TEXTS, 2 * (b - 2) + 1 + (int32_t)((q >> b) & 1));
  }
  for (int32_t k = 0; k < 2; ++k) {
    text_append_c(out, "|");
    // Two-bit levels at bits 9 and 11 pick from groups of four: a mixing level of 2 gives field 4
    // + 1 + 2 = 7, "SOUND MIXING QUALITY: HIGH".
    append_field(out, SOUND_TEXTS, 4 * k + 1 + (int32_t)((q >> (9 + 2 * k)) & 3));
  }
  text_copy(text_result(), out);
  text_release(out);
  return text_result();
}

uint32_t settings_quality_step(uint32_t q, int32_t choice) {
  if (choice == 1) {
    uint32_t device = (uint32_t)wrap_value((int32_t)(q & 3) + 1, 0, 2);
    return (q & ~3u) | device;
  }
  // Entries 2 to 8 stand at the number of their own bit, so the choice serves as the shift.
  // Reordering OPTION_TEXTS would break this.
  if (choice >= 2 && choice <= 8) return q ^ (1u << choice);
  if (choice == 9 || choice == 10) {
    int32_t shift = choice == 9 ? 9 : 11;
    // The mask turns level 3 back to 0, so ULTRA-HIGH steps on to the first text of its group and
    // no carry reaches the neighbouring bits.
    uint32_t v = (((q >> shift) & 3) + 1) & 3;
    return (q & ~(3u << shift)) | v << shift;
  }
  return q;
}

void settings_engine(void) {
  text* entries = text_new();
  for (;;) {
    // Built anew on each pass, so the list shows the value the last choice stepped to.
    text_copy(entries, settings_quality_entries(DISPLAY.quality));
    smalltools_feed();
    int32_t choice = panel_choice(entries);
    if (choice < 1 || choice > QUALITY_ENTRIES) break;
    DISPLAY.quality = settings_quality_step(DISPLAY.quality, choice);
  }
  text_release(entries);
}

text* smalltools_ask(const text* offered, const char* prompt) {
  text* start = text_new();
  text* question = text_new();
  text_copy(start, offered);
  text_set(question, prompt);
  if (!ENGINE.headless) {
    flush_input();
    wait_mouse_release();
  }
  input_box_open(BOX_WIDTH, start, question);
  screen_show();
  for (;;) {
    // Taken before the pump, which may use up the last entry; asked afterwards, that entry's key
    // would not be looked at here.
    int32_t scripted = tool_input_pending() > 0;
    tool_input_pump();
    if (scripted) {
      // A scripted entry without key or button (the release of a click that
      // opened the box) is skipped: the headless box would end on it.
      text* typed = read_typed_char();
      int32_t character = typed->length ? (uint8_t)typed->chars[0] : 0;
      int32_t scan = TEXTRT.last_scan_code;
      // An empty entry is skipped only while others wait behind it. The last one goes on to
      // input_box_step, so the loop can still end.
      if (!character && !scan && !(TEXTRT.mouse_buttons & 3) && tool_input_pending() > 0) continue;
      if (character || scan) typed_queue_push(character, scan);
    }
    if (input_box_step()) break;
  }
  if (!ENGINE.headless) {
    screen_clear();
    display_clear();
    flush_input();
    wait_mouse_release();
  }
  text_copy(start, input_box_result());
  text_copy(text_result(), start);
  text_release(question);
  text_release(start);
  return text_result();
}

// A headless run with no scripted input left cannot answer a question again.
static int32_t no_more_answers(void) { return tool_input_idle(); }

void settings_clipping(void) {
  Visibility* v = &PROJECT.visibility;
  text* offered = text_new();
  text* answer = text_new();
  text_copy(offered, text_from_int(v->clip_distance));
  text_append_c(offered, "&");
  text_append(offered, text_from_int(v->closeness));
  for (;;) {
    text_copy(answer, smalltools_ask(offered, "Clipping distance (meters) & closeness factor (1-100)|Format sample: "
                                   "1000&50|NOTE: small closeness factors allow rendering for very close "
                                   "objects,|but reduces rendering quality for very far objects"));
    int32_t clip = text_to_int(field_get(answer, 1, '&'));
    // A distance below 1, which includes an answer without a usable number, leaves both stored
    // values as they were.
    if (clip >= 1) {
      v->clip_distance = clip;
      v->closeness = text_to_int(field_get(answer, 2, '&'));
      break;
    }
    if (no_more_answers()) break;
    text_copy(offered, field_get(answer, 1, '&'));
    text_append_c(offered, "&");
    text_append(offered, text_from_int(v->closeness));
  }
  text_release(answer);
  text_release(offered);
}

void settings_fog(void) {
  Visibility* v = &PROJECT.visibility;
  text* offered = text_new();
  text* answer = text_new();
  // The settings hold metres; the engine works in metres x 512.
  int32_t start = v->fog_start * FOG_UNIT, end = v->fog_end * FOG_UNIT;
  text_copy(offered, text_from_int(start / FOG_UNIT));
  text_append_c(offered, "&");
  text_append(offered, text_from_int(end / FOG_UNIT));
  for (;;) {
    text_copy(answer, smalltools_ask(offered, "Fog start&end distance (meters)"));
    int32_t s = text_to_int(field_get(answer, 1, '&')) * FOG_UNIT;
    int32_t e = text_to_int(field_get(answer, 2, '&')) * FOG_UNIT;
    // Equal distances pass: 50&50 is stored, while 80&50 is refused and offered again as typed.
    if (s <= e) {
      v->fog_start = s / FOG_UNIT;
      v->fog_end = e / FOG_UNIT;
      break;
    }
    if (no_more_answers()) break;
    text_copy(offered, answer);
  }
  text_release(answer);
  text_release(offered);
}

void settings_fog_colour(void) {
  // Leaving the picker without a pick also stores a colour: the old one, after its trip through a
  // 16-bit screen pixel.
  PROJECT.visibility.fog_colour = (int32_t)colour_pick((uint32_t)PROJECT.visibility.fog_colour);
}

int32_t settings_power_of_two(int32_t v) {
  // v & (v - 1) clears the lowest set bit, so 8 & 7 gives 0 but 12 & 11 leaves 8. The v > 0 test
  // keeps out 0, which would otherwise pass.
  return v > 0 && (v & (v - 1)) == 0;
}

void settings_background(void) {
  text* title = text_set(text_new(), "Select 3D background image");
  text* chosen = text_new();
  text_copy(chosen, browser_thumbs(&PROJECT.background, -7, title));
  // An empty choice keeps the present picture, and the repetitions are asked for either way.
  if (chosen->length > 0) text_copy(&PROJECT.background, chosen);
  text* offered = text_new();
  text_copy(offered, text_from_int(PROJECT.repetitions));
  for (;;) {
    // The answer replaces the offer, so a refused 3 is shown again for correction; smalltools_ask
    // has copied the offer before it writes its result.
    text_copy(offered, smalltools_ask(offered, "Background image repetitions (must be 1,2,4,8,...)"));
    int32_t r = text_to_int(offered);
    if (settings_power_of_two(r)) {
      PROJECT.repetitions = r;
      break;
    }
    if (no_more_answers()) break;
  }
  text_release(offered);
  text_release(chosen);
  text_release(title);
}

void settings_visibility(void) {
  text* menu = text_set(text_new(), VISIBILITY_MENU);
  for (;;) {
    smalltools_feed();
    int32_t choice = panel_choice(menu);
    if (choice == 1) settings_clipping();
    else if (choice == 2) settings_fog();
    else if (choice == 3) settings_fog_colour();
    else if (choice == 4) settings_background();
    else if (choice == 5) hood_edit();
    else break;
  }
  text_release(menu);
}

void settings_engine_run_mode(void) {
  // The script must be loaded before the screen starts, since its first pass already feeds from
  // it.
  tool_input_load_env();
  settings_engine();
}

void settings_visibility_run_mode(void) {
  tool_input_load_env();
  settings_visibility();
}
