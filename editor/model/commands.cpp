// commands.cpp -- the command table and its enabling rules.
#include "model/commands.h"

#include "model/settings.h"

// Holds the editor's commands as static data and answers questions about them by id. The menu
// table, the menu titles and the toolbar order are constants that share the CommandId numbers, so
// a new command needs its row here and, where it belongs there, its id in the toolbar list and in
// the rules below. Whether a command is enabled or checked is worked out from the id and a
// CommandState passed in, without stored state, so the answers are as fresh as that snapshot.
const QVector<CommandInfo> &command_table()
{
    // Row order is menu order, and the fields follow CommandInfo: id, menu, text, keys, prompt,
    // tooltip. Separator rows fill in just the id and the menu they stand in. Delete leaves keys
    // empty and carries "Del" after a tab in its text, so the table yields no accelerator for it.
    static const QVector<CommandInfo> table = {
        {ID_FILE_NEW, "&File", "&New Project...", "Ctrl+N", "Create a new project with one camera", "New Project"},
        {ID_FILE_OPEN, "&File", "&Open...", "Ctrl+O", "Open an existing project", "Open"},
        {ID_FILE_SAVE, "&File", "&Save", "Ctrl+S", "Save current project", "Save"},
        {ID_FILE_SAVE_AS, "&File", "Save &As...", "Ctrl+Shift+S", "Save current project with a new name", "Save As"},
        {ID_SEPARATOR, "&File", "", "", "", ""},
        {ID_LOAD_RESOURCE, "&File", "&Load Resource", "Ctrl+L", "Load pre-made resource", "Load Resource"},
        {ID_SAVE_RESOURCE, "&File", "Sa&ve Resource", "Ctrl+Shift+A", "Save selected elements as a pre-made resource", "Save Resource"},
        {ID_SEPARATOR, "&File", "", "", "", ""},
        {ID_FILE_MRU, "&File", "Recent File", "", "Open this document", ""},
        {ID_SEPARATOR, "&File", "", "", "", ""},
        {ID_APP_EXIT, "&File", "E&xit", "Ctrl+Q", "Quit Zelko", "Exit"},
        {ID_EDIT_UNDO, "&Edit", "&Undo", "Ctrl+Z", "Undo the last change", "Undo"},
        {ID_EDIT_REDO, "&Edit", "&Redo", "Ctrl+Y;Ctrl+Shift+Z", "Redo the change undone last", "Redo"},
        {ID_SEPARATOR, "&Edit", "", "", "", ""},
        {ID_ADD_ELEMENT, "&Edit", "Add &Element", "", "Insert a new element of the chosen kind", "Add Element"},
        {ID_SEPARATOR, "&Edit", "", "", "", ""},
        {ID_EDIT_CUT, "&Edit", "C&ut", "Ctrl+X;Shift+Del", "Delete selected elements and put them to Cut/Copy buffer", "Cut"},
        {ID_EDIT_COPY, "&Edit", "&Copy", "Ctrl+C;Ctrl+Ins", "Copy selected elements to Cut/Copy buffer", "Copy"},
        {ID_EDIT_PASTE, "&Edit", "&Paste", "Ctrl+V;Shift+Ins", "Insert Cut/Copy buffer contents", "Paste"},
        {ID_SEPARATOR, "&Edit", "", "", "", ""},
        {ID_EDIT_DELETE, "&Edit", "&Delete\tDel", "", "Delete selected elements", "Delete"},
        {ID_EDIT_SELECT_ALL, "&Edit", "Select A&ll", "Ctrl+A", "Select every element", "Select All"},
        {ID_EDIT_RENAME, "&Edit", "&Rename", "F2", "Rename selected element", "Rename"},
        {ID_SMART_RENAME, "&Edit", "S&mart Rename", "Ctrl+R", "Smart rename selected elements", "Smart Rename"},
        {ID_SWITCH, "&Edit", "Switc&h", "Ctrl+H", "Switch initial status for selected elements", "Switch"},
        {ID_INFO, "&Edit", "&Info", "Ctrl+I", "Open Info panel for selected element", "Info"},
        {ID_GROUP, "&Edit", "&Group", "Ctrl+G", "Group selected elements", "Group"},
        {ID_SEPARATOR, "&Edit", "", "", "", ""},
        {ID_ASPECT, "&Edit", "&Aspect", "", "Set aspect component for selected elements", "Aspect"},
        {ID_SOUND, "&Edit", "&Sound", "", "Set .wav sound component for selected elements", "Sound"},
        {ID_DISPLAY_AREA, "&Edit", "Disp&lay Area", "", "Set active display area for selected elements", "Display Area"},
        {ID_SEPARATOR, "&Edit", "", "", "", ""},
        {ID_VIRTUAL_EDITOR, "&Edit", "Virtual &Editor", "Ctrl+E", "Enter Virtual Editor for selected element", "Virtual Editor"},
        {ID_NUMERIC_EDITOR, "&Edit", "&Numeric Editor", "Ctrl+Shift+N", "Enter Numeric Editor for selected element", "Numeric Editor"},
        {ID_BRAIN_EDITOR, "&Edit", "&Brain Editor", "Ctrl+B", "Enter Brain Editor for selected element", "Brain Editor"},
        {ID_NET_SYNC, "&Edit", "Network S&ync", "Ctrl+W", "Enter network synchronization panel for selected element", "Network Sync"},
        {ID_NET_UNSYNC, "&Edit", "Network &Un-sync", "", "Clear network synchronization settings for all selected elements", "Network Un-sync"},
        {ID_SEPARATOR, "&Edit", "", "", "", ""},
        {ID_COLLISION_MAP, "&Edit", "Collision &Map", "Ctrl+M", "Edit Collision Map", "Collision Map"},
        {ID_VIEW_TOOLBAR, "&View", "&Toolbar", "", "Show or hide the toolbar", "Toggle ToolBar"},
        {ID_TEST, "&Project", "&Test", "F5", "Test current project", "Test"},
        {ID_DEBUG, "&Project", "&Debug", "Shift+F5", "Test current project as a debug build", "Debug"},
        {ID_REPLAY, "&Project", "&Replay Last Test Run", "", "Play the recording of the last test run again", "Replay Last Test Run"},
        {ID_SEPARATOR, "&Project", "", "", "", ""},
        {ID_ENGINE_SETTINGS, "&Project", "En&gine Settings...", "", "Enter Engine Settings menu", "Engine Settings"},
        {ID_VISIBILITY_SETTINGS, "&Project", "V&isibility Settings...", "", "Enter Visibility Settings menu", "Visibility Settings"},
        {ID_COMPILER, "&Tools", "Compiler", "F7", "Start Compiler tool", "Compiler"},
        {ID_MODEL_EDITOR, "&Tools", "3D Model Editor", "", "Start 3D Model Editor tool", "3D Model Editor"},
        {ID_EXPLOSION, "&Tools", "Generate Explosion Animation", "", "Start Explosion Generator tool", "Explosion Generator"},
        {ID_PCX_RENAMER, "&Tools", "Rename .PCX Animation/List", "", "Start .PCX animation renamer tool", "Rename .PCX Animation/List"},
        {ID_SCANCODE_FINDER, "&Tools", "Scancode Finder", "", "Start Scancode Finder tool", "Scancode Finder"},
        {ID_SAVE_TRACK, "&Tools", "Save Recorded Track As", "", "Save Recorded Track As", "Save Recorded Track As"},
        {ID_SET_BRAIN_EDITOR, "&Options", "Set external Brain Editor...", "", "Set external Brain Editor", "Set external Brain Editor"},
        {ID_PRESERVE_GLOBALS, "&Options", "Preserve Global Variables", "", "Set/Reset Preserve Global Variables option", "Preserve global variables"},
        {ID_MIDDLE_ELEMENTS, "&Options", "Load/Paste Middle Elements", "", "Set/Reset  Load/Paste middle elements option", "Load/Paste middle elements"},
        {ID_RECORD_RUNS, "&Options", "Record Test Runs", "", "Set/Reset recording of test runs for Replay Last Test Run", "Record test runs"},
        {ID_GLOBALS_SYNC, "&Options", "Global Variables Synchronization", "", "Set/Reset Global Variables Synchronization option", "Global variables synchronization"},
        {ID_APP_ABOUT, "&Help", "&About Zelko...", "", "Display program information, version number and copyright", "About"},
        {ID_HELP, "&Help", "Help", "F1", "Help", "Help"},
    };
    // The table is built on the first call and lives until the program ends, so references and
    // pointers into it can be kept.
    return table;
}

// Searches linearly and returns the first match. Ids without a row, such as ID_CONTEXT_MENU or
// ID_NEXT_PANE, give nullptr, so callers must check. ID_SEPARATOR is shared by many rows and finds
// just the first separator of the File menu.
const CommandInfo *command_find(int id)
{
    // The loop variable has to stay a reference: the address returned must be that of the table
    // row, not of a local copy.
    for (const CommandInfo &c : command_table())
        if (c.id == id)
            return &c;
    return nullptr;
}

// The titles are spelled exactly like the menu field of the table rows, '&' included. A title
// changed in one place alone no longer matches its rows.
QStringList command_menus()
{
    return {QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"), QStringLiteral("&Project"),
            QStringLiteral("&Tools"), QStringLiteral("&Options"), QStringLiteral("&Help")};
}

QVector<int> command_toolbar()
{
    // Apart from the separators, each id here has a row in command_table(), where its tooltip is
    // found.
    return {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_EDIT_UNDO, ID_EDIT_REDO, ID_ADD_ELEMENT, ID_SEPARATOR, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
            ID_COLLISION_MAP, ID_SEPARATOR, ID_TEST, ID_SEPARATOR, ID_APP_ABOUT};
}

// Reads nothing but its arguments, so the same rule can serve a menu, a toolbar button or a check
// before running the command.
bool command_enabled(int id, const CommandState &s)
{
    switch (id) {
    // One selected row or more is enough, even for commands whose prompt speaks of a single
    // element: with three rows selected, Rename and Brain Editor stay enabled.
    case ID_EDIT_CUT: case ID_EDIT_COPY: case ID_EDIT_DELETE: case ID_INFO: case ID_NUMERIC_EDITOR:
    case ID_VIRTUAL_EDITOR: case ID_BRAIN_EDITOR: case ID_SAVE_RESOURCE: case ID_EDIT_RENAME:
    case ID_SWITCH: case ID_NET_SYNC: case ID_NET_UNSYNC: case ID_GROUP: case ID_SMART_RENAME:
    case ID_ASPECT: case ID_SOUND:
        return s.selected > 0;
    // Paste looks at the buffer and not at the selection, so it works with nothing selected.
    case ID_EDIT_PASTE:
        return s.bufferCount > 0;
    case ID_EDIT_UNDO:
        return s.canUndo;
    case ID_EDIT_REDO:
        return s.canRedo;
    case ID_EDIT_SELECT_ALL:
        return s.count > 0;
    // commandState() does not fill in replayExists; it keeps its default of false until a caller
    // sets it.
    case ID_REPLAY:
        return s.replayExists;
    // Save is grey while the project is at its last commit. Save As has no case here and stays
    // enabled.
    case ID_FILE_SAVE:
        return s.modifications != 0;
    case ID_DISPLAY_AREA:
        // Only the first selected row's type decides. Types 5 and 3 selected in that order enable
        // the command, 3 and 5 do not. The -1 that stands for no usable selection matches none of
        // the three.
        return s.selected > 0 && (s.firstSelectedType == 0 || s.firstSelectedType == 5 || s.firstSelectedType == 7);
    // Every id without a case is enabled, so a new command that needs a condition must be given a
    // case above.
    default:
        return true;
    }
}

// Tells which items carry a check mark at all; command_checked() then tells whether it is set.
// Global Variables Synchronization is left out although its prompt says Set/Reset, because its
// setting is a text and not an on/off bit.
bool command_checkable(int id)
{
    return id == ID_PRESERVE_GLOBALS || id == ID_MIDDLE_ELEMENTS || id == ID_VIEW_TOOLBAR || id == ID_RECORD_RUNS;
}

bool command_checked(int id, const CommandState &s)
{
    // The masked bit converts to bool, so any nonzero result counts as checked. toggleOption()
    // flips the same options word with XOR.
    if (id == ID_PRESERVE_GLOBALS)
        return s.options & OPT_PRESERVE_GLOBALS;
    if (id == ID_MIDDLE_ELEMENTS)
        return s.options & OPT_MIDDLE_INSERT;
    // This option has its own field in CommandState and is not a bit of the options word.
    if (id == ID_RECORD_RUNS)
        return s.recordRuns;
    // The toolbar item also ends here: it is checkable, but CommandState says nothing about the
    // toolbar's visibility.
    return false;
}
