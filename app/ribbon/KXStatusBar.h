// The main window's status bar: six panels side by side, 22 pixels high. Panels 0 to 4 show
// a centred text (version, language, label name, label size, pointer position); the last
// panel is drawn by its owner through OnDrawPanel and takes the rest of the width.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QPainter;

namespace kx {

class TKXStatusBar : public QWidget {
public:
    static constexpr int PanelCount = 6;
    static constexpr int DrawnPanel = 5;
    // Widths in pixels; the drawn panel is at least its width and takes what is left.
    static constexpr std::array<int, PanelCount> PanelWidths{100, 140, 140, 140, 130, 200};

    explicit TKXStatusBar(QWidget *Parent = nullptr);

    QString PanelText(int Panel) const;
    // Repaints only that panel when its text changed.
    void SetPanelText(int Panel, const QString &Text);
    // The rectangle of a panel in the bar, pixels.
    QRect PanelRect(int Panel) const;
    // The panel under X; -1 outside every panel.
    int PanelAt(int X) const;

    // Draws the last panel in Rect (the painter is the bar's own).
    std::function<void(QPainter &Painter, int Panel, const QRect &Rect)> OnDrawPanel;
    // A press of any mouse button: the panel under it (PanelAt) and the position.
    std::function<void(int Panel, Qt::MouseButton Button, const QPoint &Pos)> OnMouseDown;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;

private:
    std::array<QString, PanelCount> FTexts;
};

} // namespace kx
