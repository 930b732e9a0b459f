// record.h -- one element record of a project or resource file, held as its
// '|'-separated fields, with typed access to the fields the editor touches.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Field numbers of the element record (1-based, as in the file).
enum RecordField {
    F_NAME = 1, F_ASPECT = 2, F_SOUND = 3, F_BRAIN = 4,
    F_POS_X = 5, F_ROT_X = 11, F_VEL_X = 17, F_SPIN_X = 23,
    F_CREDITS = 29, F_ID = 31, F_RADIUS = 32, F_FLAGS = 33, F_FACE_FLIP = 34,
    F_PARAMS = 35, F_TYPE = 36, F_TYPE_SETTINGS = 37, F_SOUND_SETTINGS = 39,
    F_HEADER_HASH = 40, F_INFO_PARAM = 45, F_INFO_PAGE = 46,
    F_NET_SYNC = 47, F_NET_MACHINE = 48, F_GROUP = 49, F_GROUP_MARK = 50,
};

// Element type codes (field 36) the editor names.
enum ElementType {
    T_CAMERA = 0, T_FLAT = 2, T_PARTICLES = 4, T_SPRITE = 5, T_FRAME = 6,
    T_BACKGROUND = 7, T_COUNTER = 8, T_TRACK = 9, T_LIGHT = 10,
    T_VISUAL = 11, T_BOUNDARY = 12, T_XVISUAL = 13,
};

// One brain parameter of field 35: {kind, value text, slot byte offset}.
struct BrainParam {
    int kind = 0;       // 1 element, 2 int, 3 met, 4 deg, 5 vel, 6 spi, 7 var
    QString value;      // kept as written, so "1.5mt" survives untouched
    int slot = 0;       // byte offset in the object slot (1020, 1016, ...)
};

struct ElementRecord {
    QStringList fields;  // fields[0] is field 1; as many as the line had
    QString typeName;    // list column 1, derived from field 36

    QString field(int n) const;
    void setField(int n, const QString &text);
    int intField(int n) const;
    void setIntField(int n, int value);
    int subInt(int n, int item, QChar sep = '/') const;   // item is 1-based
    void setSubInt(int n, int item, int value, QChar sep = '/');

    QString name() const { return field(F_NAME); }
    QString group() const { return field(F_GROUP); }
    int type() const { return intField(F_TYPE); }
    bool initiallyOn() const { return intField(F_FLAGS) & 1; }
};

// Reads a decimal text as an integer: plain integers exactly, texts with
// decimals truncated toward zero, anything else 0.
int record_to_int(const QString &text);

// Splits one file line into a record; type codes 1 and 3 become 13.
ElementRecord record_parse(const QString &line);
// Joins the fields back into one line (no line end).
QString record_line(const ElementRecord &rec);
// Name shown in the list's Type column; empty for a code without a name.
QString record_type_name(int code);
// Recomputes typeName from field 36 (an unnamed code keeps the old name).
void record_update_type_name(ElementRecord &rec);

// Field 35 as parameters, and back.
QVector<BrainParam> record_params(const ElementRecord &rec);
void record_set_params(ElementRecord &rec, const QVector<BrainParam> &params);
// Every element-kind parameter that refers to index `from` is made to refer to `to`.
// Returns whether anything changed.
bool record_renumber(ElementRecord &rec, int from, int to);

// Part of a name before its first "(", blanks trimmed: the key of a run.
QString record_base_name(const QString &name);
// Removes every '|' (the field delimiter) and trims blanks.
QString record_clean_text(const QString &text);

// The record of the single camera of a new project.
ElementRecord record_default_camera();
