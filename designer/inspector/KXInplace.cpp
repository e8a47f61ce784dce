#include "inspector/KXInplace.h"

#include "inspector/KXInspector.h"

#include <QEvent>
#include <QKeyEvent>

namespace kx::designer {

namespace {

// Tab reaches the widget's event() before keyPressEvent (Qt moves the focus with it), so the
// inspector's handler is asked there.
bool RouteKey(QEvent *Event, const TKXEditorKeyDown &Handler)
{
    if (Event->type() != QEvent::KeyPress || !Handler)
        return false;
    auto *key = static_cast<QKeyEvent *>(Event);
    if (!Handler(key))
        return false;
    key->accept();
    return true;
}

} // namespace

TKXInplaceEdit::TKXInplaceEdit(TKXCustomInspector &Inspector) : QLineEdit(Inspector.viewport()), FInspector(Inspector)
{
    KeepLongTexts(*this);
    setFrame(false);
    hide();
}

bool TKXInplaceEdit::event(QEvent *Event)
{
    return RouteKey(Event, OnKeyDown) || QLineEdit::event(Event);
}

TKXInplaceWEdit::TKXInplaceWEdit(TKXCustomInspector &Inspector)
    : TKXWideEdit(Inspector.viewport()), FInspector(Inspector)
{
    setFrame(false);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Inspector.palette().color(QPalette::Base));
    setPalette(pal);
    hide();
}

bool TKXInplaceWEdit::event(QEvent *Event)
{
    return RouteKey(Event, OnKeyDown) || TKXWideEdit::event(Event);
}

void TKXInplaceWEdit::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
        QLineEdit::keyPressEvent(Event);
        return;
    default:
        TKXWideEdit::keyPressEvent(Event);
    }
}

TKXInplaceList::TKXInplaceList(TKXCustomInspector &Inspector) : QComboBox(Inspector.viewport()), FInspector(Inspector)
{
    setFrame(false);
    // A typed text is a value for the elements, never a new entry of the list.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
    hide();
}

TKXInplaceFloat::TKXInplaceFloat(TKXCustomInspector &Inspector)
    : TKxSpinEditFloat(Inspector.viewport()), FInspector(Inspector)
{
    setFrame(false);
    hide();
}

bool TKXInplaceFloat::event(QEvent *Event)
{
    return RouteKey(Event, OnKeyDown) || TKxSpinEditFloat::event(Event);
}

} // namespace kx::designer
