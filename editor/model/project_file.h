// project_file.h -- the project (.prj) and resource (.ele) text formats and
// the collision map (.col), read and written by the editor's own code.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "model/record.h"

constexpr int MAX_ELEMENTS = 256;
constexpr int COL_FILE_SIZE = 65536;
constexpr int COL_SETTINGS_OFFSET = 65024;  // nine visibility words overlay rows 254 and up
constexpr int COL_SETTINGS_SIZE = 36;

// A project or resource file as held in memory.
struct ProjectText {
    QString header = QStringLiteral("v1.0");  // text after ';' of the last leading ';' line
    QVector<ElementRecord> elements;
    // Embedded brain text per element; null for an element whose field 4
    // names a brain file instead of "-".
    QVector<QByteArray> brains;
    // Settings line «background|repetitions|globals»; projects only.
    QStringList settings{QString(), QStringLiteral("1"), QString()};
};

enum class ParseStatus { Ok, Binary, Foreign, Truncated };

struct ParseResult {
    ParseStatus status = ParseStatus::Ok;
    int elementsInFile = 0;   // records found, before the 256-element cut
    bool cut = false;         // more than 256 records: only the first 256 were kept
    int stated = -1;          // the element count the file's count line gives
};

// Parses a whole file. A resource has no settings line.
ParseResult project_parse(const QByteArray &bytes, bool resource, ProjectText &out);
// Writes a whole file: header, count, records (brain field "-"), settings
// line (projects), then "@k" and each brain. Lines end CR LF.
QByteArray project_compose(const ProjectText &p, bool resource);
// A brain text as it is embedded: '@' would start the next brain, so each
// becomes a blank; a last line gets its CR LF.
QByteArray project_embed_brain(const QByteArray &brain);

// The collision map path of a project: its last three characters become "col".
QString project_col_path(const QString &projectPath);

// 256 x 256 collision bytes; pair (i, j) is written to both
// 256 * min(i, j) + max(i, j) and its mirror min(i, j) + 256 * max(i, j).
// The visibility settings block that overlays the top rows is kept in place by the shifting operations.
struct CollisionMap {
    QByteArray bytes = QByteArray(COL_FILE_SIZE, '\0');

    int get(int i, int j) const;
    void set(int i, int j, int value);
    // Opens an empty row and column at p; rows/columns p..count move up one.
    void insert(int p, int count);
    // Closes row and column p; rows/columns p+1..count move down one.
    void remove(int p, int count);
    // Sets the pairs of element e with every index 0-255 from a 256-byte row.
    void setRow(int e, const QByteArray &row);
    QByteArray row(int e) const;
    void clear() { bytes.fill('\0', COL_FILE_SIZE); }
};
