// brain_header.h -- the editor's side of a brain's parameter header: the
// header hash kept in field 40 and the parameter block of field 35.
#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

#include "model/record.h"

constexpr int MAX_HEADER_PARAMS = 129;

// Lower-case, tabs to blanks, trimmed: the form every header reader looks at.
QString brain_normalise(const QString &line);
// Hash of one normalised line: sum of rotl32(byte, k mod 32), k counted from the last byte.
uint32_t brain_line_hash(const QByteArray &line);
// Header hash of a brain file (0 when it cannot be opened); *userLines gets
// the number of "user" lines.
int32_t brain_header_hash(const QString &path, int *userLines = nullptr);
// Parameters built from the header lines of a brain file, at most 129.
QVector<BrainParam> brain_header_params(const QString &path);
