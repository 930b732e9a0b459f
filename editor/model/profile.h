// profile.h -- the settings that belong to one installation beside
// temp/settings.ini: the recent-file list, the folders the user chose
// projects from, and the newer options. An ini file in the installation
// folder, or in the user's configuration folder (one file per
// installation) when the installation cannot be written.
#pragma once

#include <QString>
#include <QStringList>

class InstallProfile {
public:
    explicit InstallProfile(const QString &installDir);
    QString file() const { return iniPath; }

    QStringList recentFiles() const;
    void addRecent(const QString &path);
    // Folders the user opened or saved projects in through a file dialog.
    void addChosenFolder(const QString &folder);
    // Whether a project lies in the installation folder or a chosen folder.
    bool isChosen(const QString &path) const;

    bool recordRuns() const;
    void setRecordRuns(bool on);

private:
    QString installDir;
    QString iniPath;
};
