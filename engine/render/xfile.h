// xfile.h -- .x files (the text form, and whatever else the importer reads)
// into frames and meshes of the scene layer.
#pragma once
#include <stdint.h>
#include <string>

// Loads the file into new child frames of `parent` (one per node of the
// file, with the node's transform; meshes with their material colours and
// textures). The textures named in the file are looked up beside the file
// (texture_load_named). The file's animation sets become one animation of
// `parent` (SceneFrame.animation), posed at time 0.
// Returns the number of meshes loaded; 0 when the file is unusable.
// texture_folder: where the textures named in the file are looked up (0: the
// file's own folder; stand-alone play reads an unpacked copy elsewhere).
int32_t xfile_load(const char* path, int32_t parent, const char* texture_folder, int32_t quality);
// The meshes of a file without frames, all added to one frame (hoods, markers).
int32_t xfile_load_flat(const char* path, int32_t frame, int32_t quality);
// The folder part of a path, '/'-terminated ("" for none).
std::string xfile_folder(const char* path);
