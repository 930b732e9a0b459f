// test_document.cpp -- the document driven without a window: open, edit,
// save and reopen; cut, copy, paste and delete with references and
// collisions; resources across projects; backups, crash flag and failures.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "fixture.h"
#include "model/brain_header.h"
#include "model/safe_write.h"

namespace {

// Five elements; E4 refers to E2 and E4, E0 refers to E3.
QByteArray five()
{
    // A parameter text starts with its count, followed by three numbers for each parameter. In
    // "2/1/2/1020/1/4/1016" there are two: 1/2/1020 and 1/4/1016, whose middle numbers are the
    // rows E4 refers to, 2 and 4. The tests below follow these rows as elements move.
    return fx_project({fx_record("E0", 0, 1, "1/1/3/1020"), fx_record("E1", 11), fx_record("E2", 11),
                       fx_record("E3", 5), fx_record("E4", 11, 1, "2/1/2/1020/1/4/1016")},
                      {"b0\r\n", "b1\r\n", "b2\r\n", "b3\r\n", "b4\r\n"});
}

// Each triple is a pair of rows and its collision value: E0-E1 is 1, E3-E4 is 2, E2-E4 is 3 and
// E1-E3 is 4. The values differ so that a pair moved to the wrong place shows up.
QByteArray five_col() { return fx_col({{0, 1, 1}, {3, 4, 2}, {2, 4, 3}, {1, 3, 4}}); }

// In an open document the brain field holds the path of a working file, not the text, so the text
// has to be read from that file.
QString brain_of(CMyZelkoproDoc &doc, int i) { return QString::fromLatin1(fx_read(doc.element(i).field(F_BRAIN))); }

} // namespace

// Checks the round trip on bytes rather than on parsed values, so a change in line ends, field
// order or an untouched record would also show.
TEST(Document, OpenEditSaveReopenComparesFiles)
{
    DocFixture f;
    const QByteArray original = five();
    const QString p = f.openProject("projects/a/a.prj", original, five_col());
    ASSERT_EQ(f.doc.count(), 5);
    EXPECT_EQ(f.doc.modifications, 0);
    EXPECT_EQ(brain_of(f.doc, 3), "b3\r\n");

    // Writing an unchanged project gives back the same bytes, and the backups match.
    ASSERT_TRUE(f.doc.write(p));
    EXPECT_EQ(fx_read(p), original);
    // These backups date from the opening: write() alone does not renew them, which the crash test
    // further down depends on.
    EXPECT_EQ(fx_read(f.inst.file("temp/backup.prj")), original);
    EXPECT_EQ(fx_read(f.inst.file("temp/backup.col")), five_col());

    f.select({1, 2});
    // Two answers, used in order by smartRename() and group(). The bar separates the fields of a
    // record, so it is taken out: "Truck|s (x" is also cut at the bracket and gives "Trucks", and
    // "gr|p  " loses its trailing blanks and gives "grp".
    f.ui.texts = {"Truck|s (x", "gr|p  "};
    ASSERT_TRUE(f.run([&] { return f.doc.smartRename(); }));
    ASSERT_TRUE(f.run([&] { return f.doc.group(); }));
    ASSERT_TRUE(f.run([&] { return f.doc.switchStatus(); }));
    ASSERT_TRUE(f.run([&] { return f.doc.rename(4, "Lamp|post"); }));
    EXPECT_TRUE(f.doc.can(ID_FILE_SAVE));
    // Unlike write(), save() also commits: the modification count returns to 0 and the backups
    // take over the new state.
    ASSERT_TRUE(f.doc.save());
    EXPECT_EQ(f.doc.modifications, 0);
    EXPECT_FALSE(f.doc.can(ID_FILE_SAVE));

    const QByteArray saved = fx_read(p);
    EXPECT_EQ(fx_read(f.inst.file("temp/backup.prj")), saved);
    // Parsing the bytes directly, without a document, shows what is really on disk and not what
    // the first document still has in memory.
    ProjectText back;
    ASSERT_EQ(int(project_parse(saved, false, back).status), int(ParseStatus::Ok));
    EXPECT_EQ(back.elements[1].name(), "Trucks");
    EXPECT_EQ(back.elements[2].group(), "grp");
    EXPECT_EQ(back.elements[2].intField(F_GROUP_MARK), 1);
    // Rows 1 and 2 were selected when the status was switched, so row 1 is now 0 while row 3 keeps
    // its 1.
    EXPECT_EQ(back.elements[1].intField(F_FLAGS), 0);
    EXPECT_EQ(back.elements[3].intField(F_FLAGS), 1);
    EXPECT_EQ(back.elements[4].name(), "Lamppost");
    EXPECT_EQ(back.brains, (QVector<QByteArray>{"b0\r\n", "b1\r\n", "b2\r\n", "b3\r\n", "b4\r\n"}));
    // Everything outside the edited fields is byte for byte the same.
    const QList<QByteArray> a = saved.split('\n'), b = original.split('\n');
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        if (i < 2 || i > 6)
            EXPECT_EQ(a[i], b[i]) << i;

    // A second document reads the same project back.
    ScriptedUi ui2;
    CMyZelkoproDoc again(f.settings, ui2);
    ASSERT_TRUE(again.openDocument(p));
    EXPECT_EQ(again.element(2).name(), "Trucks");
    EXPECT_EQ(again.map.bytes, five_col());
}

TEST(Document, SmartRenameAndGroupTexts)
{
    DocFixture f;
    f.openProject("projects/a/a.prj",
                  fx_project({fx_record("Car (1)", 11), fx_record("Lamp", 11), fx_record("Car (2)(b)", 11)}, {}));
    // The three names cover a plain number, no number at all, and a number followed by a second
    // bracket.
    f.select({0, 1, 2});
    f.ui.texts = {"Red (x"};
    ASSERT_TRUE(f.run([&] { return f.doc.smartRename(); }));
    // The text offered for editing is the old name up to its bracket, with the blank before it
    // kept.
    EXPECT_EQ(f.ui.askedTexts.last(), "Car ");
    // The typed text is cut at its own bracket, then each element gets back its own number. "Car
    // (2)(b)" keeps (2) but loses (b), and "Lamp" had no number, so it becomes plain "Red".
    EXPECT_EQ(f.names(), (QStringList{"Red (1)", "Red", "Red (2)"}));

    // A group name holds at most eight characters, so the ninth letter of "abcdefghi" is dropped.
    // Bars and outer blanks are removed as well.
    struct Case {
        const char *typed;
        const char *stored;
    } groups[] = {{"abcdefgh", "abcdefgh"}, {"abcdefghi", "abcdefgh"}, {"a|b", "ab"}, {"  x  ", "x"}};
    for (const Case &c : groups) {
        f.ui.texts = {c.typed};
        ASSERT_TRUE(f.run([&] { return f.doc.group(); }));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f.doc.element(i).group(), c.stored) << c.typed;
    }
    f.ui.texts = {"\x1b"};  // cancelled: nothing changes
    EXPECT_FALSE(f.run([&] { return f.doc.group(); }));
    // The "x" is left over from the last case of the loop, which shows that the cancelled question
    // stored nothing.
    EXPECT_EQ(f.doc.element(0).group(), "x");
}

// Removing a row renumbers all rows after it, and the parameters, the collision map and the
// selection all hold row numbers. They must move together, or they would point at the wrong
// elements without any error.
TEST(Document, DeleteMovesReferencesAndCollisions)
{
    DocFixture f;
    f.openProject("projects/a/a.prj", five(), five_col());
    f.select({2});
    // No answer is scripted here, and the scripted user then agrees to the question.
    ASSERT_TRUE(f.run([&] { return f.doc.deleteSelected(); }));
    EXPECT_EQ(f.ui.last(), "Are you sure you want to delete selected elements?");
    EXPECT_EQ(f.names(), (QStringList{"E0", "E1", "E3", "E4"}));
    // E4 (now 3): its reference to removed E2 becomes 0, to itself becomes 3.
    const QVector<BrainParam> p = record_params(f.doc.element(3));
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].value, "0");
    EXPECT_EQ(p[1].value, "3");
    EXPECT_EQ(record_params(f.doc.element(0))[0].value, "2");  // E0 -> E3, now at 2
    // E0-E1 lies wholly before the removed row, so this pair stays where it was.
    EXPECT_EQ(f.doc.map.get(0, 1), 1);
    EXPECT_EQ(f.doc.map.get(2, 3), 2);  // pair E3-E4
    EXPECT_EQ(f.doc.map.get(1, 2), 4);  // pair E1-E3
    // Row 4 no longer exists. Its old value 2 went to the pair 2-3, and nothing may be left behind
    // for an element added there later.
    EXPECT_EQ(f.doc.map.get(3, 4), 0);
    // The selection stays at the place of the deletion, which is now E3.
    EXPECT_EQ(f.doc.sel.rows, QVector<int>{2});
    EXPECT_EQ(brain_of(f.doc, 2), "b3\r\n");

    // Cancel at the question changes nothing; nothing selected says so.
    f.ui.answers = {false};
    EXPECT_FALSE(f.run([&] { return f.doc.deleteSelected(); }));
    EXPECT_EQ(f.doc.count(), 4);
    f.select({});
    EXPECT_FALSE(f.run([&] { return f.doc.deleteSelected(); }));
    EXPECT_EQ(f.ui.last(), "You must select at least one element first!");

    // Deleting everything leaves an empty table with the selection commands greyed.
    f.select({0, 1, 2, 3});
    ASSERT_TRUE(f.run([&] { return f.doc.deleteSelected(); }));
    EXPECT_EQ(f.doc.count(), 0);
    EXPECT_TRUE(f.doc.sel.empty());
    EXPECT_FALSE(f.doc.can(ID_EDIT_CUT));
    EXPECT_FALSE(f.doc.can(ID_DISPLAY_AREA));
    // A project without elements is valid and must survive writing and opening, whereas a resource
    // file with a count of 0 is refused in a later test.
    ASSERT_TRUE(f.doc.write(f.doc.path));
    ScriptedUi ui2;
    CMyZelkoproDoc again(f.settings, ui2);
    ASSERT_TRUE(again.openDocument(f.doc.path));
    EXPECT_EQ(again.count(), 0);
}

TEST(Document, CopyPasteInsertsAtTheSelectionAndShiftsReferences)
{
    DocFixture f;
    f.openProject("projects/a/a.prj", five(), five_col());
    // The copied rows are not adjacent, so the paste has to close the gap between E0 and E3 while
    // the collision values still follow the right elements.
    f.select({0, 3, 4});
    ASSERT_TRUE(f.doc.copy());
    EXPECT_EQ(f.doc.buffer.count(), 3);
    // The buffer keeps brain texts in files of its own, counted from 0, so b2 belongs to the third
    // copied element. A paste therefore does not depend on the source element still being there.
    EXPECT_TRUE(QFile::exists(f.inst.file("temp/b2.brb")));
    f.select({1});
    ASSERT_TRUE(f.run([&] { return f.doc.paste(); }));
    // Paste inserts in front of the selected row. The three new rows take places 1 to 3, and the
    // old rows 1 to 4 become 4 to 7.
    EXPECT_EQ(f.names(), (QStringList{"E0", "E0", "E3", "E4", "E1", "E2", "E3", "E4"}));
    // The selection follows E1 from row 1 to row 4 and does not jump to the pasted rows, as it
    // does after loading a resource.
    EXPECT_EQ(f.doc.sel.rows, QVector<int>{4});
    // The pasted E4 (row 3) kept its brain text in a brain file of its own.
    EXPECT_EQ(brain_of(f.doc, 3), "b4\r\n");
    // With a shared file, an edit to one brain would change the other element too.
    EXPECT_NE(f.doc.element(3).field(F_BRAIN), f.doc.element(7).field(F_BRAIN));
    // References at or above the insertion point moved by three.
    EXPECT_EQ(record_params(f.doc.element(0))[0].value, "6");
    // E4 referred to rows 2 and 4. Both lie behind the insertion point, so they become 5 and 7.
    EXPECT_EQ(record_params(f.doc.element(7))[0].value, "5");
    EXPECT_EQ(record_params(f.doc.element(7))[1].value, "7");
    // Old collisions followed their elements; the pasted rows carry the copied bytes.
    EXPECT_EQ(f.doc.map.get(0, 4), 1);  // E0-E1
    EXPECT_EQ(f.doc.map.get(6, 7), 2);  // E3-E4
    EXPECT_EQ(f.doc.map.get(1, 4), 1);  // the pasted E0 collides with E1 as E0 does
    EXPECT_EQ(f.doc.map.get(2, 3), 2);  // pasted E3-E4, as between the originals
    // E4 had the value 3 with E2. E2 moved from row 2 to row 5, so the pasted E4 in row 3 finds
    // its value at 3-5.
    EXPECT_EQ(f.doc.map.get(3, 5), 3);  // pasted E4 with E2
    EXPECT_EQ(f.doc.map.get(1, 1), 0);
    // The pasted E0 and E3 have no value between them, since the originals had none.
    EXPECT_EQ(f.doc.map.get(1, 2), 0);

    // The buffer stays: the same elements paste again, at the end when nothing is selected.
    f.select({});
    ASSERT_TRUE(f.run([&] { return f.doc.paste(); }));
    EXPECT_EQ(f.doc.count(), 11);
    EXPECT_EQ(f.doc.element(10).name(), "E4");
    EXPECT_TRUE(f.doc.sel.empty());

    // Copy with nothing selected empties the buffer and greys Paste.
    ASSERT_FALSE(f.doc.copy());
    // A copy that finds no selection still throws away the earlier buffer, so the elements pasted
    // a moment ago can't be pasted again.
    EXPECT_EQ(f.ui.last(), "Nothing to copy! You must select at least one element first.");
    EXPECT_FALSE(f.doc.can(ID_EDIT_PASTE));
    EXPECT_FALSE(f.run([&] { return f.doc.paste(); }));
    EXPECT_EQ(f.ui.last(), "Nothing to paste! The Cut/Copy buffer is empty.");
}

TEST(Document, PasteLimitAndMiddleOfARun)
{
    DocFixture f;
    QStringList recs;
    // One below the limit of 256, so that a single paste reaches it exactly and the next one
    // exceeds it by one.
    for (int i = 0; i < 255; ++i)
        recs << fx_record(QString("Tree (%1)").arg(i), 11);
    f.openProject("projects/a/a.prj", fx_project(recs, {}));
    f.select({0});
    ASSERT_TRUE(f.doc.copy());
    f.select({});
    ASSERT_TRUE(f.run([&] { return f.doc.paste(); }));  // 256 fits
    EXPECT_EQ(f.doc.count(), 256);
    EXPECT_FALSE(f.run([&] { return f.doc.paste(); }));  // 257 does not
    EXPECT_EQ(f.ui.last(), "Paste operation failed! Too many elements defined.");
    EXPECT_EQ(f.doc.count(), 256);

    // Insertion inside or at the end of a run is refused unless the option is set.
    f.openProject("projects/b/b.prj", fx_project({fx_record("Car (1)", 11), fx_record("Car (2)", 11),
                                                  fx_record("Car (3)", 11, 0), fx_record("Rock", 11)},
                                                 {}));
    // The three cars form a run. Inserting in front of row 0 or row 3 stays outside it, while rows
    // 1 and 2 would split it, unless the option allows that. The element pasted is still the Tree
    // copied in the first project.
    struct Case {
        int row;
        unsigned options;
        bool allowed;
    } cases[] = {{0, 0, true}, {1, 0, false}, {2, 0, false}, {3, 0, true}, {1, OPT_MIDDLE_INSERT, true}};
    for (const Case &c : cases) {
        // The document works on the fixture's own settings object, so this takes effect at once,
        // without opening the project again.
        f.settings.options = c.options;
        f.select({c.row});
        const int before = f.doc.count();
        f.ui.messages.clear();
        EXPECT_EQ(f.run([&] { return f.doc.paste(); }), c.allowed) << c.row;
        EXPECT_EQ(f.doc.count(), before + (c.allowed ? 1 : 0)) << c.row;
        if (!c.allowed)
            EXPECT_TRUE(f.ui.last().startsWith("You can't insert elements to the middle of a resource!")) << c.row;
        // The answer No goes to the question about unsaved changes. An allowed paste is thrown
        // away by it, and the next case starts from four rows again.
        f.ui.answers = {false};  // drop the paste: start each case from the file
        f.doc.openDocument(f.doc.path);
    }
}

TEST(Document, CutAndPasteAcrossTwoProjects)
{
    DocFixture f;
    f.openProject("projects/a/a.prj", five(), five_col());
    f.select({1, 3});
    ASSERT_TRUE(f.run([&] { return f.doc.cut(); }));
    EXPECT_EQ(f.names(), (QStringList{"E0", "E2", "E4"}));
    // Two rows were cut, and the selection settles on the first freed place, where E2 now stands.
    EXPECT_EQ(f.doc.sel.rows, QVector<int>{1});
    // The value 1 belonged to E0 and E1. Row 1 is now E2, which has no collision with E0, so the
    // value must not stay at the row.
    EXPECT_EQ(f.doc.map.get(0, 1), 0);

    // Open another project: its own table and map, the same buffer.
    f.ui.answers = {true};  // keep the cut in project a
    const QString b = f.openProject("projects/b/b.prj", fx_project({fx_record("B0", 10)}, {"only\r\n"}));
    EXPECT_EQ(f.ui.last(), "Do you want to save current project modifications before closing it?");
    EXPECT_EQ(f.names(), QStringList{"B0"});
    // With the selection cleared, the cut elements go behind B0.
    f.select({});
    ASSERT_TRUE(f.run([&] { return f.doc.paste(); }));
    EXPECT_EQ(f.names(), (QStringList{"B0", "E1", "E3"}));
    EXPECT_EQ(brain_of(f.doc, 1), "b1\r\n");
    EXPECT_EQ(brain_of(f.doc, 2), "b3\r\n");
    EXPECT_EQ(f.doc.element(2).typeName, "2D Sprite");
    ASSERT_TRUE(f.doc.save());

    ProjectText pb, pa;
    ASSERT_EQ(int(project_parse(fx_read(b), false, pb).status), int(ParseStatus::Ok));
    // Brain texts are stored in row order, so the two that came through the buffer follow the one
    // of B0.
    EXPECT_EQ(pb.brains, (QVector<QByteArray>{"only\r\n", "b1\r\n", "b3\r\n"}));
    ASSERT_EQ(int(project_parse(fx_read(f.inst.file("projects/a/a.prj")), false, pa).status), int(ParseStatus::Ok));
    // The answer Yes wrote the cut before project a was closed, so its file has three elements,
    // not five.
    EXPECT_EQ(pa.elements.size(), 3);
}

TEST(Document, ResourcesSaveAndLoadAcrossProjects)
{
    DocFixture f;
    f.openProject("projects/a/a.prj", five(), five_col());
    const QString ele = f.inst.file("elements/myele/pair.ele");
    f.select({3, 4});
    f.ui.files = {ele};
    ASSERT_TRUE(f.doc.saveResource());
    EXPECT_EQ(f.settings.lastResource, ele);
    // The brains are numbered from 0 within the resource, not by their rows 3 and 4. The
    // references inside E4 are written as they stand, and no collision values are stored.
    EXPECT_EQ(fx_read(ele), ";v1.0\r\n2\r\n" + fx_record("E3", 5).toLatin1() + "\r\n" +
                                fx_record("E4", 11, 1, "2/1/2/1020/1/4/1016").toLatin1() +
                                "\r\n@0\r\nb3\r\n@1\r\nb4\r\n");
    EXPECT_EQ(f.doc.modifications, 0);  // saving a resource changes nothing

    f.openProject("projects/b/b.prj", fx_project({fx_record("B0", 10), fx_record("B1", 10)}, {}),
                  fx_col({{0, 1, 9}}));
    f.select({1});
    f.ui.files = {ele};
    ASSERT_TRUE(f.run([&] { return f.doc.loadResource(); }));
    EXPECT_EQ(f.names(), (QStringList{"B0", "E3", "E4", "B1"}));
    // The loaded rows become the selection, unlike after a paste.
    EXPECT_EQ(f.doc.sel.rows, (QVector<int>{1, 2}));
    EXPECT_EQ(brain_of(f.doc, 2), "b4\r\n");
    EXPECT_EQ(f.doc.map.get(0, 3), 9);
    // E3 and E4 collided with value 2 in project a. The resource file does not carry that, so the
    // pair starts at 0, while B0-B1 keeps its 9 and moves to 0-3.
    EXPECT_EQ(f.doc.map.get(1, 2), 0);

    // The cases are a wrong extension, a file that does not exist, a count of 0 and binary data.
    // The length 3 is given because the data starts with a zero byte, where a plain C string would
    // end.
    struct Bad {
        const char *name;
        QByteArray content;
        const char *message;
    } bad[] = {
        {"x.txt", "", "This is not a Zelko resource file!"},
        {"none.ele", QByteArray(), "Resource file corrupted!"},
        {"zero.ele", ";v1.0\r\n0\r\n", "Resource file corrupted!"},
        {"junk.ele", QByteArray("\0\1\2", 3), "Resource file corrupted!"},
    };
    for (const Bad &b : bad) {
        // A null array means that the file is not created. The "" of x.txt is empty but not null,
        // so that file does exist and is refused for its name.
        if (!b.content.isNull())
            fx_write(f.inst.file(b.name), b.content);
        f.ui.files = {f.inst.file(b.name)};
        EXPECT_FALSE(f.run([&] { return f.doc.loadResource(); })) << b.name;
        EXPECT_EQ(f.ui.last(), b.message) << b.name;
        EXPECT_EQ(f.doc.count(), 4) << b.name;
    }
    // The extension is compared with its case, so ".ELE" is refused.
    f.ui.files = {f.inst.file("out.ELE")};
    EXPECT_FALSE(f.doc.saveResource());
    EXPECT_EQ(f.ui.last(), "Resource files must have .ele extension!");
    fx_write(f.inst.file("ro.ele"), "x");
    QFile::setPermissions(f.inst.file("ro.ele"), QFileDevice::ReadOwner);
    f.ui.files = {f.inst.file("ro.ele")};
    EXPECT_FALSE(f.doc.saveResource());
    EXPECT_EQ(f.ui.last(), "The existing file is read-only! Operation aborted.");
}

TEST(Document, BadFilesKeepTheOpenProject)
{
    DocFixture f;
    const QString a = f.openProject("projects/a/a.prj", five(), five_col());
    const QByteArray good = five();
    // The ELF literal is in two parts because the E would otherwise count as a further hex digit
    // of \x7f. Its length is given because of the zero bytes inside.
    struct Bad {
        const char *name;
        QByteArray bytes;
    } bad[] = {
        {"trunc.prj", good.left(good.size() / 2)},
        {"bin.prj", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0", 12)},
        {"letter.prj", "Dear friend,\r\nthis is not a project.\r\n"},
        {"empty.prj", ""},
    };
    for (const Bad &b : bad) {
        fx_write(f.inst.file(b.name), b.bytes);
        f.ui.messages.clear();
        EXPECT_FALSE(f.doc.openDocument(f.inst.file(b.name))) << b.name;
        ASSERT_FALSE(f.ui.messages.isEmpty()) << b.name;
        EXPECT_TRUE(f.ui.last().startsWith("Unable to open project! Not a Zelko project.")) << b.name;
        // The new file has to be judged before anything of the open project is replaced. Path,
        // table and brain files are checked, since a half-done opening could damage any of the
        // three.
        EXPECT_EQ(f.doc.path, a) << b.name;
        EXPECT_EQ(f.doc.count(), 5) << b.name;
        EXPECT_EQ(brain_of(f.doc, 0), "b0\r\n") << b.name;
    }
    // The name alone decides here: no such file was ever written.
    f.ui.files = {f.inst.file("five.txt")};
    EXPECT_FALSE(f.doc.openCommand());
    EXPECT_EQ(f.ui.last(), "This is not a Zelko project file!");

    // More than 256 elements: the first 256 open, and the user is told.
    QStringList recs, brains;
    // The comma joins both appends into one statement, so the loop without braces fills the two
    // lists together.
    for (int i = 0; i < 260; ++i)
        recs << fx_record(QString("E%1").arg(i), 11), brains << QString("brain %1\r\n").arg(i);
    f.ui.messages.clear();
    f.openProject("projects/big/big.prj", fx_project(recs, brains));
    EXPECT_EQ(f.doc.count(), 256);
    EXPECT_TRUE(f.ui.messages.join("\n").contains("Only the first 256 elements were opened."));
    // Row 255 is the last one kept, and it must still have its own brain after the four surplus
    // elements are cut off.
    EXPECT_EQ(brain_of(f.doc, 255), "brain 255\r\n");
}

TEST(Document, FailedSaveSaysSoAndLosesNothing)
{
    DocFixture f;
    const QString p = f.openProject("projects/a/a.prj", five(), five_col());
    f.select({0});
    f.ui.texts = {"Hero"};
    ASSERT_TRUE(f.run([&] { return f.doc.smartRename(); }));
    // The rename changes the .prj only. This value makes the .col differ as well, so a save that
    // replaced just one of the two files would be noticed.
    f.doc.map.set(0, 2, 6);
    const QByteArray oldPrj = fx_read(p), oldCol = fx_read(project_col_path(p));
    // Each pass makes the save fail one step later, n = 1, 2, 3 and so on, until n lies beyond the
    // last step and the save succeeds. That way every point of failure is tried without knowing
    // how many there are.
    for (int n = 1;; ++n) {
        f.ui.messages.clear();
        safe_write_fail_at(n);
        const bool ok = f.doc.save();
        // The number 0 switches the failure off again before the checks and the next pass.
        safe_write_fail_at(0);
        if (ok)
            break;
        // Ends the test if the save never succeeds, where the loop would otherwise run forever.
        ASSERT_LT(n, 20);
        ASSERT_FALSE(f.ui.messages.isEmpty()) << n;
        EXPECT_TRUE(f.ui.last().startsWith("Unable to save the project!")) << n;
        // Both files must still hold the old state after each failure, because a new table with an
        // old map would assign collisions to the wrong elements.
        EXPECT_EQ(fx_read(p), oldPrj) << n;
        EXPECT_EQ(fx_read(project_col_path(p)), oldCol) << n;
        EXPECT_NE(f.doc.modifications, 0) << n;
        EXPECT_EQ(f.doc.element(0).name(), "Hero") << n;
    }
    EXPECT_EQ(f.doc.modifications, 0);
    ProjectText back;
    project_parse(fx_read(p), false, back);
    EXPECT_EQ(back.elements[0].name(), "Hero");
    // Set as 0-2 and read as 2-0: the order of the two rows does not matter.
    EXPECT_EQ(CollisionMap{fx_read(project_col_path(p))}.get(2, 0), 6);
}

TEST(Document, ReadOnlyProjectRefusesEditsAndAsksForSaveAs)
{
    DocFixture f;
    const QString p = f.openProject("projects/a/a.prj", five(), five_col());
    QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    f.select({0});
    const QString readOnly = "This is a read-only project and can't be edited.\n"
                             "To work with it you must save it with a new name first.";
    EXPECT_FALSE(f.run([&] { return f.doc.switchStatus(); }));
    EXPECT_EQ(f.ui.last(), readOnly);
    EXPECT_FALSE(f.run([&] { return f.doc.rename(0, "X"); }));
    // One request for each of the two refused edits.
    EXPECT_EQ(f.ui.saveAsPosted, 2);
    EXPECT_EQ(f.doc.modifications, 0);
    EXPECT_EQ(f.doc.element(0).name(), "E0");

    const QString q = f.inst.file("projects/a/copy.prj");
    // Saving under a new name makes the copy the open project, with its map beside it. The copy is
    // writable, so the same edit that was refused above now goes through.
    ASSERT_TRUE(f.doc.saveAs(q));
    EXPECT_EQ(f.doc.path, q);
    EXPECT_EQ(fx_read(q), five());
    EXPECT_EQ(fx_read(project_col_path(q)), five_col());
    EXPECT_TRUE(f.run([&] { return f.doc.switchStatus(); }));
    EXPECT_EQ(f.doc.modifications, 1);
}

TEST(Document, BackupsCrashFlagAndExit)
{
    DocFixture f;
    const QString p = f.openProject("projects/a/a.prj", five(), five_col());
    const QString flag = f.inst.file("temp/crshflag.dat");
    // The flag reads 0 while a session is running and -1 after a proper exit. A 0 found at the
    // start therefore means that the last session was cut off.
    EXPECT_EQ(fx_read(flag), "0\r\n");

    // An engine job writes the edited table; then the editor is killed.
    f.select({0});
    ASSERT_TRUE(f.run([&] { return f.doc.switchStatus(); }));
    // This puts the edit into the project file but leaves the backup at the last commit, so the
    // two now differ and a restore can be recognised.
    ASSERT_TRUE(f.doc.write(p));
    EXPECT_NE(fx_read(p), five());
    {
        ScriptedUi ui;
        // A second document on the same folder plays the next session. The first one is not
        // closed, so its flag stays at 0.
        EditorSettings s = settings_read(f.inst.root, 1024, 768);
        s.projectPath = p;
        CMyZelkoproDoc next(s, ui);
        next.startDocument();
        EXPECT_EQ(fx_read(p), five());  // restored from temp/backup.prj
        // The restored project opens again, and the editor says what happened.
        EXPECT_EQ(next.path, p);
        EXPECT_EQ(next.count(), 5);
        // The message names the time of the backup file, so the expected text takes it from there
        // and not from the clock.
        const QString at = QFileInfo(f.inst.file("temp/backup.prj")).lastModified().toString("HH:mm");
        EXPECT_EQ(ui.last(), "The project was restored from its backup of " + at +
                                 ", because the engine did not end normally");
        EXPECT_EQ(fx_read(flag), "0\r\n");

        // A clean exit marks the flag and saves the settings with the project path.
        ASSERT_TRUE(next.closeQuestion());
        ASSERT_TRUE(next.exitSequence());
        EXPECT_EQ(fx_read(flag), "-1\r\n");
        // The working brain files and those of the buffer belong to one session and are removed at
        // the exit.
        EXPECT_TRUE(QDir(f.inst.file("temp")).entryList({"*.brn", "*.brb"}).isEmpty());
        EXPECT_EQ(settings_read(f.inst.root, 1024, 768).projectPath, next.path);
    }
    {
        // After a clean exit the last project opens again, with no message.
        ScriptedUi ui;
        EditorSettings s = settings_read(f.inst.root, 1024, 768);
        s.projectPath = p;
        CMyZelkoproDoc next(s, ui);
        next.startDocument();
        EXPECT_EQ(next.path, p);
        EXPECT_TRUE(ui.messages.isEmpty());

        // The close question: Cancel stays with the project untouched,
        // Don't Save brings back the last committed project.
        next.sel.rows = {0, 1};
        ASSERT_TRUE(next.history.perform("Delete", [&] { return next.deleteSelected(); }));
        ASSERT_TRUE(next.write(p));  // as an engine job would
        // Two answers for the two calls below: Cancel makes closeQuestion() return false, and
        // Don't Save lets it return true.
        ui.saveAnswers = {DocUi::Cancel, DocUi::DontSave};
        EXPECT_FALSE(next.closeQuestion());
        EXPECT_EQ(ui.last(), "Do you want to save current project modifications before closing it?");
        EXPECT_EQ(next.count(), 3);
        EXPECT_NE(next.modifications, 0);
        ASSERT_TRUE(next.closeQuestion());
        ASSERT_TRUE(next.exitSequence());
        // The file held three elements after the write() above. Don't Save has to put back the
        // committed five, not merely leave the file alone.
        EXPECT_EQ(fx_read(p), five());
        EXPECT_EQ(fx_read(project_col_path(p)), five_col());
    }
    {
        // Save at the close question keeps the edited project.
        ScriptedUi ui;
        // The path is not set by hand this time: it comes from the settings the previous session
        // saved.
        EditorSettings s = settings_read(f.inst.root, 1024, 768);
        CMyZelkoproDoc next(s, ui);
        next.startDocument();
        ASSERT_EQ(next.path, p);
        next.sel.rows = {0};
        ASSERT_TRUE(next.history.perform("Delete", [&] { return next.deleteSelected(); }));
        ui.saveAnswers = {DocUi::Save};
        ASSERT_TRUE(next.closeQuestion());
        ASSERT_TRUE(next.exitSequence());
        ProjectText back;
        project_parse(fx_read(p), false, back);
        EXPECT_EQ(back.elements.size(), 4);
    }
}

TEST(Document, BrainHeaderCheckResetsConfigurationOnce)
{
    DocFixture f;
    f.openProject("projects/a/a.prj", fx_project({fx_record("Ship", 11, 1, "1/2/5/1020")}, {"userint speed=5\r\n"}));
    // The record as it stands now (the undo history keeps copies of the table).
    auto e = [&]() -> ElementRecord & { return f.doc.element(0); };
    // Storing the hash of the present header makes the first check find no difference. The 3 set
    // next is there so that the later reset to 0 can be seen.
    e().setIntField(F_HEADER_HASH, brain_header_hash(e().field(F_BRAIN)));
    e().setIntField(F_INFO_PARAM, 3);
    EXPECT_FALSE(f.run([&] { return f.doc.brainHeaderCheck(0); }));

    // Editing code below the header changes nothing.
    fx_write(e().field(F_BRAIN), "userint speed=5\r\nmove speed\r\n");
    EXPECT_FALSE(f.run([&] { return f.doc.brainHeaderCheck(0); }));
    EXPECT_TRUE(f.ui.messages.isEmpty());

    // A new user line resets the configuration, with the message, once.
    fx_write(e().field(F_BRAIN), "userint speed=5\r\nuserint lives=3\r\nmove speed\r\n");
    // The check stores the new hash along with the rebuilt parameters, so a second call on the
    // same text returns false and shows no further message.
    EXPECT_TRUE(f.run([&] { return f.doc.brainHeaderCheck(0); }));
    ASSERT_EQ(f.ui.messages.size(), 1);
    EXPECT_EQ(f.ui.last(), "A brain's header modification has occurred, so the\n\n'Ship'\n\nelement configuration "
                           "(if any) was reset.\n\nTo cofigure an element, right-click on it and select 'Info'");
    // Two parameters: 2/5/1020 comes from speed=5 and 2/3/1016 from lives=3.
    EXPECT_EQ(e().field(F_PARAMS), "2/2/5/1020/2/3/1016");
    EXPECT_EQ(e().intField(F_INFO_PARAM), 0);
    EXPECT_FALSE(f.run([&] { return f.doc.brainHeaderCheck(0); }));
    EXPECT_EQ(f.ui.messages.size(), 1);

    // Only "var" lines: rebuilt without a message.
    fx_write(e().field(F_BRAIN), "var a=2\r\n");
    EXPECT_TRUE(f.run([&] { return f.doc.brainHeaderCheck(0); }));
    EXPECT_EQ(f.ui.messages.size(), 1);
    // One parameter with the value 2. A "var" line is stored with 7 in front, where "userint"
    // lines have 2.
    EXPECT_EQ(e().field(F_PARAMS), "1/7/2/1020");
}

TEST(Document, AspectSoundAndNetworkFields)
{
    DocFixture f;
    f.openProject("projects/a/a.prj",
                  fx_project({fx_record("F1", 2), fx_record("L", 10), fx_record("F2", 2)}, {}));
    f.select({0, 1, 2});
    // All three elements are selected, but the picture goes to the flats only. A path inside the
    // installation folder is stored relative to it, with backslashes.
    f.doc.setAspect(f.inst.file("sprites/wall.pcx"));
    EXPECT_EQ(f.doc.element(0).field(F_ASPECT), ".\\sprites\\wall.pcx");
    EXPECT_EQ(f.doc.element(2).field(F_ASPECT), ".\\sprites\\wall.pcx");
    EXPECT_EQ(f.doc.element(1).field(F_ASPECT), "./visuals/default_.v3d");  // not a flat
    f.doc.setSound(f.inst.file("sounds/boom.wav"));
    // The sound, unlike the picture, also reaches the element that is not a flat.
    EXPECT_EQ(f.doc.element(1).field(F_SOUND), ".\\sounds\\boom.wav");
    f.doc.setSoundSettings(0, 8192, 5, true, -20);
    // The 50 is not among the arguments, and true is stored as 1.
    EXPECT_EQ(f.doc.element(0).field(F_SOUND_SETTINGS), "8192/5/50/1/-20");
    f.doc.setNetSync(1, 0xFFFF, 2);
    // 0xFFFF is 65535, but no more than 2047, the largest number of eleven bits, is kept.
    EXPECT_EQ(f.doc.element(1).intField(F_NET_SYNC), 2047);
    EXPECT_EQ(f.doc.element(1).intField(F_NET_MACHINE), 2);
    f.doc.clearNetSync();
    EXPECT_EQ(f.doc.element(1).intField(F_NET_SYNC), 136);
    EXPECT_EQ(f.doc.element(1).intField(F_NET_MACHINE), 0);
    f.doc.setGlobalsSync(" 4,5(2)|,8 ");
    // The bar and the outer blanks are removed, while commas and brackets stay.
    EXPECT_EQ(f.doc.globalsSync(), "4,5(2),8");
}

TEST(Document, OpeningTheOpenProjectAgainKeepsOrDropsTheEdits)
{
    DocFixture f;
    const QString p = f.openProject("projects/a/a.prj", five(), five_col());
    struct Case {
        bool keep;
        const char *name;
    } cases[] = {{true, "Kept"}, {false, "Kept"}};  // Cancel returns to the last commit, which OK made
    for (const Case &c : cases) {
        ASSERT_TRUE(f.run([&] { return f.doc.rename(0, c.keep ? "Kept" : "Dropped"); }));
        f.ui.answers = {c.keep};
        // The question is settled before the file is read. With Yes the edit is written first and
        // then read back; with No the reading finds the last commit, so the order of the two cases
        // matters.
        ASSERT_TRUE(f.doc.openDocument(p));
        EXPECT_EQ(f.ui.last(), "Do you want to save current project modifications before closing it?");
        EXPECT_EQ(f.doc.element(0).name(), c.name) << c.keep;
        EXPECT_EQ(f.doc.modifications, 0);
        ProjectText back;
        project_parse(fx_read(p), false, back);
        EXPECT_EQ(back.elements[0].name(), c.name) << c.keep;
    }
}

TEST(Document, SaveRecordedTrackAsAndReadOnlyBackups)
{
    DocFixture f;
    const QString p = f.openProject("projects/a/a.prj", five(), five_col());
    fx_write(f.inst.file("data/currtrck.i3d"), "track bytes");
    struct Case {
        const char *name;
        bool copied;
        const char *message;
    } cases[] = {
        {"tracks/lap.i3d", true, nullptr},
        {"tracks/lap.I3D", false, "Track files must have .i3d extension!"},
        {"tracks/lap.txt", false, "Track files must have .i3d extension!"},
    };
    for (const Case &c : cases) {
        f.ui.messages.clear();
        f.ui.files = {f.inst.file(c.name)};
        EXPECT_EQ(f.doc.saveRecordedTrackAs(), c.copied) << c.name;
        // The chosen path is remembered even when the extension is refused.
        EXPECT_EQ(f.settings.lastTrack, f.inst.file(c.name));
        EXPECT_EQ(QFile::exists(f.inst.file(c.name)), c.copied) << c.name;
        if (c.message)
            EXPECT_EQ(f.ui.last(), c.message) << c.name;
        else
            EXPECT_TRUE(f.ui.messages.isEmpty()) << c.name;
    }
    EXPECT_EQ(fx_read(f.inst.file("tracks/lap.i3d")), "track bytes");

    // The backups of a read-only project can be written again.
    QFile::setPermissions(p, QFileDevice::ReadOwner);
    // A backup can inherit the read-only state of its project. commit() must replace such a file
    // and leave it writable, or the next commit would be blocked.
    QFile::setPermissions(f.inst.file("temp/backup.prj"), QFileDevice::ReadOwner);
    f.doc.commit(p);
    EXPECT_TRUE(QFile::permissions(f.inst.file("temp/backup.prj")) & QFileDevice::WriteOwner);
    EXPECT_TRUE(QFile::permissions(f.inst.file("temp/backup.col")) & QFileDevice::WriteOwner);
}
