/*
 * Lays out six panels left to right and draws their texts, widening the last panel to fill the
 * bar. The owner draws that last panel and handles mouse presses through the OnDrawPanel and
 * OnMouseDown callbacks. PanelRect is the only source of panel geometry: painting, hit-testing and
 * partial repaints all go through it, so the widths are changed in one place.
 */
#include "ribbon/KXStatusBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace kx {

TKXStatusBar::TKXStatusBar(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("StatBar"));
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
}

QSize TKXStatusBar::sizeHint() const
{
    // The sum of the widths, 100+140+140+140+130+200 = 850 pixels, at the same 22-pixel height as
    // setFixedHeight.
    int w = 0;
    for (int p : PanelWidths)
        w += p;
    return {w, 22};
}

QString TKXStatusBar::PanelText(int Panel) const
{
    return Panel >= 0 && Panel < PanelCount ? FTexts[size_t(Panel)] : QString();
}

void TKXStatusBar::SetPanelText(int Panel, const QString &Text)
{
    // An index out of range or an unchanged text causes no repaint.
    if (Panel < 0 || Panel >= PanelCount || FTexts[size_t(Panel)] == Text)
        return;
    FTexts[size_t(Panel)] = Text;
    update(PanelRect(Panel));
}

QRect TKXStatusBar::PanelRect(int Panel) const
{
    if (Panel < 0 || Panel >= PanelCount)
        return {};
    // x is the sum of the widths of the panels before this one, so panel 2 starts at 100+140 =
    // 240.
    int x = 0;
    for (int i = 0; i < Panel; ++i)
        x += PanelWidths[size_t(i)];
    // Only the drawn panel stretches. In a bar 1000 wide it starts at x = 650 and gets max(200,
    // 350) = 350. In a bar 700 wide it gets max(200, 50) = 200 and runs past the right edge.
    const int w = Panel == DrawnPanel ? std::max(PanelWidths[size_t(Panel)], width() - x) : PanelWidths[size_t(Panel)];
    return {x, 0, w, height()};
}

int TKXStatusBar::PanelAt(int X) const
{
    for (int i = 0; i < PanelCount; ++i) {
        const QRect r = PanelRect(i);
        // right() is left()+width()-1, so the inclusive test covers exactly the panel's width;
        // because panels do not overlap, at most one matches.
        if (X >= r.left() && X <= r.right())
            return i;
    }
    return -1;
}

void TKXStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    for (int i = 0; i < PanelCount; ++i) {
        const QRect r = PanelRect(i);
        // Panels lying wholly beyond a narrow bar's width are skipped.
        if (!r.intersects(rect()))
            continue;
        if (i == DrawnPanel) {
            p.save();
            // The one-pixel inset keeps the owner's drawing off the separator line drawn at
            // r.right(), and save/restore removes the clip before the separator is drawn.
            p.setClipRect(r.adjusted(1, 1, -1, -1));
            if (OnDrawPanel)
                OnDrawPanel(p, i, r);
            p.restore();
        } else {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter, FTexts[size_t(i)]);
        }
        // A sunken frame between panels.
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(r.right(), r.top() + 2, r.right(), r.bottom() - 2);
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
}

void TKXStatusBar::mousePressEvent(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    // A press outside every panel reaches the callback with panel -1; the base handler still runs
    // afterwards.
    if (OnMouseDown)
        OnMouseDown(PanelAt(pos.x()), Event->button(), pos);
    QWidget::mousePressEvent(Event);
}

} // namespace kx
