// elements.cpp -- writes the element library: one pre-made resource (.ele)
// per element kind into elements/, each with a default aspect of the
// installation, its kind's usual settings and a small commented brain that
// shows what the kind can do. The editor's Add Element inserts them.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Each row of this type becomes one file. main asks record() for the '|'-separated element record
// and writes the brain's lines below it. record() also reads the brain itself: its "var " and
// "user" lines give the parameter table and the header signature, so those two fields follow from
// the brain text and are not kept in the table. The strings go into the record unchanged, so
// position must hold exactly two '|' and the other strings none, or every later field shifts.
struct Kind {
  const char* file;      // below elements/
  const char* name;      // element name
  const char* aspect;    // default aspect, relative to the installation
  int type;              // record field 36
  const char* settings;  // field 37
  const char* position;  // fields 5-7
  const char* brain;     // lines joined by '\n'
};

// The five lights share type 10 and differ in the first number of their settings, 0 for ambient to
// 4 for parallel. Editing a brain can change the record too: a new value in "usermet bob=0.5"
// alters both the parameter table and the signature, a new name alters only the signature, and
// rewording a comment line alters neither. The order of declarations counts in both.
const Kind KINDS[] = {
  {"camera.ele", "Camera", "./cameras/default_.03d", 0, "0/0/639/479/0/20&40/7", "0.000|1.500|-6.000",
   "; A camera shows the scene from where it stands.\n"
   "; This one looks at the world centre from behind and a little above;\n"
   "; turn it with rotation_y_set, move it with position_z_add.\n"
   "userdeg look=8\n"
   "; how far the camera looks down, in degrees\n"
   "rotation_x_set(element, look)\n"},
  {"light_ambient.ele", "Ambient light", "./cameras/default_.03d", 10, "0/80-80-90/0", "0.000|0.000|0.000",
   "; Ambient light brightens every face of the scene equally.\n"
   "; Colour and intensity: Edit > Aspect. A brain may change them:\n"
   "; light_color_set(element, red, green, blue)\n"},
  {"light_point.ele", "Point light", "./cameras/default_.03d", 10, "1/255-240-200/0", "0.000|3.000|0.000",
   "; A point light shines in every direction from where it stands.\n"
   "; It bobs up and down a little so the shading moves.\n"
   "usermet bob=0.5\n"
   "; height of the bobbing, in metres\n"
   "position_y_set(element, oscillate(bob, 1024, 0))\n"},
  {"light_spot.ele", "Spot light", "./cameras/default_.03d", 10, "2/255-255-255/0", "0.000|4.000|-4.000",
   "; A spot light shines a cone along the direction it faces.\n"
   "; This one sweeps slowly from side to side.\n"
   "userdeg sweep=20\n"
   "; widest turn to either side, in degrees\n"
   "rotation_x_set(element, 30dg)\n"
   "rotation_y_set(element, oscillate(sweep, 512, 0))\n"},
  {"light_directional.ele", "Sun", "./cameras/default_.03d", 10, "3/255-250-230/0", "0.000|0.000|0.000",
   "; A directional light shines along its rotation, like the sun:\n"
   "; its position does not matter. The sun turns slowly round the scene.\n"
   "rotation_x_set(element, 45dg)\n"
   "rotation_y_add(element, 64)\n"},
  {"light_parallel.ele", "Parallel point light", "./cameras/default_.03d", 10, "4/200-220-255/0", "0.000|3.000|0.000",
   "; A parallel point light lights the scene from its position with\n"
   "; parallel rays. Lights need no brain; this one dims and brightens.\n"
   "light_intensity_set(element, oscillate(400, 512, 0) + 500)\n"},
  {"visual.ele", "3D visual", "./visuals/default_.v3d", 11, "0", "0.000|0.000|0.000",
   "; A 3D visual is a solid model. The arrow keys move it,\n"
   "; and it turns round its own vertical axis.\n"
   "usermet step=0.05\n"
   "; distance moved per step while an arrow key is held, in metres\n"
   "if keyboard(75)\n"
   "position_x_add(element, -step)\n"
   "endif\n"
   "if keyboard(77)\n"
   "position_x_add(element, step)\n"
   "endif\n"
   "if keyboard(72)\n"
   "position_z_add(element, step)\n"
   "endif\n"
   "if keyboard(80)\n"
   "position_z_add(element, -step)\n"
   "endif\n"
   "rotation_y_add(element, 512)\n"},
  {"xvisual.ele", "3D X-visual", "./xvisuals/default_.x", 13, "0", "0.000|0.000|0.000",
   "; A 3D X-visual is a model in .x form, with its own animation.\n"
   "; It spins at the spin of its starting condition (Numeric Editor).\n"
   "spin_update(element)\n"},
  {"flat.ele", "Flat", "./images/default_.pcx", 2, "0", "0.000|1.000|0.000",
   "; A flat is a picture standing in the 3D world (trees, signs, flames).\n"
   "; Black is see-through; the picture always faces the camera.\n"
   "; This one floats up and down.\n"
   "position_y_set(element, oscillate(0.3mt, 1024, 0) + 1mt)\n"},
  {"sprite.ele", "2D sprite", "./sprites/default_.pcx", 5, "0/0/639/479", "16|16|0",
   "; A 2D sprite is a picture on the screen, in pixels from the top left.\n"
   "; It glides to the right and starts again at the left.\n"
   "userint speed=2\n"
   "; pixels per step\n"
   "position_x_add(element, speed)\n"
   "if position_x(element) > 640\n"
   "position_x_set(element, -32)\n"
   "endif\n"},
  {"frame.ele", "Frame", "./frames/default_.pcx", 6, "0", "0|0|0",
   "; A frame is a picture laid over the whole screen (a cockpit, a border).\n"
   "; hide(element) and show(element) take it away and back.\n"},
  {"background.ele", "Filled background", "./bckgrnds/sky.bmp", 7, "0/0/639/479/64x64", "0|0|0",
   "; A filled background covers its display area with its picture,\n"
   "; tile by tile, behind everything else.\n"},
  {"counter.ele", "Counter", "./counters/default_.pcx", 8, "1000/0/0", "16|16|0",
   "; A counter shows its credits on the screen with the digits of its picture.\n"
   "; This one counts the seconds since the start (30 steps a second).\n"
   "if every_tics(element, 30)\n"
   "credits_add(element, 1)\n"
   "endif\n"},
  {"track.ele", "Track", "./tracks/default_.i3d", 9, "0", "0|0|0",
   "; A track is a recorded path. An element follows it with\n"
   "; track_play(element, track) or records one with track_record.\n"},
  {"boundary.ele", "Boundary", "./grndmaps/default_.m3d", 12, "0", "0.000|0.000|0.000",
   "; A boundary is the invisible ground and walls that elements stand on\n"
   "; and bounce off (ground_level, boundary_rebound). It needs no brain.\n"},
  {"particles.ele", "Particles", "./brains/default_.exp", 4, "0", "0.000|0.000|0.000",
   "; Particles are many small flying bits; a brain moves them,\n"
   "; here falling under gravity and bouncing on the ground.\n"
   "gravity(element, 0, -300, 0)\n"
   "velocity_update(element)\n"
   "if position_y(element) < 0\n"
   "boing_y(element)\n"
   "endif\n"},
};

// Tabs become blanks before the trimming, so both are cut at the ends; inside the text a tab stays
// as one blank. Only A to Z are lowered. A blank or empty line gives an empty string.
std::string lower_trim(std::string s) {
  for (char& c : s) {
    if (c == '\t') c = ' ';
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  }
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A count of 0 is handled apart because shifting a 32-bit value by 32 is undefined; counts above
// 31 wrap round.
uint32_t rotl(uint32_t v, unsigned r) { r &= 31; return r ? (v << r) | (v >> (32 - r)) : v; }

// Splits at '\n' and drops the breaks. Empty lines inside the brain are kept, but a '\n' at the
// very end adds no empty line after it.
std::vector<std::string> lines_of(const char* brain) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = brain; *p; ++p) {
    if (*p == '\n') { out.push_back(cur); cur.clear(); } else cur += *p;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The header signature (record field 40): the hash of the "var " and
// "user" lines, each cut at its comment, trimmed and lower-cased.
int32_t header_signature(const std::vector<std::string>& lines) {
  // l counts only the lines that are hashed, so comments and statements between declarations do
  // not change the result. Without any declaration the signature is 0.
  uint32_t h = 0, l = 0;
  for (const std::string& raw : lines) {
    std::string s = lower_trim(raw.substr(0, raw.find(';')));
    if (s.compare(0, 4, "var ") != 0 && s.compare(0, 4, "user") != 0) continue;
    uint32_t sum = 0;
    // Characters are taken from the end, each turned left by its distance from it. A line ending
    // in "=2" starts with 50 for '2', then adds 61 turned by 1, which is 122, making 172.
    for (size_t k = 0; k < s.size(); ++k) sum += rotl((uint8_t)s[s.size() - 1 - k], (unsigned)k);
    // Turning each sum by the line's number makes the order of the declarations count; a plain
    // exclusive-or would give the same result in any order.
    h ^= rotl(sum, l);
    ++l;
  }
  return (int32_t)h;
}

// The parameter table (record field 35) of the header lines.
std::string parameter_table(const std::vector<std::string>& lines) {
  // The place in this list plus 1 is the kind number written to the table, so the order must stay:
  // "ele " is 1, "spi " is 6, and a "var " line gets 7. The blank belongs to the code, so a longer
  // word does not match.
  static const char* codes[] = {"ele ", "int ", "met ", "deg ", "vel ", "spi "};
  std::string items;
  int n = 0;
  for (const std::string& raw : lines) {
    std::string s = lower_trim(raw);
    int kind = -1;
    if (s.compare(0, 4, "var ") == 0) kind = 7;
    else if (s.compare(0, 4, "user") == 0)
      for (int k = 0; k < 6; ++k)
        if (s.compare(4, 4, codes[k]) == 0) kind = k + 1;
    if (kind < 0) continue;
    size_t eq = s.find('=');
    std::string value = eq == std::string::npos ? "0" : s.substr(eq + 1);
    // The comment is cut off before trimming, so blanks in front of the ';' go as well. A second
    // '=' also ends the value: "5=6" becomes "5".
    value = lower_trim(value.substr(0, value.find(';')));
    value = value.substr(0, value.find('='));
    // Each item is kind, value and a number that starts at 1020 and falls by 4 per declaration.
    // The camera's "userdeg look=8" gives "/4/8/1020", and with the count in front the field reads
    // "1/4/8/1020"; a brain without declarations gives just "0".
    items += "/" + std::to_string(kind) + "/" + value + "/" + std::to_string(1020 - 4 * n);
    ++n;
  }
  return std::to_string(n) + items;
}

std::string record(const Kind& k) {
  const std::vector<std::string> lines = lines_of(k.brain);
  // Fields are counted from 1 and have no names, so a value added or dropped here moves all that
  // follow. The name is field 1, the position fills 5 to 7, and the fixed run after it covers 8 to
  // 34, which puts the parameter table at 35, the type at 36, the settings at 37 and the signature
  // at 40. The record ends with field 50.
  std::string r = std::string(k.name) + "|" + k.aspect + "|./sounds/null_.wav|-|" + k.position +
                  "|0|0|0|0.000|0.000|0.000|0|0|0|0.000|0.000|0.000|0|0|0|0.000|0.000|0.000|0|0|0|0|0|1|" +
                  "0.000|1|0|" + parameter_table(lines) + "|" + std::to_string(k.type) + "|" + k.settings +
                  "|0/1/0|4096/2/50/0|" + std::to_string(header_signature(lines)) +
                  "||1.000|1.000|1.000|0|0|136|0||0";
  return r;
}

}  // namespace

// The elements folder must already exist below ROOT, since opening a file does not create it. The
// first failure ends the run with status 1 and leaves the files written before it in place.
int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: gen_elements ROOT\n"); return 2; }
  for (const Kind& k : KINDS) {
    const std::string path = std::string(argv[1]) + "/elements/" + k.file;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) { fprintf(stderr, "gen_elements: cannot write %s\n", path.c_str()); return 1; }
    // The layout is that of a project with one element: version line, the count 1, its record,
    // then "@0" ahead of the brain of element 0. Lines end in "\r\n", which the "wb" mode writes
    // unchanged.
    std::string text = ";v1.0\r\n1\r\n" + record(k) + "\r\n@0\r\n";
    for (const std::string& line : lines_of(k.brain)) text += line + "\r\n";
    size_t n = fwrite(text.data(), 1, text.size(), f);
    // fclose comes first in the test so that the file is closed in either case, and because
    // buffered bytes may fail to reach the disk only then.
    if (fclose(f) != 0 || n != text.size()) { fprintf(stderr, "gen_elements: cannot write %s\n", path.c_str()); return 1; }
  }
  return 0;
}
