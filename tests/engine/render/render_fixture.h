// render_fixture.h -- small fixtures for the renderer tests: a temporary
// working folder with the generated default aspects, and writers for the
// .3ds and .v3d files the tests author.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

// A fresh working folder (the process changes into it) holding the files of
// gen_visuals. Returns its path.
std::string rfix_folder(void);
void rfix_write(const std::string& rel, const std::string& bytes);
// A .3ds file of triangles given in the engine's axes (9 floats each).
std::string rfix_3ds(const std::vector<float>& tris);
// Twelve triangles of an axis-aligned box centred at the origin, clockwise
// seen from outside.
std::vector<float> rfix_box(float hx, float hy, float hz);
// A part line: frame, texture, model, mode, quality, translucency, colour.
std::string rfix_part(int frame, const std::string& texture, const std::string& model, int mode, int quality,
                      int translucent, int r, int g, int b, int wrap = 1, int flip = 0);
