// test_engine.cpp -- the launcher against the real engine program in a
// temporary copy of the installation folder (skipped when the engine tree
// has not built it): a run mode that only loads the project, and test runs
// that a brain ends and that the crash message must not follow.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "fixture.h"
#include "model/launcher.h"

namespace {

const char *CAMERA = "Camera|./cameras/default_.03d|./sounds/null_.wav|-|0|0|0|0|0|0|0.000|0|0.000|0|0|0|0.000|"
                     "0.000|0.000|0|0|0|0.000|0.000|0.000|0|0|0|0|0|1|0|1|0|1/1/2/1020|0|160/120/479/359/0/20&40/7|"
                     "0/1|4096/2/50/0|14815378";
const char *SPRITE = "Sprite|./sprites/default_.pcx|./sounds/null_.wav|-|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|"
                     "0|0|0|0|0|0|2|0|1|0|1/1/2/1020|5|10/20/300/400/32x16|0/1|4096/2/50/0|14815378";

struct EngineFixture : DocFixture {
    EngineLauncher launcher{doc};
    QString project;
    bool ready = false;
    explicit EngineFixture(const QByteArray &cameraBrain)
    {
        const QString root = QStringLiteral(ZELKO_ROOT);
        if (!QFile::exists(root + "/engine.dll"))
            return;
        // A copy of the built installation folder, without the handshake files of earlier runs.
        if (QProcess::execute("cp", {"-a", root + "/.", inst.root}) != 0)
            return;
        for (const char *stale : {"runmode.ini", "netmode.ini", "temp/wasok.dat", "data/zelko.ini"})
            QFile::remove(inst.file(stale));
        settings = settings_read(inst.root, 1024, 768);
        project = openProject("projects/e2e/e2e.prj",
                              ";v1.0\r\n2\r\n" + QByteArray(CAMERA) + "\r\n" + SPRITE + "\r\n|1|\r\n@0\r\n" +
                                  cameraBrain + "@1\r\n");
        ready = doc.count() == 2;
    }
};

} // namespace

TEST(Engine, ModeFourLoadsAndEnds)
{
    EngineFixture f("exit(-3)\r\n");
    if (!f.ready)
        GTEST_SKIP() << "no engine in " ZELKO_ROOT;
    const QByteArray before = fx_read(f.project);
    ASSERT_TRUE(f.launcher.writeRunMode(f.project, 4, 0));
    ASSERT_TRUE(f.launcher.launch(f.inst.file("engine.dll"), {}, 0));
    EXPECT_EQ(fx_read(f.project), before);
    EXPECT_FALSE(QFile::exists(f.inst.file("temp/wasok.dat")));
}

TEST(Engine, TestRunEndedByABrain)
{
    struct Case {
        const char *what;
        unsigned options;
        bool globalsKept;
    } cases[] = {{"globals cleared", 0, false}, {"globals preserved", OPT_PRESERVE_GLOBALS, true}};
    for (const Case &c : cases) {
        EngineFixture f("exit(-3)\r\n");
        if (!f.ready)
            GTEST_SKIP() << "no engine in " ZELKO_ROOT;
        f.settings.options = c.options;
        fx_write(f.inst.file("temp/globals.dat"), "5\r\n");
        f.doc.rename(1, "Hero");  // the run sees the edit: the project is written first
        ASSERT_TRUE(f.launcher.run(ID_TEST)) << c.what;
        EXPECT_EQ(fx_read(f.inst.file("temp/wasok.dat")), "wasok\r\n") << c.what;
        EXPECT_FALSE(f.ui.messages.join("|").contains("crashed")) << c.what << f.ui.messages.join("|").toStdString();
        EXPECT_EQ(QFile::exists(f.inst.file("temp/globals.dat")), c.globalsKept) << c.what;
        EXPECT_FALSE(QFile::exists(f.inst.file("netmode.ini"))) << c.what;
        EXPECT_TRUE(fx_read(f.project).contains("\r\nHero|")) << c.what;
        EXPECT_EQ(f.doc.element(1).name(), "Hero") << c.what;
    }
}
