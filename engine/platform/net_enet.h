// net_enet.h -- the multiplayer session layer over ENet: one machine hosts a
// session on a UDP port, others join it by address and port; players with
// names and numbers, joined / left / new-host notices, and messages sent to
// all players with guaranteed, ordered delivery.
//
// Topology: every joining machine connects to the host; the host relays a
// player's message to every other player, so "send to all" reaches each
// player whole. When the host goes away, the remaining player with the
// lowest number is told it has become the host, and the others connect to
// it at the address the old host saw it at and rejoin with their numbers.
//
// Packets (ENet channel 0, reliable; first byte the kind):
//   'H' hello   client -> host   16-byte application id, name length, name
//   'W' welcome host -> client   your player number (4), the host's (4),
//                                count (1), count x player entry
//   'J' joined  host -> others   player entry
//   'L' left    host -> others   number (4)
//   'R' rejoin  client -> new host  16-byte application id, own number (4)
//   'D' data    both ways        sender number (4), payload
// Player entry: number (4), address (4) and port (2) where the host sees
// it, name length (1), name.
// Numbers are little-endian. The host takes a sender's number from the
// connection it arrived on, never from the packet.
//
// Thread use: one thread polls; any thread may send (a message leaves at
// once; the poll only waits for incoming traffic outside the lock).
#pragma once
#include <stdint.h>

struct NetSession;  // opaque, made by netsession_host / netsession_join

enum {
  NETSESSION_NAME_MAX = 63,          // bytes of a player name
  NETSESSION_PLAYERS_MAX = 100,      // players of one session
  NETSESSION_PAYLOAD_MAX = 65536,    // bytes of one message
};

enum NetEventKind {
  NETEVENT_NONE = 0,
  NETEVENT_DATA = 1,        // a message from player `player`
  NETEVENT_JOINED = 2,      // player `player` named `name` joined
  NETEVENT_LEFT = 3,        // player `player` named `name` left
  NETEVENT_HOST = 4,        // this machine has become the host
};

struct NetEvent {
  int32_t kind;                        // NETEVENT_*
  int32_t player;                      // player number the event is about
  char name[NETSESSION_NAME_MAX + 1];  // that player's name ("unknown" when none)
  const uint8_t* data;                 // NETEVENT_DATA: payload, valid until the next poll
  int32_t size;                        // its length in bytes
};

// Opens a session on bind_address ("0.0.0.0" for every interface) and port
// (0: a free port, see netsession_port). The host is player 1. 0 on failure.
NetSession* netsession_host(const char* bind_address, uint16_t port, const char* name,
                            int32_t max_players);
// Joins the session at address:port, waiting at most timeout_ms for the
// host's welcome. 0 on failure (no host, refused, timed out).
NetSession* netsession_join(const char* address, uint16_t port, const char* name,
                            int32_t timeout_ms);
// Leaves the session (peers are told) and frees everything.
void netsession_close(NetSession* s);

// Waits at most wait_ms for the next event; 1 with *out filled, 0 none.
int32_t netsession_poll(NetSession* s, int32_t wait_ms, NetEvent* out);
// Takes in what has arrived (relaying, acknowledging, queueing events for
// the poll) without handing anything out; the number of events waiting.
int32_t netsession_service(NetSession* s);
// Sends a message to every other player. 0 when too long or no memory.
int32_t netsession_send_all(NetSession* s, const void* data, int32_t size);

int32_t netsession_player(NetSession* s);       // this machine's player number
int32_t netsession_is_host(NetSession* s);      // 1 host, 0 not
int32_t netsession_player_count(NetSession* s); // players known, this one included
uint16_t netsession_port(NetSession* s);        // the port a host listens on
// UDP bytes this machine has sent and received in the session so far.
void netsession_traffic(NetSession* s, uint32_t* sent, uint32_t* received);
// ENet's dead-peer timing for every connection, current and later
// (limit, minimum and maximum in milliseconds; 0 keeps ENet's default).
void netsession_timeout(NetSession* s, uint32_t limit, uint32_t minimum, uint32_t maximum);

// ---- names for the set-up box ---------------------------------------------
// This computer's name and the user's login name ("" when unavailable).
void netdialog_computer_name(char* out, int32_t capacity);
void netdialog_login_name(char* out, int32_t capacity);
