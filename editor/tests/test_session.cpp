// test_session.cpp -- a new user's first game through the real main window
// and the real dialogs, offscreen: New Project, Add Element (camera, light,
// 3D visual), a property edited, undo and redo, Ctrl+S, a test run of the
// real engine, the project reopened with nothing lost, and the Compiler (F7)
// building a stand-alone copy that plays; then the Cancel test of every
// dialog: open, change, Cancel leaves the document and its modified flag as
// they were.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

#include "app/frame_ui.h"
#include "app/mainframe.h"
#include "app/view.h"
#include "fixture.h"
#include "model/element_library.h"
#include "model/launcher.h"

namespace {

// The frame's own dialogs, except the file dialogs and the New Project
// dialog's answers, which come from the script.
class SessionUi : public FrameUi {
public:
    QStringList files;        // file dialog results; "" = cancelled
    QStringList newProjects;  // New Project answers; the real dialog when empty
    QStringList messages;
    QVector<bool> answers;    // questions; OK when empty
    void message(const QString &t) override { messages << t; }
    bool question(const QString &t) override
    {
        messages << t;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    bool confirm(const QString &t) override { return question(t); }
    QString openFileName(const QString &, const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString saveFileName(const QString &a, const QString &b, const QString &c) override { return openFileName(a, b, c); }
    bool askNewProject(const QString &dir, QString &path) override
    {
        if (newProjects.isEmpty())
            return FrameUi::askNewProject(dir, path);  // the real dialog
        path = newProjects.takeFirst();
        return !path.isEmpty();
    }
};

// Runs `step` and answers the modal dialog it opens with `answer`.
void with_dialog(const std::function<void()> &step, const std::function<void(QWidget *)> &answer)
{
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || answered)
            return;
        answered = true;
        answer(w);
    });
    poll.start();
    step();
    poll.stop();
    EXPECT_TRUE(answered) << "no dialog opened";
}

void set_edit(QWidget *dlg, const char *name, const QString &text)
{
    auto *e = dlg->findChild<QLineEdit *>(name);
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
}

void press(QWidget *dlg, const char *name)
{
    auto *b = dlg->findChild<QAbstractButton *>(name);
    ASSERT_NE(b, nullptr) << name << " in " << dlg->objectName().toStdString() << " / "
                          << dlg->windowTitle().toStdString();
    b->click();
}

struct Session {
    TempInstall inst;
    SessionUi ui;
    EditorSettings settings;
    CMyZelkoproDoc doc{settings, ui};
    EngineLauncher launcher{doc};
    CMainFrame *frame = nullptr;
    bool ready = false;

    Session()
    {
        const QString root = QStringLiteral(ZELKO_ROOT);
        if (!QFile::exists(root + "/engine.dll") || !QFile::exists(root + "/elements/camera.ele"))
            return;
        if (QProcess::execute("cp", {"-a", root + "/.", inst.root}) != 0)
            return;
        for (const char *stale : {"runmode.ini", "netmode.ini", "temp/wasok.dat", "temp/settings.ini",
                                  "temp/crshflag.dat", "zelko.ini"})
            QFile::remove(inst.file(stale));
        open();
        ready = true;
    }
    void open()
    {
        settings = settings_read(inst.root, 1024, 768);
        frame = new CMainFrame(settings, doc, ui, launcher);
        frame->placeWindow();
        frame->show();
        doc.startDocument();
        frame->documentChanged();
        QApplication::setActiveWindow(frame);
        QApplication::processEvents();
    }
    ~Session()
    {
        if (frame) {
            frame->exitDone = true;
            delete frame;
        }
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Window shortcuts need the window active, as it is after a dialog closes.
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        QTest::keyClick(frame, Qt::Key(k), mods);
        QApplication::processEvents();
    }
    QAction *addKind(const char *file)
    {
        const QVector<LibraryKind> &kinds = library_kinds();
        for (int k = 0; k < kinds.size(); ++k)
            if (QString::fromLatin1(kinds[k].file) == QLatin1String(file))
                return frame->action(ID_ADD_ELEMENT_FIRST + k);
        return nullptr;
    }
};

} // namespace

TEST(Session, FirstGameFromNewProjectToTestRunReopenAndBuild)
{
    Session s;
    if (!s.ready)
        GTEST_SKIP() << "no built installation in " ZELKO_ROOT;
    const QString prj = s.inst.file("projects/first/first.prj");

    // File > New Project (Ctrl+N): the default project with its .col, opened.
    s.ui.newProjects = {prj};
    s.key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(s.doc.path, prj);
    EXPECT_TRUE(QFile::exists(project_col_path(prj)));
    ASSERT_EQ(s.doc.count(), 1);
    EXPECT_EQ(s.doc.element(0).typeName, "Camera");
    EXPECT_EQ(s.doc.modifications, 0);
    EXPECT_EQ(s.frame->windowTitle(), "first.prj - Zelko");

    // The steps of the README: Add Element › Camera (its Camera Properties),
    // the first camera deleted, a directional light, a 3D visual with
    // nothing selected (its starting condition).
    with_dialog([&] { s.addKind("camera.ele")->trigger(); }, [](QWidget *d) {
        set_edit(d, "edit1027", "9");
        press(d, "button1");
    });
    ASSERT_EQ(s.doc.count(), 2);
    EXPECT_EQ(s.doc.element(1).name(), "Camera 2");  // a name of its own, no run with "Camera"
    s.doc.sel.rows = {0};
    s.doc.sel.mark = 0;
    s.frame->documentChanged();
    QTest::keyClick(s.frame->view()->list(), Qt::Key_Delete);  // the list's own key
    QApplication::processEvents();
    ASSERT_EQ(s.doc.count(), 1);
    with_dialog([&] { s.addKind("light_directional.ele")->trigger(); }, [](QWidget *d) { press(d, "button1"); });
    s.doc.sel = Selection();
    s.frame->documentChanged();
    with_dialog([&] { s.addKind("visual.ele")->trigger(); }, [](QWidget *d) {
        set_edit(d, "edit1019", "0.5");
        press(d, "button1");
    });
    ASSERT_EQ(s.doc.count(), 3);
    EXPECT_EQ(s.doc.element(0).typeName, "Light");
    EXPECT_EQ(s.doc.element(0).subInt(F_TYPE_SETTINGS, 1), 3);  // directional
    EXPECT_EQ(s.doc.element(1).typeName, "Camera");
    EXPECT_EQ(s.doc.element(1).subInt(F_TYPE_SETTINGS, 7), 9);
    EXPECT_EQ(s.doc.element(2).typeName, "3D Visual");
    EXPECT_EQ(s.doc.element(2).field(F_POS_X), "0.500");
    EXPECT_EQ(s.frame->statusBar()->currentMessage(), "first.prj: 3 elements");

    // A property edited in the Numeric Editor (Ctrl+Shift+N), undone and redone.
    s.doc.sel.rows = {2};
    s.doc.sel.mark = 2;
    s.frame->documentChanged();
    with_dialog([&] { s.key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); }, [](QWidget *d) {
        set_edit(d, "edit1020", "1.25");
        press(d, "button1");
    });
    EXPECT_EQ(s.doc.element(2).field(F_POS_X + 1), "1.250");
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.doc.element(2).field(F_POS_X + 1), "0.000");
    EXPECT_EQ(s.doc.count(), 3);
    s.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(s.doc.element(2).field(F_POS_X + 1), "1.250");
    EXPECT_NE(s.doc.modifications, 0);

    // Ctrl+S saves.
    s.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(s.doc.modifications, 0);
    EXPECT_FALSE(s.frame->action(ID_FILE_SAVE)->isEnabled());

    // The camera's brain, through an external editor, ends the run; F5 runs the real engine.
    const QString ed = s.inst.file("append-exit.sh");
    fx_write(ed, "#!/bin/sh\nprintf 'exit(-3)\\r\\n' >> \"$1\"\n");
    QFile::setPermissions(ed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    s.settings.brainEditor = ed;
    s.settings.brainEditorArgs = "?";
    s.doc.sel.rows = {1};
    s.doc.sel.mark = 1;
    s.key(Qt::Key_B, Qt::ControlModifier);
    s.key(Qt::Key_S, Qt::ControlModifier);
    s.ui.messages.clear();
    s.key(Qt::Key_F5);
    EXPECT_TRUE(QFile::exists(s.inst.file("temp/wasok.dat")));
    EXPECT_TRUE(s.ui.messages.isEmpty()) << s.ui.messages.join(" / ").toStdString();

    // Quit and start again: the same project, nothing lost.
    ASSERT_TRUE(s.frame->close());
    delete s.frame;
    s.frame = nullptr;
    s.open();
    ASSERT_EQ(s.doc.path, prj);
    ASSERT_EQ(s.doc.count(), 3);
    EXPECT_EQ(s.doc.element(1).subInt(F_TYPE_SETTINGS, 7), 9);
    EXPECT_EQ(s.doc.element(2).field(F_POS_X), "0.500");
    EXPECT_EQ(s.doc.element(2).field(F_POS_X + 1), "1.250");
    EXPECT_TRUE(fx_read(s.doc.element(1).field(F_BRAIN)).endsWith("exit(-3)\r\n"));
    EXPECT_TRUE(fx_read(s.doc.element(2).field(F_BRAIN)).contains("keyboard(75)"));

    // The camera's brain loses its exit again, so the built game keeps playing.
    const QString drop = s.inst.file("drop-exit.sh");
    fx_write(drop, "#!/bin/sh\nsed -i '/^exit(-3)/d' \"$1\"\n");
    QFile::setPermissions(drop, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    s.settings.brainEditor = drop;
    s.doc.sel.rows = {1};
    s.doc.sel.mark = 1;
    s.key(Qt::Key_B, Qt::ControlModifier);
    s.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(fx_read(s.doc.element(1).field(F_BRAIN)).contains("exit(-3)"));

    // Tools > Compiler (F7): the engine's list screen, scripted as a user
    // works it: entry 001's project column opens the project chooser, Down
    // steps through the folders of projects/ to the game's own, a click on
    // its first row picks first.prj; X builds, and the build's questions take
    // their first answer (CONTINUE, OK) as in every headless run; Esc leaves.
    QStringList kits = QDir(s.inst.file("projects")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(kits.begin(), kits.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    ASSERT_TRUE(kits.contains("first"));
    QByteArray script = "320 45 0\n320 45 1\n320 45 0\n";
    for (int k = 0; k < kits.indexOf("first"); ++k)
        script += "320 45 0 0 80\n";
    script += "100 38 0\n100 38 1\n100 38 0\n300 300 0 120 45\n300 300 0 27 1\n";
    fx_write(s.inst.file("compiler.txt"), script);
    qputenv("ZELKO_TOOL_INPUT", s.inst.file("compiler.txt").toLocal8Bit());
    s.ui.messages.clear();
    s.key(Qt::Key_F7);
    qunsetenv("ZELKO_TOOL_INPUT");
    EXPECT_TRUE(s.ui.messages.isEmpty()) << s.ui.messages.join(" / ").toStdString();
    const QByteArray list = fx_read(s.inst.file("data/multilev.ini"));
    EXPECT_TRUE(list.startsWith("./images/wait_.pcx|./images/anykey_.pcx|./projects/first/first.prj|1|"))
        << list.left(200).toStdString();

    // The stand-alone folder: the level and the program, named after the
    // window name (the installation keeps the engine's own, "Zelko 3.2").
    const QString out = s.inst.file("zelkoexe/");
    EXPECT_TRUE(QFile::exists(out + "level001.prj"));
    EXPECT_TRUE(QFile::exists(out + "multilev.ini"));
    const QString program = out + "Zelko-3.2";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    // The built copy plays the game: the 3D visual's brain moves it right
    // while the right arrow is held; without the key it stays where it was.
    fx_write(out + "right.keys", "1 down 77\n");
    auto visual_x = [&](const QStringList &keys) {
        QProcess play;
        play.setWorkingDirectory(out);
        play.start(program, QStringList{"--headless", "--steps", "20", "--dump", out + "play.dump"} + keys);
        if (!play.waitForFinished(20000)) {
            play.kill();
            play.waitForFinished();
            ADD_FAILURE() << "the built game did not end";
            return QString();
        }
        EXPECT_EQ(play.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();
        const QList<QByteArray> lines = fx_read(out + "play.dump").split('\n');
        const int at = lines.indexOf("element 2");
        if (at < 0 || at + 1 >= lines.size()) {
            ADD_FAILURE() << "no element 2 in the dump";
            return QString();
        }
        return QString::fromLatin1(lines[at + 1]);
    };
    const QString still = visual_x({}), moved = visual_x({"--keys", out + "right.keys"});
    ASSERT_TRUE(still.startsWith("position ")) << still.toStdString();
    ASSERT_TRUE(moved.startsWith("position ")) << moved.toStdString();
    // It stands at the 0.5 m it was given; 20 steps of 0.05 m take it to 1.5 m.
    const qint64 stillX = still.section(' ', 1, 1).toLongLong(), movedX = moved.section(' ', 1, 1).toLongLong();
    EXPECT_GT(stillX, 0) << still.toStdString();
    EXPECT_EQ(movedX, 3 * stillX) << still.toStdString() << " / " << moved.toStdString();
}

TEST(Session, CancelInEveryDialogChangesNothing)
{
    Session s;
    if (!s.ready)
        GTEST_SKIP() << "no built installation in " ZELKO_ROOT;
    s.ui.newProjects = {s.inst.file("projects/c/c.prj")};
    s.frame->runCommand(ID_FILE_NEW);
    // One element of each kind, the modifications saved.
    for (int k = 0; k < library_kinds().size(); ++k) {
        s.doc.sel = Selection();
        with_dialog([&] { s.frame->runCommand(ID_ADD_ELEMENT_FIRST + k); }, [](QWidget *d) { press(d, "button1"); });
    }
    ASSERT_EQ(s.doc.count(), 1 + library_kinds().size());
    s.frame->runCommand(ID_FILE_SAVE);
    ASSERT_EQ(s.doc.modifications, 0);
    auto row_of = [&](int type) {
        for (int i = 0; i < s.doc.count(); ++i)
            if (s.doc.element(i).type() == type)
                return i;
        return -1;
    };
    const QString pcx = s.inst.file("counters/default_.pcx"), wav = s.inst.file("sounds/default_.wav");
    struct Case {
        const char *what;
        int command;
        int row;          // selected element type (-1: none)
        QStringList files;
        const char *edit; // a box changed before Cancel
    } cases[] = {
        {"Numeric Editor", ID_NUMERIC_EDITOR, T_VISUAL, {}, "edit1019"},
        {"Camera Properties", ID_ASPECT, T_CAMERA, {}, "edit1027"},
        {"Light Properties", ID_ASPECT, T_LIGHT, {}, "edit1030"},
        {"Counter Properties", ID_ASPECT, T_COUNTER, {pcx}, "edit1026"},
        {"Auto-translucency", ID_ASPECT, T_FLAT, {s.inst.file("images/default_.pcx")}, nullptr},
        {"Face Flipping", ID_ASPECT, T_BOUNDARY, {s.inst.file("grndmaps/default_.3ds")}, nullptr},
        {"Sound Properties", ID_SOUND, T_VISUAL, {wav}, "edit1020"},
        {"Network synchronization", ID_NET_SYNC, T_VISUAL, {}, "edit1015"},
        {"Network (global variables)", ID_GLOBALS_SYNC, -1, {}, "edit1016"},
        {"Group", ID_GROUP, T_VISUAL, {}, "edit1017"},
        {"Smart rename", ID_SMART_RENAME, T_VISUAL, {}, "edit1018"},
        {"New Project", ID_FILE_NEW, -1, {}, nullptr},
        {"Set external Brain Editor", ID_SET_BRAIN_EDITOR, -1, {}, "edit1001"},
    };
    const QByteArray settingsBefore = s.settings.brainEditor.toLatin1();
    for (const Case &c : cases) {
        s.doc.sel = Selection();
        if (c.row >= 0)
            s.doc.sel.rows = {row_of(c.row)}, s.doc.sel.mark = row_of(c.row);
        s.frame->documentChanged();
        const DocState before = s.doc.history.capture();
        s.ui.files = c.files;
        with_dialog([&] { s.frame->runCommand(c.command); }, [&](QWidget *d) {
            if (c.edit)
                set_edit(d, c.edit, "7");
            for (QCheckBox *b : d->findChildren<QCheckBox *>())
                b->toggle();
            if (auto *box = d->findChild<QDialogButtonBox *>())
                box->button(QDialogButtonBox::Cancel)->click();
            else
                press(d, "button2");
        });
        EXPECT_TRUE(s.doc.history.capture().sameContent(before)) << c.what;
        EXPECT_EQ(s.doc.modifications, 0) << c.what;
        EXPECT_FALSE(s.frame->action(ID_FILE_SAVE)->isEnabled()) << c.what;
    }
    EXPECT_EQ(s.settings.brainEditor.toLatin1(), settingsBefore);

    // The questions and file dialogs: Cancel changes nothing either.
    const DocState before = s.doc.history.capture();
    s.doc.sel.rows = {1};
    s.ui.answers = {false, false};
    s.frame->runCommand(ID_EDIT_DELETE);
    s.frame->runCommand(ID_NET_UNSYNC);
    s.ui.files = {""};
    s.frame->runCommand(ID_LOAD_RESOURCE);
    EXPECT_TRUE(s.doc.history.capture().sameContent(before));
    EXPECT_EQ(s.doc.modifications, 0);

    // The close question: Cancel keeps the editor open with the project untouched.
    s.frame->runCommand(ID_SWITCH);
    ASSERT_NE(s.doc.modifications, 0);
    with_dialog([&] { EXPECT_FALSE(s.frame->close()); }, [](QWidget *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Do you want to save current project modifications before closing it?");
        EXPECT_EQ(box->button(QMessageBox::Discard)->text(), "Don't Save");
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_TRUE(s.frame->isVisible());
    EXPECT_NE(s.doc.modifications, 0);
    s.frame->runCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(s.doc.history.capture().sameContent(before));
    EXPECT_EQ(s.doc.modifications, 0);
}
