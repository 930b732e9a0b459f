// netbox.cpp -- the "Network connection" box drawn with the panel toolkit:
// the connection (local network, or a typed address), the list of sessions
// heard on it (refreshed every 3000 ms; sessions of another project marked),
// the session name, Host, Join and Cancel. The box runs on the display
// before the run; scripted tool input drives it in tests.
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "core/engine.h"
#include "net/net.h"
#include "platform/net_discovery.h"
#include "platform/net_enet.h"
#include "platform/net_sim.h"
#include "project/setup.h"
#include "text/text.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Runs a modal box until a session is open or the user gives up. All state sits in the static BOX:
// netbox_run resets it, box_draw paints from it and stores the control numbers of that drawing,
// and the loop compares the next hit with those numbers. Whatever changes the picture must
// therefore set dirty. The helper dialogs edit BOX and return to the loop, while box_host and
// box_join pass an opened session to net_session_start and end the loop with 1. The discovery
// search is polled only while BOX.searching is set.
enum {
  BOX_X1 = 60, BOX_Y1 = 40, BOX_X2 = 580, BOX_Y2 = 440, BOX_ROWS = 8,
  // The search asks at about 0 and 3000 ms, so the question after 5000 ms of silence comes after
  // two asks and before a third.
  REFRESH_MS = 3000, NOTHING_HEARD_MS = 5000, KEEP_MS = 6500, JOIN_WAIT_MS = 5000,
  CONNECTION_NONE = 0, CONNECTION_LAN = 1, CONNECTION_ADDRESS = 2,
  ESC_SCAN = 1, ENTER_SCAN = 28,
};

struct NetBox {
  int32_t connection;          // CONNECTION_*
  char address[128];           // CONNECTION_ADDRESS: the typed host
  // Both uses share this field: after an address is typed, Host listens on the typed port too.
  uint16_t port;               // its port, and the port a host listens on
  char name[NETDISC_NAME_MAX + 1];  // the session name field
  // An index into the current list, not a reference to a session; netbox_run drops it when the
  // list becomes too short for it.
  int32_t selected;            // session row chosen, -1 none
  int32_t searching;           // 1 while the list refreshes
  // Milliseconds, compared as unsigned differences so that a counter wrap does no harm: from
  // 0xFFFFFF00 to 0x00000B00 is 0xC00, or 3072 ms.
  uint32_t last_ask, last_heard;
  int32_t own_identity;
  // Controls of the last drawing (-1 none).
  int32_t c_connection, c_rows[BOX_ROWS], c_name, c_host, c_join, c_cancel;
};
static NetBox BOX;

// Moves the shared text cursor and colour and does not restore them, so callers must not rely on
// either afterwards.
static void box_text_at(const char* s, int32_t x, int32_t y, int32_t colour) {
  text* t = text_set(text_new(), s);
  set_text_colour(colour);
  TEXTRT.text_cursor_x = x;
  TEXTRT.text_cursor_y = y;
  draw_text(t);
  text_release(t);
}

// A button; disabled ones are drawn but answer nothing (-1).
static int32_t box_button(int32_t x1, int32_t y1, int32_t x2, const char* label, int32_t enabled) {
  int32_t y2 = y1 + line_height() + 10;
  int32_t c = -1;
  if (enabled) {
    c = control_add(x1, y1, x2, y2, 0);
    text* t = text_set(text_new(), label);
    set_text_colour(panel_colour(PANEL_COLOUR_LABEL));
    control_label(t, c);
    text_release(t);
  } else {
    // Only a frame is drawn and no control is added, so the caller stores -1 and must not take a
    // hit of -1 for this button.
    frame_raised(x1, y1, x2, y2);
    int32_t w = 0;
    text* t = text_set(text_new(), label);
    w = text_width(t);
    text_release(t);
    box_text_at(label, (x1 + x2 - w) / 2, y1 + 6, panel_colour(PANEL_COLOUR_FILL1));
  }
  return c;
}

// A style-1 field holding s (cut to fit), in colour.
static int32_t box_field(int32_t x1, int32_t y1, int32_t x2, const char* s, int32_t colour) {
  int32_t c = control_add(x1, y1, x2, y1 + line_height() + 8, 1);
  text* t = text_set(text_new(), s);
  // Shortens only the length; a list row from 76 to 560 leaves 560 - 76 - 12 = 472 pixels for its
  // text.
  t->length = text_fit(t, x2 - x1 - 12);
  set_text_colour(colour);
  control_text(t, c);
  text_release(t);
  return c;
}

// The address label lives in a static buffer that the next call overwrites, so use the result at
// once.
static const char* box_connection_label(void) {
  static char label[200];
  if (BOX.connection == CONNECTION_LAN) return "Local network (UDP)";
  if (BOX.connection == CONNECTION_ADDRESS) {
    snprintf(label, sizeof label, "Address %s:%u", BOX.address, (unsigned)BOX.port);
    return label;
  }
  return "<Select a network connection>";
}

// The row text of a session heard on the local network.
static void box_row_text(const NetFound* f, char* out, size_t capacity) {
  snprintf(out, capacity, "%s%s - %s - %d players, %d free - %s:%u",
           f->a.identity != BOX.own_identity ? "(different project) " : "", f->a.session,
           f->a.project[0] ? f->a.project : "?", (int)f->a.players, (int)f->a.free_places,
           f->address, (unsigned)f->a.port);
}

// The palette index nearest to a colour (the marking of other projects).
static int32_t box_nearest(int32_t r, int32_t g, int32_t b) {
  // The start value exceeds any possible distance (at most 3 x 255 x 255 = 195075), so the result
  // is always 1 to 255 and entry 0 is never picked. Ties keep the lower index.
  int32_t best = 0, best_d = 1 << 30;
  for (int32_t i = 1; i < 256; ++i) {
    uint16_t c = PANEL.palette16[i];
    // Widens the 5-6-5 bits to 8-bit scale: 0xB000 has red 22, 22 x 8 = 176, so it matches (176,
    // 0, 0) with distance 0.
    int32_t dr = ((c >> 11) << 3) - r, dg = (((c >> 5) & 63) << 2) - g, db = ((c & 31) << 3) - b;
    int32_t d = dr * dr + dg * dg + db * db;
    if (d < best_d) { best = i; best_d = d; }
  }
  return best;
}

static int32_t box_rows(void) {
  if (BOX.connection == CONNECTION_ADDRESS) return 1;
  int32_t n = 0;
  while (n < BOX_ROWS && netdisc_found(n)) ++n;
  return n;
}

static void box_draw(void) {
  screen_clear();
  panel_window(BOX_X1, BOX_Y1, BOX_X2, BOX_Y2, 1);
  // Control numbers from the previous drawing end here, so every c_ field is assigned again below,
  // with -1 for what is disabled.
  controls_clear();
  CONTROLS.close_active = 1;
  int32_t h = line_height();
  int32_t x1 = BOX_X1 + 16, x2 = BOX_X2 - 20, y = BOX_Y1 + 34;
  int32_t message = panel_colour(PANEL_COLOUR_MESSAGE), input = panel_colour(PANEL_COLOUR_INPUT_TEXT);
  box_text_at("Network connection", x1, y, message);
  y += h + 8;
  BOX.c_connection = control_add(x1, y, x2, y + h + 10, 0);
  text* t = text_set(text_new(), box_connection_label());
  set_text_colour(panel_colour(PANEL_COLOUR_LABEL));
  control_label(t, BOX.c_connection);
  text_release(t);
  y += h + 18;
  int32_t rows = box_rows();
  char status[160];
  if (BOX.connection == CONNECTION_NONE) snprintf(status, sizeof status, "Sessions");
  else if (BOX.connection == CONNECTION_ADDRESS) snprintf(status, sizeof status, "Session at the address");
  else if (BOX.searching) snprintf(status, sizeof status, "Sessions found: %d (searching...)", (int)rows);
  else snprintf(status, sizeof status, "Sessions found: %d", (int)rows);
  box_text_at(status, x1, y, message);
  y += h + 4;
  for (int32_t r = 0; r < BOX_ROWS; ++r) {
    char row[400] = "";
    int32_t colour = input;
    // Stays null in address mode, where row 0 shows the typed address instead. Unused rows are
    // still drawn as controls, so netbox_run has to reject clicks on them.
    const NetFound* f = BOX.connection == CONNECTION_LAN ? netdisc_found(r) : 0;
    if (f) {
      box_row_text(f, row, sizeof row);
      if (f->a.identity != BOX.own_identity) colour = box_nearest(176, 0, 0);
    } else if (BOX.connection == CONNECTION_ADDRESS && r == 0) {
      snprintf(row, sizeof row, "%s:%u", BOX.address, (unsigned)BOX.port);
    }
    BOX.c_rows[r] = box_field(x1, y, x2, row, colour);
    if (r == BOX.selected) draw_rect(x1 + 3, y + 3, x2 - 6, y + h + 4, panel_colour(PANEL_COLOUR_LABEL));
    y += h + 9;
  }
  y += 6;
  char sim[160];
  if (netsim_describe(sim, sizeof sim)) {
    char line[200];
    snprintf(line, sizeof line, "Simulated: %s", sim);
    box_text_at(line, x1, y, message);
  }
  y += h + 6;
  box_text_at("Session name", x1, y + 4, message);
  int32_t enabled = BOX.connection != CONNECTION_NONE;
  BOX.c_name = enabled ? box_field(x1 + 110, y, x2, BOX.name, input) : -1;
  if (!enabled) frame_sunken(x1 + 110, y, x2, y + h + 8);
  y = BOX_Y2 - h - 24;
  // With x from 76 to 560, w is (484 - 20) / 3 = 154: Host spans 76 to 230, Join 240 to 394, and
  // Cancel 404 to 560, taking the 2 pixels lost in the division.
  int32_t w = (x2 - x1 - 20) / 3;
  BOX.c_host = box_button(x1, y, x1 + w, "Host", enabled);
  BOX.c_join = box_button(x1 + w + 10, y, x1 + 2 * w + 10, "Join", enabled && BOX.selected >= 0);
  BOX.c_cancel = box_button(x1 + 2 * w + 20, y, x2, "Cancel", 1);
}

int32_t netbox_ask(const char* question) {
  text* q = text_set(text_new(), question);
  text* ok = text_set(text_new(), "OK");
  text* cancel = text_set(text_new(), "Cancel");
  int32_t answer = panel_message(q, ok, cancel);
  text_release(cancel);
  text_release(ok);
  text_release(q);
  // Any answer other than the first button counts as Cancel.
  return answer == 1;
}

void netbox_report(const char* body) {
  text* t = text_set(text_new(), body);
  panel_report(t);
  text_release(t);
}

static void box_search_start(void) {
  BOX.searching = netdisc_search_open();
  // Set back one full period so that the first poll asks at once, while the silence is counted
  // from now.
  BOX.last_ask = netdisc_time() - REFRESH_MS;
  BOX.last_heard = netdisc_time();
}

static void box_choose_connection(void) {
  text* entries = text_set(text_new(), "Local network (UDP)|Address...");
  int32_t chosen = panel_choice(entries);
  text_release(entries);
  // Cleared even when the choice is dismissed; in address mode row 0 must then be clicked again
  // before Join is enabled.
  BOX.selected = -1;
  if (chosen == 1) {
    BOX.connection = CONNECTION_LAN;
    box_search_start();
  } else if (chosen == 2) {
    text* prompt = text_set(text_new(), "Host address (ADDRESS[:PORT]):");
    text* given = text_set(text_new(), BOX.address);
    char typed[TEXT_CAPACITY + 1];
    text* answer = panel_input(300, given, prompt);
    snprintf(typed, sizeof typed, "%.*s", (int)answer->length, answer->chars);
    text_release(given);
    text_release(prompt);
    // Split into locals first, so a bad address leaves the previous one and its port in BOX
    // untouched. Empty input is ignored without a report.
    char address[128];
    uint16_t port;
    if (net_address_split(typed, address, sizeof address, &port)) {
      snprintf(BOX.address, sizeof BOX.address, "%s", address);
      BOX.port = port;
      BOX.connection = CONNECTION_ADDRESS;
      // The address is the only row, so it is selected at once and Join becomes available.
      BOX.selected = 0;
      netdisc_search_close();
      BOX.searching = 0;
    } else if (typed[0]) {
      netbox_report("That is no address: ADDRESS or ADDRESS:PORT, port 1 to 65535.");
    }
  }
}

static void box_edit_name(void) {
  text* prompt = text_set(text_new(), "Session name:");
  text* given = text_set(text_new(), BOX.name);
  text* answer = panel_input(300, given, prompt);
  // Longer names are cut to the field's size, and an empty answer keeps the old name.
  int32_t n = answer->length < NETDISC_NAME_MAX ? answer->length : NETDISC_NAME_MAX;
  if (n > 0) snprintf(BOX.name, sizeof BOX.name, "%.*s", (int)n, answer->chars);
  text_release(given);
  text_release(prompt);
}

// Host: a new session named by the field. 1 with the session open.
static int32_t box_host(void) {
  NetSession* s = netsession_host("0.0.0.0", BOX.port, "unknown", NETSESSION_PLAYERS_MAX);
  if (!s) {
    netbox_report("Could not host session!");
    return 0;
  }
  net_session_start(s, 1);
  // Must follow net_session_start, because it announces the session that is already open.
  net_announce(BOX.name);
  return 1;
}

// Join the selected session; 1 joined, 0 back to the box.
static int32_t box_join(void) {
  char address[128];
  uint16_t port = BOX.port;
  const NetFound* f = BOX.connection == CONNECTION_LAN ? netdisc_found(BOX.selected) : 0;
  if (BOX.connection == CONNECTION_LAN) {
    // The chosen session may have left the list since it was selected; go back to the box.
    if (!f) return 0;
    if (f->a.identity != BOX.own_identity && !netbox_ask("The host runs a different project. Join anyway?"))
      return 0;
    snprintf(address, sizeof address, "%s", f->address);
    port = f->a.port;
  } else {
    snprintf(address, sizeof address, "%s", BOX.address);
  }
  char login[64];
  netdialog_login_name(login, sizeof login);
  // Address and port are fixed before the loop, so each retry tries the same host for up to
  // JOIN_WAIT_MS.
  for (;;) {
    NetSession* s = netsession_join(address, port, login[0] ? login : "unknown", JOIN_WAIT_MS);
    if (s) {
      net_session_start(s, 0);
      return 1;
    }
    // The idle test comes first because netbox_ask answers OK when nobody can reply, which would
    // make a scripted run retry forever.
    if (tool_input_idle() || !netbox_ask("Could not find host! Retry?")) return 0;
  }
}

int32_t netbox_run(uint16_t port) {
  memset(&BOX, 0, sizeof BOX);
  BOX.port = port;
  BOX.selected = -1;
  BOX.own_identity = slot_net_identity();
  netdialog_computer_name(BOX.name, sizeof BOX.name);
  if (!BOX.name[0]) snprintf(BOX.name, sizeof BOX.name, "Session");
  tool_input_load_env();
  // Starting dirty makes box_draw fill in the control numbers before the first hit is compared
  // with them.
  int32_t result = 0, dirty = 1;
  for (;;) {
    if (dirty) box_draw();
    dirty = 0;
    tool_input_pump();
    text* typed = read_typed_char();
    int32_t scan = TEXTRT.last_scan_code;
    int32_t enter = scan == ENTER_SCAN || (typed->length == 1 && typed->chars[0] == '\r');
    int32_t hit = control_hit();
    int32_t left = TEXTRT.mouse_buttons & 1;
    int32_t enabled = BOX.connection != CONNECTION_NONE;
    if (scan == ESC_SCAN || (left && (hit == CONTROL_CLOSE || hit == BOX.c_cancel))) break;
    if (left && hit >= 0) tool_input_release();
    // Disabled controls are -1, hence the hit >= 0 tests here and below. Enter hosts as soon as a
    // connection is chosen, even with a row selected.
    if ((left && hit == BOX.c_host && hit >= 0) || (enter && enabled)) {
      if (box_host()) { result = 1; break; }
      dirty = 1;
    } else if (left && hit == BOX.c_join && hit >= 0) {
      if (box_join()) { result = 1; break; }
      dirty = 1;
    } else if (left && hit == BOX.c_connection) {
      box_choose_connection();
      dirty = 1;
    } else if (left && hit == BOX.c_name && hit >= 0) {
      box_edit_name();
      dirty = 1;
    } else if (left && hit >= 0) {
      for (int32_t r = 0; r < BOX_ROWS; ++r)
        if (hit == BOX.c_rows[r] && r < box_rows()) {
          BOX.selected = r;
          dirty = 1;
        }
    }
    // Tested after the input is handled, so the last scripted action still takes effect.
    if (tool_input_idle()) break;  // a scripted run with nothing left to do
    if (!BOX.searching) {
      struct timespec pause = {0, 20 * 1000000};  // the box waits for the user, not the processor
      nanosleep(&pause, 0);
      continue;
    }
    uint32_t now = netdisc_time();
    int32_t ask = now - BOX.last_ask >= REFRESH_MS;
    if (ask) BOX.last_ask = now;
    // Counted before the poll, which may add or drop sessions, so that a change in number triggers
    // a redraw.
    int32_t before = box_rows();
    int32_t rows = netdisc_search_poll(ask, 50, KEEP_MS);
    if (rows > 0) BOX.last_heard = now;
    // Redrawing at each ask also shows changes that leave the count alone, such as new player
    // numbers.
    if (rows != before || ask) dirty = 1;
    if (BOX.selected >= rows) BOX.selected = -1;
    if (rows == 0 && now - BOX.last_heard >= NOTHING_HEARD_MS) {
      if (netbox_ask("Could not find host! Retry?")) {
        // Read afresh, since the question may have stood open for longer than the whole waiting
        // time.
        BOX.last_heard = netdisc_time();
      } else {
        // Giving up ends only the search; the connection stays chosen, so Host still works, and
        // choosing the local network again restarts the search.
        netdisc_search_close();
        BOX.searching = 0;
      }
      dirty = 1;
    }
  }
  // Every way out of the loop passes here, including a successful Host or Join, so no search
  // outlives the box.
  netdisc_search_close();
  screen_clear();
  display_clear();
  return result;
}
