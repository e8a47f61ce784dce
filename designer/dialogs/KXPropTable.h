// The table properties dialog: a table's title band, its drawing mode and row height, and
// its columns (at most ten here), each with a data, a header and a footer part.
//
// Every control writes to the table, or to the column selected in the list, the moment it
// changes, through the table's and the columns' setters, so the design surface follows; the
// label counts as modified while the table differs from what it was when the dialog opened.
// The dialog follows the element dialogs' convention: the table's record is taken when Ini
// fills the dialog, OK keeps the change as one undo step, Cancel, Escape and the close box
// put the record back exactly.
//
// The column list is the table's own: entry i is column i, whether or not the data offers
// fields. Heights and font heights take positive values only (at least 0.1 of the label's
// unit); a typed 0 is not written and leaving the field shows the lowest height. Names that
// label files keep as Windows-1252 (fonts of the columns, format, field) refuse other
// characters with a message, and a field is taken only when the data offers it.
#pragma once

#include "core/KXTypes.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace kx {
class TKXColumn;
class TKXElement;
class TKXElementEdit;
class TKXTable;
} // namespace kx

namespace kx::designer {

class TKXAlignButtons;
class TKXColorButton;
class TKXLab;
class TKxSpinEditFloat;
struct TPropTableLabels;

// The dialog is the sender of the label's font-list event, hence a TObject too.
class TPropTable : public QDialog, public TObject {
public:
    explicit TPropTable(QWidget *Parent = nullptr);
    ~TPropTable() override;

    // Fills the dialog for Table, an element of Lab, and takes the table's record.
    void Ini(TKXLab &Lab, TKXTable &Table);

    // The label component's dialog for tables: creates the dialog, fills it, shows it
    // modally; true when the person keeps the change.
    static bool Execute(TKXLab &Lab, TKXElement &Element);
    // Runs the filled dialog modally and answers its result; tests replace it to drive the
    // dialog without a modal loop.
    static std::function<int(TPropTable &Dialog)> OnShowModal;

    static constexpr int MaxColumns = 10;

    // The index of the selected list entry (= the column), -1 when none is selected.
    int SelectedIndex() const;

    // --- The dialog's parts ------------------------------------------------------------------
    QTabWidget *PageControl = nullptr;
    // General: the title band, the drawing mode and the row height.
    QGroupBox *GBTitle = nullptr;
    QCheckBox *CBoxVisible = nullptr;
    TKxSpinEditFloat *SpEdTitleHeight = nullptr;
    TKxSpinEditFloat *SpEdTitleFontHeight = nullptr;
    TKXColorButton *ShBackColor = nullptr;
    TKXColorButton *ShFontColor = nullptr;
    QComboBox *CBoxTFonts = nullptr;
    QToolButton *SBTBold = nullptr, *SBTItalic = nullptr, *SBTUnderline = nullptr;
    TKXAlignButtons *TitleAlign = nullptr; // SBTLeft, SBTCenter, SBTRight
    QToolButton *SBTLeft = nullptr, *SBTCenter = nullptr, *SBTRight = nullptr;
    QLineEdit *EdTitle = nullptr;
    QGroupBox *RGDm = nullptr;
    QRadioButton *RBColumns = nullptr, *RBRows = nullptr;
    TKxSpinEditFloat *SpEdRowHeight = nullptr;
    // Columns: the list and its buttons.
    QListWidget *ListColumns = nullptr;
    QPushButton *BuAdd = nullptr;
    QPushButton *BuDelete = nullptr;
    QToolButton *SBUp = nullptr;
    QToolButton *SBDown = nullptr;
    QTabWidget *PColumns = nullptr;
    // The column's data cells.
    TKXColorButton *ShColColor = nullptr;
    TKxSpinEditFloat *SEWidth = nullptr;
    QLineEdit *EdFormat = nullptr;
    QComboBox *CBoxColFont = nullptr;
    QToolButton *SBCBold = nullptr, *SBCItalic = nullptr, *SBCUnderline = nullptr;
    TKXColorButton *ShColFontColor = nullptr;
    TKxSpinEditFloat *SpEdCFontHeight = nullptr;
    TKXAlignButtons *ColAlign = nullptr; // SBCLeft, SBCCenter, SBCRight
    QToolButton *SBCLeft = nullptr, *SBCCenter = nullptr, *SBCRight = nullptr;
    QComboBox *CBoxFields = nullptr;
    // The column's header cell.
    QCheckBox *CBVisibleColTit = nullptr;
    TKXColorButton *ShHColor = nullptr;
    TKxSpinEditFloat *SpEdHHeight = nullptr;
    QLineEdit *EdColumnTitle = nullptr;
    QComboBox *CBoxHFont = nullptr;
    QToolButton *SBCTBold = nullptr, *SBCTItalic = nullptr, *SBCTUnderline = nullptr;
    TKXColorButton *ShHFontColor = nullptr;
    TKxSpinEditFloat *SpEdHFontHeight = nullptr;
    TKXAlignButtons *HeadAlign = nullptr; // SBCTLeft, SBCTCenter, SBCTRight
    QToolButton *SBCTLeft = nullptr, *SBCTCenter = nullptr, *SBCTRight = nullptr;
    // The column's footer cell.
    QCheckBox *CBVisibleFooter = nullptr;
    TKXColorButton *ShFColor = nullptr;
    TKxSpinEditFloat *SpEdFHeight = nullptr;
    QComboBox *CBoxFFont = nullptr;
    QToolButton *SBFBold = nullptr, *SBFItalic = nullptr, *SBFUnderline = nullptr;
    TKXColorButton *ShFFontColor = nullptr;
    TKxSpinEditFloat *SpEdFFontHeight = nullptr;
    TKXAlignButtons *FootAlign = nullptr; // SBFLeft, SBFCenter, SBFRight
    QToolButton *SBFLeft = nullptr, *SBFCenter = nullptr, *SBFRight = nullptr;
    QGroupBox *GBCalc = nullptr;
    QButtonGroup *RGCalc = nullptr; // ids 0..4: sum, average, minimum, maximum, count
    QPushButton *ButOK = nullptr;
    QPushButton *ButCancel = nullptr;

private:
    void BuildGeneral(QWidget *Page);
    void BuildColumns(QWidget *Page);
    void Connect();
    void FillLanguage();
    void FillFonts();
    void FillColumns();
    // Rebuilds the list from the table's columns and selects entry Select (none when out of
    // range).
    void FillList(int Select);
    QString EntryText(int Index) const;
    void ShowTitle();
    void ShowColumn();
    void AdjustUpDown();
    // The selected column, null when none is selected.
    TKXColumn *Column() const;

    // Runs Change on the table unless the dialog is filling its controls; errors are shown
    // through the command runner. The label then counts as modified when the table differs
    // from its snapshot.
    void Write(const std::function<void()> &Change);
    void WriteColumn(const std::function<void(TKXColumn &)> &Change);
    void Touch();
    // A typed height: written when it reads as a number of at least the field's minimum.
    void WriteHeight(TKxSpinEditFloat *Edit, const std::function<void(float)> &Change);
    void WriteColumnHeight(TKxSpinEditFloat *Edit, const std::function<void(TKXColumn &, float)> &Change);
    // A text for a Windows-1252 value: refused with a message, Edit's text going back to
    // Current, when the code page lacks one of its characters.
    bool AnsiOrBack(QLineEdit *Edit, const QString &Text, const QString &Current);
    void FieldChanged(const QString &Caption);
    void Add();
    void Delete();
    void Move(int Step);

    std::unique_ptr<TPropTableLabels> FLabels; // the captions a translation replaces
    TKXLab *FLab = nullptr;
    TKXTable *FTable = nullptr;
    std::unique_ptr<TKXElementEdit> FEdit;
    bool FWasModified = false;
    bool FIntro = false;
};

// Makes TPropTable the label component's dialog for tables.
void RegisterTableDialog();

} // namespace kx::designer
