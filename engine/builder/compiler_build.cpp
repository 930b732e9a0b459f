// compiler_build.cpp -- building the stand-alone copy: every switched-on
// project checked by the brain compiler and saved as a numbered level, its
// aspects and sounds copied scrambled under hashed names, the engine copied
// with its window name patched, the data files and the level list.
#include <string.h>

#include <string>
#include <vector>

#include "brain/compiler.h"
#include "builder/compiler.h"
#include "builder/scramble.h"
#include "core/engine.h"
#include "project/bytes.h"
#include "project/project.h"
#include "text/files.h"
#include "ui/panel.h"

// Turns the switched-on entries of COMPILER.list into a folder of numbered levels with their own
// engine. compiler_build asks and reports, compiler_build_list empties the folder and drives the
// steps, and entry_build does one project: it loads it into the global PROJECT, compiles its
// brains, copies its files and saves it with the new paths. The paths are rewritten in memory, so
// this must come before project_save. Hashed names are made from lowercase paths, so a file used
// twice is written under one name. The engine, data files and level list follow after the last
// entry.
enum { F_LOADING = 1, F_COMPLETE = 2, F_PROJECT = 3, F_SWITCH = 4, F_EXTRA = 5 };
// Bits 2, 3, 6 and 7 alone do not make an element count as networked; FRAME_LIMIT bounds the
// search for numbered frames.
enum { NET_LOCAL_BITS = 0xCC, FRAME_LIMIT = 4096 };

static const char DEFAULT_WINDOW_NAME[] = "Zelko 3.2";

// ---- small helpers over std::string paths ----------------------------------------

static std::string str(const text* t) { return std::string(t->chars, (size_t)t->length); }

static int32_t exists(const std::string& path) {
  text* t = text_set(text_new(), path.c_str());
  int32_t there = file_exists(t) != 0;
  text_release(t);
  return there;
}

static std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

static std::string name_part(const std::string& path) {
  size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// The separator stays, so folder_part + name_part gives the path back: "a/b.x" splits into "a/"
// and "b.x".
static std::string folder_part(const std::string& path) {
  size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

static int32_t ends_with(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

static std::string output_folder(void) { return str(ENGINE.working_folder) + "zelkoexe/"; }

static std::string zero_pad(int32_t n) { return str(text_zero_pad(n, 3)); }

// A missing source gives 0 before any folder is made, which lets callers try optional files
// without a test. file_copy reports success as 0, hence the comparison.
static int32_t copy_transformed(const std::string& from, const std::string& to, int32_t scrambled) {
  text* a = text_set(text_new(), from.c_str());
  text* b = text_set(text_new(), to.c_str());
  int32_t ok = 0;
  if (file_exists(a)) {
    folder_make_for(b);
    ok = scrambled ? scramble_file(a, b) : file_copy(a, b) == 0;
  }
  text_release(b);
  text_release(a);
  return ok;
}

static void status(const std::string& body) {
  text* message = text_set(text_new(), body.c_str());
  text* none = text_new();
  panel_message(message, none, none);
  text_release(none);
  text_release(message);
}

// ---- names ---------------------------------------------------------------------------

uint32_t compiler_hash(const text* path) {
  uint32_t h = 0;
  // The byte is widened as signed, so 0xE9 adds -23. "ab" gives 97 * 31 + 98 = 3105, or 0xC21.
  for (int32_t i = 0; i < path->length; ++i) h = h * 31u + (uint32_t)(int32_t)(int8_t)path->chars[i];
  return h;
}

static std::string hashed_name(const std::string& path) {
  // The null sound keeps its name whatever its folder or case. For other files the hash differs
  // with case, so callers pass lowercase paths to get one name per file.
  if (lower(name_part(path)) == "null_.wav") return "null_.wav";
  text* t = text_set(text_new(), path.c_str());
  std::string name = str(text_hex(compiler_hash(t))) + ".dat";
  text_release(t);
  return name;
}

text* compiler_hashed_name(const text* path) {
  std::string name = hashed_name(str(path));
  return text_set(text_result(), name.c_str());
}

void compiler_window_field(const text* name, char out[COMPILER_WINDOW_NAME]) {
  memset(out, ' ', COMPILER_WINDOW_NAME);
  int32_t n = name->length < COMPILER_WINDOW_NAME ? name->length : COMPILER_WINDOW_NAME;
  memcpy(out, name->chars, (size_t)n);
}

// The search is for the whole padded field: the nine characters of the default name and 23 blanks.
// The bare name inside a longer sentence is left alone. The replacement has the same 32 bytes, so
// nothing else in the image moves.
int32_t compiler_patch_title(uint8_t* bytes, int32_t count, const text* name) {
  char from[COMPILER_WINDOW_NAME], to[COMPILER_WINDOW_NAME];
  text* standard = text_set(text_new(), DEFAULT_WINDOW_NAME);
  compiler_window_field(standard, from);
  text_release(standard);
  compiler_window_field(name, to);
  int32_t replaced = 0;
  for (int32_t i = 0; i + COMPILER_WINDOW_NAME <= count; ++i) {
    if (bytes[i] != (uint8_t)from[0] || memcmp(bytes + i, from, COMPILER_WINDOW_NAME) != 0) continue;
    memcpy(bytes + i, to, COMPILER_WINDOW_NAME);
    ++replaced;
    // With the loop's own ++i this steps 32 bytes, past the field just written.
    i += COMPILER_WINDOW_NAME - 1;
  }
  return replaced;
}

// Components are split at either slash, so "a/../b" and "a\.." are refused while "a..b" passes.
static int32_t name_safe(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return 0;
  if (name.size() >= 2 && name[1] == ':') return 0;  // drive letter
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return 0;
    start = end + 1;
  }
  return 1;
}

int32_t compiler_name_safe(const text* name) { return name_safe(str(name)); }

// ---- aspects -----------------------------------------------------------------------------

// Quoted names ending ".bmp" or ".ppm" inside an .x file.
static std::vector<std::string> xfile_textures(const std::string& path) {
  std::vector<std::string> names;
  text* t = text_set(text_new(), path.c_str());
  int32_t size = 0;
  uint8_t* bytes = bytes_read_whole(t, &size);
  text_release(t);
  if (!bytes) return names;
  std::string s((const char*)bytes, (size_t)size);
  bytes_free(bytes);
  size_t at = 0;
  for (;;) {
    size_t open = s.find('"', at);
    if (open == std::string::npos) break;
    size_t close = s.find('"', open + 1);
    if (close == std::string::npos) break;
    std::string inner = s.substr(open + 1, close - open - 1);
    std::string low = lower(inner);
    if (ends_with(low, ".bmp") || ends_with(low, ".ppm")) names.push_back(inner);
    // Going on past the closing quote keeps the quotes in pairs; otherwise it would be taken as
    // the opening of the next name. An unpaired last quote ends the scan.
    at = close + 1;
  }
  return names;
}

// One .x file scrambled under its own name, with its textures (scrambled; a
// .pcx of the same name plainly) and its box file (scrambled).
static void xfile_copy(const std::string& source, const std::string& out) {
  copy_transformed(source, out + name_part(source), 1);
  // The source must end in ".x": dropping one character and adding "txt" turns "hood.x" into
  // "hood.txt".
  std::string box = source.substr(0, source.size() - 1) + "txt";
  copy_transformed(box, out + name_part(box), 1);
  std::string folder = folder_part(source);
  for (std::string name : xfile_textures(source)) {
    // Textures keep their subfolder: "tex\a.bmp" goes to "tex/a.bmp" below the output folder,
    // because the names inside the .x file are not rewritten.
    for (char& c : name)
      if (c == '\\') c = '/';
    if (!name_safe(name)) continue;  // a texture name must stay beside the file
    copy_transformed(folder + name, out + name, 1);
    std::string pcx = name.substr(0, name.size() - 3) + "pcx";
    copy_transformed(folder + pcx, out + pcx, 0);
  }
}

// An X-visual and its numbered frames; returns the new field value.
static std::string xvisual_build(const std::string& path, const std::string& out) {
  std::string source = path;
  if (!exists(source)) source = str(ENGINE.working_folder) + "xvisuals/default_.x";
  xfile_copy(source, out);
  // "walk.x" gives the base "walk", then "walk_002.x", "walk_003.x" and so on. The first missing
  // number ends the series, so frames after a gap are not copied.
  std::string base = source.substr(0, source.size() - 2);
  for (int32_t n = 2; n < FRAME_LIMIT; ++n) {
    std::string frame = base + "_" + zero_pad(n) + ".x";
    if (!exists(frame)) break;
    xfile_copy(frame, out);
  }
  return "./" + name_part(source);
}

// "./" at the start of a visual line's path means the working folder.
static std::string line_path(const std::string& field) {
  std::string p = field;
  for (char& c : p)
    if (c == '\\') c = '/';
  // The slashes are turned first so that ".\" is recognised too. Lowering comes last and covers
  // the working folder as well, so spellings that differ only in case or slashes give one hash.
  if (p.compare(0, 2, "./") == 0) p = str(ENGINE.working_folder) + p.substr(2);
  return lower(p);
}

// A visual: every model and texture of its lines scrambled under hashed
// names, the rewritten visual written plainly under its own hashed name.
static void visual_build(const std::string& source, const std::string& target) {
  text* t = text_set(text_new(), source.c_str());
  int32_t size = 0;
  uint8_t* bytes = bytes_read_whole(t, &size);
  text_release(t);
  if (!bytes) return;
  LineCursor c = {bytes, size, 0, 0};
  std::string written;
  text* line = text_new();
  text* value = text_new();
  static const int32_t FIELDS[] = {2, 3, 30};
  while (c.pos < c.size) {
    line_next(&c, line);
    // An empty line ends the visual: what follows it is not written to the copy.
    if (line->length == 0) break;
    for (int32_t f : FIELDS) {
      std::string p = line_path(str(field_get(line, f, '|')));
      if (p.empty() || p == "-") continue;
      std::string name = hashed_name(p);
      // A model that is missing loads as the default model: the copy carries
      // that model under the missing one's name, so it keeps its geometry.
      std::string from = p;
      if (!exists(from) && ends_with(from, ".3ds")) from = str(ENGINE.working_folder) + "3dsfiles/default_.3ds";
      copy_transformed(from, output_folder() + name, 1);
      text_set(value, ("./" + name).c_str());
      // The result of field_set is copied back into line, so the next field is replaced in the
      // text that was already changed.
      text_copy(line, field_set(line, f, value, '|'));
    }
    written += str(line) + "\r\n";
  }
  text_release(value);
  text_release(line);
  bytes_free(bytes);
  text* to = text_set(text_new(), target.c_str());
  scramble_write_whole(to, (const uint8_t*)written.data(), (int32_t)written.size(), 0644);
  text_release(to);
}

// The file "default_" with the path's extension in the path's folder.
static std::string default_beside(const std::string& path) {
  size_t dot = path.find_last_of('.');
  // A dot in a folder name is not an extension: "a.b/c" gives "a.b/default_", while "snd/x.wav"
  // gives "snd/default_.wav".
  std::string extension = dot == std::string::npos || dot < folder_part(path).size() ? "" : path.substr(dot);
  if (extension == ".v3d") return str(ENGINE.working_folder) + "visuals/default_.v3d";
  return folder_part(path) + "default_" + extension;
}

// Any aspect or sound but an X-visual; returns the new field value.
static std::string file_build(const std::string& path) {
  std::string out = output_folder();
  // The name comes from the requested path even when the default file stands in, so two different
  // missing files get two copies.
  std::string name = hashed_name(path);
  std::string source = exists(path) ? path : default_beside(path);
  // This test relies on compiler_build_list having emptied the folder; a leftover from an earlier
  // build would otherwise be kept in place of the new copy.
  if (exists(out + name)) return "./" + name;  // an equal path was copied already
  if (ends_with(source, ".v3d")) {
    visual_build(source, out + name);
    return "./" + name;
  }
  copy_transformed(source, out + name, 1);
  // "walk.bmp" gives the stem "walk." and the frames "walk.002", "walk.003". The target drops its
  // last three characters the same way, so each frame carries the hash and its number. The first
  // gap ends the series.
  std::string stem = source.substr(0, source.size() >= 3 ? source.size() - 3 : 0);
  std::string target_stem = (out + name).substr(0, out.size() + name.size() - 3);
  for (int32_t k = 2; k < FRAME_LIMIT; ++k) {
    std::string frame = stem + zero_pad(k);
    if (!exists(frame)) break;
    copy_transformed(frame, target_stem + zero_pad(k), 1);
  }
  return "./" + name;
}

// The new value goes into the loaded record, not to the disk; project_save in entry_build stores
// it. An empty path or "-" leaves the field as it is.
static void field_build(int32_t element, int32_t field) {
  std::string path = lower(str(record_field(element, field)));
  if (path.empty() || path == "-") return;  // nothing to load (particles)
  std::string value = ends_with(path, ".x") ? xvisual_build(path, output_folder()) : file_build(path);
  text* t = text_set(text_new(), value.c_str());
  record_set_field(element, field, t);
  text_release(t);
}

static int32_t project_uses_network(void) {
  if (PROJECT.synced_globals.length > 0) return 1;
  // Bits 0x44 give 0 after the mask, while 0x45 leaves 0x01 and counts as network play. One such
  // element or one synced global is enough.
  for (int32_t e = 0; e < project_element_count(); ++e)
    if (record_field_int(e, F_NET_BITS) & ~NET_LOCAL_BITS) return 1;
  return 0;
}

// ---- the build ---------------------------------------------------------------------------

// Entry k as level k + 1; 1 built, 0 left out (its brains do not compile).
static int32_t entry_build(int32_t k) {
  std::string project = str(field_get(&COMPILER.list[k], F_PROJECT, '|'));
  screen_clear();
  text* p = text_set(text_new(), project.c_str());
  project_load(p);
  text_release(p);
  // Cleared first so that the test after the compilation sees only this project's errors.
  BRAINC.error_flag = 0;
  brains_compile_all();
  // Leaving here, before the copies start, keeps a project with failing brains from adding its
  // files to the output.
  if (BRAINC.error_flag) return 0;
  std::string shown = name_part(project);
  if (shown.size() >= 4) shown.resize(shown.size() - 4);
  status("Compilation in progress... " + shown);
  // Set but not cleared here: one network project among the entries is enough for netmode.ini.
  if (project_uses_network()) COMPILER.network = 1;
  for (int32_t e = 0; e < project_element_count(); ++e) {
    field_build(e, F_ASPECT);
    field_build(e, F_SOUND);
  }
  std::string background = lower(str(&PROJECT.background));
  if (!background.empty() && background != "-") {
    std::string name = hashed_name(background);
    copy_transformed(background, output_folder() + name, 1);
    text_set(&PROJECT.background, ("./" + name).c_str());
  }
  // The number follows the list position, not the count of built levels: entry 4 is level005.prj
  // even when the entries before it are off.
  std::string level = output_folder() + "level" + zero_pad(k + 1) + ".prj";
  text* target = text_set(text_new(), level.c_str());
  int32_t saved = project_save(target);
  if (saved) scramble_file(target, target);
  text_release(target);
  // "a.prj" gives "a.col", which is copied plainly next to the level under its number.
  std::string col = project.substr(0, project.size() >= 3 ? project.size() - 3 : 0) + "col";
  copy_transformed(col, level.substr(0, level.size() - 3) + "col", 0);
  status("Looking for next project to compile, please wait...");
  return saved;
}

// The built game's program is named after its window name: letters,
// digits, '.', '-' and '_' kept, every other run of characters one '-',
// no leading '.' or '-'; "zelkoexe" when nothing is left.
std::string compiler_program_name(const text* window_name) {
  // "My  Game!" becomes "My-Game": the two blanks give one '-', and the one made from '!' is
  // dropped at the end. "..." leaves nothing and gives "zelkoexe".
  std::string in = str(window_name), out;
  for (char c : in) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
    if (keep) out += c;
    else if (!out.empty() && out.back() != '-') out += '-';
  }
  while (!out.empty() && (out[0] == '.' || out[0] == '-')) out.erase(0, 1);
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "zelkoexe" : out;
}

static void engine_copy(void) {
  std::string engine = str(ENGINE.engine_path);
  if (engine.empty() || engine[0] != '/') engine = str(ENGINE.working_folder) + engine;
  text* from = text_set(text_new(), engine.c_str());
  int32_t size = 0;
  uint8_t* bytes = bytes_read_whole(from, &size);
  text_release(from);
  if (!bytes) return;
  // The title is patched in the bytes in memory, so the engine file that was read stays as it is.
  compiler_patch_title(bytes, size, SETTINGS.paths[16]);
  text* to = text_set(text_new(), (output_folder() + compiler_program_name(SETTINGS.paths[16])).c_str());
  scramble_write_whole(to, bytes, size, 0755);
  text_release(to);
  bytes_free(bytes);
}

static void data_files_copy(void) {
  static const char* const PLAIN[] = {
      "wait_.pcx", "atan.bin", "font.fnt", "font8.fnt", "random.bin", "sinus.bin", "sinusbig.bin",
      "end_.pcx", "hood0a.x", "hood1a.x", "hood2a.x", "hood3a.x", "hood4a.x",
      "hood0b.x", "hood1b.x", "hood2b.x", "hood3b.x", "hood4b.x"};
  std::string data = str(ENGINE.data_folder), out = output_folder();
  // A relative data folder is not joined to the working folder but replaced by its "data/".
  if (data.empty() || data[0] != '/') data = str(ENGINE.working_folder) + "data/";
  for (const char* name : PLAIN) copy_transformed(data + name, out + name, 0);
  copy_transformed(data + "panels2.pcx", out + "panels.pcx", 0);
  copy_transformed(str(ENGINE.working_folder) + "data/quality.dat", out + "quality.dat", 0);
}

// multilev.ini, then the pictures of the switched-on entries.
static void level_list_write(void) {
  std::string out = output_folder(), lines;
  for (int32_t k = 0; k < COMPILER_ENTRIES; ++k) {
    const text* e = &COMPILER.list[k];
    if (text_to_int(field_get(e, F_SWITCH, '|')) != 1) {
      lines += "||\r\n";
      continue;
    }
    // Folders are dropped because the pictures are written straight into the output folder under
    // these same names.
    lines += name_part(str(field_get(e, F_LOADING, '|'))) + "|" +
             name_part(str(field_get(e, F_COMPLETE, '|'))) + "|" + str(field_get(e, F_EXTRA, '|')) +
             "\r\n";
  }
  text* to = text_set(text_new(), (out + "multilev.ini").c_str());
  scramble_write_whole(to, (const uint8_t*)lines.data(), (int32_t)lines.size(), 0644);
  text_release(to);
  for (int32_t k = 0; k < COMPILER_ENTRIES; ++k) {
    const text* e = &COMPILER.list[k];
    if (text_to_int(field_get(e, F_SWITCH, '|')) != 1) continue;
    for (int32_t f = F_LOADING; f <= F_COMPLETE; ++f) {
      std::string picture = str(field_get(e, f, '|'));
      std::string name = name_part(picture);
      if (name.empty() || name == "." || name == "..") continue;
      copy_transformed(picture, out + name, 1);
    }
  }
}

int32_t compiler_build_list(void) {
  std::string out = output_folder();
  text* folder = text_set(text_new(), out.c_str());
  text* all = text_set(text_new(), "*.*");
  delete_matching(folder, all);
  text_release(all);
  text_release(folder);
  text* marker = text_set(text_new(), (out + "multilev.ini").c_str());
  // Only the path of this file is used here, to make the folder; the file itself is written by
  // level_list_write.
  folder_make_for(marker);
  text_release(marker);
  int32_t last = compiler_list_last_on();
  COMPILER.network = 0;
  COMPILER.built = 0;
  if (last < 0) return 0;
  for (int32_t k = 0; k <= last; ++k)
    if (text_to_int(field_get(&COMPILER.list[k], F_SWITCH, '|')) == 1) COMPILER.built += entry_build(k);
  if (COMPILER.network) {
    text* net = text_set(text_new(), (out + "netmode.ini").c_str());
    scramble_write_whole(net, (const uint8_t*)"\r\n", 2, 0644);
    text_release(net);
  }
  engine_copy();
  data_files_copy();
  level_list_write();
  return COMPILER.built;
}

void compiler_build(void) {
  text* ask = text_set(text_new(), "Executable compilation. Please confirm:");
  text* go = text_set(text_new(), " CONTINUE ");
  text* stop = text_set(text_new(), " ABORT ");
  int32_t answer = panel_message(ask, go, stop);
  text_release(stop);
  text_release(go);
  text_release(ask);
  // An answer other than 1 leaves the folder of an earlier build untouched.
  if (answer != 1) return;
  compiler_list_load(0);
  // Kept apart from the build's result, because a result of 0 can also mean that no switched-on
  // project compiled; the closing message still appears then.
  int32_t any = compiler_list_last_on() >= 0;
  compiler_build_list();  // with nothing switched on it only empties the folder
  if (!any) return;
  // The program carries the game's window name (no ".exe" here).
  const std::string program = compiler_program_name(SETTINGS.paths[16]);
  text* done = text_set(text_new(),
                        ("The stand-alone version of the multi-project is in 'zelko/zelkoexe/' folder now"
                         "|You can port it to other PCs by porting the 'zelkoexe' folder and its content"
                         "|You can run the project by executing the " + program + " program"
                         "|You can freely rename the ported 'zelkoexe' folder and the '" + program + "' program")
                            .c_str());
  text* ok = text_set(text_new(), " OK ");
  panel_message(done, ok, ok);
  text_release(ok);
  text_release(done);
}
