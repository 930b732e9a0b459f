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

// The editor writes a project and its collision map, the engine's collision
// map editor (run mode 2, ended at once by Esc) loads and saves it back, and
// the editor reopens it: records, brains, collision pairs and the visibility
// settings survive, and the editor's ".\" paths come back as "./" paths.
TEST(Engine, ProjectSurvivesTheEnginesSave)
{
    EngineFixture f("exit(-3)\r\n");
    if (!f.ready)
        GTEST_SKIP() << "no engine in " ZELKO_ROOT;
    const QString sprite = QString::fromLatin1(SPRITE).replace("./sprites/default_.pcx", ".\\sprites\\default_.pcx");
    const QString brain1 = f.doc.element(1).field(F_BRAIN);
    f.doc.element(1) = record_parse(sprite);
    f.doc.element(1).setField(F_BRAIN, brain1);
    fx_write(brain1, "; a sprite\r\nhide()\r\n");
    const QVector<ElementRecord> before = f.doc.project.elements;
    struct Pair {
        int i, j, value;
    } pairs[] = {{1, 0, 5}};
    const QByteArray visibility("\x0a\0\0\0\xc8\0\0\0\x40\x30\x20\0", 12);
    for (const Pair &p : pairs) {
        f.doc.map.set(p.i, p.j, p.value);
        f.doc.map.bytes.replace(COL_SETTINGS_OFFSET, visibility.size(), visibility);
        ASSERT_TRUE(f.doc.write(f.project));
        ASSERT_TRUE(fx_read(f.project).contains("\r\nSprite|.\\sprites\\default_.pcx|"));

        fx_write(f.inst.file("script.txt"), "0 0 0 27 1\n");
        qputenv("ZELKO_HEADLESS", "1");
        qputenv("ZELKO_TOOL_INPUT", f.inst.file("script.txt").toLocal8Bit());
        const bool ran = f.launcher.writeRunMode(f.project, 2, 0) &&
                         f.launcher.launch(f.inst.file("engine.dll"), {}, 0);
        qunsetenv("ZELKO_TOOL_INPUT");
        qunsetenv("ZELKO_HEADLESS");
        ASSERT_TRUE(ran);
        const QByteArray saved = fx_read(f.project);
        EXPECT_TRUE(saved.contains("\r\nSprite|./sprites/default_.pcx|")) << saved.toStdString();

        CMyZelkoproDoc &again = f.doc;
        ASSERT_TRUE(again.reload(f.project));
        ASSERT_EQ(again.count(), 2);
        for (int e = 0; e < 2; ++e)
            for (int field = 1; field <= 50; ++field) {
                if (field == F_BRAIN)
                    continue;
                QString want = before[e].field(field);
                want.replace(".\\sprites\\", "./sprites/");
                EXPECT_EQ(again.element(e).field(field), want) << e << " field " << field;
            }
        EXPECT_EQ(fx_read(again.element(0).field(F_BRAIN)), "exit(-3)\r\n");
        EXPECT_EQ(fx_read(again.element(1).field(F_BRAIN)), "; a sprite\r\nhide()\r\n");
        EXPECT_EQ(again.map.get(p.i, p.j), p.value) << "pair " << p.i << "/" << p.j;
        EXPECT_EQ(again.map.bytes.mid(COL_SETTINGS_OFFSET, visibility.size()), visibility);
    }
}
