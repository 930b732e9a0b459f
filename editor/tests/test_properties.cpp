// test_properties.cpp -- the element property dialogs: the fields each one
// writes for a table of inputs, the range checks on OK, the Aspect and
// Sound command flows, the external brain editor setting and command line,
// and the Qt dialog's refusal of an out-of-range box.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <gtest/gtest.h>

#include "app/propdialog.h"
#include "fixture.h"
#include "model/properties.h"

namespace {

// Gives a parsed record named "E" of the given type, for tests that need a form but no document.
ElementRecord rec_of(int type) { return record_parse(fx_record("E", type)); }

// A document with one project of nine elements, which the tests address by row number. Several
// types are mixed on purpose, so that a command on a mixed selection can be seen to skip the rows
// it does not apply to.
struct PropFixture : DocFixture {
    // 0 flat, 1 light, 2 flat, 3 camera, 4 camera, 5 boundary, 6 sprite, 7 particles, 8 counter
    PropFixture()
    {
        openProject("projects/a/a.prj",
                    fx_project({fx_record("F1", 2), fx_record("L1", 10), fx_record("F2", 2), fx_record("C1", 0),
                                fx_record("C2", 0), fx_record("B", 12), fx_record("S", 5), fx_record("P", 4),
                                fx_record("N", 8)},
                               {}));
    }
};

} // namespace

// Puts one text at a time into an otherwise valid form and compares the message from
// props_validate with the expected one. An empty message means accepted.
TEST(Properties, RangeChecksOnOk)
{
    // The bounds are the ones the message must name. The pair 1, 0 is impossible as a range and so
    // marks an accepted text. Both edges are tried where a range exists, such as 255 and 256 for a
    // colour part, and "abc", "7.5" and an empty box are refused like a number out of range.
    struct Case {
        int dialog, control;
        const char *text;
        int lo, hi;  // lo > hi: accepted
    } cases[] = {
        {DLG_CAMERA, 1027, "5", 1, 0},        {DLG_CAMERA, 1027, "12", 1, 0},
        {DLG_CAMERA, 1027, "13", 5, 12},      {DLG_CAMERA, 1027, "4", 5, 12},
        {DLG_CAMERA, 1027, "abc", 5, 12},     {DLG_CAMERA, 1027, "", 5, 12},
        {DLG_CAMERA, 1027, "7.5", 5, 12},     {DLG_LIGHT, 1031, "255", 1, 0},
        {DLG_LIGHT, 1032, "256", 0, 255},     {DLG_LIGHT, 1030, "-1", 0, 255},
        {DLG_LIGHT, 1029, "1023", 1, 0},      {DLG_LIGHT, 1029, "1024", 0, 1023},
        {DLG_SOUND, 1021, "-100", 1, 0},      {DLG_SOUND, 1021, "1", -100, 0},
        {DLG_SOUND, 1021, "-101", -100, 0},   {DLG_SOUND, 1020, "fast", 1, 0},  // the rate is not checked
        {DLG_NET_SYNC, 1013, "3", 1, 0},      {DLG_NET_SYNC, 1014, "4", 0, 3},
        {DLG_NET_SYNC, 1015, "65535", 1, 0},  {DLG_NET_SYNC, 1015, "65536", 0, 65535},
        {DLG_COUNTER, 1026, "40", 1, 0},      // the labels' ranges are not checked
    };
    for (const Case &c : cases) {
        ElementRecord r = rec_of(c.dialog == DLG_LIGHT ? T_LIGHT : T_CAMERA);
        // 136 is 8 + 128, a smoothing of 2 in both two-bit parts, so the network form starts out
        // valid.
        r.setField(F_NET_SYNC, "136");
        // The dialog picks the reader, with the network form as the fallback. A camera record
        // serves every dialog but the light's, because the fields read here can be filled on it as
        // well.
        PropertyForm form = c.dialog == DLG_CAMERA  ? props_camera_read(r)
                            : c.dialog == DLG_LIGHT ? props_light_read(r)
                            : c.dialog == DLG_SOUND ? props_sound_read(r)
                            : c.dialog == DLG_COUNTER ? props_counter_read(r)
                                                      : props_net_read(r);
        if (c.dialog == DLG_CAMERA)
            form.set(1027, "7");  // the fixture's camera has no field of view
        // The form must pass before the change; otherwise the message below could come from
        // another control.
        ASSERT_EQ(props_validate(form), "") << c.dialog << "/" << c.control;
        form.set(c.control, c.text);
        const QString want = c.lo > c.hi ? QString() : props_range_message(c.lo, c.hi);
        EXPECT_EQ(props_validate(form), want) << c.dialog << "/" << c.control << " " << c.text;
    }
    EXPECT_EQ(props_range_message(5, 12), "Please enter an integer between 5 and 12.");
}

// Follows a value from the record into the box and back. Most boxes show and store three decimals,
// while 1035 and 1036 hold whole numbers. Text that is no number counts as zero.
TEST(Properties, NumericEditorFields)
{
    // shownFrom is put into the field and must appear in the box as shown; typed then goes into
    // the box and must end up in the field as stored. Edge cases: " -0.0004 " rounds to "0.000"
    // without a minus sign, 359.9999 becomes 360.000 and is not wrapped to 0, "1e2" is read as
    // 100, and 12.7 is cut to 12, not rounded.
    struct Case {
        int control, field;
        const char *shownFrom, *shown, *typed, *stored;
    } cases[] = {
        {1019, 5, "1.25", "1.250", "1.5", "1.500"},
        {1020, 6, "-3", "-3.000", "abc", "0.000"},
        {1021, 7, "0", "0.000", " -0.0004 ", "0.000"},
        {1025, 17, "2.000", "2.000", "10", "10.000"},
        {1027, 19, "x", "0.000", "-7.25", "-7.250"},
        {1022, 11, "90", "90.000", "359.9999", "360.000"},
        {1024, 13, "1.5", "1.500", "45", "45.000"},
        {1031, 23, "60", "60.000", "3.3333", "3.333"},
        {1033, 25, "0", "0.000", "1e2", "100.000"},
        {1036, 29, "12", "12", "12.7", "12"},
        {1035, 31, "4", "4", "id", "0"},
        {1037, 32, "0.5", "0.500", "2", "2.000"},
    };
    for (const Case &c : cases) {
        ElementRecord r = rec_of(T_VISUAL);
        r.setField(c.field, c.shownFrom);
        PropertyForm form = props_numeric_read(r);
        EXPECT_EQ(form.text(c.control), c.shown) << c.control;
        form.set(c.control, c.typed);
        props_numeric_write(r, form);
        EXPECT_EQ(r.field(c.field), c.stored) << c.control;
    }
    // Fields outside the dialog stay as written.
    ElementRecord r = rec_of(T_VISUAL);
    // Three decimals would turn "1.5" into "1.500", so the unchanged text proves that the write
    // left field 8 alone.
    r.setField(8, "1.5");
    props_numeric_write(r, props_numeric_read(r));
    EXPECT_EQ(r.field(8), "1.5");
}

// The counter's settings hold powers of ten, not digit counts. A count of n digits is stored as 10
// to the power n-1, so 4 gives 1000, and a mantissa of n as 10 to the power n, so 2 gives 100. The
// same stored 10 therefore means two digits in the first part but a mantissa of one in the second.
TEST(Properties, CounterDigitsStoreAndReopen)
{
    // The last two numbers are what a reopened dialog shows, which can differ from what was typed.
    // Zero digits are stored as 0 and come back as 1; 40 digits and a mantissa of 12 are both held
    // at 1000000000 and come back as 10 and 9.
    struct Case {
        int digits, mantissa;
        bool sign;
        const char *stored;
        int shownDigits, shownMantissa;
    } cases[] = {
        {1, 0, false, "1/0/0", 1, 0},
        {4, 2, true, "1000/100/1", 4, 2},
        {2, 1, false, "10/10/0", 2, 1},
        {10, 9, true, "1000000000/1000000000/1", 10, 9},
        {0, 0, false, "0/0/0", 1, 0},
        {40, 12, false, "1000000000/1000000000/0", 10, 9},  // kept inside the field's 32 bits
    };
    for (const Case &c : cases) {
        ElementRecord r = rec_of(T_COUNTER);
        // Starting from values that no case expects shows that all three parts are really written.
        r.setField(F_TYPE_SETTINGS, "5/5/5");
        PropertyForm form = props_counter_read(r);
        form.setNumber(1026, c.digits);
        form.setNumber(1025, c.mantissa);
        form.setCheck(1024, c.sign);
        props_counter_write(r, form);
        EXPECT_EQ(r.field(F_TYPE_SETTINGS), c.stored) << c.digits << "/" << c.mantissa;
        const PropertyForm again = props_counter_read(r);
        EXPECT_EQ(again.number(1026), c.shownDigits) << c.digits;
        EXPECT_EQ(again.number(1025), c.shownMantissa) << c.mantissa;
        EXPECT_EQ(again.checked(1024), c.sign);
    }
}

// Pins down which box sets which bit. The ticks are single bits, while the two smoothing numbers
// take two bits apiece: position at bits 2 and 3, rotation at bits 6 and 7. So 3 for position
// gives 3 * 4 = 12 and 3 for rotation gives 3 * 64 = 192.
TEST(Properties, NetworkWordBitByBit)
{
    // The first row is 2 * 4 + 2 * 64 = 136; the last sets everything, which fills bits 0 to 10
    // and gives 2047.
    struct Case {
        QVector<int> checks;
        int posSmooth, rotSmooth;
        int word;
    } cases[] = {
        {{}, 2, 2, 136},
        {{1010}, 0, 0, 1},
        {{1009}, 0, 0, 2},
        {{}, 3, 0, 12},
        {{1012}, 0, 0, 16},
        {{1011}, 0, 0, 32},
        {{}, 0, 3, 192},
        {{1008}, 0, 0, 256},
        {{1016}, 0, 0, 512},
        {{1017}, 0, 0, 1024},
        {{1010, 1009, 1012, 1011, 1008, 1016, 1017}, 3, 3, 2047},
    };
    for (const Case &c : cases) {
        ElementRecord r = rec_of(T_VISUAL);
        // With just these high bits set the form opens with no box ticked, so the loop below need
        // only add ticks. They must also be absent from the word built out of the form.
        r.setIntField(F_NET_SYNC, 0xF800);  // bits above 10 are not the dialog's
        PropertyForm form = props_net_read(r);
        for (int id : c.checks)
            form.setCheck(id, true);
        form.setNumber(1013, c.posSmooth);
        form.setNumber(1014, c.rotSmooth);
        EXPECT_EQ(props_net_word(form), c.word) << c.word;
        // The way back: a stored word, read into a form and built again, must come out the same.
        r.setIntField(F_NET_SYNC, c.word);
        EXPECT_EQ(props_net_word(props_net_read(r)), c.word) << c.word;
    }
}

// The type of the first selected element decides the file filter, the property dialog and which of
// the other selected elements are changed. Each block builds its own fixture, so no block sees the
// changes of another.
TEST(Properties, AspectByTypeOfTheFirstSelected)
{
    {   // Two flats and a light, the first a flat: the path and the box reach the flats only.
        PropFixture f;
        f.select({0, 1, 2});
        // The test interface hands out these paths in order, one for each time the command asks
        // for a file.
        f.ui.files << f.inst.file("sprites/glass.pcx");
        // The script gives the texts to enter by control number, then the buttons to press, and
        // last whether the dialog is accepted, which it is when left out. "0" clears a tick.
        f.ui.dialogs << ScriptedDialog{{{1035, "0"}}};
        ASSERT_TRUE(f.run([&] { return f.doc.aspect(); }));
        // The starting path and the filter are recorded as two entries in a row for one file
        // question.
        EXPECT_EQ(f.ui.fileStarts.value(0), f.inst.file("visuals/default_.v3d"));
        EXPECT_EQ(f.ui.fileStarts.value(1), "Flat-type element aspect files (*.pcx)");
        EXPECT_EQ(f.ui.shown.value(0).dialog, DLG_AUTO_TRANSLUCENCY);
        // The recorded form is the dialog as it opened, before the script cleared the box.
        EXPECT_TRUE(f.ui.shown.value(0).checked(1035));  // bit 2 clear: ticked
        for (int r : {0, 2}) {
            // A file inside the installation is stored relative to it, with backslashes. The
            // sprite below, picked from elsewhere, keeps its full path.
            EXPECT_EQ(f.doc.element(r).field(F_ASPECT), ".\\sprites\\glass.pcx");
            // The flags were 1, as the untouched light still shows. Clearing the tick sets bit 2,
            // so they become 1 + 4 = 5.
            EXPECT_EQ(f.doc.element(r).intField(F_FLAGS), 5);
        }
        EXPECT_EQ(f.doc.element(1).field(F_ASPECT), "./visuals/default_.v3d");
        EXPECT_EQ(f.doc.element(1).intField(F_FLAGS), 1);
    }
    {   // Upper-case extension accepted; a wrong one refused with nothing changed.
        PropFixture f;
        f.select({6});
        // Two runs take one file each: the first is accepted, the second refused by its extension.
        f.ui.files << "/pics/HERO.PCX" << "/pics/hero.bmp";
        ASSERT_TRUE(f.run([&] { return f.doc.aspect(); }));
        EXPECT_EQ(f.doc.element(6).field(F_ASPECT), "/pics/HERO.PCX");
        EXPECT_TRUE(f.ui.shown.isEmpty());  // sprites have no property dialog
        EXPECT_FALSE(f.run([&] { return f.doc.aspect(); }));
        EXPECT_EQ(f.ui.last(), "This is not a 2D Sprite-type element aspect file!");
        EXPECT_EQ(f.doc.element(6).field(F_ASPECT), "/pics/HERO.PCX");
    }
    {   // A boundary chooses its .3ds model and keeps the .m3d name; face flipping.
        PropFixture f;
        // The stored name ends in .m3d but the chooser has to open on the .3ds of the same name.
        // The picked wall.3ds is then stored as wall.m3d.
        f.doc.element(5).setField(F_ASPECT, ".\\grndmaps\\old.m3d");
        f.select({5});
        f.ui.files << f.inst.file("models/wall.3ds");
        f.ui.dialogs << ScriptedDialog{{{1034, "0"}}};
        ASSERT_TRUE(f.run([&] { return f.doc.aspect(); }));
        EXPECT_EQ(f.ui.fileStarts.value(0), f.inst.file("grndmaps/old.3ds"));
        EXPECT_TRUE(f.ui.shown.value(0).checked(1034));  // field 34 is 0: ticked
        EXPECT_EQ(f.doc.element(5).field(F_ASPECT), ".\\models\\wall.m3d");
        // The tick is the reverse of the field: it is shown for 0, and clearing it stores 1.
        EXPECT_EQ(f.doc.element(5).intField(F_FACE_FLIP), 1);
    }
    {   // A cancelled property dialog changes nothing, the aspect included.
        PropFixture f;
        f.select({8});
        // 100 stands for three digits and 10 for a mantissa of one, which is what the dialog must
        // show below.
        f.doc.element(8).setField(F_TYPE_SETTINGS, "100/10/1");
        const QString before = f.doc.element(8).field(F_ASPECT);
        f.ui.files << f.inst.file("counters/digits.pcx");
        // The final false cancels the dialog after a value was typed and a file already picked;
        // neither may reach the element.
        f.ui.dialogs << ScriptedDialog{{{1026, "6"}}, {}, false};
        EXPECT_FALSE(f.run([&] { return f.doc.aspect(); }));
        EXPECT_EQ(f.doc.modifications, 0);
        EXPECT_EQ(f.ui.shown.value(0).number(1026), 3);
        EXPECT_EQ(f.ui.shown.value(0).number(1025), 1);
        EXPECT_EQ(f.doc.element(8).field(F_TYPE_SETTINGS), "100/10/1");
        EXPECT_EQ(f.doc.element(8).field(F_ASPECT), before);
    }
    {   // Particles: nothing happens.
        PropFixture f;
        f.select({7});
        // The command gives up before it asks for a file or shows a dialog.
        EXPECT_FALSE(f.run([&] { return f.doc.aspect(); }));
        EXPECT_TRUE(f.ui.fileStarts.isEmpty());
        EXPECT_TRUE(f.ui.shown.isEmpty());
    }
}

// For cameras and lights the aspect command goes straight to the property dialog, with no file
// question. The value goes to the selected elements of the first one's type and leaves the others
// as they were.
TEST(Properties, CameraAndLightDialogs)
{
    PropFixture f;
    f.doc.element(3).setField(F_TYPE_SETTINGS, "160/120/479/359/0/20&40/7");
    // Two cameras, and a sprite that must stay out of it.
    f.select({3, 4, 6});
    // 13 is refused and nothing changes; 12 reaches both cameras.
    f.ui.dialogs << ScriptedDialog{{{1027, "13"}}} << ScriptedDialog{{{1027, "12"}}};
    // The script for this run holds nothing but the refused 13, so the run ends without a change
    // and returns false.
    EXPECT_FALSE(f.run([&] { return f.doc.aspect(); }));
    EXPECT_EQ(f.ui.refusals, QStringList{"Please enter an integer between 5 and 12."});
    EXPECT_EQ(f.doc.element(3).subInt(F_TYPE_SETTINGS, 7), 7);
    ASSERT_TRUE(f.run([&] { return f.doc.aspect(); }));
    // The second opening still shows 7, so the refused 13 was not kept anywhere.
    EXPECT_EQ(f.ui.shown.value(1).number(1027), 7);
    // Just the last part changes; the rest of the string, with its "20&40", is carried over as it
    // was.
    EXPECT_EQ(f.doc.element(3).field(F_TYPE_SETTINGS), "160/120/479/359/0/20&40/12");
    EXPECT_EQ(f.doc.element(4).subInt(F_TYPE_SETTINGS, 7), 12);
    EXPECT_EQ(f.doc.element(6).field(F_TYPE_SETTINGS), "0/0/639/479");  // a sprite
    EXPECT_TRUE(f.ui.fileStarts.isEmpty());

    // The light: type, colour from the chooser, intensity.
    f.doc.element(1).setField(F_TYPE_SETTINGS, "1/10-20-30/500");
    // With the light first, the camera in row 3 is now the one to be passed over.
    f.select({1, 3});
    // The answer the colour chooser will give when the script presses button 1033.
    f.ui.colors << QVector<int>{255, 128, 0};
    f.ui.dialogs << ScriptedDialog{{{1028, "2"}, {1029, "1023"}}, {1033}};
    ASSERT_TRUE(f.run([&] { return f.doc.aspect(); }));
    // Entry 2 is the light's dialog, since the two camera runs above left entries 0 and 1.
    const PropertyForm shown = f.ui.shown.value(2);
    EXPECT_EQ(shown.number(1028), 1);
    EXPECT_EQ(QStringList({shown.text(1030), shown.text(1031), shown.text(1032)}), QStringList({"10", "20", "30"}));
    EXPECT_EQ(shown.number(1029), 500);
    // The command hands the chooser sixteen greys, from 0 to 240 in steps of 16.
    EXPECT_EQ(f.ui.greys, (QVector<int>{0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240}));
    // The type and intensity come from the typed values, the middle part from the chooser, joined
    // by dashes.
    EXPECT_EQ(f.doc.element(1).field(F_TYPE_SETTINGS), "2/255-128-0/1023");
    EXPECT_EQ(f.doc.element(3).subInt(F_TYPE_SETTINGS, 7), 12);  // the camera is not a light
}

// The picked sound file goes to the whole selection, but the dialog's settings go to the first
// selected element alone. Both wait for OK, so a cancelled dialog leaves even the path unchanged.
TEST(Properties, SoundPathOnAllSettingsOnTheFirst)
{
    PropFixture f;
    f.select({0, 1});
    // One file for each of the three runs: a wrong type, a good one in upper case, and one whose
    // dialog is then refused.
    f.ui.files << "/snd/boom.mp3" << f.inst.file("sounds/BOOM.WAV") << f.inst.file("sounds/hum.wav");
    EXPECT_FALSE(f.run([&] { return f.doc.sound(); }));
    EXPECT_EQ(f.ui.last(), "This is not a Wav sound file!");
    EXPECT_EQ(f.ui.fileStarts.value(1), "Wav sound files (*.wav)");
    EXPECT_EQ(f.ui.fileStarts.value(0), f.inst.file("sounds/null_.wav"));

    f.ui.dialogs << ScriptedDialog{{{1020, "8192"}, {1021, "-30"}, {1022, "12"}, {1023, "1"}}};
    ASSERT_TRUE(f.run([&] { return f.doc.sound(); }));
    // Entry 0 belongs to the second run, which shows that the refused mp3 opened no dialog.
    const PropertyForm shown = f.ui.shown.value(0);
    EXPECT_EQ(QStringList({shown.text(1020), shown.text(1021), shown.text(1022), shown.text(1023)}),
              QStringList({"4096", "0", "2", "0"}));
    // The order in the string differs from that in the dialog: 1020, 1022, a part the dialog does
    // not show, 1023 and then 1021. The 50 is kept, and the attenuation becomes a fifth part that
    // the old string did not have; a missing one was shown as 0.
    EXPECT_EQ(f.doc.element(0).field(F_SOUND_SETTINGS), "8192/12/50/1/-30");
    EXPECT_EQ(f.doc.element(1).field(F_SOUND_SETTINGS), "4096/2/50/0");
    EXPECT_EQ(f.doc.element(0).field(F_SOUND), ".\\sounds\\BOOM.WAV");
    EXPECT_EQ(f.doc.element(1).field(F_SOUND), ".\\sounds\\BOOM.WAV");

    // A refused attenuation, then Cancel: the old sound and settings stay.
    f.ui.dialogs << ScriptedDialog{{{1021, "-101"}}};
    EXPECT_FALSE(f.run([&] { return f.doc.sound(); }));
    EXPECT_EQ(f.ui.refusals.value(0), "Please enter an integer between -100 and 0.");
    EXPECT_EQ(f.doc.element(0).field(F_SOUND_SETTINGS), "8192/12/50/1/-30");
    // The third file, hum.wav, was picked in this run but must not be stored.
    EXPECT_EQ(f.doc.element(1).field(F_SOUND), ".\\sounds\\BOOM.WAV");
}

// Covers the three network commands. The dialog writes to one row, the un-sync command to the
// whole selection, and the string for the global variables belongs to the document, not to an
// element.
TEST(Properties, NetworkAndGlobalsSynchronisation)
{
    PropFixture f;
    // 136 makes the dialog open with a smoothing of 2, so the check on 1013 shows that row 2 was
    // read and not row 0, whose word is 0.
    f.doc.element(2).setIntField(F_NET_SYNC, 136);
    f.select({0, 2});  // the mark is the last selected row
    f.ui.dialogs << ScriptedDialog{{{1010, "1"}, {1009, "1"}, {1012, "1"}, {1011, "1"}, {1008, "1"}, {1016, "1"},
                                    {1017, "1"}, {1013, "3"}, {1014, "3"}, {1015, "7"}}};
    ASSERT_TRUE(f.run([&] { return f.doc.netSync(); }));
    EXPECT_EQ(f.ui.shown.value(0).number(1013), 2);
    EXPECT_EQ(f.doc.element(2).intField(F_NET_SYNC), 2047);
    EXPECT_EQ(f.doc.element(2).intField(F_NET_MACHINE), 7);
    // Row 0 is selected too but keeps its 0: the dialog reaches the marked row alone.
    EXPECT_EQ(f.doc.element(0).intField(F_NET_SYNC), 0);

    // Two scripts: the first is accepted and its text tidied, losing the outer blanks and the "|";
    // the second is cancelled.
    f.ui.dialogs << ScriptedDialog{{{1016, " 4,5(2)|,8 "}}} << ScriptedDialog{{{1016, "9"}}, {}, false};
    ASSERT_TRUE(f.run([&] { return f.doc.globalsSyncDialog(); }));
    EXPECT_EQ(f.doc.globalsSync(), "4,5(2),8");
    EXPECT_FALSE(f.run([&] { return f.doc.globalsSyncDialog(); }));
    // The dialog opens with the tidied text, not with what was typed the first time.
    EXPECT_EQ(f.ui.shown.last().text(1016), "4,5(2),8");
    EXPECT_EQ(f.doc.globalsSync(), "4,5(2),8");

    // Un-sync: OK clears the selected elements, Cancel keeps the string.
    f.ui.answers = {true, false};
    f.run([&] { return f.doc.netUnsync(); });
    // Clearing does not mean zero. The word goes back to 136, a smoothing of 2 for position and
    // rotation with nothing ticked, and row 0, which held 0, gets it as well.
    EXPECT_EQ(f.doc.element(2).intField(F_NET_SYNC), 136);
    EXPECT_EQ(f.doc.element(2).intField(F_NET_MACHINE), 0);
    EXPECT_EQ(f.doc.element(0).intField(F_NET_SYNC), 136);
    EXPECT_EQ(f.doc.globalsSync(), "4,5(2),8");
    EXPECT_EQ(f.ui.last(), "Do you want to clear global variables synchronization string too?");
}

// The setting is a program and an argument line in which "?" stands for the brain file. The
// buttons fill the boxes, and the settings change on OK alone.
TEST(Properties, ExternalBrainEditorSetting)
{
    PropFixture f;
    f.settings.brainEditor = "/usr/bin/old";
    f.settings.brainEditorArgs = "-a ?";
    // Default, then Cancel: nothing stored.
    f.ui.dialogs << ScriptedDialog{{}, {1004}, false};
    EXPECT_FALSE(f.doc.setBrainEditor());
    // The form is recorded as it opened, so it shows the old program although the script then
    // pressed Default.
    EXPECT_EQ(f.ui.shown.value(0).text(1001), "/usr/bin/old");
    EXPECT_EQ(f.settings.brainEditor, "/usr/bin/old");

    // Default, then OK: the first graphical editor on the search path, with
    // the option that keeps it open until the file is closed.
    const QString bin = f.inst.file("bin/");
    QDir().mkpath(bin);
    fx_write(bin + "gedit", "#!/bin/sh\n");
    QFile::setPermissions(bin + "gedit", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The search path is cut down to the one folder with the stub, so the editors installed on the
    // test machine cannot change the result.
    qputenv("PATH", bin.toLocal8Bit());
    f.ui.dialogs << ScriptedDialog{{}, {1004}};
    ASSERT_TRUE(f.doc.setBrainEditor());
    qputenv("PATH", oldPath);
    EXPECT_EQ(f.settings.brainEditor, bin + "gedit");
    EXPECT_EQ(f.settings.brainEditorArgs, "--wait ?");
    // A terminal editor only inside a terminal window; none at all gives
    // the engine's own editor (empty).
    fx_write(bin + "x-terminal-emulator", "#!/bin/sh\n");
    QFile::setPermissions(bin + "x-terminal-emulator", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // With the graphical editor gone the terminal window is the next choice, and vim is passed to
    // it as the command to run.
    QFile::remove(bin + "gedit");
    const BrainEditorChoice term = props_default_brain_editor(bin, "", "vim");
    EXPECT_EQ(term.program, bin + "x-terminal-emulator");
    EXPECT_EQ(term.args, "-e vim ?");
    EXPECT_EQ(props_default_brain_editor(f.inst.file("none"), "", "vim").program, "");

    // Browse: a text file is refused; a program goes into the box and is
    // kept only on OK.
    fx_write(f.inst.file("notes.txt"), "x");
    f.ui.files << f.inst.file("notes.txt") << "/bin/sh";
    // Browse is pressed twice, once for each file above: the text file is refused, the program
    // accepted into the box. The dialog is then cancelled, so the earlier gedit setting must
    // survive.
    f.ui.dialogs << ScriptedDialog{{{1002, "-x ?"}}, {1003, 1003}, false};
    EXPECT_FALSE(f.doc.setBrainEditor());
    EXPECT_TRUE(f.ui.messages.contains("This is not a program file!"));
    EXPECT_EQ(f.settings.brainEditor, bin + "gedit");
    EXPECT_EQ(f.settings.brainEditorArgs, "--wait ?");
    EXPECT_EQ(f.ui.fileStarts.value(1), "Program files (*)");
    EXPECT_EQ(props_check_program("/bin/sh"), "");  // an executable counts as a program here
    // No such file was written here, so a name that ends in .EXE is not enough to pass.
    EXPECT_EQ(props_check_program(f.inst.file("ED.EXE")), "This is not a program file!");
}

// Checks the two forms of one command side by side: the single line and the list of separate
// arguments. In the list a brain path with blanks stays one argument, which splitting the line at
// its blanks could not give.
TEST(Properties, BrainEditorCommandLine)
{
    // The first "?" is replaced by the brain path with a blank on both sides, which explains the
    // doubled blanks in the expected lines. Without a "?" the path goes to the end. A second "?"
    // ends the line, so "a ? b ? c" loses its "c".
    struct Case {
        const char *program, *tpl, *brain, *line;
        QStringList args;
    } cases[] = {
        {"editor.exe", "-x ? /a /b", "temp\\7.brn", "editor.exe -x  temp\\7.brn  /a /b", {"-x", "temp\\7.brn", "/a", "/b"}},
        {"ed", "-n", "b.brn", "ed -n b.brn ", {"-n", "b.brn"}},
        {"ed", "", "b.brn", "ed  b.brn ", {"b.brn"}},
        {"ed", "?", "b.brn", "ed  b.brn ", {"b.brn"}},
        {"ed", "a ? b ? c", "x", "ed a  x  b ", {"a", "x", "b"}},
        {"ed", "? +5", "/tmp/my brains/b 1.brn", "ed  /tmp/my brains/b 1.brn  +5", {"/tmp/my brains/b 1.brn", "+5"}},
        // Quotes group words as a shell would; the quote characters go.
        {"ed", "--title \"My brain\" ? --font 'Mono 9'", "b.brn", "ed --title \"My brain\"  b.brn  --font 'Mono 9'",
         {"--title", "My brain", "b.brn", "--font", "Mono 9"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(props_brain_command_line(c.program, c.tpl, c.brain), c.line) << c.tpl;
        EXPECT_EQ(props_brain_arguments(c.program, c.tpl, c.brain), c.args) << c.tpl;
    }
    // The line is cut at 1023 characters, the arguments with it.
    const QString program(1005, 'p');
    // This just fits: 1005 for the program, 1 blank, 3 for "-x ", 11 for the path with its blanks
    // and 3 for " /a" make 1023, so no argument is lost.
    EXPECT_EQ(props_brain_command_line(program, "-x ? /a", "brain.brn").size(), 1023);
    EXPECT_EQ(props_brain_arguments(program, "-x ? /a", "brain.brn"), (QStringList{"-x", "brain.brn", "/a"}));
    EXPECT_EQ(props_brain_command_line(program, "-x ? /a", "brain.brnxxxxxxxxxxx").size(), 1023);
    // The path starts after 1010 characters, which leaves room for 13. It is cut to
    // "brain.brnxxxx", and "/a" no longer fits.
    EXPECT_EQ(props_brain_arguments(program, "-x ? /a", "brain.brnxxxxxxxxxxx"), (QStringList{"-x", "brain.brnxxxx"}));
}

// Drives the real Qt dialog through its child widgets, which are found by object names made of a
// kind and the control number, such as "edit1027". It has to keep the same rules that the scripted
// dialogs follow in the tests above.
TEST(PropertyDialogWidget, RefusesOutOfRangeAndRunsButtons)
{
    PropertyForm form = props_camera_read(rec_of(T_CAMERA));
    form.set(1027, "7");
    PropertyDialog dlg(nullptr, form);
    QStringList refused;
    // Takes the refusal text into a list, so the test can compare it.
    dlg.refuse = [&](const QString &t) { refused << t; };
    auto *box = dlg.findChild<QLineEdit *>("edit1027");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "7");
    EXPECT_EQ(dlg.windowTitle(), "Camera Properties");
    dlg.show();
    box->setText("13");
    // "button1" is OK. With 13 in the box it reports the range and the dialog stays open, so the
    // user can correct the value.
    dlg.findChild<QPushButton *>("button1")->click();
    EXPECT_EQ(refused, QStringList{"Please enter an integer between 5 and 12."});
    EXPECT_TRUE(dlg.isVisible());
    box->setText("12");
    dlg.findChild<QPushButton *>("button1")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The dialog works on the caller's form and not on a copy: after OK the typed 12 can be read
    // from it, so the form has to outlive the dialog.
    EXPECT_EQ(form.text(1027), "12");

    // A button hook sees the boxes as typed and its changes show at once.
    PropertyForm light = props_light_read(rec_of(T_LIGHT));
    // The result depends on both inputs: the number of the pressed button must be 1033, or the box
    // gets -1, and the typed 41 must already be in the form, or the box does not get 42.
    light.button = [](int id, PropertyForm &fm) {
        fm.setNumber(1030, id == 1033 ? fm.number(1031) + 1 : -1);
        return QString();
    };
    PropertyDialog ldlg(nullptr, light);
    ldlg.findChild<QLineEdit *>("edit1031")->setText("41");
    ldlg.findChild<QPushButton *>("button1033")->click();
    EXPECT_EQ(ldlg.findChild<QLineEdit *>("edit1030")->text(), "42");
}

// Builds the dialogs from nothing but their number and checks the title, font, boxes and labels
// that belong to it. The control numbers are the ones the forms use, so a widget under a wrong
// number would lose its value.
TEST(PropertyDialogWidget, EveryDialogHasItsTitledControls)
{
    // The checks and buttons pair a control number with its exact label; the plain edits list
    // numbers alone.
    struct Case {
        int dialog;
        const char *title;
        QVector<int> edits;
        QVector<QPair<int, const char *>> checks, buttons;
    } cases[] = {
        {DLG_BRAIN_EDITOR, "Set external Brain Editor", {1001, 1002}, {}, {{1003, "Browse..."}, {1004, "Default"}}},
        {DLG_NET_SYNC, "Network synchronization", {1013, 1014, 1015},
         {{1010, "Velocity"}, {1009, "Position (absolute location)"}, {1012, "Spin"},
          {1011, "Rotation (absolute orientation)"}, {1008, "Status (On/Off)"}, {1016, "Status (Hide/Show)"},
          {1017, "Animation frame"}},
         {}},
        {DLG_GLOBALS_SYNC, "Network synchronization (global variables)", {1016}, {}, {}},
        {DLG_NUMERIC, "Numeric Editor (element starting condition)",
         {1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1031, 1032, 1033, 1035, 1036, 1037}, {}, {}},
        {DLG_SOUND, "Sound Properties", {1020, 1021, 1022}, {{1023, "Play Once (not looping)"}}, {}},
        {DLG_COUNTER, "Counter Properties", {1025, 1026}, {{1024, "Show Sign"}}, {}},
        {DLG_CAMERA, "Camera Properties", {1027}, {}, {}},
        {DLG_LIGHT, "Light Properties", {1029, 1030, 1031, 1032}, {}, {{1033, "Color Picker"}}},
        {DLG_FACE_FLIP, "Face Flipping", {}, {{1034, "Flip polygons"}}, {}},
        {DLG_AUTO_TRANSLUCENCY, "Auto-translucency", {}, {{1035, "Auto-translucency"}}, {}},
    };
    for (const Case &c : cases) {
        // The form carries no values, so a dialog must also open when its controls have nothing to
        // show.
        PropertyForm form;
        form.dialog = c.dialog;
        PropertyDialog dlg(nullptr, form);
        EXPECT_EQ(dlg.windowTitle(), c.title);
        EXPECT_EQ(dlg.font().family(), "MS Sans Serif");
        // OK and Cancel are expected in all of the dialogs, so they are not repeated in the table.
        EXPECT_TRUE(dlg.findChild<QPushButton *>("button1") && dlg.findChild<QPushButton *>("button2")) << c.title;
        for (int id : c.edits)
            EXPECT_TRUE(dlg.findChild<QLineEdit *>(QString("edit%1").arg(id))) << c.title << " " << id;
        for (const auto &[id, text] : c.checks) {
            auto *box = dlg.findChild<QCheckBox *>(QString("check%1").arg(id));
            ASSERT_TRUE(box) << c.title << " " << id;
            EXPECT_EQ(box->text(), text);
        }
        for (const auto &[id, text] : c.buttons) {
            auto *b = dlg.findChild<QPushButton *>(QString("button%1").arg(id));
            ASSERT_TRUE(b) << c.title << " " << id;
            EXPECT_EQ(b->text(), text);
        }
    }
    PropertyForm light;
    light.dialog = DLG_LIGHT;
    // The number in the form is the position in the list counted from 0, so 3 selects "Directional
    // Light".
    light.setNumber(1028, 3);
    PropertyDialog ldlg(nullptr, light);
    auto *combo = ldlg.findChild<QComboBox *>("combo1028");
    ASSERT_TRUE(combo);
    QStringList items;
    for (int k = 0; k < combo->count(); ++k)
        items << combo->itemText(k);
    EXPECT_EQ(items, (QStringList{"Ambient Light", "Point Light", "Spot Light", "Directional Light",
                                  "Parallel Point Light"}));
    EXPECT_EQ(combo->currentIndex(), 3);
    PropertyForm globals;
    globals.dialog = DLG_GLOBALS_SYNC;
    PropertyDialog gdlg(nullptr, globals);
    // The box itself limits the length of the typed string, to 800 characters.
    EXPECT_EQ(gdlg.findChild<QLineEdit *>("edit1016")->maxLength(), 800);
}
