// mainframe.cpp -- menus, toolbar, status bar, command routing, recent
// files, dropped files, the window rectangle and the exit sequence.
#include "app/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/dialogs.h"
#include "app/frame_ui.h"
#include "app/icons.h"
#include "app/view.h"
#include "model/commands.h"
#include "model/document.h"
#include "model/element_library.h"
#include "model/launcher.h"

// Builds the main window around the document and turns user actions into document calls. Menu
// entries, shortcuts, toolbar buttons and the list view's command signal end in runCommand, which
// wraps changing commands in the history, runs them and then brings the window up to date. Menus
// and toolbar share QAction objects kept by command id, so one pass of updateCommands sets the
// state of both. Settings, document, prompts and launcher are references and must outlive the
// frame. Closing asks about saving first and runs the exit sequence once.
CMainFrame::CMainFrame(EditorSettings &s, CMyZelkoproDoc &d, FrameUi &u, EngineLauncher &l)
    : settings(s), doc(d), ui(u), launcher(l), profile(s.installDir)
{
    settings.recordRuns = profile.recordRuns();
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(icon_application());
    setAcceptDrops(true);
    listView = new CMyZelkoproView(doc, this);
    setCentralWidget(listView);
    // Menus come first: the toolbar reuses their actions and the Add Element submenu.
    buildMenus();
    buildToolbar();
    statusBar()->setObjectName(QStringLiteral("statusBar59393"));
    statusBar()->setSizeGripEnabled(true);
    // The one pane never stays empty: the idle text fills it.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &text) {
        // The call emits messageChanged again, this time with text, so it ends there. An empty
        // idle text is not passed on.
        if (text.isEmpty() && !doc.statusText().isEmpty())
            statusBar()->showMessage(doc.statusText());
    });
    connect(listView, &CMyZelkoproView::command, this, &CMainFrame::runCommand);
    connect(listView, &CMyZelkoproView::selectionChanged, this, &CMainFrame::updateCommands);
    connect(listView, &CMyZelkoproView::contextMenuAt, this, [this](QPoint at) {
        updateCommands();
        menu(1)->exec(at);
    });
    launcher.afterLaunch = [this] {
        raise();
        activateWindow();
    };
    // Set once the widgets exist, because from here on the document's notices reach this frame and
    // use them.
    ui.frame = this;
    updateCommands();
}

QMenu *CMainFrame::menu(int index) const { return menus.value(index); }

void CMainFrame::buildMenus()
{
    // Keyed by the full title including its '&', so the menu text of each command row must match a
    // title exactly; otherwise the lookup gives null and the calls on m fail.
    QHash<QString, QMenu *> byTitle;
    for (const QString &title : command_menus()) {
        QMenu *m = menuBar()->addMenu(title);
        m->setObjectName(QStringLiteral("menu") + QString(title).remove(QLatin1Char('&')));
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::updateCommands);
        menus.append(m);
        byTitle.insert(title, m);
    }
    fileMenu = menus.first();
    for (const CommandInfo &c : command_table()) {
        QMenu *m = byTitle.value(QString::fromLatin1(c.menu));
        if (c.id == ID_SEPARATOR) {
            m->addSeparator();
            continue;
        }
        // A submenu instead of one action. Kind k gets the id ID_ADD_ELEMENT_FIRST + k, and
        // runDocumentCommand subtracts the base again, so the third kind reaches addElement as 2.
        // The order of library_kinds() thus ties menu, ids and insertion together.
        if (c.id == ID_ADD_ELEMENT) {
            addMenu = m->addMenu(icon_list_image(8 + T_VISUAL), QString::fromLatin1(c.text));
            addMenu->setObjectName(QStringLiteral("menuAddElement"));
            addMenu->menuAction()->setStatusTip(QString::fromLatin1(c.prompt));
            const QVector<LibraryKind> &kinds = library_kinds();
            for (int k = 0; k < kinds.size(); ++k) {
                QAction *a = addMenu->addAction(QIcon(icon_list_image(8 + kinds[k].type)), QString::fromLatin1(kinds[k].text));
                a->setObjectName(QStringLiteral("command%1").arg(ID_ADD_ELEMENT_FIRST + k));
                a->setStatusTip(QStringLiteral("Insert a new element: ") + QString(QString::fromLatin1(kinds[k].text)).remove(QLatin1Char('&')));
                const int id = ID_ADD_ELEMENT_FIRST + k;
                connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
                actions.insert(id, a);
            }
            continue;
        }
        // Stands in for an empty list and marks the place where rebuildRecent inserts the files.
        // It is left out of actions, so updateCommands does not enable it.
        if (c.id == ID_FILE_MRU) {
            recentAnchor = m->addAction(QString::fromLatin1(c.text));
            recentAnchor->setEnabled(false);
            recentAnchor->setStatusTip(QString::fromLatin1(c.prompt));
            continue;
        }
        QAction *a = m->addAction(QString::fromLatin1(c.text));
        a->setObjectName(QStringLiteral("command%1").arg(c.id));
        a->setData(c.id);
        a->setStatusTip(QString::fromLatin1(c.prompt));
        a->setToolTip(QString::fromLatin1(c.tooltip));
        QList<QKeySequence> keys;
        // Semicolons separate several shortcuts: "Ctrl+Z;Alt+Backspace" would give two, and an
        // empty string gives none.
        for (const QString &k : QString::fromLatin1(c.keys).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            keys << QKeySequence(k);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        if (command_checkable(c.id))
            a->setCheckable(true);
        const int id = c.id;
        connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
        actions.insert(id, a);
    }
    // Next and previous pane: accepted, nothing to move between with one pane.
    auto *panes = new QAction(this);
    panes->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)});
    // A shortcut works only when its action belongs to a widget, and this one is in no menu.
    addAction(panes);
    rebuildRecent();
}

void CMainFrame::buildToolbar()
{
    tools = addToolBar(QStringLiteral("Standard"));
    tools->setObjectName(QStringLiteral("toolbar59392"));
    tools->setIconSize(QSize(16, 15));
    tools->setMovable(false);
    for (int id : command_toolbar()) {
        if (id == ID_SEPARATOR) {
            tools->addSeparator();
            continue;
        }
        if (id == ID_ADD_ELEMENT) {
            // A drop-down button with the element kinds.
            auto *button = new QToolButton(tools);
            button->setObjectName(QStringLiteral("toolAddElement"));
            button->setIcon(icon_toolbar(ID_ADD_ELEMENT));
            button->setToolTip(QStringLiteral("Add Element"));
            button->setMenu(addMenu);
            button->setPopupMode(QToolButton::InstantPopup);
            tools->addWidget(button);
            continue;
        }
        // The same object as in the menu, so enabled state, check mark and shortcuts are shared.
        // The id must have its own action from buildMenus, as a null pointer would be used on the
        // next line.
        QAction *a = actions.value(id);
        a->setIcon(icon_toolbar(id));
        tools->addAction(a);
    }
    QAction *toggle = actions.value(ID_VIEW_TOOLBAR);
    toggle->setChecked(true);
    // setChecked() does not emit triggered, so following the toolbar's visibility does not run the
    // command again.
    connect(tools, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
}

// Adds two facts to the document's own state: whether a replay file is on disk, looked up at each
// call, and the recording setting. The result decides which actions are enabled.
void CMainFrame::updateCommands()
{
    CommandState s = doc.commandState();
    s.replayExists = QFileInfo::exists(settings.installDir + QStringLiteral("temp/lastrun.rep"));
    s.recordRuns = settings.recordRuns;
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        it.value()->setEnabled(command_enabled(it.key(), s));
        // A click has already flipped a checkable action, so the mark is set again from the real
        // state. The toolbar command is left out because its mark follows visibilityChanged.
        if (it.key() == ID_PRESERVE_GLOBALS || it.key() == ID_MIDDLE_ELEMENTS || it.key() == ID_RECORD_RUNS)
            it.value()->setChecked(command_checked(it.key(), s));
    }
    if (QAction *u = actions.value(ID_EDIT_UNDO))
        u->setText(doc.history.stack.canUndo() ? QStringLiteral("&Undo ") + doc.history.stack.undoText() : QStringLiteral("&Undo"));
    if (QAction *r = actions.value(ID_EDIT_REDO))
        r->setText(doc.history.stack.canRedo() ? QStringLiteral("&Redo ") + doc.history.stack.redoText() : QStringLiteral("&Redo"));
    if (statusBar()->currentMessage().isEmpty() && !doc.statusText().isEmpty())
        statusBar()->showMessage(doc.statusText());
}

void CMainFrame::documentChanged()
{
    listView->refresh();
    setWindowTitle(QFileInfo(doc.path).fileName() + QStringLiteral(" - Zelko"));
    statusBar()->showMessage(doc.statusText());
    updateCommands();
}

void CMainFrame::placeWindow()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (!settings.rectFromFile) {
        // First start: a comfortable size, centred.
        const QSize size(std::min(900, avail.width() - 40), std::min(640, avail.height() - 40));
        resize(size);
        move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
        return;
    }
    move(settings.left, settings.top);
    // The minimum catches a tiny or reversed saved rectangle: 100 to 150 would be 50 wide and
    // becomes 200.
    resize(std::max(200, settings.right - settings.left), std::max(150, settings.bottom - settings.top));
}

void CMainFrame::captureRect()
{
    // Before the window is placed its geometry is no rectangle of the user's.
    if (!isVisible())
        return;
    const QRect r = frameGeometry();
    settings.left = r.left();
    settings.top = r.top();
    // Left plus width, not QRect::right(), which is one less: 100 and 900 give 1000, and the
    // subtraction in placeWindow gives 900 back.
    settings.right = r.left() + r.width();
    settings.bottom = r.top() + r.height();
}

QStringList CMainFrame::recentFiles() const { return profile.recentFiles(); }

void CMainFrame::addRecentFile(const QString &path)
{
    profile.addRecent(path);
    rebuildRecent();
}

void CMainFrame::rebuildRecent()
{
    // deleteLater and not delete: opening a recent file ends up here while the triggered signal of
    // one of these actions is still being handled.
    for (QAction *a : recentActions) {
        fileMenu->removeAction(a);
        a->deleteLater();
    }
    recentActions.clear();
    const QStringList files = recentFiles();
    recentAnchor->setVisible(files.isEmpty());
    for (int i = 0; i < files.size(); ++i) {
        auto *a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]), fileMenu);
        a->setStatusTip(QStringLiteral("Open this document"));
        a->setObjectName(QStringLiteral("recent%1").arg(i + 1));
        // The captured index stays right because addRecentFile rebuilds the actions after it
        // updates the list.
        connect(a, &QAction::triggered, this, [this, i] { openRecent(i); });
        fileMenu->insertAction(recentAnchor, a);
        recentActions.append(a);
    }
}

void CMainFrame::openRecent(int index)
{
    const QString path = recentFiles().value(index);
    if (path.isEmpty())
        return;
    // A project outside this installation and the folders chosen in it
    // (another installation's, say) is opened only when the user agrees.
    if (!profile.isChosen(path) &&
        !ui.question(QStringLiteral("This project lies outside this installation (%1):\n\n%2\n\n"
                                    "Its editor and engine files may belong to another installation. Open it anyway?")
                         .arg(QDir::toNativeSeparators(settings.installDir), path)))
        return;
    profile.addChosenFolder(QFileInfo(path).absolutePath());
    openPath(path);
}

void CMainFrame::openPath(const QString &path)
{
    // On failure the recent list and the last project stay as they are. The path stored is the
    // document's, not the argument.
    if (doc.openDocument(path)) {
        addRecentFile(doc.path);
        settings.lastProject = doc.path;
    }
}

// The listed commands run outside history.perform. Undo and Redo have to be among them, or walking
// the history would itself be handed to it as a new change. An id that is not listed counts as a
// change, so a new command that needs no undo step has to be added here.
bool CMainFrame::changesDocument(int id)
{
    switch (id) {
    case ID_FILE_NEW: case ID_FILE_OPEN: case ID_FILE_SAVE: case ID_FILE_SAVE_AS: case ID_SAVE_RESOURCE:
    case ID_EDIT_COPY: case ID_EDIT_UNDO: case ID_EDIT_REDO: case ID_EDIT_SELECT_ALL: case ID_EDIT_RENAME:
    case ID_SAVE_TRACK: case ID_PRESERVE_GLOBALS: case ID_MIDDLE_ELEMENTS: case ID_RECORD_RUNS:
    case ID_VIEW_TOOLBAR: case ID_APP_ABOUT: case ID_HELP: case ID_APP_EXIT: case ID_SET_BRAIN_EDITOR:
    case ID_COMPILER: case ID_MODEL_EDITOR: case ID_EXPLOSION: case ID_PCX_RENAMER: case ID_SCANCODE_FINDER:
    case ID_REPLAY:
        return false;
    default:
        return true;
    }
}

void CMainFrame::runCommand(int id)
{
    if (changesDocument(id)) {
        const CommandInfo *c = command_find(id);
        // Makes the label from the menu text: the shortcut part after a tab goes here, the '&' and
        // the dots below, so "Cu&t\tCtrl+X" would become "Cut".
        QString label = c ? QString::fromLatin1(c->text).section(QLatin1Char('\t'), 0, 0) : QString();
        if (id >= ID_ADD_ELEMENT_FIRST && id < ID_ADD_ELEMENT_FIRST + library_kinds().size())
            label = QStringLiteral("Add ") + QString::fromLatin1(library_kinds()[id - ID_ADD_ELEMENT_FIRST].text);
        label.remove(QLatin1Char('&'));
        label.remove(QStringLiteral("..."));
        doc.history.perform(label, [this, id] {
            runDocumentCommand(id);
            return true;
        });
    } else {
        runDocumentCommand(id);
    }
    // Rows, title and status bar current after every command; Rename has
    // only opened the in-place editor, which a refresh would close.
    if (id == ID_EDIT_RENAME)
        updateCommands();
    else
        documentChanged();
}

void CMainFrame::runDocumentCommand(int id)
{
    if (id >= ID_ADD_ELEMENT_FIRST && id < ID_ADD_ELEMENT_FIRST + library_kinds().size()) {
        doc.addElement(id - ID_ADD_ELEMENT_FIRST);
        return;
    }
    switch (id) {
    case ID_FILE_NEW: {
        QString p;
        // The document is called only when a path came back, and the profile and recent list are
        // touched only when it reports success.
        if (ui.askNewProject(settings.installDir + QStringLiteral("projects/"), p) && doc.newProject(p)) {
            profile.addChosenFolder(QFileInfo(doc.path).absolutePath());
            addRecentFile(doc.path);
            settings.lastProject = doc.path;
        }
        break;
    }
    case ID_FILE_OPEN:
        if (doc.openCommand()) {
            profile.addChosenFolder(QFileInfo(doc.path).absolutePath());
            addRecentFile(doc.path);
        }
        break;
    case ID_FILE_SAVE: doc.save(); break;
    case ID_FILE_SAVE_AS: {
        const QString p = ui.saveFileName(QStringLiteral("Zelko project files (*.prj)"), QStringLiteral("prj"), doc.path);
        if (!p.isEmpty() && doc.saveAs(p)) {
            profile.addChosenFolder(QFileInfo(doc.path).absolutePath());
            addRecentFile(doc.path);
            // Reached only after a successful save; on Cancel or failure this mark is not set.
            doc.history.markClean();
        }
        break;
    }
    case ID_LOAD_RESOURCE: doc.loadResource(); break;
    case ID_SAVE_RESOURCE: doc.saveResource(); break;
    case ID_EDIT_UNDO: doc.history.undo(); break;
    case ID_EDIT_REDO: doc.history.redo(); break;
    case ID_EDIT_SELECT_ALL: {
        doc.sel.rows.clear();
        for (int i = 0; i < doc.count(); ++i)
            doc.sel.rows.append(i);
        // The mark goes to the first row, or to -1 in an empty document: three elements give rows
        // 0, 1, 2 and mark 0.
        doc.sel.mark = doc.count() > 0 ? 0 : -1;
        break;
    }
    case ID_EDIT_CUT: doc.cut(); break;
    case ID_EDIT_COPY: doc.copy(); break;
    case ID_EDIT_PASTE: doc.paste(); break;
    case ID_EDIT_DELETE: doc.deleteSelected(); break;
    case ID_EDIT_RENAME: listView->beginRename(); break;
    case ID_SMART_RENAME: doc.smartRename(); break;
    case ID_SWITCH: doc.switchStatus(); break;
    case ID_GROUP: doc.group(); break;
    case ID_SAVE_TRACK: doc.saveRecordedTrackAs(); break;
    case ID_PRESERVE_GLOBALS: doc.toggleOption(OPT_PRESERVE_GLOBALS); break;
    case ID_MIDDLE_ELEMENTS: doc.toggleOption(OPT_MIDDLE_INSERT); break;
    case ID_RECORD_RUNS:
        // Both copies change: settings drives the check mark, and the profile is where the
        // constructor reads the value from.
        settings.recordRuns = !settings.recordRuns;
        profile.setRecordRuns(settings.recordRuns);
        break;
    case ID_VIEW_TOOLBAR: tools->setVisible(!tools->isVisible()); break;
    case ID_APP_ABOUT: {
        AboutDialog about(this);
        about.exec();
        break;
    }
    case ID_HELP: {
        const QString help = settings.installDir + QStringLiteral("help.htm");
        if (!QFileInfo::exists(help))
            ui.message(QStringLiteral("The help file %1 is missing.").arg(help));
        else if (!ui.unattended)
            QDesktopServices::openUrl(QUrl::fromLocalFile(help));  // the desktop's browser
        break;
    }
    case ID_APP_EXIT: close(); break;
    default:
        // The result of dialogs_run is dropped, so an id that neither the launcher test nor the
        // dialogs recognise has no effect.
        if (launcher_job(id) || id == ID_REPLAY)
            launcher.run(id);
        else
            dialogs_run(id, doc, this);
        break;
    }
}

void CMainFrame::closeEvent(QCloseEvent *ev)
{
    // Once the exit sequence has run, a further close event is accepted without asking or running
    // it again.
    if (!exitDone) {
        // Save / Don't Save / Cancel; Cancel keeps the editor open as it is.
        if (!doc.closeQuestion()) {
            documentChanged();
            ev->ignore();
            return;
        }
        // Taken while the window is still visible, as captureRect ignores a hidden one.
        captureRect();
        doc.exitSequence();
        exitDone = true;
    }
    ev->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *ev)
{
    // Without this acceptance Qt delivers no drop. Whether the URL is a local file is checked only
    // in openDropped.
    if (ev->mimeData()->hasUrls())
        ev->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *ev)
{
    openDropped(ev->mimeData());
    ev->acceptProposedAction();
}

void CMainFrame::openDropped(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    // Only the first URL counts; further files are ignored, and so is a first URL that is not a
    // local file.
    if (!urls.isEmpty() && urls.first().isLocalFile())
        openPath(urls.first().toLocalFile());
}
