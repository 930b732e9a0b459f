// fuzz_project.cpp -- the project loader and saver: any file loads, and
// load -> save -> load -> save keeps records, settings, header and every
// brain, the two saves byte-identical.
#include <filesystem>

#include "brain/brainfile.h"
#include "core/engine.h"
#include "fuzz_env.h"
#include "project/project.h"
#include "text/text.h"

// Checks that a project survives being saved and loaded again. Each input is loaded and saved as
// a.prj, and that file is loaded and saved as b.prj, which is loaded once more. The states after
// the second and third load must match, and so must the two files. All loads go into the same
// global PROJECT and ELEMENT_RECORDS, so a state has to be turned into text before the next load
// replaces it.
static std::string str(const text* t) { return std::string(t->chars, (size_t)t->length); }

// Everything a load gave, with each brain's content in place of its
// working copy's name.
static std::string loaded_state(void) {
  std::string s = str(&PROJECT.header) + "\n" + str(&PROJECT.background) + "\n" +
                  std::to_string(PROJECT.repetitions) + "\n" + str(&PROJECT.synced_globals) + "\n";
  text* dash = text_new();
  text_set(dash, "-");
  for (int32_t e = 0; e <= PROJECT.last; ++e) {
    s += str(field_set(ELEMENT_RECORDS[e], 4, dash, '|')) + "\n";
    // The "@" line keeps one brain's text apart from the next record, so text moving from one to
    // the other shows as a difference.
    s += fuzz_read(str(brain_path(e))) + "\n@\n";
  }
  text_release(dash);
  return s;
}

static void load(const std::string& path) {
  text* t = text_new();
  text_set(t, path.c_str());
  // Clearing first means that what is compared later comes from the file just loaded, not from the
  // project before it.
  project_clear();
  project_load(t);
  text_release(t);
}

static void save(const std::string& path) {
  text* t = text_new();
  text_set(t, path.c_str());
  if (!project_save(t)) fuzz_fail("project not saved", path);
  text_release(t);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& wf = fuzz_setup();
  if (!fuzz_seed_folder().empty()) {
    fuzz_seed("demo.prj", fuzz_read(wf + "projects/demo/demo.prj"));
    fuzz_seed("three.prj", ";v1.0\r\n3\r\nA|./a.v3d|./sounds/null_.wav|-|1|2|3|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"
                           "|0|0|0|1|0|1|0|1/1/2/1020|11\r\nB|.\\b.pcx|-|-|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"
                           "|0|0|0|0|0|0|0|0|0|0|5|0/0/639/479\nC|./c.i3d|-|-|||||||||||||||||||||||||||||||9\r\n"
                           "./images/sky.bmp|2|12,40(2)\r\n@0\r\nvar a=1\r\n@1\r\nuserdeg turn=90 ; turning\r\n@2\n");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& wf = fuzz_setup();
  std::string in = fuzz_file("f/in.prj", data, size);
  load(in);
  // The first load is not compared, since any bytes are accepted as input; comparison starts from
  // what the saver wrote.
  save(wf + "f/a.prj");
  load(wf + "f/a.prj");
  std::string first = loaded_state();
  save(wf + "f/b.prj");
  load(wf + "f/b.prj");
  std::string second = loaded_state();
  std::string a = fuzz_read(wf + "f/a.prj"), b = fuzz_read(wf + "f/b.prj");
  if (a != b) fuzz_fail("the two saves differ", a + "\n---\n" + b);
  if (first != second) fuzz_fail("the loaded project changed between saves", first + "\n---\n" + second);
  std::error_code ignored;
  // The error_code form does not throw when removal fails; fuzz_file makes the folder again for
  // the next input.
  std::filesystem::remove_all(wf + "f", ignored);
  return 0;
}
