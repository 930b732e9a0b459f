// testrun.cpp -- the test run: preparation, frame loop, ending and restores.
#include "core/testrun.h"

TestRun TESTRUN;
FogState FOG;

void test_run(void) {}
int32_t track_recorded_bytes(void) { return TESTRUN.track_bytes; }
void track_write_current(void) {}
