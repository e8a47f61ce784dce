/*
 * A name prompt with one label and one line edit. Iniciar sets the caption and window title for a
 * kind of name and fills the edit from CName. TakeResults reads the edit back into FNName and
 * always succeeds.
 */
#include "dialogs/KXEdName.h"

#include "controls/KXWideEdit.h"
#include "dialogs/KXDialogEdit.h"
#include "dialogs/KXDialogTexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kx::designer {

TFEdName::TFEdName(QWidget *Parent) : TKXOptionDialog(Parent)
{
    // The generic title is kept until Iniciar is given a kind that has a title of its own.
    setWindowTitle(DesignedTitle());
    LabName = new QLabel(DialogText("KXTnewname"), this);
    EdName = new QLineEdit(this);
    KeepLongTexts(*EdName);
    EdName->setObjectName(QStringLiteral("EdName"));
    LabName->setBuddy(EdName);
    Body()->addWidget(LabName);
    Body()->addWidget(EdName);
    // Typing names at once, whatever the prompt proposes.
    FocusFieldOnShow(*this, EdName);
}

QString TFEdName::DesignedTitle()
{
    return DialogText("KXTEditName");
}

// Kinds 3 and 4 share the filter title; any other value returns an empty string.
QString TFEdName::TitleOfKind(int16_t Tipo)
{
    switch (Tipo) {
    case 1: return DialogText("KXTfonewtablecap");
    case 2: return DialogText("KXTfonewlinktablecap");
    case 3:
    case 4: return DialogText("KXTfonewfiltercap");
    case 5: return DialogText("KXTNewFolder");
    case 6: return DialogText("KXTRenameFolder");
    case 7: return DialogText("KXTLabelName");
    default: return {};
    }
}

void TFEdName::Iniciar(int16_t Tipo, const QString &CName)
{
    LabName->setText(DialogText("KXTnewname"));
    // An empty title leaves the current window title in place.
    if (const QString title = TitleOfKind(Tipo); !title.isEmpty())
        setWindowTitle(title);
    FNName = CName;
    ShowResults();
}

bool TFEdName::TakeResults()
{
    FNName = EdName->text();
    return true;
}

void TFEdName::ShowResults()
{
    // The whole name is selected, so typing replaces it.
    EdName->setText(FNName);
    EdName->selectAll();
}

} // namespace kx::designer
