// net_discovery.h -- finding sessions on the local network. A host
// announces its session by UDP broadcast every second on the discovery port
// and answers requests; a searching machine sends requests by broadcast, to
// the loopback network's broadcast address and to 127.0.0.1 (Linux does not
// broadcast on the loopback device, and several hosts of one machine share
// the port through SO_REUSEADDR, where a unicast reaches only one of them)
// and lists the answers it hears. Everything heard is outside input: every
// size is checked and names keep printable characters only.
#pragma once
#include <stdint.h>

enum {
  NETDISC_PORT = 47311,          // discovery port unless ZELKO_NET_DISCOVERY_PORT says otherwise
  NETDISC_NAME_MAX = 200,        // bytes of a session name
  NETDISC_PROJECT_MAX = 63,      // bytes of a project name
  NETDISC_FOUND_MAX = 32,        // sessions listed
};

struct NetAnnouncement {
  char session[NETDISC_NAME_MAX + 1];
  char project[NETDISC_PROJECT_MAX + 1];
  int32_t identity;              // the host's sync identity (0: unknown)
  int32_t players, free_places;
  uint16_t port;                 // the session's UDP port
  uint32_t nonce;                // chosen by the host: one session heard at two addresses is listed once
};

struct NetFound {
  NetAnnouncement a;
  char address[16];              // dotted address the answer came from
  uint32_t heard;                // netdisc time (ms) it was last heard
};

// The discovery port in use (ZELKO_NET_DISCOVERY_PORT or NETDISC_PORT).
uint16_t netdisc_port(void);

// ---- host side: a thread announces and answers until stopped -------------------
int32_t netdisc_announce_start(const NetAnnouncement* a);  // 1 started
void netdisc_announce_players(int32_t players, int32_t free_places);
void netdisc_announce_stop(void);

// ---- search side ----------------------------------------------------------------
int32_t netdisc_search_open(void);   // 1 open
// Sends the requests when `ask` is 1, then takes in answers for at most
// wait_ms; sessions heard within keep_ms stay listed. The number listed.
int32_t netdisc_search_poll(int32_t ask, int32_t wait_ms, uint32_t keep_ms);
const NetFound* netdisc_found(int32_t index);
// Milliseconds on the discovery clock.
uint32_t netdisc_time(void);
void netdisc_search_close(void);
