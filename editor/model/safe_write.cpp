// safe_write.cpp -- all-or-nothing file writes through QSaveFile.
#include "model/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace {
// Replaces a set of files in two phases: each content is first written to its own QSaveFile
// temporary, then the temporaries are committed one after another. A failure in the first phase
// leaves the targets untouched, while a failed commit makes the function undo the earlier ones
// from copies read beforehand. This counter is shared by all calls, so a test can pick the step
// that fails.
int g_failAt = 0;  // write step that fails, counted down; 0 = none

bool step_ok()
{
    if (g_failAt <= 0)
        return true;
    // With n = 3 and two files, the open and write of the first pass and the open of the second
    // fails. The counter is then 0, so later steps pass again.
    return --g_failAt != 0;
}
} // namespace

void safe_write_fail_at(int n) { g_failAt = n; }

bool safe_write(const QVector<FileContent> &files, QString *error)
{
    std::vector<std::unique_ptr<QSaveFile>> open;
    auto fail = [&](const QString &path, const QString &why) {
        for (auto &f : open)
            f->cancelWriting();
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };
    for (const FileContent &fc : files) {
        QDir().mkpath(QFileInfo(fc.path).absolutePath());
        auto f = std::make_unique<QSaveFile>(fc.path);
        if (!step_ok() || !f->open(QIODevice::WriteOnly))
            return fail(fc.path, f->errorString().isEmpty() ? QStringLiteral("cannot create file") : f->errorString());
        // Listed before its write is tried, so that fail cancels this file too.
        open.push_back(std::move(f));
        if (!step_ok() || open.back()->write(fc.bytes) != fc.bytes.size())
            return fail(fc.path, QStringLiteral("write failed (disk full?)"));
    }
    // Every file is complete in its temporary; keep what the targets hold now
    // so that a failed rename can put the earlier ones back.
    QVector<QByteArray> before;
    QVector<bool> existed;
    for (const FileContent &fc : files) {
        QFile old(fc.path);
        existed.append(old.open(QIODevice::ReadOnly));
        before.append(existed.last() ? old.readAll() : QByteArray());
    }
    for (size_t i = 0; i < open.size(); ++i) {
        if (!step_ok() || !open[i]->commit()) {
            // Files after the failed one are still temporaries and are discarded; those before it
            // have already replaced their targets and must be put back.
            for (size_t k = i + 1; k < open.size(); ++k)
                open[k]->cancelWriting();
            for (size_t k = 0; k < i; ++k) {
                if (existed[int(k)]) {
                    QSaveFile back(files[int(k)].path);
                    if (back.open(QIODevice::WriteOnly) && back.write(before[int(k)]) == before[int(k)].size())
                        back.commit();
                } else {
                    QFile::remove(files[int(k)].path);
                }
            }
            if (error)
                *error = files[int(i)].path + QStringLiteral(": cannot replace the file");
            return false;
        }
    }
    return true;
}

bool safe_copy(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return safe_write({{to, in.readAll()}});
}
