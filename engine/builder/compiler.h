// compiler.h -- the Compiler (run mode 6): the project list, the build of a
// stand-alone copy into "zelkoexe/" below the working folder, its list
// screen and the project chooser.
//
// List entry k (0..499), a '|' record:
//   1 loading picture (.pcx)     default working folder + "images/wait_.pcx"
//   2 load-complete picture      default working folder + "images/anykey_.pcx"
//                                ("default_.pcx" means none)
//   3 project file               default working folder + "projects/myprj/default_.prj"
//   4 "1" build it, "0" skip     default "0"
//   5 extra text for multilev.ini
// Entry k is built as level k + 1 ("level" + 3 digits + ".prj").
//
// Built copy: the engine with its window name patched, named after it
// (compiler_program_name),
// levelNNN.prj (scrambled) and levelNNN.col, aspects and sounds scrambled
// under hashed names, the pictures scrambled under their own names, data
// files copied plainly, multilev.ini (one line per entry, "||" when off) and
// netmode.ini when a built project plays over the network.
#pragma once
#include <stdint.h>
#include <string>
#include "text/text.h"

enum { COMPILER_ENTRIES = 500, COMPILER_PAGE_ROWS = 20, COMPILER_WINDOW_NAME = 32 };

// The Compiler's state.
struct CompilerState {
  text list[COMPILER_ENTRIES];  // the project list, one record per entry
  int32_t network;              // 1 when a project of the last build plays over the network
  int32_t built;                // levels written by the last build
  int32_t page;                 // list screen page 0..24
  int32_t kit;                  // project chooser: index of the current resource kit
};
extern CompilerState COMPILER;

// ---- compiler_list.cpp ------------------------------------------------------------
// The default record of an entry (working folder in front of the paths).
void compiler_entry_default(int32_t entry, text* out);
// Loads a list file (empty path: data/multilev.ini); '\' -> '/', "./" -> the
// working folder. A missing current list gives 500 defaults with entry 0
// on; a missing saved list leaves the current one. 1 when a file was read.
int32_t compiler_list_load(const text* path);
// Writes the 500 lines with the working folder as "./". 1 written.
int32_t compiler_list_save(const text* path);
void compiler_list_toggle(int32_t entry);  // field 4 XOR 1
void compiler_list_reset(void);            // all defaults, entry 0 on
// The highest entry switched on, -1 when none.
int32_t compiler_list_last_on(void);

// ---- compiler_build.cpp -----------------------------------------------------------
// h := h * 31 + byte (signed) over the text, wrapping.
uint32_t compiler_hash(const text* path);
// text_hex(hash) + ".dat"; "null_.wav" for the null sound (result text).
text* compiler_hashed_name(const text* path);
// The 32-byte window field for a name: its first 32 characters padded with
// blanks (no terminator).
void compiler_window_field(const text* name, char out[COMPILER_WINDOW_NAME]);
// The built game's program name from its window name: letters, digits, '.',
// '-' and '_' kept, other runs of characters one '-'; "zelkoexe" when empty.
std::string compiler_program_name(const text* window_name);
// Replaces every occurrence of the default window field in bytes by the
// field of name; returns the number replaced.
int32_t compiler_patch_title(uint8_t* bytes, int32_t count, const text* name);
// 1 when a file name taken from project data stays inside the folder it is
// joined to: not empty, not absolute, no ".." component.
int32_t compiler_name_safe(const text* name);
// The build steps after the confirmation: the folder emptied, every entry
// switched on built, engine copy, data files, multilev.ini, pictures.
// Returns the number of levels built (0: nothing was switched on).
int32_t compiler_build_list(void);
// The whole build: confirmation, build, closing message.
void compiler_build(void);

// ---- compiler_screen.cpp ----------------------------------------------------------
// The list screen ("SELF-EXECUTABLE EDITOR") until Esc. Headless (nobody
// to answer), it builds the current list at once and leaves.
void compiler_screen(void);
// The project chooser over the resource kits of projects/: a project path,
// or an empty text (result text) after Esc or when there is nothing to choose.
text* compiler_choose_project(void);
