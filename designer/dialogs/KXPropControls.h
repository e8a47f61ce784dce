// Controls the table and compound-text dialogs share: a colour swatch that asks for its
// colour through the prompts, the bold/italic/underline toggles, the left/centre/right
// alignment group, the font lists and the selection rules of their combo boxes.
//
// Each control tells its change through an OnChange function only when the person changes
// it; setting a value from the program tells nothing, so a dialog fills its controls without
// writing back to the element.
#pragma once

#include "core/KXTypes.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QToolButton;

namespace kx {
class TKXCustomLab;
}

namespace kx::designer {

// A colour swatch: a flat box filled with its colour. A click asks for a colour through
// Prompts(), preset with the swatch's; on OK the swatch shows it and OnChange gets it.
class TKXColorButton : public QAbstractButton {
public:
    explicit TKXColorButton(QWidget *Parent = nullptr);

    TColor Color() const { return FColor; }
    // Shows Value; tells nobody.
    void SetColor(TColor Value);

    std::function<void(TColor)> OnChange;

    QSize sizeHint() const override { return {36, 18}; }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    void Choose();

    TColor FColor = clWhite;
};

// A font style toggle showing its letter in its style: "B" bold, "I" italic, "U" underline.
enum class TKXStyleToggle : uint8_t { stBold, stItalic, stUnderline };
QToolButton *NewStyleButton(TKXStyleToggle Style, QWidget *Parent);

// Three exclusive toggles for a text's alignment in its cell, left to right: left, centre,
// right. OnChange runs when a click leaves a button down (a click on the button already down
// changes nothing).
class TKXAlignButtons : public QWidget {
public:
    explicit TKXAlignButtons(QWidget *Parent = nullptr);

    TAlignment Value() const { return FValue; }
    // Puts the button of Value down; tells nobody.
    void SetValue(TAlignment Value);

    QToolButton *Left() const { return FLeft; }
    QToolButton *Center() const { return FCenter; }
    QToolButton *Right() const { return FRight; }

    std::function<void(TAlignment)> OnChange;

private:
    QToolButton *FLeft;
    QToolButton *FCenter;
    QToolButton *FRight;
    QButtonGroup *FGroup;
    TAlignment FValue = TAlignment::taLeftJustify;
};

// The font names a dialog offers: the label's font-list event when it has one (fired with
// Sender as the sender), otherwise the families the system knows.
QStringList FontList(TKXCustomLab &Lab, TObject *Sender);

// Selects the item equal to Text (letter case counts); none when no item is. With KeepText
// an editable combo shows Text even when no item matches (a font not installed here).
void SelectItem(QComboBox &Combo, const QString &Text, bool KeepText);

} // namespace kx::designer
