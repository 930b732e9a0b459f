// settings.cpp -- reading and writing temp/settings.ini with its defaults
// and the window rectangle rules.
#include "model/settings.h"

#include <QFile>
#include <QStringList>

#include "model/safe_write.h"

// Maps the settings file to EditorSettings by line position alone, with no keys. settings_read
// collects up to ten lines, fills gaps with paths below the installation folder and finally
// applies the rectangle rules; settings_write puts the same ten values back through safe_write.
// The folder must end with '/', since paths are simply appended to it.
QString settings_path(const QString &installDir) { return installDir + QStringLiteral("temp/settings.ini"); }

QString settings_native(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

void settings_fix_rect(EditorSettings &s, int screenW, int screenH)
{
    // Four missing lines read as 0 and land here. The steps below then raise left and top, so a
    // 1024 x 768 screen ends with 1, 1, 639, 479.
    if (s.left <= 0 && s.top <= 0 && s.right <= 0 && s.bottom <= 0) {
        s.left = 0;
        s.top = 0;
        s.right = 639;
        s.bottom = 479;
    }
    if (s.left <= 0)
        s.left = 1;
    if (s.top <= 0)
        s.top = 1;
    if (s.right >= screenW)
        s.right = screenW - 1;
    if (s.bottom >= screenH)
        s.bottom = screenH - 1;
}

EditorSettings settings_read(const QString &installDir, int screenW, int screenH)
{
    EditorSettings s;
    s.installDir = installDir;
    QStringList lines;
    QFile f(settings_path(installDir));
    if (f.open(QIODevice::ReadOnly)) {
        while (!f.atEnd() && lines.size() < 10) {
            QByteArray l = f.readLine();  // any length
            while (l.endsWith('\n') || l.endsWith('\r'))
                l.chop(1);
            lines.append(QString::fromLocal8Bit(l));
        }
    }
    auto text = [&](int n) { return lines.value(n - 1); };
    auto number = [&](int n) { return text(n).trimmed().toLongLong(); };
    s.projectPath = text(1).isEmpty() ? installDir + QStringLiteral("projects/myprj/default_.prj") : text(1);
    // Judged on the raw text, because afterwards missing lines and written zeros look alike.
    s.rectFromFile = !text(2).trimmed().isEmpty() && !text(3).trimmed().isEmpty() &&
                     !text(4).trimmed().isEmpty() && !text(5).trimmed().isEmpty();
    s.left = int(number(2));
    s.top = int(number(3));
    s.right = int(number(4));
    s.bottom = int(number(5));
    // The value is written as a signed int, so it can be negative in the file; the conversion to
    // unsigned restores the same bits.
    s.options = unsigned(number(6));
    s.brainEditor = text(7);
    s.brainEditorArgs = text(8);
    s.lastResource = text(9).isEmpty() ? installDir + QStringLiteral("elements/myele/default_.ele") : text(9);
    s.lastTrack = text(10).isEmpty() ? installDir + QStringLiteral("tracks/default_.i3d") : text(10);
    s.lastProject = s.projectPath;
    settings_fix_rect(s, screenW, screenH);
    return s;
}

bool settings_write(const EditorSettings &s)
{
    // The order must match the line numbers in settings_read. An empty value still takes its line,
    // which keeps the later ones in place.
    const QStringList lines{
        s.projectPath, QString::number(s.left), QString::number(s.top), QString::number(s.right),
        QString::number(s.bottom), QString::number(int(s.options)), s.brainEditor, s.brainEditorArgs,
        s.lastResource, s.lastTrack};
    QByteArray out;
    for (const QString &l : lines)
        out += l.toLocal8Bit() + "\r\n";
    return safe_write({{settings_path(s.installDir), out}});
}
