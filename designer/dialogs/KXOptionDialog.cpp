/*
 * Builds the OK/Cancel frame of the option dialogs and sends every end through done. An accepted
 * end asks TakeResults and stays open when it answers false. Any other end runs ShowResults before
 * closing. showEvent moves a first focus that is on a button, or on nothing, to the first field of
 * the body that can take tab focus.
 */
#include "dialogs/KXOptionDialog.h"

#include "dialogs/KXDialogTexts.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::designer {

TKXOptionDialog::TKXOptionDialog(QWidget *Parent) : QDialog(Parent)
{
    auto *outer = new QVBoxLayout(this);
    FBody = new QVBoxLayout;
    outer->addLayout(FBody);
    auto *buttons = new QDialogButtonBox(this);
    FButtons = buttons;
    FButOK = buttons->addButton(DialogText("KXTbutok"), QDialogButtonBox::AcceptRole);
    FButCancel = buttons->addButton(DialogText("KXTbutcancel"), QDialogButtonBox::RejectRole);
    FButOK->setObjectName(QStringLiteral("ButOK"));
    FButCancel->setObjectName(QStringLiteral("ButCancel"));
    // OK is the default button, so Enter pressed in a field accepts, and that also goes through
    // done and TakeResults.
    FButOK->setDefault(true);
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TKXOptionDialog::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    QWidget *focus = focusWidget();
    // A field that already holds the focus keeps it; only focus on one of the buttons, or no focus
    // at all, is moved.
    if (focus && !FButtons->isAncestorOf(focus))
        return;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || FButtons->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) ||
            !w->isEnabled() || !w->isVisibleTo(this))
            continue;
        w->setFocus(Qt::TabFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(w))
            line->selectAll();
        return;
    }
}

void TKXOptionDialog::done(int Result)
{
    if (Result == Accepted) {
        if (!TakeResults())
            return;
    } else {
        ShowResults();
    }
    QDialog::done(Result);
}

} // namespace kx::designer
