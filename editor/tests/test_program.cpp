// test_program.cpp -- the editor program itself in a fresh installation
// folder: start-up on a project argument, the screenshot option, the clean
// exit marks, and the single-instance rule.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// Runs the editor to its end with the root as working directory. The result is the editor's own
// exit code, -999 when it crashed, or -1000 when it did not start or did not finish in time; in
// that last case err is left untouched. The root is joined to "config" with no separator, so it
// has to end in a slash for the settings to land inside the test folder.
int run_editor(const QString &root, const QStringList &args, int timeoutMs = 20000, QString *err = nullptr)
{
    QProcess p;
    p.setProgram(QStringLiteral(ZELKO_EDITOR_BIN));
    p.setArguments(args);
    p.setWorkingDirectory(root);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the editor draw its windows on a machine with no display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", root + "config");
    p.setProcessEnvironment(env);
    p.start();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1000;
    }
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -999;
}

} // namespace

TEST(Program, OpensTheArgumentTakesAScreenshotAndExitsCleanly)
{
    TempInstall inst;
    const QString prj = inst.file("projects/demo/demo.prj");
    const QByteArray bytes = fx_project({fx_record("Camera", 0), fx_record("Ball", 11)}, {"go\r\n", "roll\r\n"});
    fx_write(prj, bytes);
    fx_write(project_col_path(prj), QByteArray(COL_FILE_SIZE, '\0'));
    ASSERT_EQ(run_editor(inst.root, {prj, "--screenshot", inst.file("shot.png")}), 0);

    QImage shot(inst.file("shot.png"));
    EXPECT_FALSE(shot.isNull());
    EXPECT_EQ(fx_read(prj), bytes);  // written back at exit, unchanged
    // "-1" is the mark of a clean exit. While the editor runs the file holds "0", which the kill
    // test below waits for.
    EXPECT_EQ(fx_read(inst.file("temp/crshflag.dat")), "-1\r\n");
    EXPECT_EQ(fx_read(inst.file("temp/backup.prj")), bytes);
    EXPECT_TRUE(QDir(inst.file("temp")).entryList({"*.brn"}).isEmpty());
    // The path saved here is what the second start, which gets no project argument, has to go by.
    const EditorSettings s = settings_read(inst.root, 4000, 4000);
    EXPECT_EQ(s.projectPath, prj);

    // Without an argument the last project opens again.
    QFile::remove(inst.file("shot.png"));
    ASSERT_EQ(run_editor(inst.root, {"--screenshot", inst.file("shot.png")}), 0);
    EXPECT_EQ(settings_read(inst.root, 4000, 4000).projectPath, prj);
}

TEST(Program, ASecondEditorSaysOneIsRunningAndCallsItToTheFront)
{
    TempInstall inst;
    QLockFile first(inst.file("temp/editor.lock"));
    // The test process itself plays the running editor: it holds the lock until the end of the
    // test. A wait of 0 makes tryLock answer at once.
    ASSERT_TRUE(first.tryLock(0));
    QElapsedTimer t;
    t.start();
    QString err;
    EXPECT_EQ(run_editor(inst.root, {"--screenshot", inst.file("shot.png")}, 10000, &err), 3);
    // The limit lies below the 10000 ms timeout, so a second editor that hangs on the lock and one
    // that is merely slow to give up both fail.
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_TRUE(err.contains("Zelko is already running in this installation")) << err.toStdString();
    EXPECT_TRUE(QFile::exists(inst.file("temp/editor.raise")));  // what the running editor watches
    EXPECT_FALSE(QFile::exists(inst.file("shot.png")));
    // The refused editor must leave before it writes this mark, or it would overwrite the state of
    // the editor that holds the lock.
    EXPECT_FALSE(QFile::exists(inst.file("temp/crshflag.dat")));
}

TEST(Program, AfterAKillTheLastProjectIsRestoredAndOpensAgain)
{
    TempInstall inst;
    const QString prj = inst.file("projects/demo/demo.prj");
    const QByteArray bytes = fx_project({fx_record("Camera", 0)}, {""});
    fx_write(prj, bytes);
    fx_write(project_col_path(prj), QByteArray(COL_FILE_SIZE, '\0'));

    // Started by hand, since run_editor waits for the end and this process has to be killed
    // halfway.
    QProcess p;
    p.setProgram(QStringLiteral(ZELKO_EDITOR_BIN));
    p.setArguments({prj});
    p.setWorkingDirectory(inst.root);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", inst.root + "config");
    p.setProcessEnvironment(env);
    p.start();
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer t;
    t.start();
    // Wait until the editor has opened the project and taken its backup.
    while ((fx_read(inst.file("temp/crshflag.dat")) != "0\r\n" || !QFile::exists(inst.file("temp/backup.pth"))) &&
           t.elapsed() < 20000)
        QThread::msleep(50);
    QThread::msleep(200);
    // The wait above also ends after 20 seconds, so the mark and the backup are checked again
    // before the project file is overwritten.
    ASSERT_EQ(fx_read(inst.file("temp/crshflag.dat")), "0\r\n");
    ASSERT_EQ(fx_read(inst.file("temp/backup.prj")), bytes);
    // What an engine job would have left in the file before the kill.
    fx_write(prj, fx_project({fx_record("Camera", 0), fx_record("Unsaved", 11)}, {"", ""}));
    // A killed process gets no chance to write its exit mark, so "0" stays behind for the next
    // start to find.
    p.kill();
    p.waitForFinished();

    QString err;
    // No project is named here: the editor has to find both the path and the backup from what the
    // killed one left.
    ASSERT_EQ(run_editor(inst.root, {"--screenshot", inst.file("shot.png")}, 20000, &err), 0);
    // The original bytes are back, so the "Unsaved" element written before the kill is gone.
    EXPECT_EQ(fx_read(prj), bytes);
    EXPECT_TRUE(err.contains("The project was restored from its backup of ")) << err.toStdString();
    EXPECT_EQ(settings_read(inst.root, 4000, 4000).projectPath, prj);
}

TEST(Program, TheRunningEditorAnswersTheSecondOne)
{
    TempInstall inst;
    QProcess first;
    first.setProgram(QStringLiteral(ZELKO_EDITOR_BIN));
    first.setWorkingDirectory(inst.root);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", inst.root + "config");
    first.setProcessEnvironment(env);
    first.start();
    ASSERT_TRUE(first.waitForStarted());
    QElapsedTimer t;
    t.start();
    // The mark "0" shows that the first editor is up; a second one started earlier could win the
    // lock itself.
    while (fx_read(inst.file("temp/crshflag.dat")) != "0\r\n" && t.elapsed() < 20000)
        QThread::msleep(50);
    QThread::msleep(300);
    QString err;
    EXPECT_EQ(run_editor(inst.root, {}, 10000, &err), 3);
    // The running editor takes the request (and comes to the front).
    t.restart();
    // The request file goes away once the first editor has taken it. In the lock test above nobody
    // was watching, so there it stayed.
    while (QFile::exists(inst.file("temp/editor.raise")) && t.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_FALSE(QFile::exists(inst.file("temp/editor.raise")));
    // Ended and waited for while its folder still exists: inst is declared before the process and
    // so is destroyed after it.
    first.kill();
    first.waitForFinished();
}
