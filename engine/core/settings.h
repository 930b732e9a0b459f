// settings.h -- the files the engine keeps for itself between runs:
// zelko.ini (20 lines, data folder) and data/curpaths.ini (23 lines,
// working folder), held in SETTINGS (core/engine.h).
#pragma once
#include <stdint.h>

// Reads data/curpaths.ini (defaults when missing), then zelko.ini from the
// data folder (lines 1-3 get defaults when missing). Sets the current track.
void settings_read(void);
// Writes zelko.ini into the data folder, then data/curpaths.ini.
void settings_write(void);
// Writes zelko.ini alone (the end of stand-alone play).
void zelko_ini_write(void);
void curpaths_read(void);
void curpaths_write(void);
// Default of curpaths.ini line n (1..23), without the working folder.
const char* curpaths_default(int32_t line);
