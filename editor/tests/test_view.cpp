// test_view.cpp -- the main frame and list view offscreen: rows and images
// of a fixture project, menus and accelerators, greying that follows the
// selection, in-place rename, the Delete key, the Group header, and exit.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolBar>
#include <QStatusBar>
#include <QScreen>
#include <QGuiApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "app/dialogs.h"
#include "app/frame_ui.h"
#include "app/icons.h"
#include "app/mainframe.h"
#include "app/view.h"
#include "fixture.h"
#include "model/launcher.h"

namespace {

// The frame's prompts answered from a script instead of modal boxes.
class TestUi : public FrameUi {
public:
    // Each prompt override except askNewProject hands over to this one object, so a test queues
    // its answers here before a command runs and reads the messages back from here afterwards.
    ScriptedUi script;
    void message(const QString &t) override { script.message(t); }
    bool question(const QString &t) override { return script.question(t); }
    SaveAnswer askSave(const QString &t) override { return script.askSave(t); }
    QStringList newProjects;  // answers of the New Project dialog; "" = cancelled
    // Each call uses up one queued answer. An empty queue and a queued empty string both give an
    // empty path and return false, which counts as Cancel. The path is overwritten in either case.
    bool askNewProject(const QString &, QString &path) override
    {
        path = newProjects.isEmpty() ? QString() : newProjects.takeFirst();
        return !path.isEmpty();
    }
    QString openFileName(const QString &a, const QString &b, const QString &c) override
    {
        return script.openFileName(a, b, c);
    }
    QString saveFileName(const QString &a, const QString &b, const QString &c) override
    {
        return script.saveFileName(a, b, c);
    }
    bool askText(const QString &a, const QString &b, int n, QString &t) override { return script.askText(a, b, n, t); }
};

// A complete main window on a temporary installation with a six-element project. Member order
// matters: doc is built from settings and ui, and launcher from doc, so they must be declared in
// this order. The frame is a plain pointer because it can only be built once the constructor has
// read the settings and written the project.
struct FrameFixture {
    TempInstall inst;
    TestUi ui;
    EditorSettings settings;
    CMyZelkoproDoc doc{settings, ui};
    EngineLauncher launcher{doc};
    CMainFrame *frame = nullptr;
    QString project;

    FrameFixture()
    {
        // Sends Qt's standard paths to test locations, so that a run does not read or write the
        // configuration of the user who starts it.
        QStandardPaths::setTestModeEnabled(true);
        settings = settings_read(inst.root, 1024, 768);
        project = inst.file("projects/demo/demo.prj");
        // The tests address these elements by row number: 0 Main camera, 1 and 2 the trees, 3
        // Rock, 4 Score, 5 Sun. Adding or moving a record shifts the rows that selectRows() and
        // doc.element() are given throughout the tests. The second argument is the element type:
        // 11 is listed as 3D Visual and 13 as 3D X-Visual.
        fx_write(project, fx_project({fx_record("Main camera", 0), fx_record("Tree (1)", 11),
                                      fx_record("Tree (2)", 11, 0, "0", "forest"), fx_record("Rock", 13),
                                      fx_record("Score", 8), fx_record("Sun", 10, 0)},
                                     {}));
        fx_write(project_col_path(project), QByteArray(COL_FILE_SIZE, '\0'));
        frame = new CMainFrame(settings, doc, ui, launcher);
        // Here the project is loaded before placeWindow(). Loading captures the window rectangle,
        // so the test of a restored rectangle cannot use this fixture for that part and builds its
        // own frame in the other order.
        doc.startDocument(project);
        frame->placeWindow();
        frame->show();
        frame->exitDone = false;
    }
    ~FrameFixture()
    {
        // Raised on every path, whether or not the test has already closed the window. The frame
        // is deleted in the destructor body because doc, launcher, ui and settings, which it was
        // built on, are still alive there; members are destroyed only after the body.
        frame->exitDone = true;
        delete frame;
    }
    QTableWidget *list() { return frame->view()->list(); }
    // Replaces the selection through the list's selection model, as a user's click would, and not
    // by writing doc.sel. The view then has to carry it to the document, which the greying test
    // checks. Rows are added one by one, so {1, 2} ends with both selected; an empty vector leaves
    // nothing selected.
    void selectRows(const QVector<int> &rows)
    {
        list()->clearSelection();
        for (int r : rows)
            list()->selectionModel()->select(list()->model()->index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current cell without touching the selection just built. The guard is
        // needed because last() must not be called on an empty vector.
        if (!rows.isEmpty())
            list()->selectionModel()->setCurrentIndex(list()->model()->index(rows.last(), 0), QItemSelectionModel::NoUpdate);
    }
};

// Icons cannot be compared directly, so both sides are rendered and compared pixel by pixel. Both
// are converted to one format first, so that a difference in storage alone does not count.
bool same_picture(const QIcon &icon, int image)
{
    return icon.pixmap(24, 16).toImage().convertToFormat(QImage::Format_ARGB32) ==
           icon_list_image(image).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(ListView, RowsTextsAndImagesOfAFixtureProject)
{
    FrameFixture f;
    QTableWidget *list = f.list();
    ASSERT_EQ(list->rowCount(), 6);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Type");
    EXPECT_EQ(list->horizontalHeaderItem(2)->text(), "Group");
    // runImage is the picture in the Name column and typeImage the one in the Type column. The
    // first depends on the state of the element as well: Sun is written with 0 as its third
    // argument and shows 4, the picture that Rock, 0 here, gets in the greying test after
    // ID_SWITCH.
    struct Row {
        const char *name, *type, *group;
        int runImage, typeImage;
    } rows[] = {
        {"Main camera", "Camera", "", 0, 8},  {"Tree (1)", "3D Visual", "", 1, 19},
        {"Tree (2)", "3D Visual", "forest", 7, 19}, {"Rock", "3D X-Visual", "", 0, 21},
        {"Score", "Counter", "", 0, 16},       {"Sun", "Light", "", 4, 18},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list->item(i, 0)->text(), rows[i].name) << i;
        EXPECT_EQ(list->item(i, 1)->text(), rows[i].type) << i;
        EXPECT_EQ(list->item(i, 2)->text(), rows[i].group) << i;
        EXPECT_EQ(f.frame->view()->rowImage(i), rows[i].runImage) << i;
        EXPECT_TRUE(same_picture(list->item(i, 0)->icon(), rows[i].runImage)) << i;
        EXPECT_TRUE(same_picture(list->item(i, 1)->icon(), rows[i].typeImage)) << i;
    }
    // Column widths are set again after the user resized them.
    list->setColumnWidth(1, 40);
    QApplication::processEvents();
    f.frame->view()->setColumnWidths();
    EXPECT_EQ(list->columnWidth(1), 130);
    EXPECT_EQ(list->columnWidth(2), 100);
    EXPECT_GE(list->columnWidth(0), 180);
    f.frame->resize(1000, 500);
    QApplication::processEvents();
    // The Type and Group columns take 130 + 100 = 230 pixels and Name gets what is left inside the
    // frame and beside the scroll bar, but at least 180. With a frame of 1 and no scroll bar, a
    // list 800 wide gives 800 - 2 - 230 = 568; one 400 wide would give 168 and so gets 180.
    EXPECT_EQ(list->columnWidth(0), std::max(180, list->width() - 2 * list->frameWidth() - 230 -
                                                       (list->verticalScrollBar()->isVisible()
                                                            ? list->verticalScrollBar()->width()
                                                            : 0)));
    EXPECT_EQ(f.frame->windowTitle(), "demo.prj - Zelko");
    // List images have white as the transparent colour.
    EXPECT_EQ(icon_list_image(0).toImage().pixelColor(0, 0).alpha(), 0);
}

TEST(MainFrame, MenusAcceleratorsToolbarAndPrompts)
{
    FrameFixture f;
    const QStringList titles{"&File", "&Edit", "&View", "&Project", "&Tools", "&Options", "&Help"};
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(f.frame->menu(i)->title(), titles[i]);
    for (const CommandInfo &c : command_table()) {
        // These table entries are not checked as ordinary commands with an action, text and
        // prompts of their own.
        if (c.id == ID_SEPARATOR || c.id == ID_FILE_MRU || c.id == ID_ADD_ELEMENT)
            continue;
        // A command added to the table without an action in the frame stops the test here, before
        // the pointer is used.
        QAction *a = f.frame->action(c.id);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_EQ(a->text(), c.text) << c.id;
        EXPECT_EQ(a->statusTip(), c.prompt) << c.id;
        EXPECT_EQ(a->toolTip(), c.tooltip) << c.id;
    }
    // The whole shortcut list is compared, order included, and Qt treats the first entry as the
    // primary one: Redo must have Ctrl+Y before Ctrl+Shift+Z. ID_EDIT_DELETE must have no shortcut
    // at all, since the Delete key is handled by the list itself.
    struct Keys {
        int id;
        QList<QKeySequence> keys;
    } keys[] = {
        {ID_FILE_OPEN, {QKeySequence("Ctrl+O")}},
        {ID_FILE_NEW, {QKeySequence("Ctrl+N")}},
        {ID_FILE_SAVE, {QKeySequence("Ctrl+S")}},
        {ID_FILE_SAVE_AS, {QKeySequence("Ctrl+Shift+S")}},
        {ID_SAVE_RESOURCE, {QKeySequence("Ctrl+Shift+A")}},
        {ID_NUMERIC_EDITOR, {QKeySequence("Ctrl+Shift+N")}},
        {ID_EDIT_UNDO, {QKeySequence("Ctrl+Z")}},
        {ID_EDIT_REDO, {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}},
        {ID_EDIT_SELECT_ALL, {QKeySequence("Ctrl+A")}},
        {ID_APP_EXIT, {QKeySequence("Ctrl+Q")}},
        {ID_HELP, {QKeySequence(Qt::Key_F1)}},
        {ID_DEBUG, {QKeySequence("Shift+F5")}},
        {ID_NET_SYNC, {QKeySequence("Ctrl+W")}},
        {ID_EDIT_CUT, {QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")}},
        {ID_EDIT_PASTE, {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")}},
        {ID_EDIT_RENAME, {QKeySequence(Qt::Key_F2)}},
        {ID_TEST, {QKeySequence(Qt::Key_F5)}},
        {ID_COMPILER, {QKeySequence(Qt::Key_F7)}},
        {ID_COLLISION_MAP, {QKeySequence("Ctrl+M")}},
        {ID_EDIT_DELETE, {}},
    };
    for (const Keys &k : keys)
        EXPECT_EQ(f.frame->action(k.id)->shortcuts(), k.keys) << k.id;

    QList<QAction *> bar = f.frame->toolbar()->actions();
    QVector<int> ids;
    // Turns the toolbar into the form of command_toolbar(): 0 for a separator, the command id for
    // an action that carries one as data, and ID_ADD_ELEMENT for an action without data. Any other
    // button that lacks its id would therefore be taken for Add Element and fail the comparison.
    for (QAction *a : bar)
        ids << (a->isSeparator() ? 0 : a->data().isValid() ? a->data().toInt() : int(ID_ADD_ELEMENT));
    EXPECT_EQ(ids, command_toolbar());

    // Separators of the Edit menu: after Paste, Group, Display Area, Network Un-sync.
    QStringList edit;
    for (QAction *a : f.frame->menu(1)->actions())
        edit << (a->isSeparator() ? QString("-") : a->text());
    // If a text is missing, indexOf() gives -1 and the check falls on entry 0, so a renamed
    // command shows up here as a failure and not as an index out of range.
    EXPECT_EQ(edit[edit.indexOf("&Paste") + 1], "-");
    EXPECT_EQ(edit[edit.indexOf("&Group") + 1], "-");
    EXPECT_EQ(edit[edit.indexOf("Disp&lay Area") + 1], "-");
    EXPECT_EQ(edit[edit.indexOf("Network &Un-sync") + 1], "-");
}

TEST(MainFrame, GreyingFollowsSelectionBufferAndOptions)
{
    FrameFixture f;
    // The cut column also stands for Group, as both need at least one selected row. Display Area
    // is stricter: it is on for the camera alone, but off for two visuals and for the counter.
    struct Case {
        QVector<int> rows;
        bool cut, displayArea;
    } cases[] = {{{}, false, false}, {{0}, true, true}, {{1, 2}, true, false}, {{4}, true, false}};
    for (const Case &c : cases) {
        f.selectRows(c.rows);
        EXPECT_EQ(f.doc.sel.rows, c.rows);
        EXPECT_EQ(f.frame->action(ID_EDIT_CUT)->isEnabled(), c.cut) << c.rows.size();
        EXPECT_EQ(f.frame->action(ID_GROUP)->isEnabled(), c.cut) << c.rows.size();
        EXPECT_EQ(f.frame->action(ID_DISPLAY_AREA)->isEnabled(), c.displayArea) << c.rows.size();
    }
    // Nothing has been copied yet, so Paste is off. Save is off too, which shows that changing the
    // selection does not count as a modification.
    EXPECT_FALSE(f.frame->action(ID_EDIT_PASTE)->isEnabled());
    EXPECT_FALSE(f.frame->action(ID_FILE_SAVE)->isEnabled());
    f.selectRows({3});
    f.frame->runCommand(ID_EDIT_COPY);
    EXPECT_TRUE(f.frame->action(ID_EDIT_PASTE)->isEnabled());
    // Acts on Rock, the selected row. The change marks the document modified, which enables Save,
    // and moves the row's picture from 0 to 4.
    f.frame->runCommand(ID_SWITCH);
    EXPECT_TRUE(f.frame->action(ID_FILE_SAVE)->isEnabled());
    EXPECT_EQ(f.frame->view()->rowImage(3), 4);
    EXPECT_EQ(f.doc.sel.rows, QVector<int>{3});  // the same rows stay selected

    EXPECT_FALSE(f.frame->action(ID_MIDDLE_ELEMENTS)->isChecked());
    f.frame->runCommand(ID_MIDDLE_ELEMENTS);
    f.frame->runCommand(ID_PRESERVE_GLOBALS);
    EXPECT_TRUE(f.frame->action(ID_MIDDLE_ELEMENTS)->isChecked());
    EXPECT_TRUE(f.frame->action(ID_PRESERVE_GLOBALS)->isChecked());
    // The options are bits in one number: ID_MIDDLE_ELEMENTS is 1 and ID_PRESERVE_GLOBALS is 2.
    // Both on give 3; running the second command again clears only its own bit and leaves 1.
    EXPECT_EQ(f.settings.options, 3u);
    f.frame->runCommand(ID_PRESERVE_GLOBALS);
    EXPECT_EQ(f.settings.options, 1u);
}

TEST(ListView, RenameDeleteKeyAndGroupHeader)
{
    FrameFixture f;
    f.selectRows({4});
    f.frame->runCommand(ID_EDIT_RENAME);
    QApplication::processEvents();
    auto *edit = f.list()->findChild<QLineEdit *>("nameEdit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->maxLength(), 25);
    // The bar must not reach the stored name: 11 characters go in and the 10 of "High score" come
    // out, in the document and in the list. The text is under the limit of 25, so nothing is lost
    // to the length.
    edit->setText("Hi|gh score");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes straight to the edit box, so the result does not depend on which window has the
    // focus.
    QApplication::sendEvent(edit, &enter);
    // Two rounds, so that work queued while the first one runs is also handled before the list is
    // checked.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(f.doc.element(4).name(), "High score");
    EXPECT_EQ(f.list()->item(4, 0)->text(), "High score");
    EXPECT_EQ(f.doc.modifications, 1);

    f.selectRows({1, 2});
    // Sent to the list and not run as a command, because the Delete action has no shortcut that
    // could catch it. No answer is queued, and the scripted prompt then agrees: rows 1 and 2 go
    // and Rock moves up from row 3 to row 1.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(f.list(), &del);
    QApplication::processEvents();
    EXPECT_EQ(f.ui.script.last(), "Are you sure you want to delete selected elements?");
    EXPECT_EQ(f.list()->rowCount(), 4);
    EXPECT_EQ(f.list()->item(1, 0)->text(), "Rock");

    f.selectRows({0, 1});
    f.ui.script.texts = {"cams"};
    // Emitting the header's signal stands in for a mouse click on the Group column. Both selected
    // rows get the name from a single prompt, and the count at the end shows that the click on the
    // Type column asked for nothing.
    emit f.list()->horizontalHeader()->sectionClicked(2);
    QApplication::processEvents();
    EXPECT_EQ(f.list()->item(0, 2)->text(), "cams");
    EXPECT_EQ(f.list()->item(1, 2)->text(), "cams");
    emit f.list()->horizontalHeader()->sectionClicked(1);  // other headers do nothing
    QApplication::processEvents();
    EXPECT_EQ(f.ui.script.askedTexts.size(), 1);
}

TEST(MainFrame, ExitWritesSettingsProjectAndRecentFiles)
{
    FrameFixture f;
    f.frame->addRecentFile(f.project);
    f.frame->addRecentFile(f.inst.file("other.prj"));
    // Adding a file that is already listed moves it to the front and makes no second entry:
    // project, other, project ends as project, other.
    f.frame->addRecentFile(f.project);
    EXPECT_EQ(f.frame->recentFiles(), (QStringList{f.project, f.inst.file("other.prj")}));

    f.frame->move(40, 50);
    f.frame->resize(700, 400);
    f.selectRows({5});
    f.frame->runCommand(ID_SWITCH);
    f.ui.script.answers = {true};  // keep the modifications
    EXPECT_TRUE(f.frame->close());
    // The screen size passed in is far larger than the window, so the saved rectangle has no
    // reason to be pulled back inside the screen while it is read.
    const EditorSettings s = settings_read(f.inst.root, 4000, 4000);
    EXPECT_EQ(s.projectPath, f.project);
    // The saved edges describe the outer frame with its decoration, so they are compared with
    // frameGeometry() and not with the 700 given to resize(), which sets the inner size.
    EXPECT_EQ(s.right - s.left, f.frame->frameGeometry().width());
    EXPECT_EQ(fx_read(f.inst.file("temp/crshflag.dat")), "-1\r\n");
    ProjectText back;
    // The project is parsed again from disk, since the document in memory would show the change
    // even if closing had saved nothing. Sun was written with 0 and ID_SWITCH made it 1.
    project_parse(fx_read(f.project), false, back);
    EXPECT_EQ(back.elements[5].intField(F_FLAGS), 1);
}

TEST(ListView, ContextMenuIsTheEditMenuAndDroppedFilesOpen)
{
    FrameFixture f;
    f.selectRows({2});
    for (auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        QWidget *shown = nullptr;
        // Must be set before the event is sent: the menu keeps sendEvent() from returning until it
        // is closed, and this timer, which fires while the menu is open, notes the popup and
        // closes it. If no popup came, shown stays null and the comparison fails.
        QTimer::singleShot(50, [&] {
            shown = QApplication::activePopupWidget();
            if (shown)
                shown->close();
        });
        QContextMenuEvent ev(reason, QPoint(10, 10), f.list()->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(f.list()->viewport(), &ev);
        EXPECT_EQ(shown, f.frame->menu(1)) << int(reason);
    }

    const QString other = f.inst.file("projects/b/b.prj");
    QDir().mkpath(f.inst.file("projects/b"));
    fx_write(other, fx_project({fx_record("Dropped", 9)}, {""}));
    fx_write(project_col_path(other), QByteArray(COL_FILE_SIZE, '\0'));
    // A drop is imitated by handing openDropped() the data it would carry, a local file URL,
    // without simulating the drag itself.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(other)});
    f.frame->openDropped(&data);
    EXPECT_EQ(f.doc.path, other);
    EXPECT_EQ(f.list()->item(0, 0)->text(), "Dropped");
    EXPECT_EQ(f.frame->windowTitle(), "b.prj - Zelko");
    // Opening by drop also puts the project first in the recent files. value(0) gives an empty
    // string on an empty list, so a missing entry fails the check without stopping the program.
    EXPECT_EQ(f.frame->recentFiles().value(0), other);
}

TEST(Dialogs, AboutBoxAndTextLimits)
{
    AboutDialog about;
    auto *button = about.findChild<QPushButton *>("aboutClose");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "v3.2");
    EXPECT_EQ(icon_about_picture().size(), QSize(213, 137));
    // The click waits in the event queue until exec() starts its loop. Clicking before exec()
    // would come too early, and exec() alone would wait for a user.
    QTimer::singleShot(0, button, &QPushButton::click);
    EXPECT_EQ(about.exec(), int(QDialog::Accepted));

    // insert() obeys the length limit as typing does: of nine letters the first eight stay. The
    // last case keeps the space at the end, the fifteenth character, so text() must not trim.
    struct Case {
        int limit;
        const char *typed, *kept;
    } cases[] = {{8, "abcdefgh", "abcdefgh"}, {8, "abcdefghi", "abcdefgh"}, {15, "Truck (1) long name", "Truck (1) long "}};
    for (const Case &c : cases) {
        TextDialog dlg(nullptr, "Group elements", "Specify group name (8 characters maximum)", c.limit, "", "edit1017");
        dlg.edit->clear();
        dlg.edit->insert(c.typed);
        EXPECT_EQ(dlg.text(), c.kept) << c.typed;
    }
}

TEST(PropertyDialogs, MenuCommandOpensTheDialogAndWritesTheRecord)
{
    FrameFixture f;
    // Numeric Editor on the second tree: a box typed in the real dialog reaches its field.
    f.selectRows({2});
    QString title;
    // runCommand() returns only when the dialog has closed, so the typing is queued first and runs
    // inside the dialog's own event loop. A failed ASSERT in here leaves only this lambda, not the
    // test.
    QTimer::singleShot(0, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        ASSERT_TRUE(dlg);
        title = dlg->windowTitle();
        dlg->findChild<QLineEdit *>("edit1019")->setText("2.5");
        dlg->findChild<QLineEdit *>("edit1035")->setText("9");
        dlg->findChild<QPushButton *>("button1")->click();
    });
    f.frame->runCommand(ID_NUMERIC_EDITOR);
    EXPECT_EQ(title, "Numeric Editor (element starting condition)");
    // Numbers are written back with three decimals, so "2.5" becomes "2.500", while the id stays a
    // plain "9". The first tree keeps its text "0" unformatted, which shows that only the selected
    // record was written.
    EXPECT_EQ(f.doc.element(2).field(F_POS_X), "2.500");
    EXPECT_EQ(f.doc.element(2).field(F_ID), "9");
    EXPECT_EQ(f.doc.element(1).field(F_POS_X), "0");

    // Camera Properties: 13 is refused with a message box and the dialog stays; Cancel keeps the field.
    f.selectRows({0});
    QStringList seen;
    // Three nested timers follow the dialogs. The first types 13 and queues the second before it
    // presses button1, because that click does not return while the message box is open. The
    // second runs inside the box, reads its text and closes it. The third runs after that, sees
    // whether the properties dialog is modal again and cancels it. dlg is captured by value since
    // the outer lambda may have ended by then.
    QTimer::singleShot(0, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        ASSERT_TRUE(dlg);
        dlg->findChild<QLineEdit *>("edit1027")->setText("13");
        QTimer::singleShot(0, [&, dlg] {
            QWidget *box = QApplication::activeModalWidget();
            // qt_msgbox_label is the object name Qt gives the text label of a QMessageBox. Without
            // a box an empty string is noted, and the comparison of seen fails.
            seen << (box ? box->findChild<QLabel *>("qt_msgbox_label")->text() : QString());
            if (auto *mb = qobject_cast<QMessageBox *>(box))
                mb->accept();
            QTimer::singleShot(0, [&, dlg] {
                seen << (QApplication::activeModalWidget() == dlg ? "still open" : "closed");
                dlg->findChild<QPushButton *>("button2")->click();
            });
        });
        dlg->findChild<QPushButton *>("button1")->click();
    });
    f.frame->runCommand(ID_ASPECT);
    EXPECT_EQ(seen, (QStringList{"Please enter an integer between 5 and 12.", "still open"}));
    EXPECT_EQ(f.doc.element(0).field(F_TYPE_SETTINGS), "0/0/639/479");
}

TEST(MainFrame, StatusBarIsCurrentAfterEveryCommand)
{
    FrameFixture f;
    auto status = [&] { return f.frame->statusBar()->currentMessage(); };
    EXPECT_EQ(status(), "demo.prj: 6 elements");
    f.selectRows({1, 2});
    f.frame->runCommand(ID_EDIT_DELETE);
    EXPECT_EQ(status(), "demo.prj: 4 elements");
    // Load Resource of a one-element resource.
    const QString res = f.inst.file("elements/one.ele");
    fx_write(res, ";v1.0\r\n1\r\n" + fx_record("Extra", 11).toLatin1() + "\r\n@0\r\n");
    f.selectRows({});
    f.ui.script.files = {res};
    f.frame->runCommand(ID_LOAD_RESOURCE);
    EXPECT_EQ(status(), "demo.prj: 5 elements");
    f.ui.script.files = {f.inst.file("projects/demo/copy.prj")};
    f.frame->runCommand(ID_FILE_SAVE_AS);
    EXPECT_EQ(status(), "copy.prj: 5 elements");
    EXPECT_EQ(f.frame->windowTitle(), "copy.prj - Zelko");
    // Save As is not a step of its own in the history: this undo takes back the loaded element, 5
    // to 4, and the document keeps the name copy.prj.
    f.frame->runCommand(ID_EDIT_UNDO);
    EXPECT_EQ(status(), "copy.prj: 4 elements");
}

TEST(MainFrame, LoadResourceChecksTheElementCount)
{
    FrameFixture f;
    // The file holds one record in each case, so only the count 1 fits it. Zero, a negative number
    // and a count larger than the records present must all be refused.
    struct Case {
        const char *count;
        bool loads;
    } cases[] = {{"0", false}, {"2", false}, {"-1", false}, {"1", true}};
    for (const Case &c : cases) {
        const QString res = f.inst.file("elements/r.ele");
        fx_write(res, ";v1.0\r\n" + QByteArray(c.count) + "\r\n" + fx_record("Extra", 11).toLatin1() + "\r\n@0\r\nb\r\n");
        f.ui.script.messages.clear();
        f.ui.script.files = {res};
        f.selectRows({});
        const int before = f.doc.count();
        f.frame->runCommand(ID_LOAD_RESOURCE);
        EXPECT_EQ(f.doc.count(), before + (c.loads ? 1 : 0)) << c.count;
        EXPECT_EQ(f.ui.script.messages, c.loads ? QStringList() : QStringList{"Resource file corrupted!"}) << c.count;
        // A refused file must leave the document unmodified. The counter is not reset between
        // passes, so the case that loads has to stay last; one after it would start from 1.
        EXPECT_EQ(f.doc.modifications, c.loads ? 1 : 0) << c.count;
    }
}

TEST(MainFrame, WindowRectangleFirstStartAndRestore)
{
    {   // First start: no rectangle lines; a comfortable size, centred on the screen.
        FrameFixture f;
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_GE(f.frame->width(), 640);
        // Two pixels of tolerance allow for the rounding when a centre is computed from whole
        // numbers.
        EXPECT_LE(std::abs(f.frame->geometry().center().x() - avail.center().x()), 2);
    }
    {   // A saved rectangle comes back, placed before the project is loaded.
        TempInstall inst;
        // After an empty first line come left, top, right and bottom: 740 - 40 = 700 wide and 450
        // - 50 = 400 high, the sizes expected below.
        fx_write(inst.file("temp/settings.ini"), "\r\n40\r\n50\r\n740\r\n450\r\n0\r\n\r\n\r\n\r\n\r\n");
        EditorSettings s = settings_read(inst.root, 4000, 4000);
        EXPECT_TRUE(s.rectFromFile);
        TestUi ui;
        CMyZelkoproDoc doc(s, ui);
        EngineLauncher launcher(doc);
        // A local object declared last, so it is destroyed before the launcher, document, prompts
        // and settings it was built on.
        CMainFrame frame(s, doc, ui, launcher);
        frame.placeWindow();
        frame.show();
        doc.startDocument();  // the loader captures the rectangle: it must be the placed one
        EXPECT_EQ(s.right - s.left, frame.frameGeometry().width());
        EXPECT_EQ(frame.width(), 700);
        EXPECT_EQ(frame.height(), 400);
        frame.exitDone = true;
    }
    // The rectangle rules: all zero, and a right edge past the screen.
    EditorSettings z;
    // A rectangle of zeros, as in fresh settings, is replaced by a default one from 1, 1 to 639,
    // 479. The QRects serve only to compare the four edges at once.
    settings_fix_rect(z, 1024, 768);
    EXPECT_EQ(QRect(QPoint(z.left, z.top), QPoint(z.right, z.bottom)), QRect(QPoint(1, 1), QPoint(639, 479)));
    EditorSettings w;
    // Only the right edge lies outside: 5000 on a screen 1024 wide is brought back to the last
    // column, 1024 - 1 = 1023.
    w.left = 10, w.top = 10, w.right = 5000, w.bottom = 300;
    settings_fix_rect(w, 1024, 768);
    EXPECT_EQ(w.right, 1023);
}

TEST(MainFrame, RecentFilesBelongToTheInstallation)
{
    FrameFixture f;
    // The list lives in the installation's zelko.ini.
    EXPECT_EQ(f.frame->installProfile().file(), f.inst.file("zelko.ini"));
    f.frame->addRecentFile(f.project);
    EXPECT_TRUE(QString::fromLatin1(fx_read(f.inst.file("zelko.ini"))).contains("demo.prj"));
    // Another installation's project is opened only when the user agrees.
    TempInstall other;
    const QString foreign = other.file("projects/x/x.prj");
    QDir().mkpath(other.file("projects/x"));
    fx_write(foreign, fx_project({fx_record("Cam", 0)}, {""}));
    fx_write(project_col_path(foreign), QByteArray(COL_FILE_SIZE, '\0'));
    f.frame->addRecentFile(foreign);
    f.ui.script.answers = {false};
    // Index 0 is the foreign project, as the latest file added. The refusal must leave the open
    // document as it was; the same call with a yes then switches to it.
    f.frame->openRecent(0);
    EXPECT_TRUE(f.ui.script.last().startsWith("This project lies outside this installation"));
    EXPECT_EQ(f.doc.path, f.project);
    f.ui.script.answers = {true};
    f.frame->openRecent(0);
    EXPECT_EQ(f.doc.path, foreign);
    // Once chosen, its folder is one of the user's: no question the next time.
    f.frame->openRecent(1);
    f.ui.script.messages.clear();
    // The position is looked up again because going back to the first project may have reordered
    // the list. The messages are cleared just before, so a question found afterwards can only come
    // from this call.
    f.frame->openRecent(f.frame->recentFiles().indexOf(foreign));
    EXPECT_EQ(f.doc.path, foreign);
    EXPECT_TRUE(f.ui.script.messages.isEmpty());
}

TEST(Help, CommandsPageListsEveryCommandWithItsKeys)
{
    const QString page = QString::fromUtf8(fx_read(QStringLiteral(ZELKO_SOURCE) + "/docs/manual/commands.html"));
    ASSERT_FALSE(page.isEmpty());
    // Unlike the menu test, this loop includes Add Element, so the manual needs a row for it as
    // well.
    for (const CommandInfo &c : command_table()) {
        if (c.id == ID_SEPARATOR || c.id == ID_FILE_MRU)
            continue;
        // Brings the table's text into the form the manual shows: anything after a tab and the &
        // marks go, so "&Paste" is looked up as "Paste". Keys separated by semicolons are joined
        // with commas, as in "Ctrl+Y, Ctrl+Shift+Z".
        const QString text = QString::fromLatin1(c.text).section('\t', 0, 0).remove('&');
        const QString keys = QString::fromLatin1(c.keys).replace(';', ", ");
        // The two cells must follow each other with nothing between them, not even a line break,
        // or the row is not found. Delete is exempt because its key belongs to the list and not to
        // the action.
        EXPECT_TRUE(page.contains("<td>" + text + "</td><td>" + keys + "</td>") || c.id == ID_EDIT_DELETE)
            << text.toStdString() << " " << keys.toStdString();
    }
}
