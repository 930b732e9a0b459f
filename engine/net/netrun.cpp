// netrun.cpp -- network play for runs started with options (headless and
// window runs, the local session): --net host[:PORT] or join:ADDRESS[:PORT]
// opens the session before the run without netmode.ini or the set-up box,
// --machine N gives this machine's number, --net-sim sets simulated
// network conditions; headless network runs keep real time, and a request
// to end (from the local session) ends the run as Esc does.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "core/engine.h"
#include "net/net.h"
#include "platform/clock.h"
#include "platform/net_enet.h"
#include "platform/net_sim.h"
#include "platform/process.h"
#include "platform/window.h"

enum { NETRUN_NONE = 0, NETRUN_HOST = 1, NETRUN_JOIN = 2, NETRUN_ESC = 1 };
enum { NETRUN_JOIN_TRIES_MS = 15000, NETRUN_JOIN_TRY_MS = 3000, NETRUN_STEPS_PER_SECOND = 30 };

struct NetRun {
  int32_t role;              // NETRUN_*
  char address[128];         // join: the host; host: "" every interface
  uint16_t port;
  int32_t machine;           // --machine N, -1 when not given
  uint64_t start;            // clock count at the first paced step
  int64_t started_ms;        // wall clock at the first step (for the report)
  int32_t stopping;          // 1 once a stop request was turned into Esc
  char name[201];            // --net-name: the hosted session's name, "" the computer's
};
static NetRun NETRUN = {NETRUN_NONE, "", NET_DEFAULT_PORT, -1, 0, 0, 0, ""};

static int32_t netrun_bad(const char* name, const char* value) {
  fprintf(stderr, "HEADLESS: bad value for %s: \"%s\"\n", name, value ? value : "");
  return -1;
}

int32_t netrun_option(const char* name, const char* value) {
  if (!strcmp(name, "--net")) {
    if (!value) return netrun_bad(name, value);
    if (!strcmp(value, "host") || !strncmp(value, "host:", 5)) {
      NETRUN.role = NETRUN_HOST;
      NETRUN.address[0] = 0;
      NETRUN.port = NET_DEFAULT_PORT;
      if (value[4] && !net_address_split(value, NETRUN.address, sizeof NETRUN.address, &NETRUN.port))
        return netrun_bad(name, value);
      NETRUN.address[0] = 0;  // "host" itself is no address
      return 1;
    }
    if (!strncmp(value, "join:", 5) &&
        net_address_split(value + 5, NETRUN.address, sizeof NETRUN.address, &NETRUN.port)) {
      NETRUN.role = NETRUN_JOIN;
      return 1;
    }
    return netrun_bad(name, value);
  }
  if (!strcmp(name, "--machine")) {
    char* end = 0;
    long n = value ? strtol(value, &end, 10) : -1;
    if (!value || !*value || *end || n < 0 || n >= NET_MACHINES) return netrun_bad(name, value);
    NETRUN.machine = (int32_t)n;
    return 1;
  }
  if (!strcmp(name, "--net-name")) {
    if (!value || !*value || strlen(value) >= sizeof NETRUN.name) return netrun_bad(name, value);
    snprintf(NETRUN.name, sizeof NETRUN.name, "%s", value);
    return 1;
  }
  if (!strcmp(name, "--net-sim")) {
    if (!value || !netsim_configure(value)) return netrun_bad(name, value);
    return 1;
  }
  return 0;
}

int32_t netrun_open(void) {
  if (!net_sim_from_environment()) return 0;
  if (NETRUN.machine >= 0) NET.machine = NETRUN.machine;
  if (NETRUN.role == NETRUN_NONE) return 1;
  ENGINE.network_requested = 1;
  process_catch_stop();  // a local session ends its machines in order
  net_state_clear();
  NetSession* s = 0;
  if (NETRUN.role == NETRUN_HOST) {
    s = netsession_host("0.0.0.0", NETRUN.port, "unknown", NETSESSION_PLAYERS_MAX);
    if (!s) fprintf(stderr, "Network connection: Could not host session! (port %u)\n", NETRUN.port);
  } else {
    char login[64];
    netdialog_login_name(login, sizeof login);
    uint64_t start = clock_counter(), per_ms = clock_frequency() / 1000;
    // The host may still be starting (a local session starts all at once).
    while (!s && (clock_counter() - start) / per_ms < NETRUN_JOIN_TRIES_MS && !process_stop_requested())
      s = netsession_join(NETRUN.address, NETRUN.port, login[0] ? login : "unknown",
                          NETRUN_JOIN_TRY_MS);
    if (!s)
      fprintf(stderr, "Network connection: Could not join session! (%s:%u)\n", NETRUN.address,
              NETRUN.port);
  }
  if (!s) return 0;
  net_session_start(s, NETRUN.role == NETRUN_HOST);
  if (NETRUN.role == NETRUN_HOST) {
    char computer[201];
    netdialog_computer_name(computer, sizeof computer);
    net_announce(NETRUN.name[0] ? NETRUN.name : computer[0] ? computer : "Session");
  }
  return 1;
}

void netrun_pace(int32_t step) {
  if (process_stop_requested() && !NETRUN.stopping) {
    NETRUN.stopping = 1;  // asked to end: the run ends as on Esc, state dumped
    window_key_inject(NETRUN_ESC, 1);
    window_key_inject(NETRUN_ESC, 0);
  }
  if (!ENGINE.headless || !NET.active) return;
  uint64_t f = clock_frequency();
  if (step <= 1 || !NETRUN.start) {
    NETRUN.start = clock_counter();
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    NETRUN.started_ms = (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
  }
  uint64_t due = NETRUN.start + (uint64_t)(step - 1) * f / NETRUN_STEPS_PER_SECOND;
  for (uint64_t now = clock_counter(); now < due; now = clock_counter()) {
    uint64_t left_us = (due - now) * 1000000 / f;
    struct timespec pause = {0, (long)(left_us > 2000 ? 2000000 : left_us * 1000)};
    nanosleep(&pause, 0);
  }
}

void netrun_close(void) {
  if (NETRUN.role != NETRUN_NONE && NET.session) {
    uint32_t sent, received;
    netsession_traffic(NET.session, &sent, &received);
    fprintf(stderr, "NETWORK: machine %d started at %lld ms, sent %u bytes, received %u bytes\n",
            (int)NET.machine, (long long)NETRUN.started_ms, (unsigned)sent, (unsigned)received);
  }
  net_session_close();
}
