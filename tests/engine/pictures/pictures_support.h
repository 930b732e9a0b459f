// pictures_support.h -- the picture harness: runs a tool of the real engine
// in an offscreen window with scripted input, reads back the pictures it
// presented (ZELKO_FRAME_CAPTURE) and checks them against reviewed
// reference pictures in tests/engine/pictures/ref/.
//
// ZELKO_UPDATE_PICTURES=1 writes the pictures taken as the new references
// (and into docs/tools/ for the documentation) instead of comparing: a
// changed reference is a reviewed change. A failed comparison leaves the
// picture taken in the build folder (pictures/NAME.png) for a look.
#pragma once
#include <stdint.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "testenv.h"

struct Rgb { int r, g, b; };

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // w x h x 3
  bool empty() const { return rgb.empty(); }
  Rgb at(int x, int y) const {
    const uint8_t* p = &rgb[((size_t)y * w + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// One run of a tool: its installation folder and what it presented.
struct ToolRun {
  std::string tree;                // fresh installation folder ('/'-terminated)
  std::string frames;              // capture folder
  int status = -1;                 // exit status of the engine
  int count = 0;                   // pictures presented
  std::vector<int> entry_frame;    // per scripted entry: the picture shown when it took effect
  std::string log;                 // the engine's stderr
  Picture frame(int index) const;  // empty when missing
  // The picture on screen when scripted entry `entry` took effect.
  Picture at_entry(int entry) const;
  // The last picture that is not all black.
  Picture last_drawn() const;
};

// A fresh installation folder with the given files written into it
// (paths relative to the folder).
std::string pictures_tree(const std::vector<std::pair<std::string, std::string>>& files = {});
// Runs the engine in `tree` with runmode.ini naming the project (relative
// to the tree), the mode and the element, the script as ZELKO_TOOL_INPUT.
ToolRun pictures_run(const std::string& tree, const std::string& project, int mode, int element,
                     const std::string& script, const std::vector<std::string>& env = {});
Picture picture_load(const std::string& path);
// A rectangle (inclusive) left out of a comparison: what differs from run
// to run, such as the temporary folder's name.
struct Mask { int x1, y1, x2, y2; };
// Compares with the reference NAME.png: every channel within `tolerance`
// (0 exact) on all but `outliers` pixels outside the masks. Returns a
// message, "" when equal.
std::string picture_check(const std::string& name, const Picture& p, int tolerance = 0, int outliers = 0,
                          const std::vector<Mask>& masks = {});
// Pixels of the rectangle (inclusive) whose colour is within `tol` of c.
int picture_count(const Picture& p, int x1, int y1, int x2, int y2, Rgb c, int tol = 8);
// Distinct colours of the rectangle.
int picture_colours(const Picture& p, int x1, int y1, int x2, int y2);
// Script lines: n entries resting at (x, y) without a button; one entry
// at (x, y) typing the character with its scan code.
std::string script_rest(int n, int x, int y);
std::string script_key(int scan, int character, int x, int y);
// Pixels of a full-screen window's title band (x 132-594, y 4-22) that are
// far from the band's own colour: the title's letters.
int picture_title_pixels(const Picture& p);
// A text project of the given element records (lines without CR LF).
std::string pictures_project(const std::vector<std::string>& records);
// An element record: name, type, aspect; the other fields 0.
std::string pictures_record(const std::string& name, int type, const std::string& aspect = "-",
                            const std::vector<std::pair<int, std::string>>& fields = {});
