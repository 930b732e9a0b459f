// mainframe.h -- CMainFrame: the main window with menu bar, accelerators,
// toolbar, one-pane status bar and the list view; it routes every command
// to the document, the engine launcher or the property dialogs.
#pragma once

#include <QHash>
#include <QMainWindow>

#include "model/profile.h"

class QAction;
class QMimeData;
class QMenu;
class QToolBar;
class CMyZelkoproDoc;
class CMyZelkoproView;
class EngineLauncher;
class FrameUi;
struct EditorSettings;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(EditorSettings &settings, CMyZelkoproDoc &doc, FrameUi &ui, EngineLauncher &launcher);

    QAction *action(int id) const { return actions.value(id); }
    QMenu *menu(int index) const;  // top-level pop-ups in menu-bar order
    CMyZelkoproView *view() const { return listView; }
    QToolBar *toolbar() const { return tools; }

    void runCommand(int id);
    void updateCommands();
    void documentChanged();
    // Places the window at the settings rectangle.
    void placeWindow();
    void captureRect();
    void addRecentFile(const QString &path);
    QStringList recentFiles() const;
    void openRecent(int index);
    InstallProfile &installProfile() { return profile; }
    QMenu *addElementMenu() const { return addMenu; }
    // Opens the first local file of dropped data as a project.
    void openDropped(const QMimeData *data);
    // Ends without the exit sequence questions asking anything (tests).
    bool exitDone = false;

protected:
    void closeEvent(QCloseEvent *ev) override;
    void dragEnterEvent(QDragEnterEvent *ev) override;
    void dropEvent(QDropEvent *ev) override;

private:
    EditorSettings &settings;
    CMyZelkoproDoc &doc;
    FrameUi &ui;
    EngineLauncher &launcher;
    CMyZelkoproView *listView;
    QToolBar *tools;
    QHash<int, QAction *> actions;
    QList<QMenu *> menus;
    QMenu *fileMenu = nullptr;
    QList<QAction *> recentActions;
    QAction *recentAnchor = nullptr;
    QMenu *addMenu = nullptr;
    InstallProfile profile;

    void buildMenus();
    void buildToolbar();
    void rebuildRecent();
    void openPath(const QString &path);
    void runDocumentCommand(int id);
    // Whether command id may change the document (an undo step is recorded).
    static bool changesDocument(int id);
};
