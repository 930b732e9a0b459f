// element_library.cpp -- the kinds of Add Element in menu order.
#include "model/element_library.h"

// Lists the library elements in menu order; addElement takes a position in this list as its kind,
// so reordering entries changes what each index inserts.
const QVector<LibraryKind> &library_kinds()
{
    // Built once, on the first call. Five light entries share type 10, so the type alone does not
    // identify an entry.
    static const QVector<LibraryKind> kinds = {
        {"camera.ele", "&Camera", 0},
        {"light_ambient.ele", "&Ambient Light", 10},
        {"light_point.ele", "&Point Light", 10},
        {"light_spot.ele", "&Spot Light", 10},
        {"light_directional.ele", "&Directional Light", 10},
        {"light_parallel.ele", "Parallel Point &Light", 10},
        {"visual.ele", "3D &Visual", 11},
        {"xvisual.ele", "3D &X-Visual", 13},
        {"flat.ele", "&Flat", 2},
        {"sprite.ele", "2D Sp&rite", 5},
        {"frame.ele", "Fra&me", 6},
        {"background.ele", "Filled &Background", 7},
        {"counter.ele", "C&ounter", 8},
        {"track.ele", "&Track", 9},
        {"boundary.ele", "Bo&undary", 12},
        {"particles.ele", "Partic&les", 4},
    };
    return kinds;
}
