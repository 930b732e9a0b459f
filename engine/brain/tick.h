// tick.h -- the brain tick: once per simulation step, every switched-on
// element's compiled brain runs in element order, with the network hooks and
// the picking call point; the tick count; the debug value display.
#pragma once
#include <stdint.h>
#include "text/text.h"

struct Tick {
  uint32_t count;          // ticks since the last compilation
  int32_t picking;         // 1 when some brain uses visual_picked
  int32_t picked;          // slot address of the picked element, 0 none
  int32_t debug_value;     // last value given to debug()
  int32_t debug_on;        // 1 while the debug line is shown
  int32_t network;         // 1 during network play
  int32_t delay;           // network delay counter (set-up sets 3)
};
extern Tick TICK;

// One tick over all slots 0..last element.
void brain_tick(void);

// Call points the network and picking families fill (empty here).
void net_tick_globals(void);         // step 1: owned-elsewhere globals
void net_tick_capture(int32_t element);  // before the element's brain
void net_tick_apply(int32_t element);    // after the element's brain
void net_tick_send(void);            // step 7
int32_t pick_update(void);           // pointer pick: slot address or 0

// debug(value): stores the value, switches the display on, returns it.
int32_t builtin_debug(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
// exit(code): stores code as the exit request (the run ends after the tick).
int32_t builtin_exit(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
// The debug line's text: "Debug value: -1 (HEX: 0xFFFFFFFF)".
text* debug_line(int32_t value);
