/*
 * A one-line edit for any Unicode text, used by the text dialogs. A textChanged connection and
 * SetText each report changes through OnChange, and the FSetting flag keeps SetText's own change
 * from being reported twice. Key, focus and double-click handlers narrow the edit's behaviour to
 * what the dialogs rely on.
 */
#include "controls/KXWideEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include <limits>

namespace kx::designer {

void KeepLongTexts(QLineEdit &Edit)
{
    Edit.setMaxLength(std::numeric_limits<int>::max());
}

TKXWideEdit::TKXWideEdit(QWidget *Parent) : QLineEdit(Parent)
{
    KeepLongTexts(*this);
    // This is only the starting size; the owning dialog sets the real geometry.
    resize(120, 21);
    // Click only: Tab never moves the focus into the edit.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &) {
        // While SetText runs, FSetting is true, so SetText's own single OnChange call is the only
        // report.
        if (!FSetting && OnChange)
            OnChange();
    });
}

TKXWideEdit::~TKXWideEdit()
{
    // Clearing the callback before the QLineEdit part is destroyed means a textChanged raised then
    // reaches no handler.
    OnChange = nullptr;
}

void TKXWideEdit::SetText(const QString &Value)
{
    FSetting = true;
    setText(Value);
    FSetting = false;
    setCursorPosition(static_cast<int>(text().size()));
    if (OnChange)
        OnChange();
}

void TKXWideEdit::AddChar(char32_t Code)
{
    if (Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
        return; // no character: a lone surrogate or beyond Unicode
    // fromUcs4 makes two UTF-16 units for an astral code such as 0x1F600, and insert puts them
    // over any selection.
    insert(QString::fromUcs4(&Code, 1));
}

void TKXWideEdit::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        Event->accept(); // the edit's small key set has none of these
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        Event->ignore(); // for the dialog: default button, Cancel
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(Event);
}

void TKXWideEdit::focusInEvent(QFocusEvent *Event)
{
    QLineEdit::focusInEvent(Event);
    // When the focus comes from a left click, nothing is selected, so the caret stays where the
    // click put it.
    if (FAutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TKXWideEdit::mouseDoubleClickEvent(QMouseEvent *Event)
{
    QLineEdit::mouseDoubleClickEvent(Event);
    selectAll();
}

} // namespace kx::designer
