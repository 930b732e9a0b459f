// model3ds.h -- the .3ds mesh reader: every triangle mesh of the file as one
// list of triangles, each three vertices of (x, y, z) floats, with the
// file's second and third coordinates exchanged (file z up -> y up).
//
// Chunk walk: the file starts with chunk 0x4D4D; from offset 6 to the end of
// that chunk, 0x3D3D and 0x4100 are entered after their 6-byte header, 0x4000
// after its zero-terminated name, 0x4110 (vertices: u16 count, count x 3
// floats) is remembered, 0x4120 (faces: u16 count, count x 4 u16: three
// vertex indices and a flag word) is read, and every other chunk is skipped
// by its length.
#pragma once
#include <stdint.h>
#include <vector>

// Reads a .3ds file from memory. Returns 1 when all five chunk kinds were
// met and every face names vertices that exist; 0 for an unusable file
// (triangles is then empty).
int32_t model3ds_parse(const uint8_t* data, int32_t size, std::vector<float>* triangles);
// Reads a file; an unusable one is replaced by "3dsfiles/default_.3ds" (and
// that failing, by no triangles). Returns the triangle count.
int32_t model3ds_read(const char* path, std::vector<float>* triangles);
// Reads a whole file (at most limit bytes); empty when missing or larger.
// A name not found as written is looked up without regard to case.
std::vector<uint8_t> model_file_bytes(const char* path, int32_t limit);
#include <string>
// The file to read for an aspect file named path: in stand-alone play the
// scrambled file unpacked into `into` (the engine path when 0); otherwise,
// or when there is nothing to unpack, the name as the file layer finds it.
std::string model_readable(const char* path, const char* into = 0);
// The name as the file layer finds it, for files a built copy keeps plain
// (visual files, hoods, the alpha pictures of .x textures).
std::string model_os_name(const char* path);
