// test_launcher.cpp -- the engine jobs against stand-in engine programs: a
// shell script named engine.dll that records what it was given and changes
// the project the way the engine's tools do, and a purpose-built child that
// exits, crashes, sleeps or hands over to another program.
#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixture.h"
#include "model/launcher.h"
#include "model/profile.h"
#include "model/safe_write.h"

namespace {

const char *FAKE_ENGINE = R"(#!/bin/sh
echo "$*" > temp/seen_args.txt
cp runmode.ini temp/seen_runmode.ini
[ -f netmode.ini ] && cp netmode.ini temp/seen_netmode.ini
proj=$(sed -n 1p runmode.ini | tr -d '\r')
mode=$(sed -n 2p runmode.ini | tr -d '\r')
case "$mode" in
  1) [ -f temp/ok_next ] && echo 1 > temp/wasok.dat
     case " $* " in *" --debug "*) [ -f temp/err_next ] && printf '2 7 Unknown symbol '"'"'x'"'"'!\r\n' > temp/brainerr.dat ;; esac ;;
  2) sed -i 's/^E1|/Renamed|/' "$proj" ;;
  14) sed -i '3s#0/0/639/479#10/20/300/400#' "$proj" ;;
esac
exit 0
)";

const char *FAKE_EDITOR = R"(#!/bin/sh
echo "$@" > "$(dirname "$0")/temp/editor_args.txt"
printf 'userint lives=3\r\n' >> "$2"
)";

void write_program(const QString &path, const char *text)
{
    fx_write(path, text);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

struct LaunchFixture : DocFixture {
    EngineLauncher launcher{doc};
    QString project;
    LaunchFixture()
    {
        write_program(inst.file("engine.dll"), FAKE_ENGINE);
        project = openProject("projects/a/a.prj",
                              fx_project({fx_record("Cam", 0), fx_record("E1", 5), fx_record("V", 11),
                                          fx_record("S", 5)},
                                         {"", "", "", ""}));
    }
    QStringList runmode() const
    {
        return QString::fromLatin1(fx_read(inst.file("temp/seen_runmode.ini"))).split("\r\n");
    }
};

} // namespace

TEST(Launcher, TestRunHandshakeFiles)
{
    struct Case {
        const char *what;
        unsigned options;
        int netWord;
        QString globalsSync;
        bool engineOk;
        bool globalsKept, netmode, crashMessage;
    } cases[] = {
        {"plain run that crashes", 0, 136, "", false, false, false, true},
        {"clean run keeps globals when asked", OPT_PRESERVE_GLOBALS, 136, "", true, true, false, false},
        {"only smoothness bits: no network", 0, 0xCC, "", true, false, false, false},
        {"a synchronised position", 0, 0x2 | 0x88, "", true, false, true, false},
        {"synchronised globals", 0, 136, "4,5(2)", true, false, true, false},
    };
    for (const Case &c : cases) {
        LaunchFixture f;
        f.settings.options = c.options;
        f.doc.element(1).setIntField(F_NET_SYNC, c.netWord);
        f.doc.setGlobalsSync(c.globalsSync);
        fx_write(f.inst.file("temp/globals.dat"), "1\r\n");
        fx_write(f.inst.file("temp/wasok.dat"), "stale\r\n");
        if (c.engineOk)
            fx_write(f.inst.file("temp/ok_next"), "");
        ASSERT_TRUE(f.launcher.run(ID_TEST)) << c.what;
        EXPECT_EQ(f.runmode(), (QStringList{f.project, "1", "0", "0", "0", ""})) << c.what;
        EXPECT_EQ(QFile::exists(f.inst.file("temp/globals.dat")), c.globalsKept) << c.what;
        EXPECT_EQ(QFile::exists(f.inst.file("temp/seen_netmode.ini")), c.netmode) << c.what;
        EXPECT_FALSE(QFile::exists(f.inst.file("netmode.ini"))) << c.what;
        EXPECT_EQ(f.ui.messages.join("|").contains("The project crashed during execution!"), c.crashMessage)
            << c.what;
        EXPECT_EQ(f.doc.modifications, 0) << c.what;  // a test run is not an edit
    }
}

TEST(Launcher, ToolJobsWriteReloadOrLeaveTheProject)
{
    LaunchFixture f;
    // The collision map job writes the project, and the reload brings back the engine's change.
    f.select({1});
    ASSERT_TRUE(f.run([&] { return f.launcher.run(ID_COLLISION_MAP); }));
    EXPECT_EQ(f.runmode().mid(0, 3), (QStringList{f.project, "2", "0"}));
    EXPECT_EQ(f.doc.element(1).name(), "Renamed");
    EXPECT_EQ(f.doc.modifications, 1);
    // The project as the engine tool saved it is one undo step.
    f.doc.history.undo();
    EXPECT_NE(f.doc.element(1).name(), "Renamed");
    f.doc.history.redo();
    EXPECT_EQ(f.doc.element(1).name(), "Renamed");

    // The Compiler works on the file as it was last written.
    f.doc.rename(2, "Unsaved");
    const QByteArray before = fx_read(f.project);
    ASSERT_TRUE(f.launcher.run(ID_COMPILER));
    EXPECT_EQ(f.runmode()[1], "6");
    EXPECT_EQ(fx_read(f.project), before);
    EXPECT_EQ(f.doc.element(2).name(), "Unsaved");

    // Display Area: the first selected element's area goes to the later
    // selected cameras, sprites and backgrounds after the reload.
    f.select({0, 1, 2, 3});
    ASSERT_TRUE(f.launcher.run(ID_DISPLAY_AREA));
    EXPECT_EQ(f.runmode().mid(1, 2), (QStringList{"14", "0"}));
    EXPECT_EQ(f.doc.element(0).field(F_TYPE_SETTINGS), "10/20/300/400");
    EXPECT_EQ(f.doc.element(1).field(F_TYPE_SETTINGS), "10/20/300/400");
    EXPECT_EQ(f.doc.element(2).field(F_TYPE_SETTINGS), "0/0/639/479");  // a 3D visual
    EXPECT_EQ(f.doc.element(3).field(F_TYPE_SETTINGS), "10/20/300/400");

    // Jobs on an element need one; a missing engine is reported.
    f.select({});
    EXPECT_FALSE(f.launcher.run(ID_INFO));
    QFile::remove(f.inst.file("engine.dll"));
    EXPECT_FALSE(f.launcher.run(ID_SCANCODE_FINDER));
    EXPECT_TRUE(f.ui.last().startsWith("Unable to start the engine:"));
}

TEST(Launcher, ExternalBrainEditorThenHeaderCheck)
{
    LaunchFixture f;
    write_program(f.inst.file("myeditor"), FAKE_EDITOR);
    f.settings.brainEditor = f.inst.file("myeditor");
    f.settings.brainEditorArgs = "-x ? /a /b";
    f.select({2});
    ASSERT_TRUE(f.launcher.run(ID_BRAIN_EDITOR));
    const QString brain = f.doc.element(2).field(F_BRAIN);
    EXPECT_EQ(QString::fromLatin1(fx_read(f.inst.file("temp/editor_args.txt"))).trimmed(),
              "-x " + brain + " /a /b");
    EXPECT_EQ(fx_read(brain), "userint lives=3\r\n");
    EXPECT_EQ(f.doc.element(2).field(F_PARAMS), "1/2/3/1020");
    EXPECT_TRUE(f.ui.last().startsWith("A brain's header modification has occurred"));
    EXPECT_FALSE(QFile::exists(f.inst.file("temp/seen_runmode.ini")));  // the engine was not started

    // Without an external editor the engine's brain editor runs (mode 13).
    f.settings.brainEditor.clear();
    ASSERT_TRUE(f.launcher.run(ID_BRAIN_EDITOR));
    EXPECT_EQ(f.runmode().mid(1, 2), (QStringList{"13", "2"}));
}

namespace {

// The stand-in child program as the installation folder's engine.
struct ChildFixture : LaunchFixture {
    ChildFixture()
    {
        QFile::remove(inst.file("engine.dll"));
        QFile::copy(ZELKO_EDITOR_CHILD, inst.file("engine.dll"));
        QFile::setPermissions(inst.file("engine.dll"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void behave(const char *what) { fx_write(inst.file("child.txt"), what); }
    bool launchEngine(int waitMode) { return launcher.launch(inst.file("engine.dll"), {}, waitMode); }
    // Lets a lingering program finish before the folder goes away.
    void awaitLinger()
    {
        for (int k = 0; k < 100 && !QFile::exists(inst.file("temp/linger_done")); ++k)
            QThread::msleep(50);
    }
};

} // namespace

TEST(Launcher, ChildStartWaitAndHandOver)
{
    struct Case {
        const char *what;
        int waitMode;
        bool lingerDoneOnReturn;  // the launch waited for the program handed over to
        bool found;
    } cases[] = {
        {"exit 3", 0, false, false},
        {"exit 3", 1, false, false},
        {"sleep 500", 1, false, false},
        {"crash", 1, false, false},
        {"handover 1600", 1, true, true},
        {"handover 1600", 0, false, false},
    };
    for (const Case &c : cases) {
        ChildFixture f;
        f.behave(c.what);
        const QString editorDir = QDir::currentPath();
        ASSERT_TRUE(f.launchEngine(c.waitMode)) << c.what;
        EXPECT_EQ(QFile::exists(f.inst.file("temp/linger_done")), c.lingerDoneOnReturn) << c.what << c.waitMode;
        EXPECT_EQ(f.launcher.foundProcess != 0, c.found) << c.what << c.waitMode;
        // Started in the installation folder with no arguments; the editor's folder is kept.
        const QStringList seen = QString::fromLatin1(fx_read(f.inst.file("temp/child_seen.txt"))).split('\n');
        EXPECT_EQ(QDir(seen.value(0)).canonicalPath(), QDir(f.inst.root).canonicalPath()) << c.what;
        EXPECT_EQ(seen.value(1), "0") << c.what;
        EXPECT_EQ(QDir::currentPath(), editorDir) << c.what;
        if (QByteArray(c.what).startsWith("handover"))
            f.awaitLinger();
    }
}

TEST(Launcher, TestRunCrashMessageFromTheChild)
{
    struct Case {
        const char *what;
        bool crashMessage;
    } cases[] = {{"crash", true}, {"exit 0", true}, {"exit 1", true}, {"ok", false}};
    for (const Case &c : cases) {
        ChildFixture f;
        f.behave(c.what);
        ASSERT_TRUE(f.launcher.run(ID_TEST)) << c.what;
        EXPECT_EQ(f.ui.messages.contains("The project crashed during execution!\n\nPlease, see troubleshooting "
                                         "documentation for help on finding the reason of that."),
                  c.crashMessage)
            << c.what;
        // The project stays as written before the run.
        ProjectText written;
        project_parse(fx_read(f.project), false, written);
        EXPECT_EQ(written.elements.size(), 4) << c.what;
    }
}

TEST(Launcher, InputWhileWaitingHasNoEffect)
{
    ChildFixture f;
    QLineEdit edit;
    edit.show();
    auto type_a = [&edit] {
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    };
    // Without a launch the key reaches the box.
    type_a();
    QCoreApplication::processEvents();
    ASSERT_EQ(edit.text(), "a");
    edit.clear();

    f.behave("sleep 600");
    bool timerRan = false;
    QTimer::singleShot(100, [&] {
        timerRan = true;  // events other than input are still handled
        type_a();
    });
    ASSERT_TRUE(f.launchEngine(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(edit.text(), "");
}

TEST(Launcher, FailedWritesBeforeATestRunLeaveNoNetworkMarker)
{
    LaunchFixture f;
    f.doc.element(1).setIntField(F_NET_SYNC, 0x2);
    fx_write(f.inst.file("temp/ok_next"), "");
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 50);
        f.ui.messages.clear();
        QFile::remove(f.inst.file("temp/seen_runmode.ini"));
        QFile::remove(f.inst.file("runmode.ini"));
        safe_write_fail_at(n);
        const bool ran = f.launcher.run(ID_TEST);
        safe_write_fail_at(0);
        EXPECT_FALSE(QFile::exists(f.inst.file("netmode.ini"))) << n;
        if (!ran) {
            EXPECT_FALSE(QFile::exists(f.inst.file("temp/seen_runmode.ini"))) << n;  // the engine did not run
            continue;
        }
        EXPECT_TRUE(QFile::exists(f.inst.file("temp/seen_runmode.ini"))) << n;
        if (QFile::exists(f.inst.file("temp/seen_netmode.ini")))
            break;  // every write succeeded
    }
}

TEST(Launcher, DebugReplayAndRecordingArguments)
{
    struct Case {
        int command;
        bool record;
        const char *args;
    } cases[] = {
        {ID_TEST, true, ""}, {ID_TEST, false, "--no-record"},
        {ID_DEBUG, true, "--debug"}, {ID_DEBUG, false, "--no-record --debug"},
    };
    for (const Case &c : cases) {
        LaunchFixture f;
        f.settings.recordRuns = c.record;
        fx_write(f.inst.file("temp/ok_next"), "");
        ASSERT_TRUE(f.launcher.run(c.command));
        EXPECT_EQ(QString::fromLatin1(fx_read(f.inst.file("temp/seen_args.txt"))).trimmed(), c.args) << c.command;
        EXPECT_EQ(f.runmode().value(1), "1");  // a test run either way
        EXPECT_TRUE(f.ui.messages.isEmpty()) << c.command;
    }
    // Replay Last Test Run: only with a recording, then the engine replays it in a window.
    LaunchFixture f;
    EXPECT_FALSE(f.launcher.run(ID_REPLAY));
    EXPECT_TRUE(f.ui.last().startsWith("There is no recorded test run to replay yet."));
    EXPECT_FALSE(QFile::exists(f.inst.file("temp/seen_args.txt")));
    fx_write(f.inst.file("temp/lastrun.rep"), "zelko-replay 1\n");
    ASSERT_TRUE(f.launcher.run(ID_REPLAY));
    EXPECT_EQ(QString::fromLatin1(fx_read(f.inst.file("temp/seen_args.txt"))).trimmed(),
              "--window --replay temp/lastrun.rep --project " + f.project);
}

TEST(Launcher, DebugRunOffersTheBrainLineThatFailed)
{
    for (bool open : {false, true}) {
        LaunchFixture f;
        // Even with an external editor set, the engine's brain editing run opens at the line.
        f.settings.brainEditor = "/bin/true";
        fx_write(f.inst.file("temp/ok_next"), "");
        fx_write(f.inst.file("temp/err_next"), "");
        fx_write(f.inst.file("temp/brainerr.dat"), "0 1 stale\r\n");  // from an earlier run: replaced
        f.ui.answers = {open};
        ASSERT_TRUE(f.launcher.run(ID_DEBUG));
        EXPECT_EQ(f.ui.messages.value(0), "The brain of 'V' reported an error at line 7:\nUnknown symbol 'x'!\n\n"
                                          "Open the brain editor at that line?");
        if (open) {
            EXPECT_EQ(fx_read(f.inst.file("temp/brainline.dat")), "7\r\n");
            EXPECT_EQ(f.runmode().mid(1, 2), (QStringList{"13", "2"}));
            EXPECT_EQ(f.doc.sel.rows, QVector<int>{2});
        } else {
            EXPECT_FALSE(QFile::exists(f.inst.file("temp/brainline.dat")));
            EXPECT_EQ(f.runmode().value(1), "1");
        }
    }
}

TEST(Launcher, ReadOnlyProjectTestRunsAsItIs)
{
    LaunchFixture f;
    fx_write(f.inst.file("temp/ok_next"), "");
    const QByteArray before = fx_read(f.project);
    const QDateTime stamp = QFileInfo(f.project).lastModified();
    QFile::setPermissions(f.project, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString readOnly = "This is a read-only project and can't be edited.\n"
                             "To work with it you must save it with a new name first.";
    // No unsaved changes: Test, Debug and Engine Settings run on the file as it is, writing nothing.
    for (int command : {ID_TEST, ID_DEBUG, ID_ENGINE_SETTINGS}) {
        QFile::remove(f.inst.file("temp/seen_runmode.ini"));
        EXPECT_TRUE(f.run([&] { return f.launcher.run(command); })) << command;
        EXPECT_TRUE(QFile::exists(f.inst.file("temp/seen_runmode.ini"))) << command;
        EXPECT_TRUE(f.ui.messages.isEmpty()) << f.ui.last().toStdString();
        EXPECT_EQ(f.doc.modifications, 0) << command;  // a reload of the same project changes nothing
    }
    EXPECT_EQ(fx_read(f.project), before);
    EXPECT_EQ(QFileInfo(f.project).lastModified(), stamp);
    // Visibility Settings edits the .col: the read-only rule, then Save As.
    QFile::remove(f.inst.file("temp/seen_runmode.ini"));
    EXPECT_FALSE(f.launcher.run(ID_VISIBILITY_SETTINGS));
    EXPECT_EQ(f.ui.last(), readOnly);
    EXPECT_EQ(f.ui.saveAsPosted, 1);
    EXPECT_FALSE(QFile::exists(f.inst.file("temp/seen_runmode.ini")));
    // Unsaved changes (made before the file became read-only): the message and Save As, no run.
    f.doc.modifications = 1;
    f.ui.messages.clear();
    EXPECT_FALSE(f.launcher.run(ID_TEST));
    EXPECT_EQ(f.ui.messages, QStringList{readOnly});
    EXPECT_EQ(f.ui.saveAsPosted, 2);
    EXPECT_FALSE(QFile::exists(f.inst.file("temp/seen_runmode.ini")));
    // Quitting writes nothing and reports nothing.
    f.doc.modifications = 0;
    f.ui.messages.clear();
    ASSERT_TRUE(f.doc.closeQuestion());
    ASSERT_TRUE(f.doc.exitSequence());
    EXPECT_TRUE(f.ui.messages.isEmpty()) << f.ui.last().toStdString();
    EXPECT_EQ(fx_read(f.project), before);
    // Save As onto a read-only file leaves it alone, even for root.
    const QString other = f.inst.file("projects/a/other.prj");
    fx_write(other, "kept\r\n");
    QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_FALSE(f.doc.saveAs(other));
    EXPECT_TRUE(f.ui.last().startsWith("The existing file is read-only! Operation aborted."));
    EXPECT_EQ(fx_read(other), "kept\r\n");
    EXPECT_EQ(f.doc.path, f.project);
}

namespace {

// What a user who may not write the project sees: Test and Engine Settings
// run it as it is, nothing reports a failed write, edits are refused.
void read_only_checks(const QString &root, const QString &project)
{
    ScriptedUi ui;
    EditorSettings settings = settings_read(root, 1024, 768);
    CMyZelkoproDoc doc(settings, ui);
    EngineLauncher launcher(doc);
    doc.startDocument(project);
    ASSERT_EQ(doc.path, project);
    ASSERT_TRUE(doc.isReadOnly());
    const QByteArray before = fx_read(project);
    for (int command : {ID_TEST, ID_ENGINE_SETTINGS}) {
        QFile::remove(root + "temp/seen_runmode.ini");
        EXPECT_TRUE(doc.history.perform("run", [&] { return launcher.run(command); })) << command;
        EXPECT_TRUE(QFile::exists(root + "temp/seen_runmode.ini")) << command;
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.last().toStdString();
    EXPECT_FALSE(doc.rename(0, "X"));
    EXPECT_TRUE(ui.last().startsWith("This is a read-only project and can't be edited."));
    ui.messages.clear();
    ASSERT_TRUE(doc.closeQuestion());
    ASSERT_TRUE(doc.exitSequence());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.last().toStdString();
    EXPECT_EQ(fx_read(project), before);
    // An installation folder this user cannot write keeps its list in the
    // user's configuration folder, one file per installation.
    const QString folder = QFileInfo(project).absolutePath() + "/";
    if (!QFileInfo(folder).isWritable()) {
        InstallProfile profile(folder);
        EXPECT_FALSE(profile.file().startsWith(folder)) << profile.file().toStdString();
        EXPECT_TRUE(profile.file().contains("/zelko/installation-")) << profile.file().toStdString();
        profile.addRecent(project);
        EXPECT_EQ(InstallProfile(folder).recentFiles(), QStringList{project});
        EXPECT_TRUE(InstallProfile(root).recentFiles().isEmpty());
    }
}

} // namespace

// Run by ReadOnly.AnotherUsersProject as the user nobody.
TEST(ReadOnly, ChildAsNobody)
{
    const QString root = qEnvironmentVariable("ZELKO_RO_ROOT");
    if (root.isEmpty())
        GTEST_SKIP() << "started by ReadOnly.AnotherUsersProject only";
    read_only_checks(root, root + "projects/a/a.prj");
}

TEST(ReadOnly, AnotherUsersProject)
{
    TempInstall inst;
    write_program(inst.file("engine.dll"), FAKE_ENGINE);
    fx_write(inst.file("temp/ok_next"), "");
    const QString project = inst.file("projects/a/a.prj");
    QDir().mkpath(inst.file("projects/a"));
    fx_write(project, fx_project({fx_record("Cam", 0), fx_record("V", 11)}, {"", ""}));
    fx_write(project_col_path(project), QByteArray(COL_FILE_SIZE, '\0'));
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (::geteuid() != 0) {
        // A normal user already: the project is made read-only for real.
        QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        read_only_checks(inst.root, project);
        return;
    }
    // As root: the installation is open to everyone (as the user's own
    // would be to them), the project folder and file stay root's, and the
    // checks run as nobody.
    QFile::setPermissions(inst.root, all | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    QFile::setPermissions(inst.file("temp"), all | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    QFile::setPermissions(inst.file("projects"), all);
    QFile::setPermissions(inst.file("projects/a"), all);
    QFile::setPermissions(inst.file("engine.dll"), all);
    for (const QString &f : {project, project_col_path(project)})
        QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZELKO_RO_ROOT", inst.root);
    env.insert("HOME", inst.file("temp"));
    env.remove("XDG_CONFIG_HOME");
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(inst.root);
    child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                            QCoreApplication::applicationFilePath(), "--gtest_filter=ReadOnly.ChildAsNobody"});
    if (!child.waitForStarted(5000))
        GTEST_SKIP() << "setpriv is not available";
    child.waitForFinished(60000);
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    if (out.contains("Permission denied") && !out.contains("[ RUN"))
        GTEST_SKIP() << "the test program cannot run as nobody here: " << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_FALSE(out.contains("SKIPPED")) << out.toStdString();
    // nobody's own configuration folder got the installation's list.
    EXPECT_FALSE(QDir(inst.file("temp/.config/zelko")).entryList({"installation-*.ini"}).isEmpty());
}
