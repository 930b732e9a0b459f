// signal.h -- signal bits (slot word 44) and the state bits of word 22:
// reading, setting and clearing them, switching elements on and off (with
// their sound), showing, hiding, enabling and disabling, and switching on
// the first element of a list that is off.
//
// Status bits of word 22: bit 0 on, bit 1 disabled, bit 4 the sound stays
// on when switched off, bit 6 shown; every bit may also serve as a state
// bit. Clearing (signal_reset, state_reset) uses bits XOR 0x0FFFFFFF, which
// clears bits 28-31 as well as the given ones.
#pragma once
#include <stdint.h>

#ifndef BUILTIN_ARGS
#define BUILTIN_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5
#endif

enum { SIGNAL_RESET_KEEP = 268435455 };  // bits 0..27

// Call points of the sound family (element index): start an element's
// sound as play_sound does, and stop it as stop_sound does. Empty defaults.
void sound_element_play(int32_t element);
void sound_element_stop(int32_t element);

int32_t signal_get(BUILTIN_ARGS);        // signal(e, mask)
int32_t signal_set(BUILTIN_ARGS);        // signal_set(e, bits)
int32_t signal_reset(BUILTIN_ARGS);      // signal_reset(e, bits)
int32_t signal_state(BUILTIN_ARGS);      // state(e, mask)
int32_t signal_state_set(BUILTIN_ARGS);  // state_set(e, bits)
int32_t signal_state_reset(BUILTIN_ARGS);  // state_reset(e, bits)
int32_t signal_status(BUILTIN_ARGS);     // status(e): 1 when on
int32_t signal_on(BUILTIN_ARGS);         // on(e)
int32_t signal_off(BUILTIN_ARGS);        // off(e)
int32_t signal_hide(BUILTIN_ARGS);       // hide(e): returns e
int32_t signal_show(BUILTIN_ARGS);       // show(e): returns e
int32_t signal_enable(BUILTIN_ARGS);     // enable(e)
int32_t signal_disable(BUILTIN_ARGS);    // disable(e)
int32_t signal_on_list(BUILTIN_ARGS);    // on_list(first, count, step)
int32_t signal_on_range(BUILTIN_ARGS);   // on_range(first, last)

// Switches element address e on as on() does (no effect for an address that
// designates no slot).
void signal_switch_on(int32_t e);
