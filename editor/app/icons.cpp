// icons.cpp -- draws every picture of the editor with QPainter, so no image
// file has to be shipped.
#include "app/icons.h"

#include <QBitmap>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "model/commands.h"

namespace {

// White is the transparent colour of the list images.
QPixmap masked(const QPixmap &pm)
{
    // Only pure white is masked out. Edge pixels that antialiasing has blended with white stay
    // opaque, and so does a near-white such as 235 or 250.
    QPixmap out = pm;
    out.setMask(pm.createMaskFromColor(Qt::white, Qt::MaskInColor));
    return out;
}

// Draws this row's part of the bracket that ties a run together, to the right of the status
// circle. In a run of three, the first row goes from the middle to the bottom (8 to 16), the next
// over the full height (0 to 16) and the last from the top to the middle (0 to 8), so images
// stacked without a gap form one line. Position 0 draws nothing.
void draw_run(QPainter &p, int pos)
{
    // pos: 0 alone, 1 first, 2 inside, 3 last of a run
    p.setPen(QPen(QColor(40, 40, 140), 2));
    const int x = 19;
    if (pos == 1) {
        p.drawLine(x, 8, x, 16);
        p.drawLine(14, 8, x, 8);
    } else if (pos == 2) {
        p.drawLine(x, 0, x, 16);
    } else if (pos == 3) {
        p.drawLine(x, 0, x, 8);
        p.drawLine(14, 8, x, 8);
    }
}

struct TypeLook {
    const char *label;
    QColor colour;
};

// Types 1 and 3 have no entry of their own and get the grey question mark, as does a number
// outside the list.
TypeLook type_look(int type)
{
    switch (type) {
    case 0: return {"Cam", QColor(60, 90, 200)};
    case 2: return {"Fl", QColor(200, 150, 40)};
    case 4: return {"Pa", QColor(220, 90, 40)};
    case 5: return {"2D", QColor(40, 160, 160)};
    case 6: return {"Fr", QColor(130, 90, 170)};
    case 7: return {"Bg", QColor(90, 140, 60)};
    case 8: return {"#", QColor(170, 60, 60)};
    case 9: return {"Tr", QColor(110, 110, 110)};
    case 10: return {"Li", QColor(230, 200, 30)};
    case 11: return {"3D", QColor(40, 120, 200)};
    case 12: return {"Bd", QColor(120, 80, 40)};
    case 13: return {"X", QColor(60, 170, 90)};
    default: return {"?", QColor(150, 150, 150)};
    }
}

} // namespace

// Indexes 0-3 are a lit circle and 4-7 an unlit one, with the run position as the remainder by 4,
// so 6 is unlit and inside a run. An index outside that range becomes a type badge, such as 10 for
// type 2, "Fl".
QPixmap icon_list_image(int index)
{
    QPixmap pm(24, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (index >= 0 && index < 8) {
        const bool on = index < 4;
        const int pos = index % 4;
        p.setPen(QPen(on ? QColor(0, 120, 0) : QColor(120, 120, 120), 1.5));
        p.setBrush(on ? QColor(40, 200, 40) : QColor(235, 235, 235));
        p.drawEllipse(QRectF(2.5, 3.5, 9, 9));
        draw_run(p, pos);
    } else {
        const int type = index == 21 ? 13 : index - 8;
        const TypeLook look = type_look(type);
        p.setPen(look.colour.darker(140));
        p.setBrush(look.colour);
        p.drawRoundedRect(QRectF(1.5, 1.5, 21, 13), 3, 3);
        QFont f = p.font();
        // Sized in pixels, not points, so the label fits the 16-pixel image whatever the screen's
        // resolution.
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        // Pure white letters would be cut out by masked().
        p.setPen(QColor(250, 250, 250));
        p.drawText(QRect(1, 1, 22, 14), Qt::AlignCenter, QString::fromLatin1(look.label));
    }
    p.end();
    return masked(pm);
}

QIcon icon_toolbar(int id)
{
    QPixmap pm(16, 15);
    // The background is transparent from the start, so no mask is applied and the pure white fills
    // below stay visible.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(30, 30, 30);
    switch (id) {
    case ID_FILE_NEW:
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 12));
        p.setPen(QPen(QColor(220, 170, 0), 1.5));
        p.drawLine(QPointF(11, 1), QPointF(15, 5));
        p.drawLine(QPointF(15, 1), QPointF(11, 5));
        break;
    case ID_EDIT_UNDO: case ID_EDIT_REDO: {
        // A curved arrow, pointing left for undo and right for redo.
        p.setPen(QPen(QColor(40, 70, 160), 1.6));
        // Mirrors the undo arrow: the scale acts on a point first and the shift second, so x
        // becomes 16 - x and the tip at 4 lands on 12. Swapping the two calls would move the arrow
        // off the picture.
        if (id == ID_EDIT_REDO) {
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        QPainterPath arc;
        arc.moveTo(4, 6);
        arc.cubicTo(9, 2, 15, 5, 12, 12);
        p.drawPath(arc);
        p.drawLine(QPointF(4, 6), QPointF(4, 1.5));
        p.drawLine(QPointF(4, 6), QPointF(8.5, 6));
        break;
    }
    case ID_ADD_ELEMENT:
        p.setPen(ink);
        p.setBrush(QColor(120, 170, 230));
        p.drawEllipse(QRectF(1.5, 3.5, 10, 10));
        p.setPen(QPen(QColor(0, 130, 0), 2));
        p.drawLine(QPointF(12, 1), QPointF(12, 8));
        p.drawLine(QPointF(8.5, 4.5), QPointF(15.5, 4.5));
        break;
    case ID_FILE_OPEN:
        p.setPen(ink);
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(QRectF(1.5, 4.5, 12, 8));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    case ID_FILE_SAVE:
        p.setPen(ink);
        p.setBrush(QColor(70, 100, 190));
        p.drawRect(QRectF(1.5, 1.5, 12, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 6, 4));
        break;
    case ID_EDIT_CUT:
        p.setPen(QPen(ink, 1.3));
        p.drawLine(QPointF(4, 1), QPointF(10, 10));
        p.drawLine(QPointF(11, 1), QPointF(5, 10));
        p.drawEllipse(QRectF(2, 10, 4, 4));
        p.drawEllipse(QRectF(9, 10, 4, 4));
        break;
    case ID_EDIT_COPY:
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 8, 9));
        p.drawRect(QRectF(5.5, 4.5, 8, 9));
        break;
    case ID_EDIT_PASTE:
        p.setPen(ink);
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(QRectF(1.5, 2.5, 10, 11));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 5.5, 8, 8));
        break;
    case ID_COLLISION_MAP:
        p.setPen(ink);
        // Four lines each way, at 1.5, 5.5, 9.5 and 13.5, make a grid of 3 by 3 cells; the red
        // square, from 6 to 9, fills the middle one between its lines.
        for (int i = 0; i <= 3; ++i) {
            p.drawLine(QPointF(1.5 + 4 * i, 1.5), QPointF(1.5 + 4 * i, 13.5));
            p.drawLine(QPointF(1.5, 1.5 + 4 * i), QPointF(13.5, 1.5 + 4 * i));
        }
        p.fillRect(QRectF(6, 6, 3, 3), QColor(200, 40, 40));
        break;
    case ID_TEST: {
        QPainterPath tri;
        tri.moveTo(3, 1.5);
        tri.lineTo(14, 7.5);
        tri.lineTo(3, 13.5);
        tri.closeSubpath();
        p.setPen(QColor(0, 90, 0));
        p.setBrush(QColor(40, 190, 40));
        p.drawPath(tri);
        break;
    }
    case ID_APP_ABOUT: {
        p.setPen(QColor(30, 60, 150));
        QFont f = p.font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    // A command without a case of its own gets a plain square instead of an empty button.
    default:
        p.setPen(ink);
        p.drawRect(QRectF(2.5, 2.5, 10, 10));
        break;
    }
    p.end();
    return QIcon(pm);
}

QPixmap icon_about_picture()
{
    // The size matches the fixed label in AboutDialog, so change both together. The gradient
    // covers the whole pixmap, which therefore needs no fill first.
    QPixmap pm(213, 137);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 137);
    g.setColorAt(0, QColor(20, 30, 80));
    g.setColorAt(1, QColor(80, 140, 220));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A wire-frame floor in perspective.
    p.setPen(QColor(160, 200, 255, 120));
    // Thirteen lines spread from 8 pixels apart at y 80 to 40 apart at the lower edge. The last
    // one, i = 6, runs from x 154 to 346 and is clipped at the right.
    for (int i = -6; i <= 6; ++i)
        p.drawLine(QPointF(106 + i * 8, 80), QPointF(106 + i * 40, 137));
    for (int k = 0; k < 5; ++k) {
        // The square makes the gaps grow towards the viewer: y is 80, 83.5, 94, 111.5 and 136, the
        // last just inside the height of 137.
        const double y = 80 + k * k * 3.5;
        p.drawLine(QPointF(0, y), QPointF(213, y));
    }
    QFont f = p.font();
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRect(0, 10, 213, 60), Qt::AlignCenter, QStringLiteral("Zelko"));
    f.setPixelSize(10);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 58, 213, 16), Qt::AlignCenter, QStringLiteral("build and play real-time 3D"));
    p.end();
    return pm;
}

QIcon icon_application()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(QColor(40, 80, 180));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("Z"));
    p.end();
    return QIcon(pm);
}
