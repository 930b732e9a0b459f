// main.cpp -- the editor's start-up: installation folder, single instance,
// settings, document and frame, the project argument, the About box.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableWidget>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/dialogs.h"
#include "app/frame_ui.h"
#include "app/mainframe.h"
#include "app/view.h"
#include "model/commands.h"
#include "model/document.h"
#include "model/launcher.h"
#include "model/settings.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "zelko: no display to open the editor on (DISPLAY is not set).\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelko"));
    QApplication::setApplicationName(QStringLiteral("Zelko"));

    QString project, screenshot, show;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size())
            screenshot = args[++i];
        else if (args[i] == QLatin1String("--show") && i + 1 < args.size())
            show = args[++i];
        else if (project.isEmpty())
            project = args[i];
    }

    const QString install = QDir::currentPath() + QLatin1Char('/');
    QDir().mkpath(install + QStringLiteral("temp"));
    // One editor per installation: a second one asks the running one to
    // come to the front (through a request file it watches) and says so.
    QLockFile lock(install + QStringLiteral("temp/editor.lock"));
    lock.setStaleLockTime(0);
    const QString raise = install + QStringLiteral("temp/editor.raise");
    if (!lock.tryLock(0)) {
        QFile req(raise);
        if (req.open(QIODevice::WriteOnly))
            req.write("raise\r\n");
        req.close();
        const QString text = QStringLiteral("Zelko is already running in this installation (%1).\n"
                                            "Its window was brought to the front.").arg(QDir::toNativeSeparators(install));
        std::fprintf(stderr, "zelko: %s\n", qPrintable(text));
        if (QGuiApplication::platformName() != QLatin1String("offscreen") && screenshot.isEmpty())
            QMessageBox::information(nullptr, QStringLiteral("Zelko"), text);
        return 3;
    }
    QFile::remove(raise);

    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
    EditorSettings settings = settings_read(install, screen.width(), screen.height());
    FrameUi ui;
    ui.unattended = !screenshot.isEmpty();
    CMyZelkoproDoc doc(settings, ui);
    EngineLauncher launcher(doc);
    CMainFrame frame(settings, doc, ui, launcher);

    // The window is placed and shown before the project loads, so the
    // loader's capture of the rectangle takes the restored one.
    frame.placeWindow();
    frame.show();
    doc.startDocument(project);
    frame.documentChanged();
    frame.addRecentFile(doc.path);
    QFileSystemWatcher watcher({install + QStringLiteral("temp")});
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &frame, [&frame, raise] {
        if (!QFile::remove(raise))
            return;
        frame.showNormal();
        frame.raise();
        frame.activateWindow();
    });

    if (!screenshot.isEmpty()) {
        // --show opens what the picture is of: the Add Element menu, the
        // Edit menu after a change (Undo), or the New Project dialog. The
        // whole screen is grabbed then, so menus and dialogs are in it.
        NewProjectDialog newProject(&frame, install + QStringLiteral("projects/"));
        QTimer::singleShot(300, &frame, [&] {
            QMenu *edit = frame.menu(1);
            if (show == QLatin1String("undo")) {
                frame.view()->list()->selectRow(0);
                frame.runCommand(ID_SWITCH);
            }
            if (show == QLatin1String("add-element") || show == QLatin1String("undo")) {
                edit->popup(frame.mapToGlobal(QPoint(60, frame.menuBar()->height())));
                if (show == QLatin1String("add-element"))
                    edit->setActiveAction(frame.addElementMenu()->menuAction());
            } else if (show == QLatin1String("new-project")) {
                newProject.move(frame.geometry().center() - QPoint(230, 80));
                newProject.show();
            }
        });
        QTimer::singleShot(show.isEmpty() ? 500 : 1500, &frame, [&] {
            if (show.isEmpty()) {
                frame.grab().save(screenshot);
            } else {
                const QRect r = frame.frameGeometry().united(QRect(frame.pos(), QSize(760, 560)));
                QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(screenshot);
            }
            newProject.close();
            doc.history.clear();  // a change made for the picture is not kept
            frame.close();
        });
        return app.exec();
    }
    AboutDialog about(&frame);
    about.exec();
    return app.exec();
}
