// mainframe.cpp -- menus, toolbar, status bar, command routing, recent
// files, dropped files, the window rectangle and the exit sequence.
#include "app/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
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
#include "model/launcher.h"

namespace {
constexpr int RECENT_COUNT = 16;
QSettings profile() { return QSettings(QStringLiteral("Zelko"), QStringLiteral("Zelko")); }
} // namespace

CMainFrame::CMainFrame(EditorSettings &s, CMyZelkoproDoc &d, FrameUi &u, EngineLauncher &l)
    : settings(s), doc(d), ui(u), launcher(l)
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(icon_application());
    setAcceptDrops(true);
    listView = new CMyZelkoproView(doc, this);
    setCentralWidget(listView);
    buildMenus();
    buildToolbar();
    statusBar()->setObjectName(QStringLiteral("statusBar59393"));
    statusBar()->setSizeGripEnabled(true);
    // The one pane never stays empty: the idle text fills it.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &text) {
        if (text.isEmpty() && !doc.idleStatus.isEmpty())
            statusBar()->showMessage(doc.idleStatus);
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
    ui.frame = this;
    updateCommands();
}

QMenu *CMainFrame::menu(int index) const { return menus.value(index); }

void CMainFrame::buildMenus()
{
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
        QAction *a = actions.value(id);
        a->setIcon(icon_toolbar(id));
        tools->addAction(a);
    }
    QAction *toggle = actions.value(ID_VIEW_TOOLBAR);
    toggle->setChecked(true);
    connect(tools, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
}

void CMainFrame::updateCommands()
{
    const CommandState s = doc.commandState();
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        it.value()->setEnabled(command_enabled(it.key(), s));
        if (it.key() == ID_PRESERVE_GLOBALS || it.key() == ID_MIDDLE_ELEMENTS)
            it.value()->setChecked(command_checked(it.key(), s));
    }
    if (statusBar()->currentMessage().isEmpty() && !doc.idleStatus.isEmpty())
        statusBar()->showMessage(doc.idleStatus);
}

void CMainFrame::documentChanged()
{
    listView->refresh();
    setWindowTitle(QFileInfo(doc.path).fileName() + QStringLiteral(" - Zelko"));
    statusBar()->showMessage(doc.idleStatus);
    updateCommands();
}

void CMainFrame::placeWindow()
{
    move(settings.left, settings.top);
    resize(std::max(200, settings.right - settings.left), std::max(150, settings.bottom - settings.top));
}

void CMainFrame::captureRect()
{
    const QRect r = frameGeometry();
    settings.left = r.left();
    settings.top = r.top();
    settings.right = r.left() + r.width();
    settings.bottom = r.top() + r.height();
}

QStringList CMainFrame::recentFiles() const
{
    QSettings p = profile();
    QStringList files;
    for (int i = 1; i <= RECENT_COUNT; ++i) {
        const QString f = p.value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
        if (!f.isEmpty())
            files << f;
    }
    return files;
}

void CMainFrame::addRecentFile(const QString &path)
{
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    QSettings p = profile();
    for (int i = 1; i <= RECENT_COUNT; ++i)
        p.setValue(QStringLiteral("Recent File List/File%1").arg(i), files.value(i - 1));
    rebuildRecent();
}

void CMainFrame::rebuildRecent()
{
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
        connect(a, &QAction::triggered, this, [this, i] { openRecent(i); });
        fileMenu->insertAction(recentAnchor, a);
        recentActions.append(a);
    }
}

void CMainFrame::openRecent(int index)
{
    const QString path = recentFiles().value(index);
    if (!path.isEmpty())
        openPath(path);
}

void CMainFrame::openPath(const QString &path)
{
    if (doc.openDocument(path)) {
        addRecentFile(doc.path);
        settings.lastProject = doc.path;
    }
}

void CMainFrame::runCommand(int id)
{
    switch (id) {
    case ID_FILE_OPEN:
        if (doc.openCommand())
            addRecentFile(doc.path);
        break;
    case ID_FILE_SAVE: doc.save(); break;
    case ID_FILE_SAVE_AS: {
        const QString p = ui.saveFileName(QStringLiteral("Zelko project files (*.prj)"), QStringLiteral("prj"), doc.path);
        if (!p.isEmpty() && doc.saveAs(p))
            addRecentFile(doc.path);
        break;
    }
    case ID_LOAD_RESOURCE: doc.loadResource(); break;
    case ID_SAVE_RESOURCE: doc.saveResource(); break;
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
    case ID_VIEW_TOOLBAR: tools->setVisible(!tools->isVisible()); break;
    case ID_APP_ABOUT: {
        AboutDialog about(this);
        about.exec();
        break;
    }
    case ID_HELP:
        QDesktopServices::openUrl(QUrl::fromLocalFile(settings.installDir + QStringLiteral("help.htm")));
        break;
    case ID_APP_EXIT: close(); break;
    default:
        if (launcher_job(id))
            launcher.run(id);
        else
            dialogs_run(id, doc, this);
        break;
    }
    updateCommands();
}

void CMainFrame::closeEvent(QCloseEvent *ev)
{
    if (!exitDone) {
        captureRect();
        if (!doc.exitSequence()) {
            ev->ignore();
            return;
        }
        exitDone = true;
    }
    ev->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *ev)
{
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
    if (!urls.isEmpty() && urls.first().isLocalFile())
        openPath(urls.first().toLocalFile());
}
