// listing.cpp -- folder listings into the listing table ("(DIR) " entries
// first, then matching files, lower case and sorted) and deleting the files
// of a folder that match a pattern.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "text/files.h"
#include "text/text_internal.h"

enum { PATH_BYTES = 4096 };

static char fold(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + ('a' - 'A')) : c; }

// Wildcard match ignoring case: '*' any run, '?' any one character; "*.*"
// matches every name, with or without a dot.
static int pattern_match(const char* pattern, const char* name) {
  if (strcmp(pattern, "*.*") == 0) return 1;
  const char* star = nullptr;
  const char* retry = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      retry = name;
    } else if (*pattern == '?' || (*pattern && fold(*pattern) == fold(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++retry;
    } else {
      return 0;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

// Walks the sorted entries of a folder and adds the wanted kind to the
// listing: folders (pattern ignored) or files matching pattern.
static void listing_add(const char* dir, struct dirent** names, int count, int folders,
                        const char* pattern, int32_t* n) {
  for (int k = 0; k < count && *n < LISTING_CAPACITY; ++k) {
    const char* entry = names[k]->d_name;
    if (strcmp(entry, ".") == 0 || strcmp(entry, "..") == 0) continue;
    char full[PATH_BYTES];
    snprintf(full, sizeof full, "%s/%s", dir, entry);
    struct stat st;
    if (stat(full, &st) != 0) continue;
    int is_folder = S_ISDIR(st.st_mode) ? 1 : 0;
    if (is_folder != folders) continue;
    if (!folders && !pattern_match(pattern, entry)) continue;
    text* t = FILES.listing[++*n];
    t->length = 0;
    if (folders) text_append_c(t, "(DIR) ");
    text_append_c(t, entry);
    char size[24];
    snprintf(size, sizeof size, "|%lld", folders ? 0LL : (long long)st.st_size);
    text_append_c(t, size);
  }
}

int32_t folder_list(const text* folder, const text* pattern) {
  if (!FILES.listing) return 0;
  for (int32_t i = 0; i <= LISTING_CAPACITY + 1; ++i) FILES.listing[i]->length = 0;

  // folder + pattern, split again at its last separator.
  text* full = text_arg(folder);
  text_append(full, pattern);
  text* where = text_new();
  text_copy(where, folder_of(full));
  char dir[PATH_BYTES];
  file_os_name(where, dir, PATH_BYTES);
  if (!dir[0]) strcpy(dir, ".");
  char name_pattern[PATH_BYTES];
  snprintf(name_pattern, sizeof name_pattern, "%s", text_cstr(name_of(full)));
  text_set(where, ".bmp");
  int with_ppm = text_equal(text_mid(pattern, 2, 4), where) == 0;
  text_release(where);
  text_release(full);
  for (char* p = name_pattern; *p; ++p)
    if (*p == '\\') *p = '/';

  int32_t n = 0;
  struct dirent** names = nullptr;
  int count = scandir(dir, &names, nullptr, alphasort);
  if (count > 0) {
    listing_add(dir, names, count, 1, nullptr, &n);
    listing_add(dir, names, count, 0, name_pattern, &n);
    if (with_ppm) listing_add(dir, names, count, 0, "*.ppm", &n);
    for (int k = 0; k < count; ++k) free(names[k]);
  }
  free(names);

  for (int32_t i = 1; i <= n; ++i) text_copy(FILES.listing[i], text_lower(FILES.listing[i]));
  sort_texts(FILES.listing, 1, n);
  return n;
}

void delete_matching(const text* folder, const text* pattern) {
  text* where = text_arg(folder);
  text* what = text_arg(pattern);
  text* path = text_new();
  text* dir_mark = text_new();
  text_set(dir_mark, "(dir) ");
  for (int32_t round = 0; round < 16; ++round) {
    int32_t n = folder_list(where, what);
    if (n == 0) break;
    for (int32_t i = 1; i <= n; ++i) {
      if (text_find(FILES.listing[i], dir_mark, 1) == 1) continue;
      text_copy(path, where);
      text_append(path, field_get(FILES.listing[i], 1, '|'));
      file_delete(path);
    }
  }
  text_release(dir_mark);
  text_release(path);
  text_release(what);
  text_release(where);
}
