// brainfile.h -- brain files as text: line normalisation, the parameter
// header and its table (record field 35), the header signature, private
// working copies, the content checksum, applying parameters to a slot, and
// the globals and state files.
//
// Parameter table (field 35), '/'-separated:
//   n / kind0 / value0 / offset0 / kind1 / value1 / offset1 / ...
// kind 0 untyped integer, 1 element ("ele "), 2 integer ("int "), 3 metres
// ("met "), 4 degrees ("deg "), 5 m/s ("vel "), 6 rpm ("spi "), 7 "var ".
// Offsets are bytes in the slot: 1020 for the first declaration, then down
// by 4. An empty table is "0".
#pragma once
#include <stdint.h>
#include "text/text.h"

enum {
  PARAM_UNTYPED = 0, PARAM_ELEMENT = 1, PARAM_INT = 2, PARAM_METRES = 3,
  PARAM_DEGREES = 4, PARAM_VELOCITY = 5, PARAM_SPIN = 6, PARAM_VAR = 7,
  PARAM_MAX = 129,            // header lines kept in the table
  BRAIN_LINES_MAX = 16384,    // lines brain_source_load keeps
};

struct BrainFiles {
  uint32_t copy_counter;      // last working-copy number handed out
  int32_t user_lines;         // "user" lines counted by the last signature
  text last_chosen;           // last brain chosen in the browser this run
  text last_saved_name;       // last name given to "Save the current brain as..."
  // Source loaded by brain_source_load: raw bytes and line starts.
  uint8_t* source;            // bytes of the file (malloc'ed, kept until the next load)
  int32_t source_bytes;
  int32_t line_count;         // complete and final lines
  int32_t line_start[BRAIN_LINES_MAX];  // byte offset of line n at index n-1
  int32_t line_end[BRAIN_LINES_MAX];    // offset just after its last byte (before CR LF)
};
extern BrainFiles BRAINFILES;

// ---- brainfile.cpp: lines, working copies, checksum -----------------------------
// The reader's normal form of a line: lower case, TAB -> blank, cut at the
// first ';', trimmed (result text).
text* brain_line_normalise(const text* line);
// Path of element i's brain file (field 4: its working copy once loaded).
text* brain_path(int32_t element);
// Reads a brain file into BRAINFILES (lines split at CR LF, each cut at the
// text capacity). Returns the number of lines, -1 when it cannot be opened.
int32_t brain_source_load(const text* path);
// Line n (1-based) of the loaded source, raw (result text; "" beyond).
text* brain_source_line(int32_t n);
// A new working-copy path: project folder + "brains/" + 8 hex digits +
// ".bra" (project folder itself in stand-alone play). Counter + 1 first.
text* brain_working_copy_new(void);
// Gives element i a new working copy holding the given bytes; field 4 then
// names it. 1 written, 0 when it could not be created.
int32_t brain_working_copy_write(int32_t element, const uint8_t* bytes, int32_t count);
// Gives element i a new working copy of the file `source`. 1 written; 0 when
// source is missing (the record then keeps naming it) or the copy failed.
int32_t brain_working_copy_from(int32_t element, const text* source);

// Warnings for "var" lines whose value is a decimal number without a unit
// suffix, which starts the variable at a whole number: "line 3: var a=1.5:
// a whole number is used (1); write 1.5mt, 1.5dg <dots> for units", joined
// with '|' into `out`. Returns how many; 0 when the file is missing.
int32_t brain_var_warnings(const text* path, text* out, const char* dots);
// 32-bit sum of the file's whole little-endian words (tail ignored); 0 for a
// missing file, its length when shorter than 4 bytes.
uint32_t brain_checksum(const text* path);
// Writes the brain file as lines + CR LF to the current output; a last line
// without CR LF is left out (project saving).
void brain_copy_lines(const text* path);

// ---- header.cpp: header lines, parameter table, signature ------------------------
// Kind of a normalised header line: 7 "var ", 0..6 "user" by its unit code,
// -1 not a header line.
int32_t header_line_kind(const text* normalised);
// Rebuilds field 35 of element i from its brain file ("0" when missing).
void brain_parse_header(int32_t element);
// Line hash and header signature (BRAINFILES.user_lines counts "user"
// lines). Signature 0 for a missing file.
uint32_t brain_line_hash(const text* line);
int32_t brain_header_signature(const text* path);
// After a brain editing run: recomputes the signature; when it differs from
// field 40 re-parses the table, stores the signature, zeroes fields 45, 46
// (with the reset message when the brain has a "user" line). 1 changed.
int32_t brain_check_header(int32_t element);
// Parameter table access for element i (indices 0 .. count-1).
int32_t param_count(int32_t element);
int32_t param_kind(int32_t element, int32_t i);
text* param_value(int32_t element, int32_t i);   // result text
int32_t param_offset(int32_t element, int32_t i);
// Replaces the value text of parameter i (info panel). 1 done.
int32_t param_set_value(int32_t element, int32_t i, const text* value);
// Description of parameter i for the info panel: the comments of the lines
// after its "user" line, trimmed and joined with one blank, up to the first
// line without a comment ("" for "var " lines and after the 33rd "user").
text* param_description(int32_t element, int32_t i);
// Thousandths of a fixed-point decimal text ("1.5" 1500, "-0.25" -250).
int32_t header_fixed_milli(const text* s);
// A value text converted by kind (kind 1: slot address of that element).
int32_t param_convert(int32_t kind, const text* value);
// Writes every parameter's converted value into the slot at its offset d,
// or at d + 768 when d is 255 or less (offsets outside the slot are skipped).
void brain_apply_parameters(int32_t element, int32_t* slot);
// Renumbers element-kind parameters of every table after an insertion:
// values j >= index become j + 1.
void param_renumber_after_insert(int32_t index);

// ---- brainfile_edit.cpp: choosing and editing an element's brain ---------------
// Results of the brain text editor.
enum { BRAIN_EDIT_LEAVE = 0, BRAIN_EDIT_SAVE_AS = 1, BRAIN_EDIT_LOAD = 2, BRAIN_EDIT_RETURN = -1 };
// The file browser on brains titled "Select a brain for '<name>'": a chosen
// file becomes the element's new working copy; a changed header re-parses
// the table and opens the info panel. 1 when a brain was chosen.
int32_t brain_select(int32_t element);
// The brain editing run (run mode 13) for element i: external editor when
// data/curpaths.ini line 14 names one, else the engine's text editor with
// "save as" and "load another"; then the header check.
void brain_edit_element(int32_t element);
// Call points defined by the families that own them: the engine's text
// editor (tools/texteditor.cpp), the thumbnail browser
// (ui/browser_thumbs.cpp) and the info panel (tools/info_panel.cpp).
int32_t brain_text_edit(const text* path);                      // one of BRAIN_EDIT_*
text* brain_browse(const text* title, const text* start_path);  // "" when cancelled
void info_panel_open(int32_t element);

// ---- globalsfile.cpp: globals file and state file --------------------------------
// One line per global low..high (each limited to 0..2047), signed decimal,
// CR LF. 1 written / read, 0 when the file cannot be created / opened.
int32_t globals_save(const text* path, int32_t low, int32_t high);
int32_t globals_load(const text* path, int32_t low, int32_t high);
// The message box for a globals file the brain instructions could not write
// (writing 1) or read (0): "Globals file could not be written:|" + path.
void globals_file_report(const text* path, int32_t writing);
// "curr" + slot + ".dat" in the project folder (result text).
text* state_file_name(int32_t save_slot);
// State file: level, hearer, the 256 slots, the 2048 globals (270,344
// bytes). Write: 1 written. Read: 1 when a whole file was read into the
// slots and globals (level and hearer returned through the pointers).
int32_t state_write(const text* path, int32_t level, int32_t hearer);
int32_t state_read(const text* path, int32_t* level, int32_t* hearer);
int32_t state_level(const text* path);   // first word, -1 when missing
