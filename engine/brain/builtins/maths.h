// maths.h -- the arithmetic built-ins: integer operations with their edge
// rules (low 32 bits, division by zero), limits and ranges, random numbers,
// and the trigonometry in floating point scaled by 512.
//
// Every handler has the built-in signature (brain/builtins/builtins.h):
// self is the running element's slot, a1..a5 the arguments, the result goes
// back in EAX. Angles are in 1/512 degree; 29,335 angle units make a radian.
#pragma once
#include <stdint.h>

#ifndef BUILTIN_ARGS
#define BUILTIN_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5
#endif

enum { ANGLE_UNITS_PER_RADIAN = 29335 };

int32_t maths_sum(BUILTIN_ARGS);             // a + b, low 32 bits
int32_t maths_subtract(BUILTIN_ARGS);        // a - b, low 32 bits
int32_t maths_multiply(BUILTIN_ARGS);        // a x b, low 32 bits
int32_t maths_divide(BUILTIN_ARGS);          // toward zero; b = 0 gives 2,147,483,647
int32_t maths_abs(BUILTIN_ARGS);             // abs, absolute_value
int32_t maths_factor_512(BUILTIN_ARGS);      // (a x b) >> 9; -1 becomes 0
int32_t maths_limit(BUILTIN_ARGS);           // lo / hi / x
int32_t maths_between(BUILTIN_ARGS);         // -1 when lo <= x <= hi
int32_t maths_wrap(BUILTIN_ARGS);            // wrap_value(x, lo, hi)
int32_t maths_random(BUILTIN_ARGS);          // random(a, b), bounds in either order
int32_t maths_sin_512(BUILTIN_ARGS);
int32_t maths_cos_512(BUILTIN_ARGS);
int32_t maths_tan_512(BUILTIN_ARGS);
int32_t maths_atan_512(BUILTIN_ARGS);        // angle of the tangent x / 512
int32_t maths_sqrt_512(BUILTIN_ARGS);        // 512 x sqrt(x); 0 for x < 0
