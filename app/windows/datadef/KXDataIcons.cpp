/*
 * Draws the define-data pictures with QPainter on transparent 32-pixel pixmaps: field kinds as
 * coloured rounded tags with a short mark, tables as grids with a heading row, and filters as a
 * funnel. DataIcon builds each picture the first time its index is asked for and keeps it in a
 * function-local static array, so later calls reuse it. DeleteIcon takes that cached picture and
 * paints a cross over a copy on every call, without caching the result.
 */
#include "windows/datadef/KXDataIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace kx {

namespace {

constexpr int Side = 32; // drawn at twice the list's size, so it stays sharp when scaled

// A field kind: a rounded tag of the kind's colour with a short mark.
QPixmap KindPicture(const QColor &Colour, const QString &Mark)
{
    QPixmap pm(Side, Side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Colour.darker(140), 2));
    p.setBrush(Colour);
    p.drawRoundedRect(QRectF(2, 5, Side - 4, Side - 10), 5, 5);
    QFont f;
    // Marks longer than two characters, such as "1.5", get an 11-pixel font so they fit inside the
    // tag; shorter ones get 15 pixels.
    f.setPixelSize(Mark.size() > 2 ? 11 : 15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(2, 5, Side - 4, Side - 10), Qt::AlignCenter, Mark);
    return pm;
}

// A table: a grid with a heading row; the linked table smaller, hanging from a line.
QPixmap TablePicture(bool Linked)
{
    QPixmap pm(Side, Side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The linked table's grid is smaller and shifted right and down, leaving room for the hanging
    // line drawn at x = 4 that meets its left edge at y = 19.
    const QRectF r = Linked ? QRectF(10, 10, 20, 18) : QRectF(3, 4, 26, 24);
    if (Linked) {
        p.setPen(QPen(QColor(90, 90, 90), 2));
        p.drawPolyline(QPolygonF({QPointF(4, 2), QPointF(4, 19), QPointF(10, 19)}));
    }
    p.setPen(QPen(QColor(40, 80, 140), 2));
    p.setBrush(Qt::white);
    p.drawRect(r);
    // The heading fills the top quarter and the loop draws rules at half and three quarters; for
    // the main table (top 4, height 24) that is a heading from y 4 to 10 and rules at y 16 and 22.
    p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() / 4), QColor(40, 80, 140));
    for (int i = 2; i < 4; ++i)
        p.drawLine(QPointF(r.left(), r.top() + r.height() * i / 4), QPointF(r.right(), r.top() + r.height() * i / 4));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    return pm;
}

QPixmap FilterPicture()
{
    QPixmap pm(Side, Side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath funnel;
    funnel.moveTo(3, 5);
    funnel.lineTo(29, 5);
    funnel.lineTo(19, 17);
    funnel.lineTo(19, 28);
    funnel.lineTo(13, 24);
    funnel.lineTo(13, 17);
    funnel.closeSubpath();
    p.setPen(QPen(QColor(150, 90, 0), 2));
    p.setBrush(QColor(240, 170, 40));
    p.drawPath(funnel);
    return pm;
}

} // namespace

QIcon DataIcon(int Index)
{
    static std::array<QIcon, IconCount> icons;
    if (Index < 0 || Index >= IconCount)
        return {};
    // An empty icon marks a picture not drawn yet; every index from 0 to 10 has a case, so each is
    // drawn once.
    if (icons[size_t(Index)].isNull()) {
        QPixmap pm;
        switch (Index) {
        case 0: pm = KindPicture(QColor(60, 120, 200), QStringLiteral("Ab")); break;
        case 1: pm = KindPicture(QColor(40, 150, 90), QStringLiteral("12")); break;
        case 2: pm = KindPicture(QColor(180, 60, 60), QStringLiteral("31")); break;
        case 3: pm = KindPicture(QColor(110, 110, 110), QStringLiteral("\u2261")); break;
        case 4: pm = KindPicture(QColor(30, 130, 130), QStringLiteral("1.5")); break;
        case 5: pm = KindPicture(QColor(140, 80, 170), QStringLiteral("\u25A3")); break;
        case 6: pm = KindPicture(QColor(170, 130, 20), QStringLiteral("\u00A4")); break;
        case 7: pm = KindPicture(QColor(70, 70, 160), QStringLiteral("\u2713")); break;
        case IconMainTable: pm = TablePicture(false); break;
        case IconLinkedTable: pm = TablePicture(true); break;
        case IconFilter: pm = FilterPicture(); break;
        }
        icons[size_t(Index)] = QIcon(pm);
    }
    return icons[size_t(Index)];
}

QIcon DeleteIcon(int Index)
{
    const QIcon base = DataIcon(Index);
    if (base.isNull())
        return {};
    // A wide white stroke under the narrower red one outlines the cross, so it stays visible on
    // any colour of the picture beneath it.
    QPixmap pm = base.pixmap(Side, Side);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(29, 29));
    p.drawLine(QPointF(29, 19), QPointF(19, 29));
    p.setPen(QPen(QColor(200, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(29, 29));
    p.drawLine(QPointF(29, 19), QPointF(19, 29));
    return QIcon(pm);
}

} // namespace kx
