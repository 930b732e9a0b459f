// project.h -- the project model: loading and saving project (.prj) and
// resource (.ele) files into the element record table, the project-wide
// settings, the collision map file with its visibility settings, and the
// record accessors every family uses.
//
// Project file (lines end CR LF):
//   ";" header text            (more ';' lines may come first: the last counts)
//   element count              (written, never read)
//   n element records          '|'-separated, 50 fields, field 4 "-"
//   settings line              background|repetitions|synchronised globals
//                              (projects only, never in resources)
//   "@0", brain 0, "@1", ...   the embedded brain of every element
// Paths under the working folder are written "./" (engine) or ".\" (editor)
// and held with the working folder in front while loaded.
#pragma once
#include <stdint.h>
#include "text/text.h"

// Element record field numbers.
enum {
  F_NAME = 1, F_ASPECT = 2, F_SOUND = 3, F_BRAIN = 4,
  F_POS = 5, F_POS_RANGE = 8, F_ROT = 11, F_ROT_RANGE = 14,
  F_VEL = 17, F_VEL_RANGE = 20, F_SPIN = 23, F_SPIN_RANGE = 26,
  F_CREDITS = 29, F_CREDITS_RANGE = 30, F_ID = 31, F_RADIUS = 32,
  F_STATUS = 33, F_FACE_OPTION = 34, F_PARAMETERS = 35, F_TYPE = 36,
  F_AREA = 37, F_ASPECT_STATE = 38, F_SOUND_SETTINGS = 39, F_SIGNATURE = 40,
  F_SCALE_X = 42, F_SCALE_Y = 43, F_SCALE_Z = 44, F_INFO_PARAM = 45, F_INFO_PAGE = 46,
  F_NET_BITS = 47, F_MACHINE = 48, F_GROUP = 49, F_GROUP_MARKER = 50,
  RECORD_FIELDS = 50,
};

// Element types (field 36).
enum {
  TYPE_CAMERA = 0, TYPE_OLD_SHAPE = 1, TYPE_FLAT = 2, TYPE_OLD_SHADOW = 3,
  TYPE_PARTICLES = 4, TYPE_SPRITE = 5, TYPE_FRAME = 6, TYPE_BACKGROUND = 7,
  TYPE_COUNTER = 8, TYPE_TRACK = 9, TYPE_LIGHT = 10, TYPE_VISUAL = 11,
  TYPE_BOUNDARY = 12, TYPE_XVISUAL = 13,
};

// Visibility settings: the nine words at byte 65,024 of the collision map
// file, in the file's own units (fog distances in metres; the renderer
// multiplies them by 512).
struct Visibility {
  int32_t fog_start;       // metres
  int32_t fog_end;         // metres
  int32_t fog_colour;
  int32_t clip_distance;   // metres
  int32_t background_top;  // 3D background top line (0..479)
  int32_t background_bottom_stored;  // as stored
  int32_t background_hood;
  int32_t quality;         // 0: the engine keeps its own quality word
  int32_t closeness;       // 1..100
  int32_t background_bottom;  // effective: 479 when the stored line is not below the top
};
enum { COLLISION_SETTINGS_OFFSET = 65024, COLLISION_MAP_BYTES = 65536 };

struct Project {
  int32_t last;              // last element index, -1 for an empty table
  text header;               // header text, without its ';'
  text background;           // settings line field 1, working-folder form
  int32_t repetitions;       // settings line field 2 (0 read as 1)
  text synced_globals;       // settings line field 3, e.g. "12,40(2)"
  text path;                 // the project file last loaded or saved
  text folder;               // its folder, '/'-terminated ("" for none)
  int32_t dropped;           // records beyond 256 left out by the last load
  Visibility visibility;     // from the .col file (defaults without one)
};
extern Project PROJECT;

// ---- project.cpp ---------------------------------------------------------------
// Loads a project into an empty record table: records, settings line,
// embedded brains into private working copies, collision map and visibility
// settings. A missing or unreadable file gives the new-project default (one
// camera). Shows "Loading data, please wait..." unless in stand-alone play.
// 1 when the file was read, 0 when the default had to be used.
int32_t project_load(const text* path);
// Writes records, settings line and brains, then the collision map (.col).
// 1 written, 0 when the file could not be created.
int32_t project_save(const text* path);
// The save at the end of a tool mode, to the project the mode worked on. A
// failed save is reported with a panel message, the file on disk kept as it
// was. changes_nothing: a read-only project is then left alone with a note
// on stderr (the mode had nothing of the project's to keep).
void project_save_at_mode_end(int32_t changes_nothing);
int32_t project_element_count(void);   // last element index + 1
// Empties the table and the project-wide settings, clears the collision map.
void project_clear(void);
// The single default camera record as a new project holds it.
void project_set_default(void);

// ---- resource.cpp --------------------------------------------------------------
// Appends the elements of a resource file (or of any project file) to the
// table, each with a private working copy of its brain. Returns the number
// of elements added; 0 for an unreadable file or a full table.
int32_t resource_load(const text* path);
// Writes elements first .. first+count-1 as a resource file (no settings
// line). 1 written, 0 not.
int32_t resource_save(const text* path, int32_t first, int32_t count);

// ---- record.cpp: the element record table --------------------------------------
// Field n of element i's record (result text; "" for an index outside the
// table).
text* record_field(int32_t element, int32_t n);
int32_t record_field_int(int32_t element, int32_t n);     // text_to_int
int32_t record_field_milli(int32_t element, int32_t n);   // text_to_milli
// Replaces field n of element i's record with value (bounded: a record that
// would pass the text capacity is left unchanged and 0 is returned).
int32_t record_set_field(int32_t element, int32_t n, const text* value);
// Inserts record at index (shifting later records up, renumbering element
// parameters that point at moved elements, opening an empty row and column
// in the collision map). 1 inserted, 0 when the table is full.
int32_t record_insert(const text* record, int32_t index);
// 1 when element is 0 .. PROJECT.last.
int32_t record_valid(int32_t element);

// ---- collision map file (colfile.cpp) ------------------------------------------
// The .col path of a project path: the path minus its last three characters
// plus "col" (result text).
text* colfile_path(const text* project_path);
// Reads the map (exactly 65,536 bytes expected; a file of another size is
// read up to 65,536 bytes and the rest left cleared) and the visibility
// settings. 1 when a file was read.
int32_t colfile_load(const text* path);
// Clears every byte whose row and column are both above the last element
// index, writes the visibility settings into the settings block and writes
// the 65,536 bytes. 1 written.
int32_t colfile_save(const text* path);
// Default visibility settings (no .col file).
void visibility_default(void);
