// frame.h -- drawing one frame: slots into the scene, every shown camera's
// view into its rectangle, the read-back into the 16-bit back buffer, the 2D
// layers on top, and the flip.
#pragma once
#include <stdint.h>

// One whole frame. Does nothing while ENGINE.window_active is not 1 or the
// display has not started (the scene update still runs without a display).
void frame_draw(void);
// The scene update alone (slots -> instance frames); frame_draw calls it.
void frame_update_scene(void);
// Direction and up vectors of a slot's rotation words: the fixed-point rules
// (1/8-degree table steps, angles below 64 units skipped) for unscaled
// elements, and exact floating point for visuals with a scale word not 1000.
void frame_orientation(const int32_t* slot, float direction[3], float up[3]);
void frame_orientation_exact(const int32_t* slot, float direction[3], float up[3]);
// Call point for the sound family: 3D sound positions of this frame. The
// default does nothing; the sound family defines the real one.
void frame_sound_update(void);
// Call point for the sound family: commit deferred 3D sound settings.
void frame_sound_commit(void);
// Call point for the brain debugger: draws the debug value when on.
void frame_debug_draw(void);
