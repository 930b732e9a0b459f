// motion.h -- the motion and physics built-ins (state of motion, forces,
// steering, following, geometry between elements) and the fixed-point
// primitives they share: angle normalisation, table rotations, the
// arctangent bisection, headings, elevation and distances.
//
// Every handler has the built-in signature: self is the running element's
// slot, a1..a5 the arguments (EAX, EBX, ECX, EDX, ESI), the result goes to
// EAX. Element arguments are slot addresses, turned into slot pointers by
// slot_checked. Units: positions 1/512 mm, angles 1/512 degree (a turn is
// 184,320), velocities and spins per step.
#pragma once
#include <stdint.h>

#define MOTION_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5

// ---- motion_math.cpp: shared primitives ---------------------------------------
enum { ANGLE_HALF = 92160, ANGLE_QUARTER = 46080 };

struct MotionState {
  int32_t rebound_factor;   // divisor of rebound_yr; the run set-up sets 250
};
extern MotionState MOTION;
// rebound_yr_factor := 250 (the element set-up, at the start of every run).
void motion_settings_reset(void);

int32_t motion_norm(int32_t a);            // N: into 0 .. 184,319
int32_t motion_wrap(int32_t d);            // W: wrapped difference
// Table rotations by angle a (fine sine table, products >> 15 each); all
// skipped when N(a) / 64 is 0.
void motion_rot_x(int32_t a, int32_t* y, int32_t* z);
void motion_rot_y(int32_t a, int32_t* x, int32_t* z);
void motion_rot_z(int32_t a, int32_t* x, int32_t* y);
// R(e) by the angles (rx, ry, rz): Rx, then Rz, then Ry.
void motion_to_world_by(int32_t rx, int32_t ry, int32_t rz, int32_t v[3]);
void motion_to_world(const int32_t* e, int32_t v[3]);
// R^-1(e): Ry(-ry), then Rz(-rz), then Rx(-rx).
void motion_to_local(const int32_t* e, int32_t v[3]);
int32_t motion_atan_index(int32_t r);      // T: bisection in atan.bin
int32_t motion_heading(int32_t u, int32_t v);       // H: -46,080 .. 138,240
int32_t motion_heading_full(int32_t v, int32_t u);  // A2: 0 .. 184,319
// E from a position (x, y, z) to a point (tx, ty, tz).
int32_t motion_elevation_points(const int32_t* from, const int32_t* to);
int32_t motion_elevation(const int32_t* e, const int32_t* t);  // 0 when e == t
// direction_xz from a position to a point (H of the horizontal offset).
int32_t motion_direction_points(const int32_t* from, const int32_t* to);
int32_t motion_direction(const int32_t* e, const int32_t* t);  // 0 when e == t
// round(sqrt(a^2 + b^2 + c^2)), in floating point.
int32_t motion_length(int32_t a, int32_t b, int32_t c);
// 512 x cos(N(a) / 29,335 radians), rounded (the cos_512 rule).
int32_t motion_cos512(int32_t a);
// random(a, b): bounds swapped when a > b, then the table random numbers.
int32_t motion_random(int32_t a, int32_t b);

// ---- motion_state.cpp: state of motion ----------------------------------------
int32_t motion_position_copy(MOTION_ARGS);
int32_t motion_position_x(MOTION_ARGS);
int32_t motion_position_y(MOTION_ARGS);
int32_t motion_position_z(MOTION_ARGS);
int32_t motion_position_x_add(MOTION_ARGS);
int32_t motion_position_y_add(MOTION_ARGS);
int32_t motion_position_z_add(MOTION_ARGS);
int32_t motion_position_x_set(MOTION_ARGS);
int32_t motion_position_y_set(MOTION_ARGS);
int32_t motion_position_z_set(MOTION_ARGS);
int32_t motion_rotation_copy(MOTION_ARGS);
int32_t motion_rotation_x(MOTION_ARGS);
int32_t motion_rotation_y(MOTION_ARGS);
int32_t motion_rotation_z(MOTION_ARGS);
int32_t motion_rotation_x_add(MOTION_ARGS);
int32_t motion_rotation_y_add(MOTION_ARGS);
int32_t motion_rotation_z_add(MOTION_ARGS);
int32_t motion_rotation_x_set(MOTION_ARGS);
int32_t motion_rotation_y_set(MOTION_ARGS);
int32_t motion_rotation_z_set(MOTION_ARGS);
int32_t motion_velocity_copy(MOTION_ARGS);
int32_t motion_velocity_x(MOTION_ARGS);
int32_t motion_velocity_y(MOTION_ARGS);
int32_t motion_velocity_z(MOTION_ARGS);
int32_t motion_velocity_x_add(MOTION_ARGS);
int32_t motion_velocity_y_add(MOTION_ARGS);
int32_t motion_velocity_z_add(MOTION_ARGS);
int32_t motion_velocity_x_set(MOTION_ARGS);
int32_t motion_velocity_y_set(MOTION_ARGS);
int32_t motion_velocity_z_set(MOTION_ARGS);
int32_t motion_spin_copy(MOTION_ARGS);
int32_t motion_spin_x(MOTION_ARGS);
int32_t motion_spin_y(MOTION_ARGS);
int32_t motion_spin_z(MOTION_ARGS);
int32_t motion_spin_x_add(MOTION_ARGS);
int32_t motion_spin_y_add(MOTION_ARGS);
int32_t motion_spin_z_add(MOTION_ARGS);
int32_t motion_spin_x_set(MOTION_ARGS);
int32_t motion_spin_y_set(MOTION_ARGS);
int32_t motion_spin_z_set(MOTION_ARGS);
int32_t motion_velocity(MOTION_ARGS);        // mm per step
int32_t motion_speed(MOTION_ARGS);           // velocity x 512
int32_t motion_velocity_xz(MOTION_ARGS);
int32_t motion_speed_xz(MOTION_ARGS);
int32_t motion_speed_lz(MOTION_ARGS);
int32_t motion_speed_set(MOTION_ARGS);       // also velocity_set
int32_t motion_speed_xz_set(MOTION_ARGS);    // also velocity_set_xz
int32_t motion_speed_xz_limit(MOTION_ARGS);
int32_t motion_velocity_update(MOTION_ARGS);
int32_t motion_spin_update(MOTION_ARGS);

// ---- motion_force.cpp: forces ---------------------------------------------------
int32_t motion_gravity(MOTION_ARGS);
int32_t motion_thrust(MOTION_ARGS);
int32_t motion_thrust_xz(MOTION_ARGS);
int32_t motion_friction(MOTION_ARGS);
int32_t motion_friction_xz(MOTION_ARGS);
int32_t motion_friction_y(MOTION_ARGS);
int32_t motion_friction_xr(MOTION_ARGS);
int32_t motion_friction_yr(MOTION_ARGS);
int32_t motion_friction_zr(MOTION_ARGS);
int32_t motion_drag(MOTION_ARGS);
int32_t motion_drag_xz(MOTION_ARGS);
int32_t motion_drag_y(MOTION_ARGS);
int32_t motion_attract(MOTION_ARGS);
int32_t motion_attract_xz(MOTION_ARGS);
int32_t motion_attract_y(MOTION_ARGS);
int32_t motion_attract_point(MOTION_ARGS);
int32_t motion_attract_xr(MOTION_ARGS);
int32_t motion_attract_yr(MOTION_ARGS);
int32_t motion_attract_zr(MOTION_ARGS);
int32_t motion_boing_x(MOTION_ARGS);         // also rebound_x
int32_t motion_boing_y(MOTION_ARGS);         // also rebound_y
int32_t motion_boing_z(MOTION_ARGS);         // also rebound_z
int32_t motion_rebound(MOTION_ARGS);
int32_t motion_rebound_yr(MOTION_ARGS);
int32_t motion_rebound_yr_factor(MOTION_ARGS);
int32_t motion_lift(MOTION_ARGS);

// ---- motion_steer.cpp: steering, orientation and following ----------------------
int32_t motion_steer(MOTION_ARGS);
int32_t motion_steer_angle_to(MOTION_ARGS);
int32_t motion_track(MOTION_ARGS);
int32_t motion_track_yr(MOTION_ARGS);
int32_t motion_track_smooth(MOTION_ARGS);
int32_t motion_track_yr_smooth(MOTION_ARGS);
int32_t motion_orient_straight(MOTION_ARGS);
int32_t motion_orient_forward(MOTION_ARGS);
int32_t motion_follow(MOTION_ARGS);
int32_t motion_join(MOTION_ARGS);
int32_t motion_join_pos(MOTION_ARGS);
int32_t motion_child_pos(MOTION_ARGS);
int32_t motion_child_rot(MOTION_ARGS);
int32_t motion_oscillate(MOTION_ARGS);
int32_t motion_interpolate(MOTION_ARGS);

// ---- motion_geometry.cpp: geometry between elements ---------------------------
int32_t motion_distance(MOTION_ARGS);
int32_t motion_distance_xz(MOTION_ARGS);
int32_t motion_direction_xz(MOTION_ARGS);
int32_t motion_angle(MOTION_ARGS);
int32_t motion_dimension_abs(MOTION_ARGS);
int32_t motion_radius(MOTION_ARGS);
int32_t motion_radius_max(MOTION_ARGS);
int32_t motion_inside_area_xz(MOTION_ARGS);
int32_t motion_nearest_element(MOTION_ARGS);
int32_t motion_random_position_xz(MOTION_ARGS);
int32_t motion_sight(MOTION_ARGS);
