// profile.cpp -- the installation's ini file through QSettings' IniFormat.
#include "model/profile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Keeps one installation's settings in an ini file whose place is settled once, in the
// constructor. The methods open that file afresh through a local QSettings, which writes its
// changes out when destroyed, so no settings are cached in the object. Recent files sit in
// numbered slots, and chosen folders form a list against which project paths are tested.
constexpr int RECENT_COUNT = 16;

bool under(const QString &path, const QString &folder)
{
    // The closing slash stops "/a/proj" from matching "/a/project2/x". Paths are compared as text,
    // with symbolic links left unresolved.
    QString f = QDir::cleanPath(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(f);
}
} // namespace

InstallProfile::InstallProfile(const QString &dir) : installDir(dir)
{
    const QString local = dir + QStringLiteral("zelko.ini");
    const QFileInfo fi(local);
    // An existing ini file is judged by its own permissions, a missing one by those of the folder.
    if (fi.exists() ? fi.isWritable() : QFileInfo(dir).isWritable()) {
        iniPath = local;
    } else {
        // The hash of the cleaned path gives each installation its own file name, the same with or
        // without a trailing slash.
        const QByteArray key = QCryptographicHash::hash(QDir::cleanPath(dir).toUtf8(), QCryptographicHash::Sha1).toHex();
        iniPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/zelko/installation-") + QString::fromLatin1(key.left(16)) + QStringLiteral(".ini");
    }
}

QStringList InstallProfile::recentFiles() const
{
    QSettings p(iniPath, QSettings::IniFormat);
    QStringList files;
    for (int i = 1; i <= RECENT_COUNT; ++i) {
        const QString f = p.value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
        if (!f.isEmpty())
            files << f;
    }
    return files;
}

void InstallProfile::addRecent(const QString &path)
{
    QStringList files = recentFiles();
    // Removing first keeps a path from appearing twice.
    files.removeAll(path);
    files.prepend(path);
    QSettings p(iniPath, QSettings::IniFormat);
    // Slots beyond the list are written empty, which recentFiles() skips; a seventeenth path drops
    // out.
    for (int i = 1; i <= RECENT_COUNT; ++i)
        p.setValue(QStringLiteral("Recent File List/File%1").arg(i), files.value(i - 1));
}

void InstallProfile::addChosenFolder(const QString &folder)
{
    QSettings p(iniPath, QSettings::IniFormat);
    QStringList folders = p.value(QStringLiteral("Folders/Chosen")).toStringList();
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!folders.contains(f))
        folders << f;
    p.setValue(QStringLiteral("Folders/Chosen"), folders);
}

bool InstallProfile::isChosen(const QString &path) const
{
    if (under(path, installDir))
        return true;
    QSettings p(iniPath, QSettings::IniFormat);
    for (const QString &f : p.value(QStringLiteral("Folders/Chosen")).toStringList())
        if (under(path, f))
            return true;
    return false;
}

bool InstallProfile::recordRuns() const
{
    return QSettings(iniPath, QSettings::IniFormat).value(QStringLiteral("Options/RecordTestRuns"), true).toBool();
}

void InstallProfile::setRecordRuns(bool on)
{
    QSettings(iniPath, QSettings::IniFormat).setValue(QStringLiteral("Options/RecordTestRuns"), on);
}
