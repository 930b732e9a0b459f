// multilevel.h -- the multi-project runner (stand-alone play, run mode 0).
#pragma once

// Plays the levels of a built copy; returns when play ends.
void multilevel_run(void);
