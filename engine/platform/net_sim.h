// net_sim.h -- simulated network conditions for the session layer: every
// datagram a session receives can be delayed (latency with jitter), lost
// or duplicated before ENet's reliable layer sees it, so retransmission
// turns loss into latency as on a real network. A fixed seed makes a run
// repeatable. Off unless configured.
#pragma once
#include <stdint.h>

// "latency=120,jitter=30,loss=5,dup=1,seed=7" (milliseconds and percent;
// any subset, in any order); "" or "off" switches it off. 0 for a bad text
// (the settings stay as they were).
int32_t netsim_configure(const char* settings);
// The settings as the set-up box shows them ("latency 120 ms, jitter 30 ms,
// loss 5 %, duplicates 1 %"); 0 (and "") when off.
int32_t netsim_describe(char* out, int32_t capacity);

// ---- used by the session layer (platform only) ----------------------------------
struct _ENetHost;
// Starts simulating on a host when configured (before its first service).
void netsim_attach(struct _ENetHost* host);
// Hands held datagrams that are due to the host (call before servicing).
void netsim_flush(struct _ENetHost* host);
// Forgets the host's held datagrams (before the host is destroyed).
void netsim_detach(struct _ENetHost* host);
