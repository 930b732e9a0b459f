// fixture.cpp -- shared helpers of the editor tests, and their main().
#include "fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Gives each test its own installation folder, scripted dialog answers and project files built
// from text. DocFixture ties these together: openProject writes a project and its collision map to
// disk, then has the document load them, while ScriptedUi answers questions from its queues and
// records what was asked. Queues must be filled before the command under test runs, since an empty
// one falls back to a default answer. main sets up Qt before the tests start.
TempInstall::TempInstall()
{
    root = dir.path() + QLatin1Char('/');
    for (const char *sub : {"temp", "projects/myprj", "projects/demo", "data", "elements/myele", "tracks"})
        QDir().mkpath(root + QLatin1String(sub));
}

bool ScriptedUi::askText(const QString &, const QString &, int maxLength, QString &text)
{
    // Recorded before any change, so tests see the text the dialog was pre-filled with.
    askedTexts << text;
    if (texts.isEmpty())
        return true;
    const QString t = texts.takeFirst();
    if (t == QLatin1String("\x1b"))
        return false;
    text = t.left(maxLength);  // the dialog's edit box holds at most maxLength characters
    return true;
}

bool ScriptedUi::propertyDialog(PropertyForm &form)
{
    // This copy holds the opening values, before buttons and typed values alter the form.
    shown << form;
    const ScriptedDialog d = dialogs.isEmpty() ? ScriptedDialog() : dialogs.takeFirst();
    for (int id : d.press) {
        const QString msg = form.button ? form.button(id, form) : QString();
        if (!msg.isEmpty())
            messages << msg;
    }
    // Typed values follow the button presses, so they win where both set the same control.
    for (auto it = d.set.begin(); it != d.set.end(); ++it)
        form.set(it.key(), it.value());
    if (!d.ok)
        return false;
    // Checked only for an OK, as Cancel has already returned. A refused form ends the dialog
    // instead of letting the script correct it.
    const QString refused = props_validate(form);
    if (!refused.isEmpty()) {
        refusals << refused;
        return false;
    }
    return true;
}

bool ScriptedUi::chooseColor(int &r, int &g, int &b, const QVector<int> &custom)
{
    greys = custom;
    const QVector<int> c = colors.isEmpty() ? QVector<int>() : colors.takeFirst();
    // An empty queue also counts as cancelled here, unlike the other dialogs, which accept by
    // default.
    if (c.size() != 3)
        return false;
    r = c[0];
    g = c[1];
    b = c[2];
    return true;
}

QString fx_record(const QString &name, int type, int flags, const QString &params, const QString &group)
{
    QStringList f;
    for (int i = 0; i < 50; ++i)
        f << QStringLiteral("0");
    // Indexes are one below the field numbers: f[32] is field 33 (flags), f[35] is field 36 (type)
    // and f[48] is field 49 (group).
    f[0] = name;
    f[1] = QStringLiteral("./visuals/default_.v3d");
    f[2] = QStringLiteral("./sounds/null_.wav");
    f[3] = QStringLiteral("-");
    f[10] = QStringLiteral("1.250");
    f[32] = QString::number(flags);
    f[34] = params;
    f[35] = QString::number(type);
    f[36] = QStringLiteral("0/0/639/479");
    f[37] = QStringLiteral("0/1");
    f[38] = QStringLiteral("4096/2/50/0");
    f[40] = QString();
    f[48] = group;
    return f.join(QLatin1Char('|'));
}

QByteArray fx_project(const QStringList &records, const QStringList &brains, const QString &settings)
{
    QByteArray out = ";v1.0\r\n" + QByteArray::number(records.size()) + "\r\n";
    for (const QString &r : records)
        out += r.toLatin1() + "\r\n";
    out += settings.toLatin1() + "\r\n";
    // Brains are numbered from 0 and must bring their own line ends, or the next "@" would not
    // start a line. A missing brain leaves just its "@k" line.
    for (int k = 0; k < records.size(); ++k)
        out += "@" + QByteArray::number(k) + "\r\n" + brains.value(k).toLatin1();
    return out;
}

QByteArray fx_read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void fx_write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Makes an existing read-only file writable again, so that the open below can replace it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray fx_col(const QVector<QVector<int>> &pairs)
{
    CollisionMap m;
    for (const QVector<int> &p : pairs)
        m.set(p[0], p[1], p[2]);
    return m.bytes;
}

DocFixture::DocFixture()
{
    // The members, doc included, are constructed before this body runs. The fresh folder has no
    // settings file, so this yields the defaults.
    settings = settings_read(inst.root, 1024, 768);
}

QString DocFixture::openProject(const QString &rel, const QByteArray &prj, const QByteArray &col)
{
    const QString p = inst.file(rel);
    QDir().mkpath(p.left(p.lastIndexOf(QLatin1Char('/'))));
    fx_write(p, prj);
    fx_write(project_col_path(p), col.isEmpty() ? QByteArray(COL_FILE_SIZE, '\0') : col);
    // Only the first project goes through startDocument, with the settings naming it; later calls
    // open theirs in the running document.
    if (doc.path.isEmpty()) {
        settings.projectPath = p;
        doc.startDocument(p);
    } else {
        doc.openDocument(p);
    }
    return p;
}

QStringList DocFixture::names() const
{
    QStringList n;
    for (const ElementRecord &r : doc.project.elements)
        n << r.name();
    return n;
}

void DocFixture::select(const QVector<int> &rows)
{
    doc.sel.rows = rows;
    doc.sel.mark = rows.isEmpty() ? -1 : rows.last();
}

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which loads the platform plugin. "offscreen"
    // lets the tests run without a display unless the environment names another platform.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
