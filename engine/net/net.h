// net.h -- network play: the session set-up and end, the receive thread,
// the synchronisation message and the rules the brain tick applies to
// shared elements and globals, and the network built-ins.
//
// Sync message (little-endian, no padding):
//   0   4  sync identity of the sender (SETUP.net_check)
//   4   2  sender's machine number
//   6   .. element records: 4 bytes element index, then by the element's
//          word 37: 0x001 velocity 3x4, 0x002 position 3x4, 0x010 spin 3x4,
//          0x020 rotation 3x4, any of 0x300 status 1 byte, 0x400 frame 4
//   when globals travel: 4 bytes -1, 4 bytes count, count x (entry
//   number x 8, value)
// The receiver parses with its own word 37 and stops at the first record
// it cannot use.
#pragma once
#include <stdint.h>

#include <mutex>

#include "core/engine.h"

struct NetSession;

enum {
  NET_MACHINES = 101,            // machine numbers 0..100
  NET_RECORD_WORDS = 15,         // receive record: fresh word + 14 fields
  NET_BUFFER = 23552,            // largest sync message
  NET_SEND_EVERY = 90,           // ticks between sends when nothing arrives
  NET_NOTICES = 16,              // joined / left notices kept for the dialog
  NET_NOTICE_LENGTH = 96,
  NET_DEFAULT_PORT = 47310,      // UDP port of a session unless told otherwise
};

// Synchronisation bits of slot word 37.
enum {
  SYNC_VELOCITY = 0x001, SYNC_POSITION = 0x002, SYNC_POSITION_SMOOTH = 0x00C,
  SYNC_SPIN = 0x010, SYNC_ROTATION = 0x020, SYNC_ROTATION_SMOOTH = 0x0C0,
  SYNC_STATUS = 0x100, SYNC_VISIBILITY = 0x200, SYNC_FRAME = 0x400,
  SYNC_SMOOTHING = 0x0CC,
};

struct Net {
  // Session (main thread, except `host` which the receive thread may raise)
  int32_t active;              // -1 network play, 0 not
  int32_t host;                // -1 this machine hosts the session, 0 not
  int32_t machine;             // this machine's number, 0..100
  NetSession* session;         // the open session, 0 none
  int32_t stop;                // 1 asks the receive thread to end
  // Shared with the receive thread, under NET_LOCK
  int32_t records[MAX_ELEMENTS][NET_RECORD_WORDS];  // receive records, -1 = none yet
  int32_t activity[NET_MACHINES];  // messages per sender machine number
  int32_t own_number_seen;     // messages carrying this machine's number arrived
  int32_t mismatch;            // -1 after a message with another sync identity
  int32_t ready;               // 1 from the run's first send on: messages count
  int32_t countdown;           // ticks until the next send
  int32_t since_send;          // messages since the last send
  int32_t active_machines;     // machines heard from lately
  char notices[NET_NOTICES][NET_NOTICE_LENGTH];  // "\"name\" has joined\r\n" ...
  int32_t notice_count;        // notices written (the list keeps the last 16)
  // Main thread only
  int32_t before[MAX_ELEMENTS][14];  // synchronised words before the brain ran
  int32_t send[MAX_ELEMENTS][14];    // send tables: vel, pos, spin, rot, status, frame
};
extern Net NET;
extern std::mutex NET_LOCK;  // held while a message is stored or a record applied

// ---- session.cpp ---------------------------------------------------------------
// Start-up in network mode (the display is open): the "Network connection"
// box, or its scripted answer; then "Could not connect, launch anyway?"
// when no session was opened. 1 go on (with or without a session), 0 end
// the engine.
int32_t net_session_setup(void);
// ZELKO_NET_SIM, when set, configures simulated conditions; 0 for a bad text.
int32_t net_sim_from_environment(void);
// Engine exit: stops the receive thread and leaves the session.
void net_session_close(void);
// Makes `session` the run's session: network play active, receive thread
// started. Used by the dialog and by tests that open sessions themselves.
void net_session_start(NetSession* session, int32_t host);
// Clears the receive records, counters and flags (all records -1).
void net_state_clear(void);
// Adds a notice line for the dialog ("\"%s\" has joined\r\n" ...).
void net_notice(const char* line);
// Announces the open session (hosting) on the local network: the name,
// the loaded project's name and sync identity, the players.
void net_announce(const char* session_name);
// The loaded project's file name without folder and extension.
void net_project_name(char* out, int32_t capacity);
// "address[:port]" into its parts (port NET_DEFAULT_PORT when left out); 0
// when the address is empty or the port is not a number 1..65535.
int32_t net_address_split(const char* text, char* address, int32_t capacity, uint16_t* port);

// ---- netbox.cpp: the "Network connection" box ---------------------------------
// Runs the box (port: where a host listens); 1 with a session open (hosted
// or joined), 0 cancelled.
int32_t netbox_run(uint16_t port);
// A question with OK and Cancel: 1 OK (also when nobody can answer), 0 Cancel.
int32_t netbox_ask(const char* question);
// A report with one OK.
void netbox_report(const char* body);

// ---- netrun.cpp: network play for runs started with options ------------------
// One command-line option: 1 taken (with its value), 0 not a network
// option, -1 a network option with a bad value (message on stderr).
// --net host[:PORT] | join:ADDRESS[:PORT], --machine N, --net-sim SETTINGS.
int32_t netrun_option(const char* name, const char* value);
// Opens the session the options ask for, once the project is loaded and
// before the run (a joiner retries while the host is not up yet; a host
// announces its session); 1 done or nothing asked, 0 failed.
int32_t netrun_open(void);
// Headless network runs keep 30 steps a second so that the machines meet
// in time; call before every step.
void netrun_pace(int32_t step);
// Ends the run's session; a session opened by the options reports on
// stderr: "NETWORK: machine M started at T ms, sent S bytes, received R
// bytes" (wall-clock start of the first step; UDP bytes).
void netrun_close(void);

// ---- localsession.cpp ----------------------------------------------------------
// engine.dll --local-session N ...: a host and N-1 joiners on this machine;
// the exit status of the session (the host's, or the first failure).
int32_t localsession_main(int argc, char** argv);

// ---- sync.cpp ------------------------------------------------------------------
// Writes this machine's sync message into out (capacity bytes); its length.
int32_t net_message_build(uint8_t* out, int32_t capacity);
// Takes one received sync message (any bytes, any length). Takes NET_LOCK.
void net_message_receive(const uint8_t* data, int32_t size);
// 1 when this machine owns an element or global entry owned by `owner`.
int32_t net_owned_here(int32_t owner);
// Brain tick call points (brain/tick.h) and the slot pass's hook: delay
// counter to 3, TICK.network from the session, send tables from the slots,
// records cleared.
void net_tick_globals(void);
void net_tick_capture(int32_t element);
void net_tick_apply(int32_t element);
void net_tick_send(void);
void net_globals_refresh(void);
void net_delay_reset(void);

// ---- builtins.cpp --------------------------------------------------------------
int32_t net_builtin_host(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
int32_t net_builtin_machine_number(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
int32_t net_builtin_machine_number_set(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
int32_t net_builtin_machine_status(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
int32_t net_builtin_machine_element(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
int32_t net_builtin_network_mode(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
int32_t net_builtin_network_mismatch(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
