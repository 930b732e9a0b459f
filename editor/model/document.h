// document.h -- CMyZelkoproDoc: the open project (element table, collision
// map, extracted brains), the Cut/Copy buffer, the backups and crash flag,
// and every command that changes elements. Widget-free: the window side
// talks to it through DocUi and the selection it sets before a command.
#pragma once

#include <QString>
#include <QVector>

#include "model/commands.h"
#include "model/history.h"
#include "model/project_file.h"
#include "model/record.h"
#include "model/settings.h"

struct PropertyForm;

// What the document asks of the window side. Tests script it.
class DocUi {
public:
    virtual ~DocUi() = default;
    virtual void message(const QString &text) = 0;           // OK only
    virtual bool question(const QString &text) = 0;          // OK / Cancel; true = OK
    // Save / Don't Save / Cancel about unsaved modifications.
    enum SaveAnswer { Save, DontSave, Cancel };
    virtual SaveAnswer askSave(const QString &text) { return question(text) ? Save : DontSave; }
    // The same with Cancel as the default button.
    virtual bool confirm(const QString &text) { return question(text); }
    // File dialogs; an empty result means cancelled.
    virtual QString openFileName(const QString &filter, const QString &defExt, const QString &start) = 0;
    virtual QString saveFileName(const QString &filter, const QString &defExt, const QString &start) = 0;
    // One-line text dialog (Group, Smart Rename); false = cancelled.
    virtual bool askText(const QString &title, const QString &label, int maxLength, QString &text) = 0;
    // New Project: the new project's path from a name and a folder (the
    // default folder being projectsDir + name); false = cancelled.
    virtual bool askNewProject(const QString &, QString &) { return false; }
    virtual void postSaveAs() {}      // the read-only rule asks for Save As
    virtual void captureRect() {}     // store the window rectangle in the settings
    virtual void documentChanged() {} // rows, title and selection need showing again
    // A property dialog over the form's values; true = OK (values checked).
    virtual bool propertyDialog(PropertyForm &) { return false; }
    // The colour chooser, expanded, starting at r, g, b with the custom
    // colours given as greys; true = a colour was chosen.
    virtual bool chooseColor(int &, int &, int &, const QVector<int> &) { return false; }
};

// List selection: rows in ascending order, and the row that last received it.
struct Selection {
    QVector<int> rows;
    int mark = -1;
    bool empty() const { return rows.isEmpty(); }
    int first() const { return rows.isEmpty() ? -1 : rows.first(); }
};

struct CutBuffer {
    QVector<ElementRecord> records;  // brain field names the buffered "b<k>.brb" copy
    // Collision bytes with every index 0-255; they follow the index shifts of
    // later removals and insertions, so a pasted element collides with the
    // same elements as its original.
    QVector<QByteArray> rows;
    QVector<QByteArray> inner;       // inner[k][m]: bytes between buffered elements k and m
    int count() const { return records.size(); }
};

// The images of list column 0 (run position, +4 when initially off).
QVector<int> run_images(const QVector<ElementRecord> &elements);

class CMyZelkoproDoc {
public:
    CMyZelkoproDoc(EditorSettings &settings, DocUi &ui);

    // --- state -------------------------------------------------------------
    EditorSettings &settings;
    DocUi &ui;
    QString path;                 // the project file
    ProjectText project;          // header, element table, settings line (brains live in files)
    CollisionMap map;
    CutBuffer buffer;             // survives opening another project
    Selection sel;                // set by the list before a command, shown after it
    int modifications = 0;        // 0 exactly when the undo history is at the last commit
    DocHistory history{*this};    // undo and redo of every change
    int brainCounter = 0;         // next brain number; only increases

    int count() const { return project.elements.size(); }
    ElementRecord &element(int i) { return project.elements[i]; }
    CommandState commandState() const;
    bool can(int commandId) const { return command_enabled(commandId, commandState()); }

    // --- files ---------------------------------------------------------------
    QString tempDir() const { return settings.installDir + QStringLiteral("temp/"); }
    QString defaultProject() const;
    // Start-up: crash-flag check and recovery, then the project to work on
    // (argPath when given, else the last or the default project).
    void startDocument(const QString &argPath = QString());
    // The open path of menus, recent files and dropped files.
    bool openDocument(const QString &path);
    // Reads the project file again (after an engine job); keeps the
    // document when the file is not a readable project.
    bool reload(const QString &path);
    // Writes table, brains and collision map; says so and changes nothing on failure.
    bool write(const QString &path);
    void commit(const QString &path);
    void restore(const QString &path);
    bool isReadOnly() const;
    bool beginEdit();
    // The exit sequence after the window closed: settings, the project file
    // back at its last committed state, temporary files, clean-exit mark.
    bool exitSequence();
    // The exit question: false = the user chose to stay (Cancel, or Save failed).
    bool closeQuestion();
    // New Project: the loader's default project (one default camera) with
    // its collision map written at path and opened.
    bool newProject(const QString &path);
    // "NAME: N elements", current after every command.
    QString statusText() const;

    // --- commands --------------------------------------------------------------
    bool openCommand();
    bool save();
    bool saveAs(const QString &newPath);
    bool loadResource();
    // Add Element: the kind's pre-made resource inserted as Load Resource
    // does, then its property dialog.
    bool addElement(int kind);
    bool insertResource(const QString &file);
    bool saveResource();
    bool cut();
    bool copy();
    bool paste();
    bool deleteSelected();
    bool rename(int row, const QString &text, bool cancelled = false);
    bool smartRename();
    bool switchStatus();
    bool group();
    bool saveRecordedTrackAs();
    bool brainHeaderCheck(int i);
    void toggleOption(unsigned bit) { settings.options ^= bit; }

    // Property dialog commands (false when nothing changed).
    bool numericEditor();
    bool aspect();
    bool sound();
    bool netSync();
    bool netUnsync();
    bool globalsSyncDialog();
    bool setBrainEditor();

    // Settings of Aspect, Sound and network synchronisation in the records.
    void setAspect(const QString &path);            // every selected element of the first one's type
    void setSound(const QString &path);             // every selected element
    void setSoundSettings(int i, int rate, int distance, bool once, int attenuation);
    void setNetSync(int i, int word, int machine);
    void clearNetSync();                            // every selected element
    QString globalsSync() const { return project.settings.value(2); }
    void setGlobalsSync(const QString &text);
    QString relativePath(const QString &path) const; // installation folder -> ".\"
    QString absolutePath(const QString &path) const; // ".\" or "./" -> installation folder

    // --- table operations --------------------------------------------------------
    void renumber(int from, int to);
    void move(int from, int to);
    void removeMarked(const QVector<int> &rows);
    void insertAt(int p, const QVector<ElementRecord> &records);
    int runImage(int row) const;

private:
    bool readProject(const QString &path, ProjectText &out, ParseResult &res, bool quiet);
    void take(const QString &path, ProjectText &&parsed, const ParseResult &res);
    QString newBrainPath();
    void deleteTemp(const QString &pattern);
    bool writeDefaultProject(const QString &path);

    bool middleGuard();
    void fillBuffer();
    void writeCrashFlag(const QString &value);
    void selectRows(const QVector<int> &rows);
};
