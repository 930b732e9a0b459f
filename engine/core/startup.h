// startup.h -- the engine's entry: start-up sequence and run-mode dispatch.
#pragma once
#include <stdint.h>

// The program's entry (main calls it). With command-line options it hands
// over to the headless run.
int engine_main(int argc, char** argv);

// Start-up steps 1-3: timer divisor, memory blocks and permanent texts,
// folders and engine path (by the presence of runmode.ini), panel font,
// lookup tables and panel picture from the data folder. Returns 1.
int32_t startup_prepare(void);
// Reads the panel font, the lookup tables and the panel picture from
// ENGINE.data_folder.
void startup_load_data(void);
// For runs started in an installation folder by command-line options (the
// headless run, tools): data folder := working folder + "data/", engine path
// := "engine.dll", then startup_load_data.
void startup_installation_folders(void);
