// project_file.cpp -- parsing and composing project and resource files, and
// the collision map's row and column shifts.
#include "model/project_file.h"

#include <algorithm>

namespace {

// Reads and writes project and resource files and keeps the collision map in step with the element
// table. project_parse() goes through header, count, records, settings line and embedded brains in
// file order, and stops with a status at the first part that does not fit. project_compose()
// writes the same layout back with each brain embedded. The map is one byte buffer used as a 256
// by 256 table, where a pair of elements has two mirrored cells; insert() and remove() shift its
// rows and columns.
struct Line {
    QByteArray text;  // without its line end
    int start = 0;    // byte offset of the line in the file
};

// Offsets refer to the raw bytes, so the brain blocks can later be cut out unchanged. "a\r\nb"
// gives "a" at 0 and "b" at 3; a final line end adds no empty line.
QVector<Line> split_lines(const QByteArray &bytes)
{
    QVector<Line> lines;
    int pos = 0;
    while (pos < bytes.size()) {
        int end = bytes.indexOf('\n', pos);
        const int next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArray t = bytes.mid(pos, end - pos);
        if (t.endsWith('\r'))
            t.chop(1);
        lines.append({t, pos});
        pos = next;
    }
    return lines;
}

// A zero byte counts anywhere in the file, other control bytes only before upTo, so those in brain
// texts are accepted.
bool is_binary(const QByteArray &bytes, int upTo)
{
    if (bytes.contains('\0'))
        return true;
    for (int i = 0; i < upTo && i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return true;
    }
    return false;
}

} // namespace

ParseResult project_parse(const QByteArray &bytes, bool resource, ProjectText &out)
{
    ParseResult res;
    // Elements and brains are filled in only after the last check, so a failed parse leaves at
    // most a header and settings here.
    out = ProjectText();
    if (bytes.contains('\0')) {
        res.status = ParseStatus::Binary;
        return res;
    }
    const QVector<Line> lines = split_lines(bytes);
    int idx = 0;
    // Of several ';' lines the last one becomes the header.
    while (idx < lines.size() && lines[idx].text.startsWith(';')) {
        out.header = QString::fromLatin1(lines[idx].text.mid(1));
        ++idx;
    }
    if (idx >= lines.size()) {
        res.status = bytes.isEmpty() ? ParseStatus::Foreign : ParseStatus::Truncated;
        return res;
    }
    // Control bytes in the header and records mark a binary file.
    const int recordsEnd = bytes.indexOf("\n@0");
    if (is_binary(bytes, recordsEnd < 0 ? bytes.size() : recordsEnd)) {
        res.status = ParseStatus::Binary;
        return res;
    }
    bool ok = false;
    const int count = lines[idx].text.trimmed().toInt(&ok);
    if (!ok || count < 0) {
        res.status = ParseStatus::Foreign;
        return res;
    }
    res.stated = count;
    ++idx;

    QVector<ElementRecord> all;
    while (idx < lines.size()) {
        const ElementRecord rec = record_parse(QString::fromLatin1(lines[idx].text));
        if (rec.field(F_TYPE).trimmed().isEmpty())
            break;
        all.append(rec);
        ++idx;
    }
    res.elementsInFile = all.size();
    // More records than stated are accepted, fewer are not: a count of 5 with 4 records is a
    // truncated file.
    if (all.size() < count) {
        res.status = ParseStatus::Truncated;
        return res;
    }
    // A line starting with '@' already belongs to the brains, so the settings line may be absent.
    // Short ones are padded to three fields.
    if (!resource && idx < lines.size() && !lines[idx].text.startsWith('@')) {
        QStringList s = QString::fromLatin1(lines[idx].text).split(QLatin1Char('|'));
        while (s.size() < 3)
            s.append(QString());
        out.settings = s;
        ++idx;
    }

    // Embedded brains: blocks from the first "@0" line, each running from the
    // line after its '@' line to the next '@' or the end of the file.
    int embedded = 0;
    for (const ElementRecord &r : all)
        embedded += r.field(F_BRAIN).trimmed() == QLatin1String("-");
    int pos = -1;
    for (int i = idx; i < lines.size(); ++i) {
        if (lines[i].text == "@0") {
            pos = lines[i].start;
            break;
        }
    }
    QVector<QByteArray> blocks;
    // Blocks are matched by order; the number after '@' is not read. In "@0\r\nab\r\n@1\r\n" eol
    // is 3 and the next '@' is at 8, so the first block is the four bytes "ab\r\n".
    while (pos >= 0 && pos < bytes.size() && blocks.size() < embedded) {
        const int eol = bytes.indexOf('\n', pos);
        if (eol < 0) {
            blocks.append(QByteArray());
            break;
        }
        const int at = bytes.indexOf('@', eol + 1);
        const int end = at < 0 ? bytes.size() : at;
        blocks.append(bytes.mid(eol + 1, end - eol - 1));
        pos = at;
    }
    if (blocks.size() < embedded) {
        res.status = ParseStatus::Truncated;
        return res;
    }
    int b = 0;
    // Elements without an embedded brain get an empty entry, which keeps both lists the same
    // length and b within the blocks.
    for (const ElementRecord &r : all) {
        const bool isEmbedded = r.field(F_BRAIN).trimmed() == QLatin1String("-");
        out.brains.append(isEmbedded ? blocks[b++] : QByteArray());
    }
    out.elements = all;
    if (out.elements.size() > MAX_ELEMENTS) {
        out.elements.resize(MAX_ELEMENTS);
        out.brains.resize(MAX_ELEMENTS);
        res.cut = true;
    }
    return res;
}

QByteArray project_embed_brain(const QByteArray &brain)
{
    QByteArray b = brain;
    // The parser ends a block at any '@', even in mid-line, so none may remain in the text. The
    // added line end puts the next '@' at the start of a line.
    b.replace('@', ' ');
    if (!b.isEmpty() && !b.endsWith('\n'))
        b.append("\r\n");
    return b;
}

QByteArray project_compose(const ProjectText &p, bool resource)
{
    QByteArray out;
    out += ';' + p.header.toLatin1() + "\r\n";
    out += QByteArray::number(p.elements.size()) + "\r\n";
    // Each record is a copy, so marking its brain as embedded leaves the caller's project
    // untouched.
    for (ElementRecord rec : p.elements) {
        rec.setField(F_BRAIN, QStringLiteral("-"));
        out += record_line(rec).toLatin1() + "\r\n";
    }
    if (!resource)
        out += p.settings.join(QLatin1Char('|')).toLatin1() + "\r\n";
    for (int k = 0; k < p.elements.size(); ++k) {
        out += '@' + QByteArray::number(k) + "\r\n";
        out += project_embed_brain(p.brains.value(k));
    }
    return out;
}

QString project_col_path(const QString &projectPath)
{
    // Swaps the last three characters: "/g/demo.xyz" becomes "/g/demo.col".
    return projectPath.left(std::max(0, int(projectPath.size()) - 3)) + QStringLiteral("col");
}

int CollisionMap::get(int i, int j) const
{
    if (i < 0 || j < 0 || i > 255 || j > 255)
        return 0;
    // The engine reads row min, column max; a map written with only the
    // mirror cell still reads.
    const int a = std::min(i, j), b = std::max(i, j);
    const uchar upper = uchar(bytes[256 * a + b]);
    return upper ? upper : uchar(bytes[a + 256 * b]);
}

void CollisionMap::set(int i, int j, int value)
{
    if (i < 0 || j < 0 || i > 255 || j > 255)
        return;
    // Both cells: the engine's collision set-up reads row min, column max,
    // and its map editor copies that cell over the mirror one.
    const int a = std::min(i, j), b = std::max(i, j);
    bytes[256 * a + b] = char(value);
    bytes[a + 256 * b] = char(value);
}

void CollisionMap::insert(int p, int count)
{
    // The settings block shares the buffer with the cells, so it is saved here and put back after
    // the shifts have moved or cleared its bytes.
    const QByteArray keep = bytes.mid(COL_SETTINGS_OFFSET, COL_SETTINGS_SIZE);
    const int top = std::min(count, 254);
    char *m = bytes.data();
    // Runs from the top down, or row p would be copied over all the rows above it. With p = 2 and
    // count = 4, rows 4, 3 and 2 move to 5, 4 and 3, and row 2 is cleared. The limit of 254 keeps
    // the last target at 255.
    for (int r = top; r >= p; --r)  // rows
        std::copy(m + 256 * r, m + 256 * r + 256, m + 256 * (r + 1));
    for (int r = 0; r < 256; ++r)   // columns
        for (int c = top; c >= p; --c)
            m[256 * r + c + 1] = m[256 * r + c];
    if (p >= 0 && p < 256) {
        std::fill(m + 256 * p, m + 256 * p + 256, '\0');
        for (int r = 0; r < 256; ++r)
            m[256 * r + p] = '\0';
    }
    bytes.replace(COL_SETTINGS_OFFSET, COL_SETTINGS_SIZE, keep);
}

void CollisionMap::remove(int p, int count)
{
    const QByteArray keep = bytes.mid(COL_SETTINGS_OFFSET, COL_SETTINGS_SIZE);
    const int top = std::min(count, 255);
    char *m = bytes.data();
    // Runs upwards here, so each row is read before it is overwritten. Row count moves too: with p
    // = 1 and count = 4, rows 2, 3 and 4 go to 1, 2 and 3.
    for (int r = p + 1; r <= top; ++r)
        std::copy(m + 256 * r, m + 256 * r + 256, m + 256 * (r - 1));
    for (int r = 0; r < 256; ++r)
        for (int c = p + 1; c <= top; ++c)
            m[256 * r + c - 1] = m[256 * r + c];
    if (count >= 256) {  // nothing moves into the last row and column
        std::fill(m + 256 * 255, m + 65536, '\0');
        for (int r = 0; r < 256; ++r)
            m[256 * r + 255] = '\0';
    }
    bytes.replace(COL_SETTINGS_OFFSET, COL_SETTINGS_SIZE, keep);
}

void CollisionMap::setRow(int e, const QByteArray &row)
{
    const QByteArray keep = bytes.mid(COL_SETTINGS_OFFSET, COL_SETTINGS_SIZE);
    // set() also writes the mirror cells, so column e changes along with row e. A short row leaves
    // the remaining cells as they are.
    for (int j = 0; j < 256 && j < row.size(); ++j)
        set(e, j, uchar(row[j]));
    bytes.replace(COL_SETTINGS_OFFSET, COL_SETTINGS_SIZE, keep);
}

QByteArray CollisionMap::row(int e) const
{
    QByteArray r(256, '\0');
    for (int j = 0; j < 256; ++j)
        r[j] = char(get(e, j));
    return r;
}
