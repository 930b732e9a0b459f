// brain_header.cpp -- header hash and parameter rebuild from a brain file.
#include "model/brain_header.h"

#include <QFile>

namespace {

// Derives two things from the "var " and "user" lines of a text file: a 32-bit hash that depends
// on line order, and a parameter list. Both go through read_lines() and brain_normalise(), so
// letter case and outer blanks do not matter. A file that cannot be opened yields no lines, hence
// hash 0 and no parameters.
uint32_t rotl32(uint32_t v, unsigned r)
{
    r &= 31;
    // A zero rotation is split off because shifting a 32-bit value by 32 is undefined.
    return r ? (v << r) | (v >> (32 - r)) : v;
}

QVector<QByteArray> read_lines(const QString &path, bool *ok)
{
    QVector<QByteArray> lines;
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return lines;
    while (!f.atEnd()) {
        QByteArray l = f.readLine();
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        lines.append(l);
    }
    return lines;
}

} // namespace

QString brain_normalise(const QString &line)
{
    QString t = line.toLower();
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return t.trimmed();
}

uint32_t brain_line_hash(const QByteArray &line)
{
    uint32_t s = 0;
    const int n = line.size();
    for (int i = n - 1; i >= 0; --i)
        s += rotl32(uchar(line[i]), unsigned(n - 1 - i));
    return s;
}

int32_t brain_header_hash(const QString &path, int *userLines)
{
    bool ok = false;
    const QVector<QByteArray> lines = read_lines(path, &ok);
    uint32_t h = 0;
    unsigned L = 0;
    int users = 0;
    for (const QByteArray &raw : lines) {
        QString l = QString::fromLatin1(raw);
        const int semi = l.indexOf(QLatin1Char(';'));
        if (semi >= 0)
            l.truncate(semi);
        // Normalising after the cut also trims blanks that stood before the ';', so adding a
        // comment leaves the hash unchanged.
        l = brain_normalise(l);
        const bool isUser = l.startsWith(QLatin1String("user"));
        if (!isUser && !l.startsWith(QLatin1String("var ")))
            continue;
        users += isUser;
        h ^= rotl32(brain_line_hash(l.toLatin1()), L);
        // Only header lines advance the rotation, so other lines can come and go without changing
        // the hash.
        ++L;
    }
    if (userLines)
        *userLines = users;
    return int32_t(h);
}

QVector<BrainParam> brain_header_params(const QString &path)
{
    bool ok = false;
    const QVector<QByteArray> lines = read_lines(path, &ok);
    QVector<BrainParam> params;
    // Slots count down by 4 per parameter: 1020, 1016, and 508 for the 129th.
    int slot = 1020;
    for (const QByteArray &raw : lines) {
        if (params.size() >= MAX_HEADER_PARAMS)
            break;
        const QString l = brain_normalise(QString::fromLatin1(raw));
        BrainParam p;
        if (l.startsWith(QLatin1String("var "))) {
            p.kind = 7;
        } else if (l.startsWith(QLatin1String("user"))) {
            static const char *codes[] = {"ele ", "int ", "met ", "deg ", "vel ", "spi "};
            // The code directly follows "user": "userint x" gives kind 2, an unknown code kind 0.
            const QString code = l.mid(4, 4);
            p.kind = 0;
            for (int k = 0; k < 6; ++k)
                if (code == QLatin1String(codes[k]))
                    p.kind = k + 1;
        } else {
            continue;
        }
        // The value: text after the first '=', cut at a second '=' or ';', trimmed.
        const int eq = l.indexOf(QLatin1Char('='));
        // "var a = 5 ; note" yields "5"; without '=' the value becomes "0".
        QString v = eq < 0 ? QString() : l.mid(eq + 1);
        for (QChar stop : {QLatin1Char('='), QLatin1Char(';')}) {
            const int at = v.indexOf(stop);
            if (at >= 0)
                v.truncate(at);
        }
        v = v.trimmed();
        p.value = v.isEmpty() ? QStringLiteral("0") : v;
        p.slot = slot;
        slot -= 4;
        params.append(p);
    }
    return params;
}
