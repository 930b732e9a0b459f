// sim_calls.cpp -- the simulation family's answers to the call points of the
// set-up passes and the frame loop: the ground map build at the start of the
// aspect pass, the boundary loader, and the collision pass of every step.
// (The collision set-up is collision_setup in collide.cpp.)
#include "project/aspects.h"
#include "sim/collide.h"
#include "sim/ground.h"

void collision_pass(void) { collision_step(); }

void aspect_ground_build(void) { ground_build_all(); }

int32_t aspect_load_boundary(int32_t element, const text* path, int32_t instance) {
  return ground_map_load(path, instance);
}

// The aspect pass starts by forgetting the last run's ground map.
void boundary_reset(void) { ground_reset(); }
