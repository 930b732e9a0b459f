// properties.h -- the element property dialogs without their windows: which
// controls each dialog has, the values they start with, the range checks on
// OK, and the record fields they write back.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "model/record.h"

enum PropertyDialogId {
    DLG_BRAIN_EDITOR = 134, DLG_NET_SYNC = 147, DLG_GLOBALS_SYNC = 148, DLG_NUMERIC = 151,
    DLG_SOUND = 152, DLG_COUNTER = 153, DLG_CAMERA = 154, DLG_LIGHT = 155, DLG_FACE_FLIP = 156,
    DLG_AUTO_TRANSLUCENCY = 157,
};

// The values of one dialog's controls by control number: edit boxes hold
// their text, check boxes "0" or "1", a combo box the chosen row.
struct PropertyForm {
    int dialog = 0;
    QMap<int, QString> values;
    // A press of one of the dialog's buttons (Browse, Default, Color
    // Picker): may change the values; returns a message to show, or "".
    std::function<QString(int button, PropertyForm &form)> button;

    QString text(int id) const { return values.value(id); }
    bool checked(int id) const { return values.value(id) == QLatin1String("1"); }
    int number(int id) const { return record_to_int(values.value(id)); }
    void set(int id, const QString &t) { values[id] = t; }
    void setCheck(int id, bool on) { values[id] = on ? QStringLiteral("1") : QStringLiteral("0"); }
    void setNumber(int id, int v) { values[id] = QString::number(v); }
};

enum class ControlKind { Group, Label, Edit, Check, Combo, Button };

struct ControlInfo {
    int id;              // control number; 0 for groups and labels
    ControlKind kind;
    const char *text;    // label, check box or button text; group title
    int maxLength = 0;   // edit boxes: characters the box takes (0 = no limit)
    bool ranged = false; // edit boxes whose integer value is checked on OK
    int lo = 0, hi = 0;
};

struct DialogInfo {
    int id;
    const char *title;
    QVector<ControlInfo> controls;  // in layout order, top to bottom
    QStringList choices = {};       // rows of the combo box
};

// The layout table of a dialog, or nullptr.
const DialogInfo *props_dialog(int id);
// The message for the first ranged box whose text is not an integer inside
// its range, or "" when OK may close the dialog.
QString props_validate(const PropertyForm &form);
// "Please enter an integer between lo and hi."
QString props_range_message(int lo, int hi);

// Numeric Editor: the starting condition of one element.
PropertyForm props_numeric_read(const ElementRecord &rec);
void props_numeric_write(ElementRecord &rec, const PropertyForm &form);

// Camera, Light, Counter, Auto-translucency and Face Flipping, read from
// the first selected element and written to each selected one of its type.
PropertyForm props_camera_read(const ElementRecord &rec);
void props_camera_write(ElementRecord &rec, const PropertyForm &form);
PropertyForm props_light_read(const ElementRecord &rec);
void props_light_write(ElementRecord &rec, const PropertyForm &form);
// The colour chooser's preset: sixteen greys, custom colour i = 16 * i.
QVector<int> props_custom_greys();
PropertyForm props_counter_read(const ElementRecord &rec);
void props_counter_write(ElementRecord &rec, const PropertyForm &form);
PropertyForm props_flat_read(const ElementRecord &rec);
void props_flat_write(ElementRecord &rec, const PropertyForm &form);
PropertyForm props_boundary_read(const ElementRecord &rec);
void props_boundary_write(ElementRecord &rec, const PropertyForm &form);

// Sound Properties; the values go to the first selected element only.
PropertyForm props_sound_read(const ElementRecord &rec);
struct SoundValues { int rate, distance, attenuation; bool once; };
SoundValues props_sound_values(const PropertyForm &form);

// Network synchronisation word (field 47) and machine number (field 48).
PropertyForm props_net_read(const ElementRecord &rec);
int props_net_word(const PropertyForm &form);  // bits 0-10 only

// Aspect file kinds by element type; nullptr for the types without a file
// dialog (camera, light, particles).
struct AspectKind {
    int type;
    const char *name;  // "Flat-type element aspect"
    const char *ext;   // "pcx"
};
const AspectKind *props_aspect_kind(int type);
// Qt's form of the file filter: name + " files (*." + ext + ")".
QString props_filter(const QString &name, const QString &ext);
// From the last "." to the end, lower-cased; "" without a ".".
QString props_extension(const QString &path);
// Replaces the last occurrence of `from` (any case) at the end of the path.
QString props_swap_extension(const QString &path, const QString &from, const QString &to);

// External brain editor: the command line as text (program, blank, the
// template's part before its first "?", blank, brain file, blank, the part
// up to a second "?"), at most 1023 characters ...
QString props_brain_command_line(const QString &program, const QString &tpl, const QString &brain);
// ... and the same line as an argument list: the words of the two parts,
// the brain file as one argument of its own, cut where the text is cut.
QStringList props_brain_arguments(const QString &program, const QString &tpl, const QString &brain);
// The external brain editor used when none is set ("Default"): the first
// graphical text editor found on the search path, with the option that
// makes it wait until the file is closed; else, when $VISUAL or $EDITOR is
// set, that editor inside x-terminal-emulator -e; else none (empty).
struct BrainEditorChoice { QString program, args; };
BrainEditorChoice props_default_brain_editor(const QString &path, const QString &visual, const QString &editor);
// Words as a shell splits them: blanks separate, '...' and "..." group
// (the quotes go), a backslash escapes; nothing is expanded or run.
QStringList props_shell_words(const QString &text);
// "" when the path may be the external editor's program, else the message.
QString props_check_program(const QString &path);
