// The compound text dialog: the ordered parts of a compound text, each a fixed text or a
// data field with its application identifier, format, font, colours and style.
//
// Every control writes to the part selected in the list the moment it changes, through the
// part's setters, so the design surface follows; the label counts as modified while the
// element differs from what it was when the dialog opened. The dialog follows the element
// dialogs' convention: the element's record is taken when Ini fills the dialog, OK keeps the
// change as one undo step, Cancel, Escape and the close box put the record back exactly.
//
// List entry i is part i + 1 of the element. The element keeps at least one part: deleting
// the last one is refused with a message. An emptied text is stored as "Text" and the entry's
// number. The names label files keep as Windows-1252 (identifier, format, font) refuse other
// characters with a message; a field is taken only when the data offers it. With the label's
// Unicode editor switched on, the "Text" caption opens the text edit dialog for the part's
// text.
#pragma once

#include "core/KXTypes.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kx {
class TKXDataPoly;
class TKXElement;
class TKXElementEdit;
class TKXPolyText;
} // namespace kx

namespace kx::designer {

class TKXColorButton;
class TKXLab;
class TKxSpinEditFloat;

// The dialog is the sender of the label's font-list event, hence a TObject too.
class TPropPoly : public QDialog, public TObject {
public:
    explicit TPropPoly(QWidget *Parent = nullptr);
    ~TPropPoly() override;

    // Fills the dialog for Poly, an element of Lab, and takes the element's record.
    void Ini(TKXLab &Lab, TKXPolyText &Poly);

    // The label component's dialog for compound texts: creates the dialog, fills it, shows
    // it modally; true when the person keeps the change.
    static bool Execute(TKXLab &Lab, TKXElement &Element);
    // Runs the filled dialog modally and answers its result; tests replace it to drive the
    // dialog without a modal loop.
    static std::function<int(TPropPoly &Dialog)> OnShowModal;

    // The selected list entry (part index from 0), -1 when none is selected.
    int SelectedIndex() const;

    // --- The dialog's parts ------------------------------------------------------------------
    QTabWidget *PageControl = nullptr;
    QListWidget *ListColumns = nullptr;
    QPushButton *BuAdd = nullptr;
    QPushButton *BuDelete = nullptr;
    QToolButton *SBUp = nullptr;
    QToolButton *SBDown = nullptr;
    TKXColorButton *ShColColor = nullptr; // the part's background
    QCheckBox *CBDatabase = nullptr;
    QLabel *LabText = nullptr; // a button to the text edit dialog with the Unicode editor on
    QLineEdit *EdPolyText = nullptr;
    QLineEdit *EdFormat = nullptr;
    QLineEdit *EdAI = nullptr;
    QComboBox *CBoxColFont = nullptr;
    QToolButton *SBCBold = nullptr, *SBCItalic = nullptr, *SBCUnderline = nullptr;
    TKXColorButton *ShColFontColor = nullptr;
    TKxSpinEditFloat *SpEdCFontHeight = nullptr;
    QComboBox *CBoxFields = nullptr;
    QPushButton *ButOK = nullptr;
    QPushButton *ButCancel = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Connect();
    void FillLanguage();
    void FillFonts();
    void FillColumns();
    // Rebuilds the list from the element's parts and selects entry Select (none when out of
    // range).
    void FillList(int Select);
    void ShowColumn();
    void AdjustUpDown();
    TKXDataPoly *Part() const;

    // Runs Change on the selected part unless the dialog is filling its controls; errors are
    // shown through the command runner. The label then counts as modified when the element
    // differs from its snapshot.
    void Write(const std::function<void()> &Change);
    void WritePart(const std::function<void(TKXDataPoly &)> &Change);
    void Touch();
    // A text for a Windows-1252 value: refused with a message, Edit's text going back to
    // Current, when the code page lacks one of its characters.
    bool AnsiOrBack(QLineEdit *Edit, const QString &Text, const QString &Current);
    void TextChanged(const QString &Text);
    void FieldChanged(const QString &Caption);
    void FontChanged(const QString &Name);
    void Add();
    void Delete();
    void Move(int Step);
    void LabTextClick();

    TKXLab *FLab = nullptr;
    TKXPolyText *FPoly = nullptr;
    std::unique_ptr<TKXElementEdit> FEdit;
    // Captions a translation replaces.
    QLabel *FLabColor = nullptr, *FLabFormat = nullptr, *FLabFont = nullptr, *FLabHeight = nullptr,
           *FLabField = nullptr;
    bool FWasModified = false;
    bool FIntro = false;
};

// Makes TPropPoly the label component's dialog for compound texts.
void RegisterPolyTextDialog();

} // namespace kx::designer
