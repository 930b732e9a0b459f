// fixture.cpp -- the renderer tests' folder and file writers, shared here.
#include "../render/render_fixture.cpp"
