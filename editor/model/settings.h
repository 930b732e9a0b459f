// settings.h -- the editor's temp/settings.ini (ten lines) and the values
// the editor shares for as long as it runs.
#pragma once

#include <QString>

enum OptionBit : unsigned {
    OPT_MIDDLE_INSERT = 1,     // load and paste into the middle of a resource run
    OPT_PRESERVE_GLOBALS = 2,  // keep the engine's globals file between test runs
};

struct EditorSettings {
    QString installDir;        // installation folder, ends with '/'
    QString projectPath;       // line 1
    int left = 0, top = 0, right = 0, bottom = 0;  // lines 2-5, screen pixels
    unsigned options = 0;      // line 6; unknown bits are written back
    QString brainEditor;       // line 7: external brain editor program
    QString brainEditorArgs;   // line 8: its command-line template
    QString lastResource;      // line 9
    QString lastTrack;         // line 10
    QString lastProject;       // where the Open dialog starts; not a line of its own
    bool rectFromFile = false; // lines 2-5 were there (not a first start)
    // Kept in the installation's zelko.ini (profile.h), not in these lines.
    bool recordRuns = true;    // test runs are recorded for Replay Last Test Run
};

// Reads the file; a missing file or missing lines take their defaults.
// The rectangle rules are applied for the given screen size.
EditorSettings settings_read(const QString &installDir, int screenW, int screenH);
// Writes all ten lines; returns false when the file cannot be written.
bool settings_write(const EditorSettings &s);
// The window rectangle rules, in order.
void settings_fix_rect(EditorSettings &s, int screenW, int screenH);
QString settings_path(const QString &installDir);
// Turns an absolute or relative user path into a path with '/' separators.
QString settings_native(const QString &path);
