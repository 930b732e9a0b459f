// document_edit.cpp -- the element commands: cut, copy, paste, delete,
// resources, switch, group, rename, smart rename, tracks, the brain-header
// check, and the table operations that keep references and collisions right.
#include "model/document.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "model/brain_header.h"
#include "model/element_library.h"
#include "model/safe_write.h"

namespace {

// Carries out the editing commands on the element table, the collision map and the cut buffer,
// which have to stay in step because all three go by row number. Commands such as cut, paste and
// group stop when beginEdit refuses, work on the sorted rows in sel, then call ui.documentChanged.
// Rows leave and enter the table through removeMarked and insertAt, which also shift map lines,
// references and the columns of buffered rows. Pasted and loaded elements get brain files of their
// own, so no two of them share one.
const char *NEED_SELECTION = "You must select at least one element first!";
const char *TOO_MANY = "Paste operation failed! Too many elements defined.";

// Keeps the trailing slash so a file name can be appended directly: "a/b/c.brn" gives "a/b/". A
// path without a slash gives an empty string, and the appended name is then relative.
QString folder_of(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// A source that can't be opened is written out as an empty brain, so the new record still names a
// file.
void copy_brain(const QString &from, const QString &to)
{
    QFile f(from);
    const QByteArray b = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("");
    safe_write({{to, b}});
}

} // namespace

// Numbers each row by its place in a run of neighbours with the same base name: 0 alone, 1 first,
// 2 middle, 3 last. Rows that are not initially on get 4 more. Names A, A, A, B give 1, 2, 3, 0;
// with the second A off, its value is 6.
QVector<int> run_images(const QVector<ElementRecord> &el)
{
    const int n = el.size();
    QVector<int> img(n, 0);
    for (int i = 0; i < n; ++i) {
        const QString cur = record_base_name(el[i].name());
        const bool samePrev = i > 0 && record_base_name(el[i - 1].name()) == cur;
        const bool sameNext = i + 1 < n && record_base_name(el[i + 1].name()) == cur;
        int v;
        if (i == 0)
            v = sameNext ? 1 : 0;
        else if (i < n - 1)
            v = samePrev ? (sameNext ? 2 : 3) : (sameNext ? 1 : 0);
        else
            v = samePrev ? 3 : 0;
        if (!el[i].initiallyOn())
            v += 4;
        img[i] = v;
    }
    return img;
}

// Works out the whole table on each call, so a loop over many rows should call run_images once
// instead. A row outside the table gives 0, the same as an element standing alone.
int CMyZelkoproDoc::runImage(int row) const
{
    const QVector<int> img = run_images(project.elements);
    return row >= 0 && row < img.size() ? img[row] : 0;
}

// Rows outside the table are dropped, which lets callers pass a row that may have just vanished;
// duplicates are kept.
void CMyZelkoproDoc::selectRows(const QVector<int> &rows)
{
    sel.rows.clear();
    for (int r : rows)
        if (r >= 0 && r < count())
            sel.rows.append(r);
    // The mark is the last valid row in the caller's order, so it must be read before sorting: {5,
    // 2} gives rows 2, 5 and mark 2. netSync edits the marked element.
    const int mark = sel.rows.isEmpty() ? -1 : sel.rows.last();
    std::sort(sel.rows.begin(), sel.rows.end());
    sel.mark = mark;
}

// --- table operations -----------------------------------------------------------

void CMyZelkoproDoc::renumber(int from, int to)
{
    for (ElementRecord &rec : project.elements)
        record_renumber(rec, from, to);
}

void CMyZelkoproDoc::move(int from, int to) { project.elements[to] = project.elements[from]; }

// Takes the marked rows out of the map, the table and the buffered rows. Input may be unsorted,
// repeated or out of range, since it is first turned into one flag per row.
void CMyZelkoproDoc::removeMarked(const QVector<int> &rows)
{
    const int n = count();
    QVector<bool> marked(n, false);
    for (int r : rows)
        if (r >= 0 && r < n)
            marked[r] = true;
    // Goes from the highest row down, so removing one map line does not shift the marked rows
    // still to come.
    for (int i = n - 1; i >= 0; --i) {
        if (marked[i]) {
            map.remove(i, n);
            renumber(i, 0);
        }
    }
    // Closes the gaps by moving each kept row k down to the next free place j. With rows 1 and 2
    // of five marked, 3 goes to 1 and 4 to 2. Since j never passes k, no unread record is
    // overwritten, and a renumbered reference is not caught again by a later step.
    int j = 0;
    for (int k = 0; k < n; ++k) {
        if (marked[k])
            continue;
        if (k != j) {
            move(k, j);
            renumber(k, j);
        }
        ++j;
    }
    project.elements.resize(j);
    // The buffered rows have one column per table row, so the same columns go. A zero added at the
    // end keeps the length. Cut fills the buffer before the removal, so its own rows are adjusted
    // here too.
    for (QByteArray &row : buffer.rows) {
        for (int i = n - 1; i >= 0; --i) {
            if (marked[i]) {
                row.remove(i, 1);
                row.append('\0');
            }
        }
    }
}

// Opens a gap of n rows at p and puts the records there; p equal to the old count appends. Callers
// check MAX_ELEMENTS beforehand, as no limit is tested here.
void CMyZelkoproDoc::insertAt(int p, const QVector<ElementRecord> &records)
{
    const int n = records.size();
    const int old = count();
    project.elements.resize(old + n);
    // Starts from the last row, because an upward pass would overwrite records that have not been
    // moved yet.
    for (int i = old - 1; i >= p; --i)
        move(i, i + n);
    // The table has already grown here, so count() includes the new rows.
    for (int k = 0; k < n; ++k)
        map.insert(p, count());
    for (int k = 0; k < n; ++k)
        project.elements[p + k] = records[k];
    // Runs downward so that a reference moves only once: with n = 1, 5 becomes 6 before 4 becomes
    // 5, whereas an upward pass would carry 4 on to 6. The new records are already in place, so
    // renumber goes over them as well.
    for (int v = count() + p - 1; v >= p; --v)
        renumber(v, v + n);
    // Gives the buffered rows zero columns for the new elements, so they still line up with the
    // table at the next paste. What is pushed past 256 bytes is cut off.
    for (QByteArray &row : buffer.rows) {
        row.insert(p, QByteArray(n, '\0'));
        row.truncate(256);
    }
}

// Insertion happens in front of the first selected row, so only a middle or last row of a run is
// refused; in front of a first row nothing is split. Without a selection the insert goes to the
// end and passes.
bool CMyZelkoproDoc::middleGuard()
{
    if (settings.options & OPT_MIDDLE_INSERT)
        return true;
    int img = sel.empty() ? 0 : runImage(sel.first());
    // Strips the 4 added for elements not initially on, so 6 and 7 are treated as 2 and 3.
    if (img > 3)
        img -= 4;
    if (img == 2 || img == 3) {
        ui.message(QStringLiteral("You can't insert elements to the middle of a resource!\n\n"
                                  "Enable the 'Load/Paste middle elements' option\n"
                                  "in the Options menu to remove this limitation"));
        return false;
    }
    return true;
}

// --- Cut, Copy, Paste, Delete ---------------------------------------------------------

void CMyZelkoproDoc::fillBuffer()
{
    buffer = CutBuffer();
    for (int k = 0; k < sel.rows.size(); ++k) {
        const int e = sel.rows[k];
        ElementRecord rec = project.elements[e];
        // Brain copies are named by position in the selection, b0.brb, b1.brb and so on, so the
        // next cut or copy reuses the names. The buffered record points to the copy, not to the
        // element's own brain file.
        const QString bp = folder_of(rec.field(F_BRAIN)) + QStringLiteral("b%1.brb").arg(k);
        copy_brain(rec.field(F_BRAIN), bp);
        rec.setField(F_BRAIN, bp);
        buffer.records.append(rec);
        buffer.rows.append(map.row(e));
        // Byte m of inner[k] is the map value between the k-th and m-th selected elements. It is
        // kept apart from the full row because the pasted elements will stand at other row
        // numbers.
        QByteArray inner(sel.rows.size(), '\0');
        for (int m = 0; m < sel.rows.size(); ++m)
            inner[m] = char(map.get(e, sel.rows[m]));
        buffer.inner.append(inner);
    }
}

bool CMyZelkoproDoc::copy()
{
    // Cleared before the selection test, so a copy with nothing selected also empties the buffer.
    buffer = CutBuffer();
    if (sel.empty()) {
        ui.message(QStringLiteral("Nothing to copy! You must select at least one element first."));
        ui.documentChanged();
        return false;
    }
    fillBuffer();
    ui.documentChanged();
    return true;
}

bool CMyZelkoproDoc::cut()
{
    if (!beginEdit())
        return false;
    buffer = CutBuffer();
    if (sel.empty()) {
        ui.message(QString::fromLatin1(NEED_SELECTION));
        ui.documentChanged();
        return false;
    }
    // Read before the removal, while the selected row numbers still fit the table.
    const int first = sel.first();
    fillBuffer();
    removeMarked(sel.rows);
    for (ElementRecord &r : project.elements)
        record_update_type_name(r);
    // Selects the element that moved up into the first freed row. If the cut took the end of the
    // table, that row no longer exists and the selection becomes empty.
    selectRows({first});
    ui.documentChanged();
    return true;
}

bool CMyZelkoproDoc::deleteSelected()
{
    if (!beginEdit())
        return false;
    bool done = false;
    if (sel.empty()) {
        ui.message(QString::fromLatin1(NEED_SELECTION));
    } else {
        const int first = sel.first();
        if (ui.question(QStringLiteral("Are you sure you want to delete selected elements?"))) {
            removeMarked(sel.rows);
            for (ElementRecord &r : project.elements)
                record_update_type_name(r);
            done = true;
        }
        // Runs after a refusal too, so answering no still reduces a multiple selection to its
        // first row.
        selectRows({first});
    }
    ui.documentChanged();
    return done;
}

// Inserts the buffer in front of the first selected row, or at the end without a selection. The
// buffer stays filled, so it can be pasted again.
bool CMyZelkoproDoc::paste()
{
    if (!beginEdit() || !middleGuard())
        return false;
    if (buffer.count() == 0) {
        ui.message(QStringLiteral("Nothing to paste! The Cut/Copy buffer is empty."));
        return false;
    }
    if (buffer.count() + count() > MAX_ELEMENTS) {
        ui.message(QString::fromLatin1(TOO_MANY));
        return false;
    }
    const bool hadSelection = !sel.empty();
    const int p = hadSelection ? sel.first() : count();
    const int n = buffer.count();
    QVector<ElementRecord> recs;
    for (const ElementRecord &b : buffer.records) {
        ElementRecord rec = b;
        // Each paste takes new numbers from brainCounter, so pasting the same buffer twice gives
        // the copies separate brain files.
        const QString bp = folder_of(b.field(F_BRAIN)) + QString::number(brainCounter++) + QStringLiteral(".brn");
        copy_brain(b.field(F_BRAIN), bp);
        rec.setField(F_BRAIN, bp);
        recs.append(rec);
    }
    insertAt(p, recs);
    // Collisions with the other elements come from the (shifted) buffer rows,
    // those among the pasted elements from the bytes they had with each other.
    for (int k = 0; k < n; ++k) {
        // Must come after insertAt, which has just shifted the buffered rows to the new numbering.
        // With p = 4 and n = 2, bytes 4 and 5 are then filled from inner.
        QByteArray row = buffer.rows[k];
        for (int m = 0; m < n && p + m < 256; ++m)
            row[p + m] = buffer.inner[k][m];
        map.setRow(p + k, row);
    }
    for (ElementRecord &r : project.elements)
        record_update_type_name(r);
    // Row p + n is the element that stood at p before, so a second paste lands right behind the
    // first. Without a selection it stays empty and the next paste appends again.
    if (hadSelection)
        selectRows({p + n});
    else
        sel = Selection();
    ui.documentChanged();
    return true;
}

// --- resources -------------------------------------------------------------------------

bool CMyZelkoproDoc::loadResource()
{
    if (!beginEdit() || !middleGuard())
        return false;
    const QString file = ui.openFileName(QStringLiteral("Zelko resource files (*.ele)"), QStringLiteral("ele"),
                                         settings.lastResource);
    if (file.isEmpty())
        return false;
    // Remembered before the extension test, so the next dialog starts from this choice even when
    // the file is refused.
    settings.lastResource = file;
    if (file.right(4).toLower() != QLatin1String(".ele")) {
        ui.message(QStringLiteral("This is not a Zelko resource file!"));
        return false;
    }
    return insertResource(file);
}

// The argument is an index into library_kinds(), not an element type code. It is checked before
// beginEdit, so a bad index ends quietly.
bool CMyZelkoproDoc::addElement(int kind)
{
    const QVector<LibraryKind> &kinds = library_kinds();
    if (kind < 0 || kind >= kinds.size() || !beginEdit() || !middleGuard())
        return false;
    const QString file = settings.installDir + QStringLiteral("elements/") + QString::fromLatin1(kinds[kind].file);
    if (!QFileInfo::exists(file)) {
        ui.message(QStringLiteral("The element library file %1 is missing.\n\nThe installation is incomplete: "
                                  "build it again with setup.sh.").arg(file));
        return false;
    }
    // insertResource leaves the inserted rows selected, which is why sel.first() below is the new
    // element.
    if (!insertResource(file))
        return false;
    // A name of its own ("Camera 2" beside "Camera"), so the new element
    // does not join a run of elements of the same name.
    ElementRecord &added = element(sel.first());
    const QString base = added.name();
    auto taken = [&](const QString &name) {
        for (int i = 0; i < count(); ++i)
            if (i != sel.first() && record_base_name(element(i).name()) == record_base_name(name))
                return true;
        return false;
    };
    // Tries the plain name first, then suffixes from 2 up: "Camera", "Camera 2", "Camera 3".
    QString name = base;
    for (int n = 2; taken(name); ++n)
        name = base + QStringLiteral(" %1").arg(n);
    added.setField(F_NAME, name);
    // The new element's own settings: camera and light properties, the
    // starting condition for every other kind.
    const int t = element(sel.first()).type();
    // The dialog's result is not used: Cancel leaves the new element in place with its library
    // settings, and the command still counts as done.
    if (t == T_CAMERA || t == T_LIGHT)
        aspect();
    else
        numericEditor();
    return true;
}

// Leaves beginEdit and middleGuard to its callers, loadResource and addElement. The file is parsed
// and its size tested before anything is changed, so a refused file leaves the table as it was.
bool CMyZelkoproDoc::insertResource(const QString &file)
{
    QFile f(file);
    ProjectText res;
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    const ParseResult pr = bytes.isNull() ? ParseResult{ParseStatus::Foreign, 0, false}
                                          : project_parse(bytes, true, res);
    // The count line must give the number of records the file holds: a
    // file that says 0 (or fewer) but holds records is damaged.
    if (pr.status != ParseStatus::Ok || res.elements.isEmpty() || pr.stated <= 0 ||
        pr.stated != pr.elementsInFile) {
        ui.message(QStringLiteral("Resource file corrupted!"));
        return false;
    }
    if (pr.cut || count() + res.elements.size() > MAX_ELEMENTS) {
        ui.message(QString::fromLatin1(TOO_MANY));
        return false;
    }
    const int p = sel.empty() ? count() : sel.first();
    const int n = res.elements.size();
    for (int k = 0; k < n; ++k) {
        const QString bp = newBrainPath();
        QByteArray brain = res.brains[k];
        // A null brain means the resource carried no text for this record, so the file it names is
        // read instead. An empty but non-null brain is taken as it is.
        if (brain.isNull()) {
            QFile named(absolutePath(res.elements[k].field(F_BRAIN).trimmed()));
            brain = named.open(QIODevice::ReadOnly) ? named.readAll() : QByteArray("");
        }
        safe_write({{bp, brain}});
        res.elements[k].setField(F_BRAIN, bp);
    }
    insertAt(p, res.elements);
    for (ElementRecord &r : project.elements)
        record_update_type_name(r);
    // Unlike paste, selects all the inserted rows, so a following command works on the new
    // elements.
    QVector<int> rows;
    for (int k = 0; k < n; ++k)
        rows.append(p + k);
    selectRows(rows);
    ui.documentChanged();
    return true;
}

bool CMyZelkoproDoc::saveResource()
{
    if (sel.empty()) {
        ui.message(QString::fromLatin1(NEED_SELECTION));
        return false;
    }
    const QString file = ui.saveFileName(QStringLiteral("Zelko resource files (*.ele)"), QStringLiteral("ele"),
                                         settings.lastResource);
    if (file.isEmpty())
        return false;
    settings.lastResource = file;
    if (!file.endsWith(QLatin1String(".ele"))) {
        ui.message(QStringLiteral("Resource files must have .ele extension!"));
        return false;
    }
    const QFileInfo fi(file);
    if (fi.exists() && (!(fi.permissions() & QFileDevice::WriteOwner) || !fi.isWritable())) {
        ui.message(QStringLiteral("The existing file is read-only! Operation aborted."));
        return false;
    }
    ProjectText out;
    out.header = project.header;
    // Elements and brains are appended in pairs, since the text at index k belongs to the record
    // at index k. An unreadable brain is stored as empty text.
    for (int r : sel.rows) {
        out.elements.append(project.elements[r]);
        QFile b(project.elements[r].field(F_BRAIN));
        out.brains.append(b.open(QIODevice::ReadOnly) ? b.readAll() : QByteArray(""));
    }
    QString error;
    if (!safe_write({{file, project_compose(out, true)}}, &error)) {
        ui.message(QStringLiteral("Unable to save the resource!\n\n") + error);
        return false;
    }
    return true;
}

// --- switch, group, names ------------------------------------------------------------------

bool CMyZelkoproDoc::switchStatus()
{
    if (!beginEdit())
        return false;
    // Flips only bit 0 of the flags, for instance 5 to 4 and back to 5. Each element is flipped by
    // itself, so a mixed selection stays mixed.
    for (int r : sel.rows)
        element(r).setIntField(F_FLAGS, element(r).intField(F_FLAGS) ^ 1);
    ui.documentChanged();
    return !sel.empty();
}

bool CMyZelkoproDoc::group()
{
    if (!beginEdit())
        return false;
    if (sel.empty()) {
        ui.message(QString::fromLatin1(NEED_SELECTION));
        return false;
    }
    QString text = element(sel.first()).group();
    if (!ui.askText(QStringLiteral("Group elements"), QStringLiteral("Specify group name (8 characters maximum)"), 8,
                    text))
        return false;
    text = record_clean_text(text.left(8));
    for (int r : sel.rows) {
        element(r).setField(F_GROUP, text);
        element(r).setIntField(F_GROUP_MARK, 1);
    }
    ui.documentChanged();
    return true;
}

// Replaces the part of each name before the first bracket and keeps the rest: "Door (left)"
// renamed to "Gate" becomes "Gate (left)".
bool CMyZelkoproDoc::smartRename()
{
    if (!beginEdit())
        return false;
    if (sel.empty()) {
        ui.message(QString::fromLatin1(NEED_SELECTION));
        return false;
    }
    QString text = element(sel.first()).name().section(QLatin1Char('('), 0, 0);
    if (!ui.askText(QStringLiteral("Smart rename"), QString(), 15, text))
        return false;
    text = record_clean_text(text.left(15).section(QLatin1Char('('), 0, 0));
    for (int r : sel.rows) {
        const QString name = element(r).name();
        const int open = name.indexOf(QLatin1Char('('));
        // Takes the text between the first bracket and a second one, if there is one. Its closing
        // bracket is still included, so only " (" has to be put back.
        const QString s = open < 0 ? QString() : name.mid(open + 1).section(QLatin1Char('('), 0, 0);
        element(r).setField(F_NAME, s.isEmpty() ? text : text + QStringLiteral(" (") + s);
    }
    ui.documentChanged();
    return true;
}

bool CMyZelkoproDoc::rename(int row, const QString &text, bool cancelled)
{
    // Tested before the cancelled flag, so on a read-only project the message and the save-as
    // request come even when the edit was cancelled.
    if (isReadOnly()) {
        ui.message(QStringLiteral("This is a read-only project and can't be edited.\n"
                                  "To work with it you must save it with a new name first."));
        ui.postSaveAs();
        return false;
    }
    if (cancelled || row < 0 || row >= count())
        return false;
    // Cut to 25 characters before the bars are removed, so a name with bars can end up shorter.
    QString name = text.left(25);
    name.remove(QLatin1Char('|'));
    element(row).setField(F_NAME, name);
    selectRows({row});
    ui.documentChanged();
    return true;
}

// --- files of the commands ------------------------------------------------------------------

bool CMyZelkoproDoc::openCommand()
{
    const QString file = ui.openFileName(QStringLiteral("Zelko project files (*.prj)"), QStringLiteral("prj"),
                                         settings.lastProject);
    if (file.isEmpty())
        return false;
    settings.lastProject = file;
    if (file.right(4).toLower() != QLatin1String(".prj")) {
        ui.message(QStringLiteral("This is not a Zelko project file!"));
        return false;
    }
    return openDocument(file);
}

bool CMyZelkoproDoc::save()
{
    // False also means that there was nothing to save, not only that writing failed.
    if (modifications == 0)
        return false;
    // The file on disk becomes the current table before it is made the backup,
    // so a crash after Save cannot take the saved edits away.
    if (!write(path))
        return false;
    commit(path);
    ui.documentChanged();
    return true;
}

bool CMyZelkoproDoc::saveAs(const QString &newPath)
{
    if (newPath.isEmpty())
        return false;
    // Made absolute so that the comparison with path, and the path kept afterwards, do not depend
    // on the current folder.
    const QString target = QFileInfo(newPath).absoluteFilePath();
    // A read-only file is not written over, whoever runs the editor (root
    // could: the rename of the safe write ignores the file's mode).
    const QFileInfo existing(target);
    if (existing.exists() && (!(existing.permissions() & QFileDevice::WriteOwner) || !existing.isWritable())) {
        ui.message(QStringLiteral("The existing file is read-only! Operation aborted.\n\n") + target);
        return false;
    }
    if (target != path && !isReadOnly())
        restore(path);  // the old file keeps its last committed state
    if (!write(target))
        return false;
    commit(target);
    // Set only after the write succeeded, so a failure leaves the document on its old file.
    // DocHistory::perform compares path before and after a command and clears the undo steps when
    // it changed.
    path = target;
    settings.lastProject = target;
    ui.documentChanged();
    return true;
}

bool CMyZelkoproDoc::saveRecordedTrackAs()
{
    const QString file = ui.saveFileName(QStringLiteral("Zelko track files (*.i3d)"), QStringLiteral("i3d"),
                                         settings.lastTrack);
    if (file.isEmpty())
        return false;
    settings.lastTrack = file;
    if (!file.endsWith(QLatin1String(".i3d"))) {
        ui.message(QStringLiteral("Track files must have .i3d extension!"));
        return false;
    }
    return safe_copy(settings.installDir + QStringLiteral("data/currtrck.i3d"), file);
}

// Compares the hash of the brain's current header with the one stored in the record and resets the
// element's parameters when they differ. Returns true only when a reset took place.
bool CMyZelkoproDoc::brainHeaderCheck(int i)
{
    if (i < 0 || i >= count())
        return false;
    ElementRecord &rec = element(i);
    int users = 0;
    const int32_t h = brain_header_hash(rec.field(F_BRAIN), &users);
    if (h == rec.intField(F_HEADER_HASH))
        return false;
    if (users > 0)
        ui.message(QStringLiteral("A brain's header modification has occurred, so the\n\n'") + rec.name() +
                   QStringLiteral("'\n\nelement configuration (if any) was reset.\n\n"
                                  "To cofigure an element, right-click on it and select 'Info'"));
    record_set_params(rec, brain_header_params(rec.field(F_BRAIN)));
    // Storing the new hash ends the mismatch; otherwise each later check would reset the
    // parameters again.
    rec.setIntField(F_HEADER_HASH, h);
    rec.setIntField(F_INFO_PARAM, 0);
    rec.setIntField(F_INFO_PAGE, 0);
    ui.documentChanged();
    return true;
}

// --- aspect, sound and network settings in the records --------------------------------------

void CMyZelkoproDoc::setAspect(const QString &p)
{
    if (sel.empty())
        return;
    const int t = element(sel.first()).type();
    const QString rel = relativePath(p);
    for (int r : sel.rows)
        if (element(r).type() == t)
            element(r).setField(F_ASPECT, rel);
    ui.documentChanged();
}

void CMyZelkoproDoc::setSound(const QString &p)
{
    const QString rel = relativePath(p);
    for (int r : sel.rows)
        element(r).setField(F_SOUND, rel);
    ui.documentChanged();
}

// Sub-value 3 is left as it stands. No change notice is sent here; sound() calls setSound
// afterwards, which sends it.
void CMyZelkoproDoc::setSoundSettings(int i, int rate, int distance, bool once, int attenuation)
{
    if (i < 0 || i >= count())
        return;
    ElementRecord &rec = element(i);
    if (rec.field(F_SOUND_SETTINGS).isEmpty())
        rec.setField(F_SOUND_SETTINGS, QStringLiteral("4096/2/50/0"));
    rec.setSubInt(F_SOUND_SETTINGS, 1, rate);
    rec.setSubInt(F_SOUND_SETTINGS, 2, distance);
    rec.setSubInt(F_SOUND_SETTINGS, 4, once ? 1 : 0);
    // Attenuation is held between -100 and 0, so 20 is stored as 0 and -150 as -100.
    rec.setSubInt(F_SOUND_SETTINGS, 5, std::clamp(attenuation, -100, 0));
}

void CMyZelkoproDoc::setNetSync(int i, int word, int machine)
{
    if (i < 0 || i >= count())
        return;
    // Keeps the low 11 bits, so 2049 is stored as 1.
    element(i).setIntField(F_NET_SYNC, word & 0x7FF);
    element(i).setIntField(F_NET_MACHINE, std::clamp(machine, 0, 65535));
}

void CMyZelkoproDoc::clearNetSync()
{
    for (int r : sel.rows) {
        // The cleared word is 136, not 0.
        element(r).setIntField(F_NET_SYNC, 136);
        element(r).setIntField(F_NET_MACHINE, 0);
    }
}

void CMyZelkoproDoc::setGlobalsSync(const QString &text)
{
    // The string lives at index 2, so a shorter settings list is filled up with empty entries
    // first.
    while (project.settings.size() < 3)
        project.settings.append(QString());
    project.settings[2] = record_clean_text(text.left(800));
}
