// session.cpp -- network session set-up (the "Network connection" dialog),
// the receive thread and the session end.
//
// The dialog asks Host, Join or Cancel. ZELKO_NET_ADDRESS gives
// "address[:port]" (port 47310 when left out): the session a machine joins,
// and the address and port a host listens on. Without it a host listens on
// every interface and a joiner tries 127.0.0.1. ZELKO_NET_ROLE=host or join
// answers the dialog without a box (runs without a display, automated play).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <thread>

#include "brain/tick.h"
#include "net/net.h"
#include "platform/net_enet.h"
#include "project/setup.h"

enum { NET_JOIN_WAIT_MS = 5000, NET_POLL_MS = 50 };

static const char* const OK_BUTTON[1] = {" OK "};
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
        break;
      case NETEVENT_LEFT:
        snprintf(line, sizeof line, "\"%s\" has left\r\n", ev.name);
        net_notice(line);
        break;
      case NETEVENT_HOST: {
        net_notice("You have become the host\r\n");
        std::lock_guard<std::mutex> g(NET_LOCK);
        NET.host = -1;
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

// The dialog: 1 with a session open (NET.session, NET.host), 0 without.
static int32_t net_dialog(void) {
  const char* given = getenv("ZELKO_NET_ADDRESS");
  char address[128];
  uint16_t port;
  if (!net_address_split(given && *given ? given : "127.0.0.1", address, sizeof address, &port)) {
    fprintf(stderr, "Network connection: bad address \"%s\"\n", given);
    return 0;
  }
  char session_name[201];
  netdialog_computer_name(session_name, sizeof session_name);
  if (!session_name[0]) snprintf(session_name, sizeof session_name, "Session");
  const char* role = getenv("ZELKO_NET_ROLE");
  int32_t scripted = role && *role;
  for (int32_t tries = 0; tries < 100; ++tries) {
    int32_t choice;
    if (scripted) {
      choice = strcmp(role, "host") == 0 ? 0 : strcmp(role, "join") == 0 ? 1 : 2;
    } else {
      char message[600];
      snprintf(message, sizeof message,
               "Session \"%s\"\nHost: wait for players on port %u\nJoin: the session at %s:%u",
               session_name, (unsigned)port, address, (unsigned)port);
      const char* buttons[3] = {"Host", "Join", "Cancel"};
      choice = netdialog_ask("Network connection", message, buttons, 3);
    }
    if (choice < 0 || choice == 2) return 0;
    NetSession* s = 0;
    if (choice == 0) {
      s = netsession_host(given && *given ? address : "0.0.0.0", port, "unknown",
                          NETSESSION_PLAYERS_MAX);
      if (!s) netdialog_ask("Network connection", "Could not host session!", OK_BUTTON, 1);
    } else {
      char login[64];
      netdialog_login_name(login, sizeof login);
      s = netsession_join(address, port, login[0] ? login : "unknown", NET_JOIN_WAIT_MS);
      if (!s) netdialog_ask("Network connection", "Could not join session!", OK_BUTTON, 1);
    }
    if (s) {
      net_session_start(s, choice == 0);
      return 1;
    }
    if (scripted) return 0;  // nobody to ask again
  }
  return 0;
}

int32_t net_session_setup(void) {
  net_state_clear();
  if (net_dialog()) return 1;
  const char* buttons[2] = {"OK", "Cancel"};
  int32_t answer = netdialog_ask("Network connection", "Could not connect, launch anyway?", buttons, 2);
  // Without a box to ask (no display) the run goes on without the network.
  return answer != 1;
}
