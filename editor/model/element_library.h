// element_library.h -- the pre-made resources of Add Element: one .ele file
// per element kind in the installation's elements/ folder.
#pragma once

#include <QString>
#include <QVector>

struct LibraryKind {
    const char *file;   // below elements/
    const char *text;   // menu text with its '&' mnemonic
    int type;           // element type code of the record
};

const QVector<LibraryKind> &library_kinds();
