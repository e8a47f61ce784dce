/*
 * Implements the shared property controls. The swatch keeps its colour in FColor, paints it and
 * asks Prompts() on a click. The style and alignment buttons are checkable tool buttons, and the
 * font list and combo selection are free functions. The swatch and the alignment group call
 * OnChange only from their click paths, while SetColor and SetValue only store and repaint.
 */
#include "dialogs/KXPropControls.h"

#include "document/KXBaseLab.h"
#include "prompts/KXPrompts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace kx::designer {

// ---------------------------------------------------------------------------------------
// Colour swatch

TKXColorButton::TKXColorButton(QWidget *Parent) : QAbstractButton(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(36, 18);
    connect(this, &QAbstractButton::clicked, this, [this] { Choose(); });
}

void TKXColorButton::SetColor(TColor Value)
{
    // An unchanged colour skips the repaint; either way no OnChange is called from here.
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TKXColorButton::Choose()
{
    // The prompt starts from the current colour and writes the choice into chosen; a cancelled
    // prompt leaves both the swatch and OnChange untouched.
    TKXColor chosen = FColor;
    if (!Prompts().ChooseColor(chosen))
        return;
    SetColor(chosen);
    if (OnChange)
        OnChange(chosen);
}

void TKXColorButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The rectangle is one pixel short on the right and bottom because drawRect with a one-pixel
    // pen covers one pixel past it, and the outline must stay inside the 36 x 18 widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, ToQColor(FColor));
    p.setPen(isEnabled() ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawRect(r);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -2, -2));
    }
}

// ---------------------------------------------------------------------------------------
// Style toggles and alignment

QToolButton *NewStyleButton(TKXStyleToggle Style, QWidget *Parent)
{
    auto *b = new QToolButton(Parent);
    b->setCheckable(true);
    b->setFixedSize(22, 22);
    QFont f = b->font();
    // The button's own font is copied and changed, so each letter is shown in the style it
    // toggles.
    switch (Style) {
    case TKXStyleToggle::stBold:
        b->setText(QStringLiteral("B"));
        f.setBold(true);
        break;
    case TKXStyleToggle::stItalic:
        b->setText(QStringLiteral("I"));
        f.setItalic(true);
        break;
    case TKXStyleToggle::stUnderline:
        b->setText(QStringLiteral("U"));
        f.setUnderline(true);
        break;
    }
    b->setFont(f);
    return b;
}

namespace {

// Four lines of a paragraph set flush left, centred or flush right on 16 x 16 pixels.
QIcon AlignIcon(TAlignment Align)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setPen(QPen(Qt::black, 1));
    // Long and short lines alternate. Worked: centred, width 9 starts at x = 1 + (14 - 9) / 2 = 3;
    // flush right it starts at 15 - 9 = 6 and ends on pixel 14, like the left-set lines starting
    // at 1.
    const int widths[] = {14, 9, 12, 7};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        int x = 1;
        if (Align == TAlignment::taCenter)
            x = 1 + (14 - w) / 2;
        else if (Align == TAlignment::taRightJustify)
            x = 15 - w;
        const int y = 3 + i * 3;
        p.drawLine(x, y, x + w - 1, y);
    }
    return QIcon(pix);
}

} // namespace

TKXAlignButtons::TKXAlignButtons(QWidget *Parent) : QWidget(Parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    FGroup = new QButtonGroup(this);
    FGroup->setExclusive(true);
    auto make = [&](TAlignment A) {
        auto *b = new QToolButton(this);
        b->setCheckable(true);
        b->setFixedSize(22, 22);
        b->setIcon(AlignIcon(A));
        layout->addWidget(b);
        // The button's id in the group is the alignment's enum value: the click handler turns it
        // back into a TAlignment, and SetValue looks the button up by it.
        FGroup->addButton(b, int(A));
        return b;
    };
    FLeft = make(TAlignment::taLeftJustify);
    FCenter = make(TAlignment::taCenter);
    FRight = make(TAlignment::taRightJustify);
    layout->addStretch();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FLeft->setChecked(true);
    // Clicks only: a button put down by SetValue tells nobody.
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int Id) {
        const auto value = TAlignment(Id);
        if (value == FValue)
            return;
        FValue = value;
        if (OnChange)
            OnChange(value);
    });
}

void TKXAlignButtons::SetValue(TAlignment Value)
{
    // FValue is stored even when no button has that id, so Value() returns it while the buttons
    // keep their last state.
    FValue = Value;
    if (QAbstractButton *b = FGroup->button(int(Value)))
        b->setChecked(true);
}

// ---------------------------------------------------------------------------------------
// Font lists and combo boxes

QStringList FontList(TKXCustomLab &Lab, TObject *Sender)
{
    if (!Lab.OnGetFontListEvent)
        return QFontDatabase::families();
    // The event fills a TStringList of WideString names; each is converted from UTF-16 into the
    // returned list, in the event's order.
    TStringList names;
    Lab.OnGetFontListEvent(Sender, names);
    QStringList list;
    list.reserve(qsizetype(names.size()));
    for (const WideString &n : names)
        list << QString::fromStdU16String(n);
    return list;
}

void SelectItem(QComboBox &Combo, const QString &Text, bool KeepText)
{
    // No exact, case-sensitive match gives index -1, which clears the selection; an editable combo
    // then shows Text only with KeepText and otherwise an empty edit.
    const int index = Combo.findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    Combo.setCurrentIndex(index);
    if (Combo.isEditable())
        Combo.setEditText(index >= 0 || KeepText ? Text : QString());
}

} // namespace kx::designer
