// record.cpp -- element record fields, type names, parameter tables and the
// text helpers shared by the document's commands.
#include "model/record.h"

// Keeps an element record as a list of text fields and converts a field to a number only on
// request, so untouched fields return to the file as they were read. record_parse splits a line,
// normalises the type code and derives the type name, and record_line joins the fields again.
// Getters give empty text or 0 for missing fields and items, while setters pad up to the wanted
// position. Field 35 has its own pair of converters, on which record_renumber builds.
QString ElementRecord::field(int n) const
{
    return (n >= 1 && n <= fields.size()) ? fields[n - 1] : QString();
}

void ElementRecord::setField(int n, const QString &text)
{
    if (n < 1)
        return;
    // Short records grow with empty fields: setting field 49 of a 40-field record appends fields
    // 41 to 49.
    while (fields.size() < n)
        fields.append(QString());
    fields[n - 1] = text;
}

int ElementRecord::intField(int n) const { return record_to_int(field(n)); }

void ElementRecord::setIntField(int n, int value) { setField(n, QString::number(value)); }

int ElementRecord::subInt(int n, int item, QChar sep) const
{
    const QStringList items = field(n).split(sep);
    return (item >= 1 && item <= items.size()) ? record_to_int(items[item - 1]) : 0;
}

void ElementRecord::setSubInt(int n, int item, int value, QChar sep)
{
    // Splitting an empty text yields one empty item, so setting item 2 to 5 would give "/5";
    // starting from an empty list gives "0/5".
    QStringList items = field(n).isEmpty() ? QStringList() : field(n).split(sep);
    while (items.size() < item)
        items.append(QStringLiteral("0"));
    items[item - 1] = QString::number(value);
    setField(n, items.join(sep));
}

int record_to_int(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok)
        return v;
    // Handles texts such as "1.250", which becomes 1. The range test must precede the cast,
    // because converting an out-of-range double to int is undefined.
    const double d = t.toDouble(&ok);
    if (ok && d > -2147483648.0 && d < 2147483648.0)
        return int(d);
    return 0;
}

ElementRecord record_parse(const QString &line)
{
    ElementRecord rec;
    rec.fields = line.split(QLatin1Char('|'));
    const QString t = rec.field(F_TYPE).trimmed();
    // Changed before the type name is derived, so such a record is named "3D X-Visual" and is
    // written back with 13.
    if (t == QLatin1String("1") || t == QLatin1String("3"))
        rec.setField(F_TYPE, QStringLiteral("13"));
    record_update_type_name(rec);
    return rec;
}

QString record_line(const ElementRecord &rec) { return rec.fields.join(QLatin1Char('|')); }

QString record_type_name(int code)
{
    switch (code) {
    case T_CAMERA: return QStringLiteral("Camera");
    case T_FLAT: return QStringLiteral("Flat");
    case T_PARTICLES: return QStringLiteral("Particles");
    case T_SPRITE: return QStringLiteral("2D Sprite");
    case T_FRAME: return QStringLiteral("Frame");
    case T_BACKGROUND: return QStringLiteral("Filled Background");
    case T_COUNTER: return QStringLiteral("Counter");
    case T_TRACK: return QStringLiteral("Track");
    case T_LIGHT: return QStringLiteral("Light");
    case T_VISUAL: return QStringLiteral("3D Visual");
    case T_BOUNDARY: return QStringLiteral("Boundary");
    case T_XVISUAL: return QStringLiteral("3D X-Visual");
    default: return QString();
    }
}

void record_update_type_name(ElementRecord &rec)
{
    const QString name = record_type_name(rec.type());
    if (!name.isEmpty())
        rec.typeName = name;
}

QVector<BrainParam> record_params(const ElementRecord &rec)
{
    QVector<BrainParam> out;
    const QStringList items = rec.field(F_PARAMS).split(QLatin1Char('/'));
    const int n = record_to_int(items.value(0));
    // The stated count is only an upper limit, and an incomplete triple ends the loop.
    // "1/1/2/1020" gives one parameter of kind 1, value "2" and slot 1020.
    for (int i = 0; i < n && 3 * i + 3 < items.size(); ++i) {
        BrainParam p;
        p.kind = record_to_int(items[3 * i + 1]);
        p.value = items[3 * i + 2];
        p.slot = record_to_int(items[3 * i + 3]);
        out.append(p);
    }
    return out;
}

void record_set_params(ElementRecord &rec, const QVector<BrainParam> &params)
{
    QStringList items{QString::number(params.size())};
    for (const BrainParam &p : params)
        items << QString::number(p.kind) << p.value << QString::number(p.slot);
    rec.setField(F_PARAMS, items.join(QLatin1Char('/')));
}

// The order of a series of calls matters: 2 to 3 followed by 3 to 4 carries a reference to 2 on to
// 4. Without a match field 35 keeps its exact text.
bool record_renumber(ElementRecord &rec, int from, int to)
{
    QVector<BrainParam> params = record_params(rec);
    bool changed = false;
    for (BrainParam &p : params) {
        if (p.kind == 1 && record_to_int(p.value) == from) {
            p.value = QString::number(to);
            changed = true;
        }
    }
    if (changed)
        record_set_params(rec, params);
    return changed;
}

QString record_base_name(const QString &name)
{
    const int open = name.indexOf(QLatin1Char('('));
    return (open < 0 ? name : name.left(open)).trimmed();
}

QString record_clean_text(const QString &text)
{
    QString t = text;
    // Bars go before the trim, so " a |" becomes "a" without a trailing blank.
    t.remove(QLatin1Char('|'));
    return t.trimmed();
}

ElementRecord record_default_camera()
{
    return record_parse(QStringLiteral(
        "Camera|.\\cameras\\default_.03d|.\\sounds\\null_.wav|-|0|0|0|0|0|0|0.000|0|0.000|0|0|0|"
        "0.000|0.000|0.000|0|0|0|0.000|0.000|0.000|0|0|0|0|0|1|0|1|0|1/1/2/1020|0|"
        "160/120/479/359/0/20&40/7|0/1|4096/2/50/0|14815378"));
}
