// race.cpp -- the racer table: elements join and leave a race, the race
// update moves each racer on past the checkpoints it touches and counts its
// laps, and a racer's position ranks it against the others.
#include "brain/builtins/race.h"

#include <string.h>

#include "brain/builtins/builtins.h"
#include "brain/builtins/motion.h"
#include "brain/builtins/spline.h"
#include "project/slot.h"

Race RACE;

void race_tables_reset(void) {
  race_checkpoints_reset();
  memset(RACE.racers, 0, sizeof RACE.racers);
  RACE.racer_count = 0;
  spline_paths_reset();  // the paths belong to the scene of this run
}

static Racer* racer_of(int32_t e) {
  for (int32_t k = 0; k < RACE.racer_count; ++k)
    if (RACE.racers[k].element == e) return &RACE.racers[k];
  return 0;
}

void race_update(void) {
  for (int32_t k = 0; k < RACE.racer_count; ++k) {
    Racer* r = &RACE.racers[k];
    if (checkpoint_touches(slot_checked(r->element), r->next) != -1) continue;
    r->next++;
    if (r->next >= RACE.checkpoint_count) {
      r->next = 0;
      r->lap++;
    }
  }
}

// Only elements of the running project join: the race update reads every
// racer's slot each step.
int32_t race_on(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  if (RACE.racer_count >= RACERS_MAX || racer_of(e) || !slot_is_valid(e)) return 0;
  Racer* r = &RACE.racers[RACE.racer_count++];
  r->element = e;
  r->lap = 0;
  r->next = 0;
  r->spare = 0;
  return 0;
}

int32_t race_off(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  Racer* r = racer_of(e);
  if (!r) return 0;
  *r = RACE.racers[--RACE.racer_count];
  memset(&RACE.racers[RACE.racer_count], 0, sizeof(Racer));
  return 0;
}

int32_t race_lap(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  Racer* r = racer_of(e);
  if (!r) return -1;
  return r->next == 0 ? r->lap - 1 : r->lap;
}

int32_t race_lap_set(int32_t*, int32_t e, int32_t n, int32_t, int32_t, int32_t) {
  Racer* r = racer_of(e);
  if (!r) return -1;
  r->lap = n;
  return 0;
}

int32_t race_next_checkpoint(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  Racer* r = racer_of(e);
  return r ? r->next : -1;
}

int32_t race_next_checkpoint_set(int32_t*, int32_t e, int32_t n, int32_t, int32_t, int32_t) {
  Racer* r = racer_of(e);
  if (!r) return -1;
  r->next = n;
  return 0;
}

// Horizontal distance in millimetres from a racer to a point in millimetres.
static int32_t distance_to(int32_t element, int32_t mx, int32_t mz) {
  const int32_t* s = slot_checked(element);
  return motion_length((int32_t)((uint32_t)mx - (uint32_t)(s[W_POS_X] >> 9)), 0,
                       (int32_t)((uint32_t)mz - (uint32_t)(s[W_POS_Z] >> 9)));
}

int32_t race_position(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  Racer* me = racer_of(e);
  if (!me) return -1;
  Checkpoint none = {0, 0, 0, 0, 0, 0};
  const Checkpoint* c = (me->next >= 0 && me->next < CHECKPOINTS_MAX) ? &RACE.checkpoints[me->next] : &none;
  int32_t mx = (int32_t)(((int64_t)c->x1 + c->x2) / 2), mz = (int32_t)(((int64_t)c->z1 + c->z2) / 2);
  int32_t d = distance_to(e, mx, mz);
  int32_t ahead = 0;
  for (int32_t k = 0; k < RACE.racer_count; ++k) {
    const Racer* o = &RACE.racers[k];
    if (o == me) continue;
    if (o->lap > me->lap || (o->lap == me->lap && o->next > me->next) ||
        (o->lap == me->lap && o->next == me->next && distance_to(o->element, mx, mz) < d))
      ahead++;
  }
  return 1 + ahead;
}
