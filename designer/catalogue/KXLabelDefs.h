// The label-stock catalogue dialog: the stocks of "labels.dls" as a tree (a stock a row with
// its paper and sizes, its eleven measures as child rows), editors bound to the selected
// stock's fields, Add (the label's own sheet as a new stock), Delete (after a question),
// "Assign to current" (the stock's sheet onto the label, one editor update, shown at once on
// the design surface, in the dialog's line of the label's sheet and through the label's
// OnSheetAssigned) and a diagram of the sheet with the measure being edited highlighted.
//
// Every edit goes into the catalogue at once; there is no OK or Cancel. Closing writes the
// catalogue to the user's file (the label's LabelDefs) when something changed: in the
// encoding it was read in, untouched lines byte for byte, in one step. A user file that does
// not exist yet starts from the catalogue shipped beside the program ("labels.dls").
//
// Lines that cannot be shown as a stock (fewer than 14 fields, a label type that is no
// number) appear as unusable rows and are written back unchanged; a stock whose units, type or
// counts are out of range is refused by "Assign to current" with the reason. Numbers of the
// file are read and written with a decimal comma by the catalogue's own rules, never by
// changing the process's number settings.
#pragma once

#include "catalogue/KXLabelDefsFile.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx::designer {

class TKXLab;
class TKxSpinEditFloat;

class TFLabelDefs : public QDialog {
public:
    explicit TFLabelDefs(QWidget *Parent = nullptr);
    ~TFLabelDefs() override;

    // Binds the dialog to the label and reads the catalogue: the user's file (Lab's
    // LabelDefs) when it exists, else SeedFile(). A user file that cannot be read is said so;
    // the dialog then starts empty and never writes over it.
    void Ini(TKXLab &Lab);
    // The catalogue shipped beside the program.
    static QString SeedFile();
    static void SetSeedFile(const QString &Path); // empty: beside the program

    // Writes the catalogue when something changed (closing does it); EKxError on failure.
    void Save();
    bool Changed() const { return FChanged; }
    // The file read at Ini and the one written.
    const QString &SourcePath() const { return FSourcePath; }
    const QString &TargetPath() const { return FTargetPath; }
    const TKXLabelDefsFile &Catalogue() const { return FFile; }

    // --- Commands ---------------------------------------------------------------------------
    void ButAddDefClick();
    void ButDeleteDefClick();
    // EKxError (label unchanged) for a stock that is unusable or out of range.
    void ButSetCurrentClick();

    // --- State ------------------------------------------------------------------------------
    int CurrentRow() const { return FCurrentRow; }
    // The diagram key of the selected row (the tree images: 0/1 a stock, 3..13 a measure).
    int CurrentVal() const { return FCurrentVal; }
    // The letter the diagram highlights ('A'..'H'); 0 for none.
    char HighlightedLetter() const;
    const QImage &Diagram() const { return FBackBmp; }
    // The fields of the selected stock.
    const QStringList &ParseList() const { return FParseList; }
    // The tree node of line I and its child for field F.
    QTreeWidgetItem *StockNode(int I) const;
    QTreeWidgetItem *FieldNode(int I, int Field) const;
    static bool Usable(const QStringList &Fields);

    // --- Controls, owned by the widget tree ---------------------------------------------------
    QTreeWidget *TV = nullptr;
    QLineEdit *EdLabName = nullptr;
    QComboBox *cBoxUnits = nullptr;
    QComboBox *CBoxPaperName = nullptr;
    QRadioButton *RaBuRect = nullptr;
    QRadioButton *RaBuCircle = nullptr;
    TKxSpinEditFloat *SpEdFloatPaWidth = nullptr;
    TKxSpinEditFloat *SpEdFloatPaHeight = nullptr;
    TKxSpinEditFloat *SpEdFloatWidth = nullptr;
    TKxSpinEditFloat *SpEdFloatHeight = nullptr;
    TKxSpinEditFloat *SpEdFloatDiHor = nullptr;
    TKxSpinEditFloat *SpEdFloatDiVer = nullptr;
    TKxSpinEditFloat *SpEdFloatLeftMar = nullptr;
    TKxSpinEditFloat *SpEdFloatTopMar = nullptr;
    TKxSpinEditFloat *SpinEdNuVer = nullptr;
    TKxSpinEditFloat *SpinEdNuHor = nullptr;
    QPushButton *ButAddDef = nullptr;
    QPushButton *ButDeleteDef = nullptr;
    QPushButton *ButSetCurrent = nullptr;
    // The label's own sheet as it is now: its size and its rows and columns, so that
    // "Assign to current" shows what it did while the list stays open.
    QLabel *LabCurrent = nullptr;
    QWidget *PBSizes = nullptr;

    // --- Texts --------------------------------------------------------------------------------
    QString MsgAskDelete = QStringLiteral("Remove label definition from list?");
    QString MsgUnusable = QStringLiteral("This line of the catalogue can not be used: %1.");
    QString MsgNotRead = QStringLiteral("The label list could not be read: %1");
    QString MsgBadCount = QStringLiteral("\"%1\" is not a whole number from 1 to 50.");
    QString UnusableText = QStringLiteral("(unusable line)");
    QString MsgNoPlace = QStringLiteral("The label list has no data folder to be kept in: the changes are lost.");

protected:
    void done(int Result) override;

private:
    void BuildControls();
    void Translate();
    QString T(const char *Key, const QString &English) const;
    QTreeWidgetItem *MakeNode(int Index, const QStringList &Fields) const;
    void FillNode(QTreeWidgetItem *Node, const QStringList &Fields) const;
    void TVChange();
    void LoadStock(int Row);
    void StoreLine();
    void SetField(int Field, const QString &Value);
    void UpdatePaperEditors();
    void SetIncrements();
    void PaperChosen(int Index);
    void TVEdited(QTreeWidgetItem *Item);
    void DrawDiagram();
    void ShowCurrentLabel();
    // The stock's fields onto the label's units, measure and paper code (paper: its row of
    // the paper-size table).
    void AssignStock(const QStringList &Fields, int Paper);
    bool CanEdit() const;

    TKXLab *FKxLab = nullptr;
    TKXLabelDefsFile FFile;
    QStringList FParseList;
    int FCurrentRow = -1;
    int FOldRow = -1;
    int FCurrentVal = -1;
    int FOldVal = -1;
    bool Editing = false;
    bool FChanged = false;
    bool FMayWrite = true;
    QString FSourcePath;
    QString FTargetPath;
    QImage FBackBmp;
    std::array<TKxSpinEditFloat *, StockFieldCount> FEditors{}; // by field; null where none
};

} // namespace kx::designer
