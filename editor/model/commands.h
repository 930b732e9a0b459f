// commands.h -- the editor's command numbers, their menu texts, accelerators,
// prompts and tooltips, and the rules that enable, grey and check them.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

enum CommandId {
    ID_FILE_OPEN = 57601, ID_FILE_SAVE = 32811, ID_FILE_SAVE_AS = 57604,
    ID_LOAD_RESOURCE = 32784, ID_SAVE_RESOURCE = 32785, ID_FILE_MRU = 57616, ID_APP_EXIT = 57665,
    ID_EDIT_CUT = 57635, ID_EDIT_COPY = 57634, ID_EDIT_PASTE = 57637, ID_EDIT_DELETE = 32781,
    ID_EDIT_RENAME = 32783, ID_SMART_RENAME = 32806, ID_SWITCH = 32790, ID_INFO = 32778,
    ID_GROUP = 32805, ID_ASPECT = 32807, ID_SOUND = 32808, ID_DISPLAY_AREA = 32813,
    ID_VIRTUAL_EDITOR = 32774, ID_NUMERIC_EDITOR = 32775, ID_BRAIN_EDITOR = 32777,
    ID_NET_SYNC = 32803, ID_NET_UNSYNC = 32810, ID_COLLISION_MAP = 32772,
    ID_VIEW_TOOLBAR = 59392, ID_TEST = 32771, ID_ENGINE_SETTINGS = 32793,
    ID_VISIBILITY_SETTINGS = 32800, ID_COMPILER = 32779, ID_MODEL_EDITOR = 32794,
    ID_EXPLOSION = 32795, ID_PCX_RENAMER = 32796, ID_SCANCODE_FINDER = 32797,
    ID_SAVE_TRACK = 32798, ID_SET_BRAIN_EDITOR = 32799, ID_PRESERVE_GLOBALS = 32802,
    ID_MIDDLE_ELEMENTS = 32801, ID_GLOBALS_SYNC = 32804, ID_APP_ABOUT = 57664, ID_HELP = 57670,
    ID_CONTEXT_MENU = 32787, ID_NEXT_PANE = 57680, ID_PREV_PANE = 57681,
    // Commands beside the original set.
    ID_FILE_NEW = 57600, ID_EDIT_UNDO = 57643, ID_EDIT_REDO = 57644, ID_EDIT_SELECT_ALL = 57642,
    ID_ADD_ELEMENT = 32820, ID_DEBUG = 32821, ID_REPLAY = 32822, ID_RECORD_RUNS = 32823,
    ID_ADD_ELEMENT_FIRST = 32830,  // + index in the element library (element_library.h)
    ID_SEPARATOR = 0,
};

struct CommandInfo {
    int id;
    const char *menu;       // top-level menu title
    const char *text;       // item text with its '&' mnemonic
    const char *keys;       // accelerators, ';'-separated, in QKeySequence form
    const char *prompt;     // status-bar prompt
    const char *tooltip;    // toolbar tooltip
};

// Menu items in menu order; an entry with id ID_SEPARATOR is a separator.
const QVector<CommandInfo> &command_table();
const CommandInfo *command_find(int id);
// Top-level menu titles in menu-bar order.
QStringList command_menus();
// Toolbar buttons in order; ID_SEPARATOR is a separator.
QVector<int> command_toolbar();

// What the enabling rules look at.
struct CommandState {
    int selected = 0;          // selected list rows
    int firstSelectedType = -1;
    int bufferCount = 0;       // elements in the Cut/Copy buffer
    int modifications = 0;     // modification counter
    unsigned options = 0;      // options word
    int count = 0;             // elements in the table
    bool canUndo = false, canRedo = false;
    bool replayExists = false; // temp/lastrun.rep is there
    bool recordRuns = true;    // the "Record test runs" option
};

bool command_enabled(int id, const CommandState &s);
bool command_checkable(int id);
bool command_checked(int id, const CommandState &s);
