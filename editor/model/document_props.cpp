// document_props.cpp -- the commands behind the element property dialogs:
// Numeric Editor, Aspect, Sound, network synchronisation and the external
// brain editor setting.
#include <QFile>

#include "model/document.h"
#include "model/properties.h"

namespace {

// Runs the property dialogs: values are read from a record into a PropertyForm, the dialog edits
// that form, and only a confirmed form is written back. Cancel therefore needs no undoing. The
// commands differ in reach: numericEditor and netSync change one element, aspect changes the
// selected elements of one type, and sound gives its file to the whole selection. Table changes go
// through setters such as setAspect and setSound.
bool selected_type(CMyZelkoproDoc &doc, int row, int type) { return doc.element(row).type() == type; }

} // namespace

// Only the first selected element is read and written, even when more are selected.
bool CMyZelkoproDoc::numericEditor()
{
    if (!beginEdit() || sel.empty())
        return false;
    ElementRecord &f = element(sel.first());
    PropertyForm form = props_numeric_read(f);
    if (!ui.propertyDialog(form))
        return false;
    props_numeric_write(f, form);
    ui.documentChanged();
    return true;
}

// Cameras and lights have a form but no file; other kinds choose a file first, some followed by a
// form. The first selected element supplies the starting values.
bool CMyZelkoproDoc::aspect()
{
    if (!beginEdit() || sel.empty())
        return false;
    const int t = element(sel.first()).type();
    // Applies a confirmed dialog to every selected element of the first one's type.
    auto apply = [&](void (*write)(ElementRecord &, const PropertyForm &), const PropertyForm &form) {
        for (int r : sel.rows)
            if (selected_type(*this, r, t))
                write(element(r), form);
    };
    const ElementRecord &f = element(sel.first());
    if (t == T_CAMERA || t == T_LIGHT) {
        PropertyForm form = t == T_CAMERA ? props_camera_read(f) : props_light_read(f);
        // The colour button changes only the form's three numbers, so the records stay untouched
        // until the dialog is confirmed. The empty string it returns reports no error.
        if (t == T_LIGHT)
            form.button = [this](int id, PropertyForm &fm) {
                if (id != 1033)
                    return QString();
                int r = fm.number(1030), g = fm.number(1031), b = fm.number(1032);
                if (ui.chooseColor(r, g, b, props_custom_greys())) {
                    fm.setNumber(1030, r);
                    fm.setNumber(1031, g);
                    fm.setNumber(1032, b);
                }
                return QString();
            };
        if (!ui.propertyDialog(form))
            return false;
        apply(t == T_CAMERA ? props_camera_write : props_light_write, form);
        ui.documentChanged();
        return true;
    }
    const AspectKind *kind = props_aspect_kind(t);
    if (!kind)
        return false;  // particles and the codes without an aspect file
    const QString name = QString::fromLatin1(kind->name);
    const QString ext = QString::fromLatin1(kind->ext);
    QString start = absolutePath(f.field(F_ASPECT));
    // The record names the .m3d while the dialog offers the .3ds: "hill.m3d" is shown as
    // "hill.3ds", and the choice is turned back into .m3d further down.
    if (t == T_BOUNDARY)
        start = props_swap_extension(start, QStringLiteral(".m3d"), QStringLiteral(".3ds"));
    QString chosen = ui.openFileName(props_filter(name, ext), ext, start);
    if (chosen.isEmpty())
        return false;
    if (props_extension(chosen) != QLatin1Char('.') + ext) {
        ui.message(QStringLiteral("This is not a ") + name + QStringLiteral(" file!"));
        return false;
    }
    PropertyForm form;
    // Stays null for kinds without a property form; for those the chosen file alone is applied.
    void (*write)(ElementRecord &, const PropertyForm &) = nullptr;
    if (t == T_FLAT) {
        form = props_flat_read(f);
        write = props_flat_write;
    } else if (t == T_COUNTER) {
        form = props_counter_read(f);
        write = props_counter_write;
    } else if (t == T_BOUNDARY) {
        form = props_boundary_read(f);
        write = props_boundary_write;
        // The boundary keeps its ground map name; the model beside it is the .3ds.
        chosen = props_swap_extension(chosen, QStringLiteral(".3ds"), QStringLiteral(".m3d"));
    }
    // Cancel in the property dialog means no change at all, the aspect included.
    if (write && !ui.propertyDialog(form))
        return false;
    if (write)
        apply(write, form);
    // Comes last because setAspect also sends the change notice for the values written just
    // before.
    setAspect(chosen);
    return true;
}

// The sound file goes to every selected element, but rate, distance, once and attenuation go to
// the first one only.
bool CMyZelkoproDoc::sound()
{
    if (!beginEdit() || sel.empty())
        return false;
    const int first = sel.first();
    const QString name = QStringLiteral("Wav sound");
    const QString chosen = ui.openFileName(props_filter(name, QStringLiteral("wav")), QStringLiteral("wav"),
                                           absolutePath(element(first).field(F_SOUND)));
    if (chosen.isEmpty())
        return false;
    if (props_extension(chosen) != QLatin1String(".wav")) {
        ui.message(QStringLiteral("This is not a ") + name + QStringLiteral(" file!"));
        return false;
    }
    PropertyForm form = props_sound_read(element(first));
    if (!ui.propertyDialog(form))
        return false;  // Cancel keeps the old sound and its settings
    const SoundValues v = props_sound_values(form);
    // Nothing is stored until both dialogs are confirmed. setSound follows because it sends the
    // change notice.
    setSoundSettings(first, v.rate, v.distance, v.once, v.attenuation);
    setSound(chosen);
    return true;
}

bool CMyZelkoproDoc::netSync()
{
    if (!beginEdit() || sel.empty())
        return false;
    // Prefers the marked element, which need not be the lowest row: after selectRows({5, 2}) it is
    // 2, after {2, 5} it is 5. A missing or outdated mark falls back to the first selected row.
    const int i = sel.mark >= 0 && sel.mark < count() ? sel.mark : sel.first();
    PropertyForm form = props_net_read(element(i));
    if (!ui.propertyDialog(form))
        return false;
    setNetSync(i, props_net_word(form), form.number(1015));
    ui.documentChanged();
    return true;
}

// Asks two separate questions, so the global string can be cleared while the elements keep their
// settings. The second is skipped when that string is already empty.
bool CMyZelkoproDoc::netUnsync()
{
    if (!beginEdit())
        return false;
    bool changed = false;
    if (ui.confirm(QStringLiteral("Are you sure you want to clear network\n"
                                   "synchronization settings for all selected elements?"))) {
        clearNetSync();
        changed = true;
    }
    if (!globalsSync().isEmpty() &&
        ui.confirm(QStringLiteral("Do you want to clear global variables synchronization string too?"))) {
        setGlobalsSync(QString());
        changed = true;
    }
    ui.documentChanged();
    return changed;
}

bool CMyZelkoproDoc::globalsSyncDialog()
{
    PropertyForm form;
    form.dialog = DLG_GLOBALS_SYNC;
    form.set(1016, globalsSync());
    if (!ui.propertyDialog(form))
        return false;
    setGlobalsSync(form.text(1016).left(800));
    ui.documentChanged();
    return true;
}

// Changes the editor's own settings and not the project, so it calls neither beginEdit nor
// documentChanged.
bool CMyZelkoproDoc::setBrainEditor()
{
    PropertyForm form;
    form.dialog = DLG_BRAIN_EDITOR;
    form.set(1001, settings.brainEditor);
    form.set(1002, settings.brainEditorArgs);
    // A non-empty return value is the reason a program was refused; the form then keeps its
    // previous program.
    form.button = [this](int id, PropertyForm &fm) {
        if (id == 1004) {
            // Fills in both program and arguments, whereas browsing with 1003 replaces the program
            // only.
            const BrainEditorChoice c = props_default_brain_editor(
                qEnvironmentVariable("PATH"), qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"));
            fm.set(1001, c.program);
            fm.set(1002, c.args);
        } else if (id == 1003) {
            const QString chosen = ui.openFileName(QStringLiteral("Program files (*)"), QString(),
                                                   fm.text(1001));
            if (chosen.isEmpty())
                return QString();
            const QString refused = props_check_program(chosen);
            if (!refused.isEmpty())
                return refused;
            fm.set(1001, chosen.left(512));  // kept only when the dialog is confirmed
        }
        return QString();
    };
    if (!ui.propertyDialog(form))
        return false;
    // Cut again here because a path typed by hand does not pass through the browse button.
    settings.brainEditor = form.text(1001).left(512);
    settings.brainEditorArgs = form.text(1002).left(512);
    return true;
}
