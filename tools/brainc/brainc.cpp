// brainc.cpp -- checks a brain without starting a run: compiles the file with
// the engine's compiler and prints the error message (exit status 1) or the
// compiled code as hexadecimal bytes, 16 to a line (exit status 0). Warnings
// (a decimal "var" value without a unit) go to stderr and change neither.
//
//   brainc [--editor] [--debug] [--map] [--project FOLDER] FILE
//
// --editor compiles as the virtual editor does; --debug compiles the debug
// build (a hook before every statement line); --map prints the line map
// instead of the code: "line N OFFSET" per statement line (OFFSET: bytes
// from the brain's entry to the line's first code byte, in decimal), then
// "var NAME OFFSET" per variable (its byte offset in the slot); --project
// names the folder
// that "./" stands for in play and globals lines. Addresses inside the code
// (temporaries, texts, built-in entries) are those of this process.
#include <stdio.h>
#include <string.h>

#include "brain/brainfile.h"
#include "brain/compiler.h"
#include "brain/linemap.h"
#include "core/engine.h"
#include "project/project.h"
#include "text/text.h"

static int usage(void) {
  fprintf(stderr, "usage: brainc [--editor] [--debug] [--map] [--project FOLDER] FILE\n");
  return 2;
}

int main(int argc, char** argv) {
  const char* file = nullptr;
  const char* project = nullptr;
  int editor = 0, debug = 0, map = 0;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--editor") == 0) editor = 1;
    else if (strcmp(argv[i], "--debug") == 0) debug = 1;
    else if (strcmp(argv[i], "--map") == 0) map = 1;
    else if (strcmp(argv[i], "--project") == 0 && i + 1 < argc) project = argv[++i];
    else if (argv[i][0] == '-' || file) return usage();
    else file = argv[i];
  }
  if (!file || strlen(file) >= TEXT_CAPACITY) return usage();
  engine_memory_init();
  if (project && strlen(project) + 1 < TEXT_CAPACITY) {
    text_set(&PROJECT.folder, project);
    if (PROJECT.folder.length && PROJECT.folder.chars[PROJECT.folder.length - 1] != '/')
      text_append_c(&PROJECT.folder, "/");
  }
  text path, message;
  text_set(&path, file);
  brain_compile_begin();
  BRAINC.editor_mode = editor;
  LINEMAP.debug_build = debug && !editor;
  LINEMAP.recording = map || LINEMAP.debug_build;
  uint32_t start = BRAINC.write;
  // Warnings do not stop the compilation: one line each on stderr.
  text warnings;
  if (brain_var_warnings(&path, &warnings, "\xE2\x80\xA6") > 0) {
    fputs("warning: ", stderr);
    for (int32_t i = 0; i < warnings.length; ++i)
      if (warnings.chars[i] == '|') fputs("\nwarning: ", stderr);
      else fputc(warnings.chars[i], stderr);
    fputc('\n', stderr);
  }
  if (!brain_compile_file(&path, &message)) {
    // Line breaks of the message box become new lines.
    for (int32_t i = 0; i < message.length; ++i)
      putchar(message.chars[i] == '|' ? '\n' : message.chars[i]);
    putchar('\n');
    return 1;
  }
  if (map) {
    const BrainMap* m = &LINEMAP.current;
    for (int32_t i = 0; i < m->line_count; ++i)
      printf("line %d %u\n", (int)m->lines[i].line, (unsigned)m->lines[i].offset);
    for (int32_t i = 0; i < m->var_count; ++i)
      printf("var %s %d\n", m->vars[i].name, (int)m->vars[i].offset);
    return 0;
  }
  for (uint32_t i = start; i < BRAINC.write; ++i)
    printf("%02X%c", BRAINC.area[i], (i - start) % 16 == 15 || i + 1 == BRAINC.write ? '\n' : ' ');
  return 0;
}
