// main.cpp -- the editor's start-up: installation folder, single instance,
// settings, document and frame, the project argument, the About box.
#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/dialogs.h"
#include "app/frame_ui.h"
#include "app/mainframe.h"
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

    QString project, screenshot;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size())
            screenshot = args[++i];
        else if (project.isEmpty())
            project = args[i];
    }

    const QString install = QDir::currentPath() + QLatin1Char('/');
    QDir().mkpath(install + QStringLiteral("temp"));
    // One editor per installation: a second one leaves without a window.
    QLockFile lock(install + QStringLiteral("temp/editor.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 0;

    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
    EditorSettings settings = settings_read(install, screen.width(), screen.height());
    FrameUi ui;
    ui.unattended = !screenshot.isEmpty();
    CMyZelkoproDoc doc(settings, ui);
    EngineLauncher launcher(doc);
    CMainFrame frame(settings, doc, ui, launcher);

    doc.startDocument(project);
    frame.placeWindow();
    frame.show();
    frame.documentChanged();
    frame.addRecentFile(doc.path);

    if (!screenshot.isEmpty()) {
        QTimer::singleShot(500, &frame, [&] {
            frame.grab().save(screenshot);
            frame.close();
        });
        return app.exec();
    }
    AboutDialog about(&frame);
    about.exec();
    return app.exec();
}
