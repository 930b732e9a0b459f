// document.cpp -- the document's files: start-up with crash recovery, open,
// reload, write, commit and restore of the backups, and the exit sequence.
#include "model/document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "model/safe_write.h"

namespace {

// First paragraph for both failures in readProject(), the unreadable file and the failed parse;
// the particular reason is appended after a blank line.
const char *NOT_A_PROJECT = "Unable to open project! Not a Zelko project.";

QString parse_reason(ParseStatus s)
{
    // Any status without a case, Ok included, gives an empty string; readProject() asks only after
    // a failed parse.
    switch (s) {
    case ParseStatus::Binary: return QStringLiteral("The file is a binary file, not a project text.");
    case ParseStatus::Foreign: return QStringLiteral("The file does not have the layout of a project.");
    case ParseStatus::Truncated: return QStringLiteral("The file is truncated: elements or brains are missing.");
    default: return QString();
    }
}

// An unreadable file and an empty one can both come back as empty bytes, so only *ok tells them
// apart.
QByteArray read_all(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

} // namespace

// Settings and ui are kept as references and must outlive the document. A project is held in three
// places: the table and collision map in memory, each element's brain in a numbered file under
// temp/, and the last committed state in the backup files there. Opening runs readProject(),
// take() and commit(); write() gathers the brain files back into the project text, and restore()
// puts the backups over the project on disk.
CMyZelkoproDoc::CMyZelkoproDoc(EditorSettings &s, DocUi &u) : settings(s), ui(u) {}

QString CMyZelkoproDoc::defaultProject() const
{
    // The folder is joined by plain concatenation, here and in tempDir(), so installDir must end
    // with a slash.
    return settings.installDir + QStringLiteral("projects/myprj/default_.prj");
}

CommandState CMyZelkoproDoc::commandState() const
{
    CommandState s;
    s.selected = sel.rows.size();
    // The selection may still point past the end of the table. Such a row reports -1, like an
    // empty selection, instead of indexing out of range.
    s.firstSelectedType = sel.empty() || sel.first() >= count() ? -1 : project.elements[sel.first()].type();
    s.bufferCount = buffer.count();
    s.modifications = modifications;
    s.options = settings.options;
    s.count = count();
    s.canUndo = history.stack.canUndo();
    s.canRedo = history.stack.canRedo();
    return s;
}

QString CMyZelkoproDoc::newBrainPath()
{
    // The counter is never reset, not even when take() deletes the old files, so a path handed out
    // once is not handed out again in this session: 0.brn, 1.brn and so on.
    return tempDir() + QString::number(brainCounter++) + QStringLiteral(".brn");
}

void CMyZelkoproDoc::deleteTemp(const QString &pattern)
{
    QDir dir(tempDir());
    // entryList() returns a finished list, so removing files during the loop does not disturb it.
    // A file that cannot be removed is skipped silently.
    for (const QString &name : dir.entryList({pattern}, QDir::Files))
        dir.remove(name);
}

// The flag is "0" while the editor runs and "-1" once exitSequence() has finished. startDocument()
// takes a 0 as the sign of a run that ended early.
void CMyZelkoproDoc::writeCrashFlag(const QString &value)
{
    safe_write({{tempDir() + QStringLiteral("crshflag.dat"), value.toLatin1() + "\r\n"}});
}

QString CMyZelkoproDoc::relativePath(const QString &p) const
{
    QString n = settings_native(p);
    // With installDir "C:/zelko/", the path "C:/zelko/snd/a.wav" becomes "./snd/a.wav" and then
    // ".\snd\a.wav". A path outside that folder keeps its full form.
    if (n.startsWith(settings.installDir))
        n = QStringLiteral("./") + n.mid(settings.installDir.size());
    if (n.startsWith(QLatin1String("./")))
        n.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return n;
}

QString CMyZelkoproDoc::absolutePath(const QString &p) const
{
    QString n = settings_native(p);
    // Undoes relativePath(): mid(2) drops the "./", and installDir brings its own trailing slash.
    // Other paths are not anchored to the installation folder.
    if (n.startsWith(QLatin1String("./")))
        n = settings.installDir + n.mid(2);
    return n;
}

bool CMyZelkoproDoc::isReadOnly() const
{
    const QFileInfo fi(path);
    // A file that does not exist is not read-only. The owner bit is tested besides isWritable()
    // because an administrator on Unix may write a file whose write bits are off, and such a
    // project must still count as read-only.
    return fi.exists() && (!(fi.permissions() & QFileDevice::WriteOwner) || !fi.isWritable());
}

// Editing commands have to stop when this returns false; the user has then already been told and
// Save As has been requested.
bool CMyZelkoproDoc::beginEdit()
{
    if (isReadOnly()) {
        ui.message(QStringLiteral("This is a read-only project and can't be edited.\n"
                                  "To work with it you must save it with a new name first."));
        ui.postSaveAs();
        return false;
    }
    // Whether the command changed anything is seen by the undo history, so
    // a cancelled command leaves the project unmodified.
    return true;
}

// Fills only out and res and leaves the open project alone, so callers can give up after a failure
// without losing anything.
bool CMyZelkoproDoc::readProject(const QString &p, ProjectText &out, ParseResult &res, bool quiet)
{
    bool ok = false;
    QByteArray bytes = read_all(p, &ok);
    // Retry is offered only for a file that exists but will not open. A missing file, or Cancel,
    // goes straight to the message below.
    while (!ok && QFileInfo::exists(p) && !quiet &&
           ui.question(QStringLiteral("Error while opening the %1 file. Do you want to retry?").arg(p)))
        bytes = read_all(p, &ok);
    if (!ok) {
        if (!quiet)
            ui.message(QString::fromLatin1(NOT_A_PROJECT) + QStringLiteral("\n\n") + p +
                       QStringLiteral(" cannot be read."));
        return false;
    }
    res = project_parse(bytes, false, out);
    if (res.status != ParseStatus::Ok) {
        if (!quiet)
            ui.message(QString::fromLatin1(NOT_A_PROJECT) + QStringLiteral("\n\n") + parse_reason(res.status));
        return false;
    }
    return true;
}

// Replaces the open project with parsed text. It neither commits nor clears the undo history;
// callers that need that do it afterwards.
void CMyZelkoproDoc::take(const QString &p, ProjectText &&parsed, const ParseResult &res)
{
    ui.captureRect();
    // From here until project is replaced, the old elements name brain files that are gone, so
    // nothing in between may read them.
    deleteTemp(QStringLiteral("*.brn"));
    QDir().mkpath(tempDir());
    for (int k = 0; k < parsed.elements.size(); ++k) {
        ElementRecord &rec = parsed.elements[k];
        // value() gives a null array when the list is shorter than the table. Null means no
        // embedded brain, while an empty but non-null array is an embedded brain without content;
        // new projects therefore append QByteArray("").
        QByteArray brain = parsed.brains.value(k);
        if (brain.isNull()) {  // a named brain file instead of an embedded one
            QFile f(absolutePath(rec.field(F_BRAIN).trimmed()));
            if (f.open(QIODevice::ReadOnly))
                brain = f.readAll();
        }
        const QString bp = newBrainPath();
        safe_write({{bp, brain}});
        // From now on the field names the extracted file, which is where write() looks for the
        // brain.
        rec.setField(F_BRAIN, bp);
    }
    // write() appends one brain per element to a copy of project. If three brains were left here,
    // a three-element project would get six, with the stale ones first.
    parsed.brains.clear();
    project = std::move(parsed);
    path = p;

    map.clear();
    QFile col(project_col_path(p));
    if (col.open(QIODevice::ReadOnly)) {
        const QByteArray b = col.read(COL_FILE_SIZE);
        // As many bytes are replaced as were read, so a short .col file leaves the rest of the
        // cleared map as it is.
        map.bytes.replace(0, b.size(), b);
    } else {
        ui.message(QStringLiteral(
            "Collision Map (.col) file not found!\n\nPossible reason: the project (.prj) file was renamed, "
            "but the corresponding .col file was not.\n\nSolution: to recover the old Collision Map, close "
            "Zelko now, erase the current .col file and rename properly the old one."));
    }
    // Rows that no longer exist are dropped: with rows 2, 5, 9 and a table of 6 elements, 2 and 5
    // remain, and a mark on 9 moves to 2.
    QVector<int> keep;
    for (int r : sel.rows)
        if (r < count())
            keep.append(r);
    sel.rows = keep;
    if (sel.mark >= count())
        sel.mark = keep.isEmpty() ? -1 : keep.first();
    if (res.cut)
        ui.message(QStringLiteral("This project has %1 elements, more than the 256 an element table "
                                  "can hold.\nOnly the first 256 elements were opened.")
                       .arg(res.elementsInFile));
    ui.documentChanged();
}

// Unlike openDocument(), this keeps the selection, the undo history and the backups.
bool CMyZelkoproDoc::reload(const QString &p)
{
    ProjectText parsed;
    ParseResult res;
    if (!readProject(p, parsed, res, false))
        return false;
    take(p, std::move(parsed), res);
    return true;
}

bool CMyZelkoproDoc::openDocument(const QString &p)
{
    ProjectText parsed;
    ParseResult res;
    // The new file is parsed before the user is asked about the old one, so an unreadable file
    // costs no unsaved work.
    if (!readProject(p, parsed, res, false))
        return false;
    if (modifications != 0 && !path.isEmpty()) {
        const DocUi::SaveAnswer a =
            ui.askSave(QStringLiteral("Do you want to save current project modifications before closing it?"));
        if (a == DocUi::Cancel)
            return false;
        if (a == DocUi::Save) {
            if (!write(path))
                return false;
        } else {
            // The file on disk may hold uncommitted edits, so declining to save puts the backup
            // over it. This must happen before commit(p) below replaces that backup.
            restore(path);
        }
        // Opening the open project again reads what was just written or restored.
        if (QFileInfo(p).absoluteFilePath() == QFileInfo(path).absoluteFilePath() &&
            !readProject(p, parsed, res, false))
            return false;
    }
    take(p, std::move(parsed), res);
    sel = Selection();
    // From here the backups belong to the new project. The history is cleared afterwards, since
    // its steps refer to the table just replaced.
    commit(p);
    history.clear();
    ui.documentChanged();
    return true;
}

bool CMyZelkoproDoc::write(const QString &p)
{
    // Works on a copy, so the document's own brain list stays empty.
    ProjectText out = project;
    for (const ElementRecord &rec : project.elements) {
        QFile f(rec.field(F_BRAIN));
        // A brain file that will not open still adds an entry, which keeps brains and elements
        // paired by index.
        out.brains.append(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(""));
    }
    QString error;
    // Both files go into a single safe_write() call, so one result and one error text cover the
    // pair.
    if (!safe_write({{project_col_path(p), map.bytes}, {p, project_compose(out, false)}}, &error)) {
        ui.message(QStringLiteral("Unable to save the project!\n\n%1\n\n"
                                  "The file on disk was left as it was; the project is still open.")
                       .arg(error));
        return false;
    }
    return true;
}

QString CMyZelkoproDoc::statusText() const
{
    if (path.isEmpty())
        return QString();
    return QStringLiteral("%1: %2 element%3")
        .arg(QFileInfo(path).fileName())
        .arg(count())
        .arg(count() == 1 ? QString() : QStringLiteral("s"));
}

// Makes the files on disk at p the last committed state. It copies them and not the memory, so p
// must already be written or freshly read.
void CMyZelkoproDoc::commit(const QString &p)
{
    history.markClean();
    const QFileDevice::Permissions plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const QString &name : {QStringLiteral("backup.prj"), QStringLiteral("backup.col")})
        QFile::setPermissions(tempDir() + name, plain);  // a read-only project gives writable backups
    safe_copy(p, tempDir() + QStringLiteral("backup.prj"));
    safe_copy(project_col_path(p), tempDir() + QStringLiteral("backup.col"));
    // On the first commit the backups do not exist before the copies, so only this second pass
    // reaches them.
    for (const QString &name : {QStringLiteral("backup.prj"), QStringLiteral("backup.col")})
        QFile::setPermissions(tempDir() + name, plain);
    // Which project the backups belong to, for crash recovery.
    safe_write({{tempDir() + QStringLiteral("backup.pth"), p.toLocal8Bit() + "\r\n"}});
}

// Changes only the files; the project in memory stays as it is. The pair of backups is shared by
// all projects, so p must be the one last committed.
void CMyZelkoproDoc::restore(const QString &p)
{
    safe_copy(tempDir() + QStringLiteral("backup.prj"), p);
    safe_copy(tempDir() + QStringLiteral("backup.col"), project_col_path(p));
}

void CMyZelkoproDoc::startDocument(const QString &argPath)
{
    QDir().mkpath(tempDir());
    bool ok = false;
    QByteArray flagText = read_all(tempDir() + QStringLiteral("crshflag.dat"), &ok);
    // A missing flag file also counts as 0. On a first run there is no backup either, so the
    // recovery branch simply picks the default project.
    const int flag = ok ? record_to_int(QString::fromLatin1(flagText).section(QLatin1Char('\n'), 0, 0)) : 0;

    QString chosen = settings.projectPath;
    QString restored;
    if (flag == 0) {
        // The last run ended without its exit sequence: the project it had
        // open may hold unsaved edits; give it back its committed state and
        // open it again, saying so.
        QString owner = QString::fromLocal8Bit(read_all(tempDir() + QStringLiteral("backup.pth"), &ok)).trimmed();
        if (!ok || owner.isEmpty())
            owner = settings.projectPath;
        const QFileInfo backup(tempDir() + QStringLiteral("backup.prj"));
        if (backup.exists() && QFileInfo::exists(owner)) {
            bool a = false, b = false, c = false, d = false;
            // All bytes of both files are compared. A .col file missing on both sides reads as
            // empty twice and counts as equal.
            const bool same = read_all(owner, &a) == read_all(backup.filePath(), &b) &&
                              read_all(project_col_path(owner), &c) ==
                                  read_all(tempDir() + QStringLiteral("backup.col"), &d);
            if (!same) {  // only a file that holds more than its last save is put back, and said so
                // The backup's time is that of the last commit. A non-empty string also marks that
                // a restore took place, for the message at the end.
                restored = backup.lastModified().toString(QStringLiteral("HH:mm"));
                restore(owner);
            }
            chosen = owner;
        } else {
            chosen = defaultProject();
        }
    }
    if (!QFileInfo::exists(chosen))
        chosen = defaultProject();
    // The argument wins over the choice above, but a recovery has already been done by then, so
    // the interrupted project is repaired even when another one is opened.
    if (!argPath.isEmpty())
        chosen = QFileInfo(argPath).absoluteFilePath();

    if (!QFileInfo::exists(chosen) && chosen == defaultProject())
        writeDefaultProject(chosen);
    // Written after the old flag was read and before anything is loaded, so a crash during loading
    // is noticed at the next start.
    writeCrashFlag(QStringLiteral("0"));
    if (!reload(chosen)) {
        if (chosen != defaultProject() && reload(defaultProject())) {
            chosen = defaultProject();
        } else {
            // Nothing readable: an in-memory project with the default camera.
            ProjectText fresh;
            fresh.elements.append(record_default_camera());
            fresh.brains.append(QByteArray(""));
            // The document still takes the chosen path, though nothing could be read from it.
            take(chosen, std::move(fresh), ParseResult());
        }
    }
    settings.lastProject = chosen;
    commit(chosen);
    history.clear();
    ui.documentChanged();
    if (!restored.isEmpty())
        ui.message(QStringLiteral("The project was restored from its backup of %1, because the engine did not "
                                  "end normally").arg(restored));
}

// Writes the two files only; the caller loads them with reload() or openDocument().
bool CMyZelkoproDoc::writeDefaultProject(const QString &p)
{
    ProjectText fresh;
    fresh.elements.append(record_default_camera());
    fresh.brains.append(QByteArray(""));
    // No collisions; visibility settings a scene shows with (a cleared block
    // would clip everything beyond one metre): fog from 150 to 300 m in a
    // blue-grey that is also the background, clipping at 300 m, the whole
    // screen height for a 3D background, closeness 50.
    QByteArray col(COL_FILE_SIZE, '\0');
    // Each value is stored as four bytes, lowest first: 300 is 0x12C and becomes 2C 01 00 00, and
    // the colour becomes 68 48 30 FF, eight bytes after COL_SETTINGS_OFFSET.
    const qint32 visibility[9] = {150, 300, qint32(0xFF304868u), 300, 0, 479, 0, 0, 50};
    for (int k = 0; k < 9; ++k)
        for (int b = 0; b < 4; ++b)
            col[COL_SETTINGS_OFFSET + 4 * k + b] = char(quint32(visibility[k]) >> (8 * b));
    QString error;
    QDir().mkpath(QFileInfo(p).absolutePath());
    if (!safe_write({{project_col_path(p), col}, {p, project_compose(fresh, false)}}, &error)) {
        ui.message(QStringLiteral("Unable to create the project!\n\n") + error);
        return false;
    }
    return true;
}

bool CMyZelkoproDoc::newProject(const QString &p)
{
    const QString target = QFileInfo(p).absoluteFilePath();
    // The extension is compared in lower case, so "Level.PRJ" is accepted.
    if (target.right(4).toLower() != QLatin1String(".prj")) {
        ui.message(QStringLiteral("This is not a Zelko project file!"));
        return false;
    }
    if (QFileInfo::exists(target)) {
        ui.message(QStringLiteral("A project with this name already exists:\n%1\n\nChoose another name or open it "
                                  "with File > Open.").arg(target));
        return false;
    }
    if (modifications != 0) {
        const DocUi::SaveAnswer a =
            ui.askSave(QStringLiteral("Do you want to save current project modifications before closing it?"));
        if (a == DocUi::Cancel)
            return false;
        if (a == DocUi::Save && !save())
            return false;
        if (a == DocUi::DontSave)
            restore(path);
    }
    if (!writeDefaultProject(target))
        return false;
    // Keeps openDocument() from asking the same question again. It waits until the new files are
    // written, so a failed creation leaves the old project's counter untouched.
    modifications = 0;  // the old project is saved or given back its backup
    return openDocument(target);
}

// Only asks and saves. Declining to save changes nothing here.
bool CMyZelkoproDoc::closeQuestion()
{
    if (modifications == 0)
        return true;
    switch (ui.askSave(QStringLiteral("Do you want to save current project modifications before closing it?"))) {
    case DocUi::Cancel: return false;
    case DocUi::Save: return save();
    case DocUi::DontSave: return true;  // the exit sequence gives the file its backup back
    }
    return true;
}

bool CMyZelkoproDoc::exitSequence()
{
    // startDocument() begins with this path at the next start.
    settings.projectPath = path;
    settings_write(settings);
    // Without unsaved modifications (or with them discarded) the file on
    // disk becomes the last committed state again: an engine job may have
    // written edits that were undone or not kept since.
    bool ok = false;
    const QByteArray backup = read_all(tempDir() + QStringLiteral("backup.prj"), &ok);
    bool same = false;
    const QByteArray now = read_all(path, &same);
    // A project file that cannot be read counts as changed and is restored too. Without a readable
    // backup, or with a read-only project, the file is left alone.
    if (ok && (!same || now != backup) && !isReadOnly())
        restore(path);
    deleteTemp(QStringLiteral("*.brn"));
    deleteTemp(QStringLiteral("*.brb"));
    // Comes last, so that an exit broken off in any earlier step still leaves the 0 and leads to
    // recovery at the next start.
    writeCrashFlag(QStringLiteral("-1"));
    return true;
}
