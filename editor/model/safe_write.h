// safe_write.h -- writing files so that a failure never damages the old ones:
// each file goes to a temporary file in its own folder and is renamed over
// the old one only when every file of the set has been written.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

struct FileContent {
    QString path;
    QByteArray bytes;
};

// Writes all files or none: on failure every target keeps its old content
// and *error says why.
bool safe_write(const QVector<FileContent> &files, QString *error = nullptr);
// Copies a file the same safe way; a missing source fails.
bool safe_copy(const QString &from, const QString &to);

// Test hook: the n-th write step from now fails as a full disk would
// (0 = never). Every open, write and rename of safe_write is one step.
void safe_write_fail_at(int n);
