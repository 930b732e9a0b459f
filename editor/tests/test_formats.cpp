// test_formats.cpp -- project file parsing and writing, collision map shifts,
// settings file, command enabling, list images and brain header rules.
#include <QFile>
#include <gtest/gtest.h>

#include "fixture.h"
#include "model/brain_header.h"
#include "model/safe_write.h"

namespace {

// Input shared by the status table and the compose test. The brains differ on purpose: one line,
// nothing at all, and two lines, so an empty brain between two filled ones has to keep its place.
QByteArray three_element_project()
{
    return fx_project({fx_record("Cam", 0), fx_record("Car (1)", 11, 0, "1/1/0/1020"), fx_record("Car (2)", 11)},
                      {"go\r\n", "", "userint speed=10\r\nmove speed\r\n"}, "./back.pcx|0|4,5(2)");
}

} // namespace

TEST(ProjectFormat, ParseStatusTable)
{
    // The count line says 300, followed by 300 records, a settings line and 300 "@k" lines without
    // brain text. The parse still has to succeed, with elements and brains both cut to 256 so that
    // they stay paired by index.
    QByteArray many = ";v1.0\r\n300\r\n";
    for (int i = 0; i < 300; ++i)
        many += fx_record(QString("E%1").arg(i), 11).toLatin1() + "\r\n";
    many += "|1|\r\n";
    for (int i = 0; i < 300; ++i)
        many += "@" + QByteArray::number(i) + "\r\n";
    const QByteArray good = three_element_project();
    // The kept count matters only for rows expected to be Ok. The binary row gives its length, 16,
    // because the data holds zero bytes that would otherwise end the string early.
    struct Case {
        const char *what;
        QByteArray bytes;
        ParseStatus status;
        int kept;
    } cases[] = {
        {"well-formed", good, ParseStatus::Ok, 3},
        {"first line without ';' is the count", good.mid(good.indexOf('\n') + 1), ParseStatus::Ok, 3},
        {"LF line ends", QByteArray(good).replace("\r\n", "\n"), ParseStatus::Ok, 3},
        {"empty project", ";v1.0\r\n0\r\n|1|\r\n", ParseStatus::Ok, 0},
        {"empty file", "", ParseStatus::Foreign, 0},
        {"foreign text", "hello world\nthis is a letter\n", ParseStatus::Foreign, 0},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ParseStatus::Binary, 0},
        {"control bytes in the records", ";v1.0\r\n1\r\n\x01\x02\x03\r\n", ParseStatus::Binary, 0},
        {"cut inside the records", good.left(good.indexOf("Car (2)")), ParseStatus::Truncated, 0},
        {"cut before the last brain", good.left(good.indexOf("@2")), ParseStatus::Truncated, 0},
        {"header only", ";v1.0\r\n", ParseStatus::Truncated, 0},
        {"more than 256 elements", many, ParseStatus::Ok, 256},
    };
    for (const Case &c : cases) {
        // A fresh result for each case, so nothing left from an earlier parse can satisfy the size
        // checks.
        ProjectText p;
        const ParseResult r = project_parse(c.bytes, false, p);
        EXPECT_EQ(int(r.status), int(c.status)) << c.what;
        if (r.status == ParseStatus::Ok) {
            EXPECT_EQ(p.elements.size(), c.kept) << c.what;
            EXPECT_EQ(p.brains.size(), c.kept) << c.what;
        }
    }
}

TEST(ProjectFormat, ComposeGivesBackTheFileAndItsParts)
{
    const QByteArray good = three_element_project();
    ProjectText p;
    ASSERT_EQ(int(project_parse(good, false, p).status), int(ParseStatus::Ok));
    EXPECT_EQ(p.header, "v1.0");
    // The settings line is split at '|'; the comma and brackets inside the last part stay
    // untouched.
    EXPECT_EQ(p.settings, (QStringList{"./back.pcx", "0", "4,5(2)"}));
    EXPECT_EQ(p.brains[0], "go\r\n");
    EXPECT_EQ(p.brains[1], "");
    EXPECT_EQ(p.brains[2], "userint speed=10\r\nmove speed\r\n");
    EXPECT_EQ(p.elements[1].typeName, "3D Visual");
    // Byte for byte, so the header, line ends, settings and the empty brain must all survive a
    // parse and a compose.
    EXPECT_EQ(project_compose(p, false), good);

    // A resource has no settings line; old type codes 1 and 3 read as 13.
    ProjectText r;
    // "@0" follows the last record directly. The true passed to project_parse and project_compose
    // selects this form without a settings line.
    const QByteArray ele = ";v1.0\r\n2\r\n" + fx_record("Old", 1).toLatin1() + "\r\n" +
                           fx_record("Shadow", 3).toLatin1() + "\r\n@0\r\nA\r\n@1\r\nB\r\n";
    ASSERT_EQ(int(project_parse(ele, true, r).status), int(ParseStatus::Ok));
    EXPECT_EQ(r.elements[0].type(), 13);
    EXPECT_EQ(r.elements[1].typeName, "3D X-Visual");
    EXPECT_EQ(r.brains[1], "B\r\n");
    ProjectText back;
    project_parse(project_compose(r, true), true, back);
    EXPECT_EQ(back.brains, r.brains);
}

TEST(ProjectFormat, EmbeddedBrainsCannotSpillIntoTheNextOne)
{
    // An '@' in a brain would start the next brain; a last line without its
    // line end would glue onto the next "@k" line.
    ProjectText p;
    // The first brain has both problems. The '@' comes back as a space and "end" gains its CR LF,
    // so "mail me@home\r\nend" reads back as "mail me home\r\nend\r\n", while the second brain is
    // unchanged.
    p.elements = {record_parse(fx_record("A", 11)), record_parse(fx_record("B", 11))};
    p.brains = {"mail me@home\r\nend", "second\r\n"};
    ProjectText back;
    ASSERT_EQ(int(project_parse(project_compose(p, false), false, back).status), int(ParseStatus::Ok));
    EXPECT_EQ(back.brains[0], "mail me home\r\nend\r\n");
    EXPECT_EQ(back.brains[1], "second\r\n");
}

TEST(CollisionMap, InsertAndRemoveMoveRowsAndColumnsAndKeepTheSettings)
{
    CollisionMap m;
    m.set(0, 1, 5);
    m.set(1, 2, 7);
    m.set(2, 3, 9);
    // The settings share the byte array with the pair values, so a shift that runs too far would
    // move or overwrite them. Four different bytes make even a move by one show up.
    m.bytes.replace(COL_SETTINGS_OFFSET, 4, QByteArray("\x10\x20\x30\x40", 4));
    EXPECT_EQ(m.get(1, 0), 5);  // one byte per unordered pair

    // Both indices of a pair shift on their own: (0,1) becomes (0,2) because only the 1 moves,
    // while (1,2) becomes (2,3) and (2,3) becomes (3,4).
    m.insert(1, 5);  // a new element at 1: old 1..3 become 2..4
    EXPECT_EQ(m.get(0, 2), 5);
    EXPECT_EQ(m.get(2, 3), 7);
    EXPECT_EQ(m.get(3, 4), 9);
    // The new element must not inherit values from the old element 1. A leftover 5 would show at j
    // = 0 and a leftover 7 at j = 2.
    for (int j = 0; j < 254; ++j)  // rows 254 and up hold the settings block
        EXPECT_EQ(m.get(1, j), 0) << j;

    // Removing the same index is the exact inverse: the three values return to their first places
    // and the settings bytes are still where they were.
    m.remove(1, 5);
    EXPECT_EQ(m.get(0, 1), 5);
    EXPECT_EQ(m.get(1, 2), 7);
    EXPECT_EQ(m.get(2, 3), 9);
    EXPECT_EQ(m.bytes.mid(COL_SETTINGS_OFFSET, 4), QByteArray("\x10\x20\x30\x40", 4));
}

TEST(Settings, RoundTripDefaultsAndRectangleRules)
{
    TempInstall inst;
    // 1024 and 768 are the screen size that limits the window rectangle.
    EditorSettings d = settings_read(inst.root, 1024, 768);
    EXPECT_EQ(d.projectPath, inst.root + "projects/myprj/default_.prj");
    EXPECT_EQ(d.lastResource, inst.root + "elements/myele/default_.ele");
    EXPECT_EQ(d.lastTrack, inst.root + "tracks/default_.i3d");
    EXPECT_EQ(QVector<int>({d.left, d.top, d.right, d.bottom}), QVector<int>({1, 1, 639, 479}));

    EditorSettings s = d;
    s.projectPath = "/p/a.prj";
    s.left = 10, s.top = 20, s.right = 800, s.bottom = 600;
    // 0x2 | 0x40 is 66, which is how the file stores it: in decimal, on the sixth line.
    s.options = 0x2 | 0x40;  // an unknown bit survives
    s.brainEditor = "/usr/bin/ed";
    s.brainEditorArgs = "-x ? /a";
    s.lastResource = "/r/x.ele";
    s.lastTrack = "/t/y.i3d";
    ASSERT_TRUE(settings_write(s));
    // Pins the file layout: one value per line, ended by CR LF, in a fixed order. The reader goes
    // by position, so changing the order would break existing settings files.
    EXPECT_EQ(fx_read(settings_path(inst.root)),
              "/p/a.prj\r\n10\r\n20\r\n800\r\n600\r\n66\r\n/usr/bin/ed\r\n-x ? /a\r\n/r/x.ele\r\n/t/y.i3d\r\n");
    const EditorSettings r = settings_read(inst.root, 1024, 768);
    EXPECT_EQ(r.projectPath, s.projectPath);
    // This rectangle lies inside the 1024 by 768 screen, so reading it back applies no correction.
    EXPECT_EQ(QVector<int>({r.left, r.top, r.right, r.bottom}), QVector<int>({10, 20, 800, 600}));
    EXPECT_EQ(r.options, 66u);
    EXPECT_EQ(r.brainEditorArgs, s.brainEditorArgs);
    EXPECT_EQ(r.lastTrack, s.lastTrack);

    // A short file leaves the rest at the defaults.
    fx_write(settings_path(inst.root), "/p/b.prj\n5\n");
    // The file just written also uses bare LF line ends, which the reader has to accept like CR
    // LF.
    const EditorSettings shortFile = settings_read(inst.root, 1024, 768);
    EXPECT_EQ(shortFile.projectPath, "/p/b.prj");
    EXPECT_EQ(shortFile.left, 5);
    EXPECT_EQ(shortFile.lastResource, inst.root + "elements/myele/default_.ele");

    // The first four numbers are the input rectangle, the last four the one wanted after the fix.
    struct Rect {
        int l, t, r, b, wl, wt, wr, wb;
    } rules[] = {
        {0, 0, 0, 0, 1, 1, 639, 479},          // all zero: the default window
        {-5, -1, -3, 0, 1, 1, 639, 479},       // all zero or negative
        {0, 50, 700, 500, 1, 50, 700, 500},    // a zero left edge becomes 1
        {10, 10, 5000, 2000, 10, 10, 1023, 767},  // clamped to the screen
        {100, 100, 1024, 768, 100, 100, 1023, 767},
    };
    for (const Rect &c : rules) {
        EditorSettings t;
        t.left = c.l, t.top = c.t, t.right = c.r, t.bottom = c.b;
        // Corrects the rectangle in place. The largest right and bottom are the screen size less
        // one, so 5000 becomes 1023 and even 1024 is one too many. The default window replaces the
        // whole rectangle only when no edge is positive.
        settings_fix_rect(t, 1024, 768);
        EXPECT_EQ(QVector<int>({t.left, t.top, t.right, t.bottom}), QVector<int>({c.wl, c.wt, c.wr, c.wb}))
            << c.l << "," << c.t << "," << c.r << "," << c.b;
    }
}

TEST(Commands, EnablingByState)
{
    const int selectionCommands[] = {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_DELETE, ID_INFO, ID_NUMERIC_EDITOR,
                                     ID_VIRTUAL_EDITOR, ID_BRAIN_EDITOR, ID_SAVE_RESOURCE, ID_EDIT_RENAME,
                                     ID_SWITCH, ID_NET_SYNC, ID_NET_UNSYNC, ID_GROUP, ID_SMART_RENAME,
                                     ID_ASPECT, ID_SOUND};
    for (int id : selectionCommands) {
        // The third and fourth values are 5 here, so only the zero in first place, the number of
        // selected elements, can be what disables the command.
        EXPECT_FALSE(command_enabled(id, CommandState{0, -1, 5, 5, 0})) << id;
        EXPECT_TRUE(command_enabled(id, CommandState{1, 11, 0, 0, 0})) << id;
    }
    // The rows isolate the value that decides. Paste stays off with three elements selected while
    // the third value is 0, and turns on when only that value is set; Save does the same with the
    // fourth. Display Area needs a selection and looks at the second value, the element type: 0, 5
    // and 7 pass, 8 and 11 do not.
    struct Case {
        int id;
        CommandState s;
        bool enabled;
    } cases[] = {
        {ID_EDIT_PASTE, {3, 0, 0, 1, 0}, false},
        {ID_EDIT_PASTE, {0, -1, 1, 0, 0}, true},
        {ID_FILE_SAVE, {3, 0, 3, 0, 0}, false},
        {ID_FILE_SAVE, {0, -1, 0, 1, 0}, true},
        {ID_FILE_SAVE, {0, -1, 0, -1, 0}, true},  // any non-zero count
        {ID_DISPLAY_AREA, {0, -1, 0, 0, 0}, false},
        {ID_DISPLAY_AREA, {1, 0, 0, 0, 0}, true},
        {ID_DISPLAY_AREA, {2, 5, 0, 0, 0}, true},
        {ID_DISPLAY_AREA, {1, 7, 0, 0, 0}, true},
        {ID_DISPLAY_AREA, {1, 11, 0, 0, 0}, false},
        {ID_DISPLAY_AREA, {1, 8, 0, 0, 0}, false},
        {ID_MIDDLE_ELEMENTS, {0, -1, 0, 0, 0}, true},
        {ID_PRESERVE_GLOBALS, {0, -1, 0, 0, 0}, true},
        {ID_TEST, {0, -1, 0, 0, 0}, true},
        {ID_FILE_OPEN, {0, -1, 0, 0, 0}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(command_enabled(c.id, c.s), c.enabled) << c.id << " selected " << c.s.selected;

    // The last value is a set of option bits: 1 checks the first command and 2 the second, and bit
    // 1 must not check the second.
    EXPECT_TRUE(command_checked(ID_MIDDLE_ELEMENTS, CommandState{0, -1, 0, 0, 1}));
    EXPECT_FALSE(command_checked(ID_PRESERVE_GLOBALS, CommandState{0, -1, 0, 0, 1}));
    EXPECT_TRUE(command_checked(ID_PRESERVE_GLOBALS, CommandState{0, -1, 0, 0, 2}));

    // Every command id appears once in the menus; the toolbar uses menu commands.
    QVector<int> seen;
    // Separators share one id and may repeat, so they are left out of the duplicate check.
    for (const CommandInfo &c : command_table()) {
        if (c.id == ID_SEPARATOR)
            continue;
        EXPECT_FALSE(seen.contains(c.id)) << c.id;
        seen << c.id;
    }
    for (int id : command_toolbar())
        EXPECT_TRUE(id == ID_SEPARATOR || seen.contains(id)) << id;
}

TEST(ListImages, RunPositionAndStatus)
{
    // An image is the position in a run of equal base names, plus 4 when the element is off: 0
    // alone, 1 first, 2 in the middle, 3 last. The middle car that is off gives 2 + 4 = 6. A
    // leading space or a missing space before the number does not break a run.
    struct Case {
        const char *what;
        QVector<QPair<QString, int>> elements;  // name, flags
        QVector<int> images;
    } cases[] = {
        {"one element on", {{"Cam", 1}}, {0}},
        {"one element off", {{"Cam", 0}}, {4}},
        {"two trees and a rock", {{"Tree (1)", 1}, {"Tree (2)", 1}, {"Rock", 1}}, {1, 3, 0}},
        {"run of three, middle off", {{"Car (1)", 1}, {" Car (2)", 0}, {"Car(3)", 1}}, {1, 6, 3}},
        {"base names are case-sensitive", {{"car", 1}, {"Car", 1}}, {0, 0}},
        {"run at the end", {{"A", 1}, {"B (1)", 0}, {"B (2)", 0}}, {0, 5, 7}},
    };
    for (const Case &c : cases) {
        QVector<ElementRecord> el;
        // Every record has type 11, so only the name and the flag can change the image.
        for (const auto &e : c.elements)
            el << record_parse(fx_record(e.first, 11, e.second));
        EXPECT_EQ(run_images(el), c.images) << c.what;
    }
}

TEST(BrainHeader, HashAndParametersFromTheFile)
{
    TempInstall inst;
    // Raising a value from 10 to 11 raises the hash by 1, so default values count as well as
    // names. A "var" line adds to the hash but not to users, and a brain without header lines
    // gives 0 for both.
    struct Case {
        const char *text;
        int32_t hash;
        int users;
    } cases[] = {
        {"user\r\n", 1712, 1},
        {"user\r\nuser\r\n", 3024, 2},
        {"userint speed=10\r\nvar a=1.5mt\r\nmove 1\r\n", 7860242, 1},
        // case, tabs, comments and code lines do not change the hash
        {"USERINT Speed=10 ; the speed\r\n\tvar a=1.5mt\r\nturn 5\r\n", 7860242, 1},
        {"userint speed=11\r\nvar a=1.5mt\r\n", 7860243, 1},
        {"var a=1\r\n", 13295, 0},
        {"move 1\r\ngo\r\n", 0, 0},
    };
    for (const Case &c : cases) {
        fx_write(inst.file("b.brn"), c.text);
        // Starts at -1 so that an expected 0 proves the function stored the count itself.
        int users = -1;
        EXPECT_EQ(brain_header_hash(inst.file("b.brn"), &users), c.hash) << c.text;
        EXPECT_EQ(users, c.users) << c.text;
    }
    EXPECT_EQ(brain_header_hash(inst.file("missing.brn")), 0);

    fx_write(inst.file("p.brn"), "userele target=3 ; who\r\nvar a=1.5mt ;x\r\nmove\r\nuserdeg turn=90=5\r\n"
                                 "user int bad=2\r\nuserspi s\r\n");
    // The code line "move" takes no entry, so six lines give five parameters. A value ends at a
    // comment or a second '=' ("90=5" gives 90), and is "0" when there is no '='.
    const QVector<BrainParam> p = brain_header_params(inst.file("p.brn"));
    ASSERT_EQ(p.size(), 5);
    const int kinds[] = {1, 7, 4, 0, 6};
    const char *values[] = {"3", "1.5mt", "90", "2", "0"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p[i].kind, kinds[i]) << i;
        EXPECT_EQ(p[i].value, values[i]) << i;
        // Slots run downwards in steps of four: 1020, 1016, 1012, 1008, 1004.
        EXPECT_EQ(p[i].slot, 1020 - 4 * i) << i;
    }
    // 140 distinct variables go past the limit, and the list has to stop at MAX_HEADER_PARAMS.
    QByteArray many;
    for (int i = 0; i < 140; ++i)
        many += "var v" + QByteArray::number(i) + "=1\r\n";
    fx_write(inst.file("m.brn"), many);
    EXPECT_EQ(brain_header_params(inst.file("m.brn")).size(), MAX_HEADER_PARAMS);
}

TEST(SafeWrite, AFailedStepLeavesEveryFileAsItWas)
{
    TempInstall inst;
    fx_write(inst.file("a"), "old a");
    fx_write(inst.file("b"), "old b");
    // Each round makes a later step fail, until n is past the last step and the write succeeds. A
    // failed round must restore both files, which is also what lets the next round start from the
    // old contents.
    for (int n = 1;; ++n) {
        safe_write_fail_at(n);
        QString error;
        const bool ok = safe_write({{inst.file("a"), "new a"}, {inst.file("b"), "new b"}}, &error);
        // Switches the forced failure off before anything else is done, so that it cannot reach
        // later writes or other tests.
        safe_write_fail_at(0);
        if (ok) {
            EXPECT_EQ(fx_read(inst.file("a")), "new a");
            EXPECT_EQ(fx_read(inst.file("b")), "new b");
            // Success no earlier than the sixth round means at least five different steps were
            // made to fail.
            EXPECT_GE(n, 6);
            break;
        }
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(fx_read(inst.file("a")), "old a") << n;
        EXPECT_EQ(fx_read(inst.file("b")), "old b") << n;
        // Ends the test if the write never succeeds; the loop has no other limit.
        ASSERT_LT(n, 20);
    }
}
