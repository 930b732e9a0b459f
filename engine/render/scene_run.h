// scene_run.h -- the scene of a run: build, tear-down, and the run values
// the built-ins of aspects, lights and fog change.
#pragma once
#include <stdint.h>

struct SceneRun {
  int32_t virtual_editor;    // 1: the marker meshes are loaded
};
extern SceneRun SCENERUN;

// The scene build of a run (after the slot pass filled the slots); the
// project's aspect_scene_build call point runs it.
void scene_build(void);
// Releases everything the build made (end of a run).
void scene_teardown(void);
// Releases the face records and flat pictures of the loaded aspects.
void scene_release_aspects(void);
// Background colour and fog of the roots from the project's visibility values.
void scene_visibility_apply(void);
// Call point for the sound family: sound set-up in the scene build.
void scene_sound_setup(void);
