// session.cpp -- network session set-up (the "Network connection" box of
// netbox.cpp, or its scripted answer), the announcement of a hosted
// session, the receive thread and the session end.
//
// ZELKO_NET_ADDRESS gives "address[:port]" (port 47310 when left out): the
// session a scripted joiner joins, and the address and port a host listens
// on. Without it a host listens on every interface and a scripted joiner
// tries 127.0.0.1. ZELKO_NET_ROLE=host or join answers the set-up without
// the box (automated play); ZELKO_NET_SIM sets simulated conditions.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <thread>

#include "brain/tick.h"
#include "net/net.h"
#include "platform/net_discovery.h"
#include "platform/net_enet.h"
#include "platform/net_sim.h"
#include "project/project.h"
#include "project/setup.h"

enum { NET_JOIN_WAIT_MS = 5000, NET_POLL_MS = 50 };

static std::thread NET_THREAD;  // the receive thread while a session is open

void net_state_clear(void) {
  std::lock_guard<std::mutex> g(NET_LOCK);
  memset(NET.records, 0xFF, sizeof NET.records);
  memset(NET.activity, 0, sizeof NET.activity);
  NET.own_number_seen = 0;
  NET.mismatch = 0;
  NET.ready = 0;
  NET.countdown = 0;
  NET.since_send = 0;
  NET.active_machines = 0;
  NET.notice_count = 0;
}

void net_notice(const char* line) {
  std::lock_guard<std::mutex> g(NET_LOCK);
  snprintf(NET.notices[NET.notice_count % NET_NOTICES], NET_NOTICE_LENGTH, "%s", line);
  NET.notice_count++;
}

// A hosted session's announcement follows its players.
static void net_announce_players(NetSession* s) {
  int32_t n = netsession_player_count(s);
  netdisc_announce_players(n, NETSESSION_PLAYERS_MAX - n);
}

// What a session announces of the project, taken on the main thread when
// the session starts (a machine that becomes the host announces it later,
// from the receive thread).
static NetAnnouncement NET_ANNOUNCEMENT;

void net_announce(const char* session_name) {
  NetAnnouncement a = NET_ANNOUNCEMENT;
  snprintf(a.session, sizeof a.session, "%s", session_name);
  int32_t n = NET.session ? netsession_player_count(NET.session) : 1;
  a.players = n;
  a.free_places = NETSESSION_PLAYERS_MAX - n;
  a.port = NET.session ? netsession_port(NET.session) : 0;
  if (!netdisc_announce_start(&a))
    fprintf(stderr, "Network connection: the session cannot be announced on port %u\n",
            (unsigned)netdisc_port());
}

void net_project_name(char* out, int32_t capacity) {
  const text* path = &PROJECT.path;
  int32_t start = 0, end = path->length;
  for (int32_t i = 0; i < path->length; ++i)
    if (path->chars[i] == '/' || path->chars[i] == '\\') start = i + 1;
  for (int32_t i = end - 1; i > start; --i)
    if (path->chars[i] == '.') { end = i; break; }
  snprintf(out, (size_t)capacity, "%.*s", (int)(end - start), path->chars + start);
}

static void net_thread_main(void) {
  NetSession* s = NET.session;
  while (!__atomic_load_n(&NET.stop, __ATOMIC_ACQUIRE)) {
    NetEvent ev;
    if (!netsession_poll(s, NET_POLL_MS, &ev)) continue;
    char line[NET_NOTICE_LENGTH];
    switch (ev.kind) {
      case NETEVENT_DATA: {
        net_message_receive(ev.data, ev.size);
        std::lock_guard<std::mutex> g(NET_LOCK);
        if (++NET.since_send >= NET.active_machines) {
          NET.countdown = 0;
          NET.since_send = 0;
        }
        break;
      }
      case NETEVENT_JOINED:
        snprintf(line, sizeof line, "\"%s\" has joined\r\n", ev.name);
        net_notice(line);
        net_announce_players(s);
        break;
      case NETEVENT_LEFT:
        snprintf(line, sizeof line, "\"%s\" has left\r\n", ev.name);
        net_notice(line);
        net_announce_players(s);
        break;
      case NETEVENT_HOST: {
        net_notice("You have become the host\r\n");
        {
          std::lock_guard<std::mutex> g(NET_LOCK);
          NET.host = -1;
        }
        char name[NETDISC_NAME_MAX + 1];
        netdialog_computer_name(name, sizeof name);
        net_announce(name[0] ? name : "Session");  // newcomers find the session here now
        break;
      }
      default:
        break;
    }
  }
}

void net_session_start(NetSession* session, int32_t host) {
  if (NET.session && NET.session != session) net_session_close();  // one session at a time
  if (NET_THREAD.joinable()) {
    __atomic_store_n(&NET.stop, 1, __ATOMIC_RELEASE);
    NET_THREAD.join();
  }
  net_state_clear();
  memset(&NET_ANNOUNCEMENT, 0, sizeof NET_ANNOUNCEMENT);
  net_project_name(NET_ANNOUNCEMENT.project, sizeof NET_ANNOUNCEMENT.project);
  NET_ANNOUNCEMENT.identity = slot_net_identity();
  NET.session = session;
  NET.host = host ? -1 : 0;
  NET.active = -1;
  NET.stop = 0;
  SETUP.network_active = -1;
  TICK.network = 1;
  NET_THREAD = std::thread(net_thread_main);
}

void net_session_close(void) {
  if (NET_THREAD.joinable()) {
    __atomic_store_n(&NET.stop, 1, __ATOMIC_RELEASE);
    NET_THREAD.join();
  }
  netdisc_announce_stop();  // after the thread, which may have started one
  if (NET.session) netsession_close(NET.session);
  NET.session = 0;
  NET.active = 0;
  NET.host = 0;
  SETUP.network_active = 0;
  TICK.network = 0;
}

int32_t net_address_split(const char* text, char* address, int32_t capacity, uint16_t* port) {
  *port = NET_DEFAULT_PORT;
  snprintf(address, (size_t)capacity, "%s", text);
  char* colon = strrchr(address, ':');
  if (!colon) return address[0] != 0;
  *colon = 0;
  char* end = 0;
  long p = strtol(colon + 1, &end, 10);
  if (!end || *end || p < 1 || p > 65535) return 0;
  *port = (uint16_t)p;
  return address[0] != 0;
}

int32_t net_sim_from_environment(void) {
  const char* sim = getenv("ZELKO_NET_SIM");
  if (!sim || !*sim || netsim_configure(sim)) return 1;
  fprintf(stderr, "Network connection: bad ZELKO_NET_SIM \"%s\"\n", sim);
  return 0;
}

// ZELKO_NET_ROLE answers the set-up for scripted runs: host or join at
// ZELKO_NET_ADDRESS without showing the box. 1 with a session open.
static int32_t net_scripted(const char* role, const char* given, const char* address, uint16_t port) {
  NetSession* s = 0;
  int32_t host = strcmp(role, "host") == 0;
  if (host) {
    s = netsession_host(given && *given ? address : "0.0.0.0", port, "unknown", NETSESSION_PLAYERS_MAX);
    if (!s) netbox_report("Could not host session!");
  } else if (strcmp(role, "join") == 0) {
    char login[64];
    netdialog_login_name(login, sizeof login);
    s = netsession_join(address, port, login[0] ? login : "unknown", NET_JOIN_WAIT_MS);
    if (!s) netbox_report("Could not join session!");
  }
  if (!s) return 0;
  net_session_start(s, host);
  if (host) {
    char name[201];
    netdialog_computer_name(name, sizeof name);
    net_announce(name[0] ? name : "Session");
  }
  return 1;
}

int32_t net_session_setup(void) {
  net_state_clear();
  net_sim_from_environment();
  const char* given = getenv("ZELKO_NET_ADDRESS");
  char address[128];
  uint16_t port = NET_DEFAULT_PORT;
  int32_t ok = net_address_split(given && *given ? given : "127.0.0.1", address, sizeof address, &port);
  if (!ok) fprintf(stderr, "Network connection: bad address \"%s\"\n", given);
  const char* role = getenv("ZELKO_NET_ROLE");
  int32_t opened = !ok ? 0 : role && *role ? net_scripted(role, given, address, port) : netbox_run(port);
  if (opened) return 1;
  // Without anyone to ask (headless) OK answers: the run goes on without
  // the network.
  return netbox_ask("Could not connect, launch anyway?");
}
