// The label properties dialog: everything about a label that is not an element, on four
// pages - the label's size and the sheet it sits on (0), the print run and the numbering
// counters (1), the background and the outline frame (2), the link to a dataset (3).
//
// Every control writes to the label the moment it changes, so the design surface behind
// the dialog follows the edits. Programmatic fills of the controls (Ini, a page showing what
// another control changed) write nothing: the handlers run only for a person's edits.
//
// OK applies the label name, checks the data binding when it changed (an error is shown and
// the dialog stays open), refreshes the inspector and keeps everything, element bindings that
// a deleted counter took away being one undo step. Every other end - Cancel, Escape, the
// close box, a dialog destroyed while open - puts back what Ini found: the measure, the print
// settings, the background (its picture included) and the frame, the data link, the dataset
// bound, "Show Margins", the counters and the elements a deleted counter unbound, and the
// label's modified flag; so a label saved before the dialog and after a cancelled one is the
// same file.
//
// A filter set on the data page narrows the grid while the dialog is open; whatever way the
// dialog ends, the dataset gets back the filter it had at Ini, and on OK the number of labels
// and the record range are counted again on the records the print run will see.
#pragma once

#include "core/KXTypes.h"
#include "dialogs/KXOptionDialog.h"
#include "platform/KXPrinterPort.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QPushButton;

namespace kx {
class TKXBackSurf;
class TKXCounter;
class TKXDataSet;
class TKXElementEdit;
class TKXField;
class TKXFrame;
class TKXMeasure;
class TKXPrintInfo;
} // namespace kx

namespace kx::designer {

class TKXColorSwatch;
class TKXLab;
class TKXRecordModel;
class TKxSpinEditFloat;

// The sheet picture of the Sizes page: paints through OnPaint into its own bitmap and tells
// OnMouseDown where it was pressed.
class TKXPaperBox : public QWidget {
public:
    explicit TKXPaperBox(QWidget *Parent = nullptr);

    std::function<void(QImage &Bitmap)> OnPaint;
    std::function<void(QPoint At)> OnMouseDown;
    // The last picture painted (the size of the box).
    const QImage &Bitmap() const { return FBit; }
    // Paints the picture into the bitmap now (what a repaint shows).
    void Redraw();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;

private:
    QImage FBit;
};

class TFPropLab : public TKXOptionDialog {
public:
    explicit TFPropLab(QWidget *Parent = nullptr);
    // A dialog destroyed while still open restores as Cancel does.
    ~TFPropLab() override;

    // Fills the dialog from Lab and opens Page (0..3; any other page, and the data page of a
    // label without data access, opens the sizes page). Call it once, before showing.
    void Ini(TKXLab *Lab, int Page);
    TKXLab *Lab() const { return FKxLab; }

    // A length in the label's units to a pixel offset in the paper picture (0 when the
    // paper's extent is 0).
    int MapW2Sx(float xf) const;
    int MapW2Sy(float yf) const;

    // The condition the quick filter adds for Field holding Value: "([NAME] op value)", with
    // texts quoted (quotes doubled), numbers written with a full stop whatever the locale,
    // dates as quoted ISO dates when that text reads back as the same day (else the day
    // number), booleans TRUE/FALSE and a null value IS NULL (IS NOT NULL for "<>"). Empty
    // for a field the filter cannot compare (binary data).
    static QString FilterTerm(const kx::TKXField &Field, const QVariant &Value, const QString &Operator);

    // --- Pages ---------------------------------------------------------------------------
    QTabWidget *PageMain = nullptr;
    QWidget *TabSize = nullptr;
    QWidget *TabPrint = nullptr;
    QWidget *TabBack = nullptr;
    QWidget *TabData = nullptr;

    // --- Sizes ---------------------------------------------------------------------------
    QGroupBox *GpBoxLabName = nullptr;
    QLineEdit *EdLabName = nullptr;
    QGroupBox *GpBoxSizes = nullptr;
    QLabel *LabWidth = nullptr, *LabHeight = nullptr;
    TKxSpinEditFloat *SpEdFloatWidth = nullptr, *SpEdFloatHeight = nullptr;
    QGroupBox *GpBoxDist = nullptr;
    QLabel *LabHorDis = nullptr, *LabVerDis = nullptr;
    TKxSpinEditFloat *SpEdFloatDiHor = nullptr, *SpEdFloatDiVer = nullptr;
    QGroupBox *GpBoxMargins = nullptr;
    QLabel *LabLeftMar = nullptr, *LabTopMar = nullptr;
    TKxSpinEditFloat *SpEdFloatLeftMar = nullptr, *SpEdFloatTopMar = nullptr;
    QGroupBox *GpBoxNumber = nullptr;
    QLabel *LabNuHor = nullptr, *LabNuVer = nullptr;
    TKxSpinEditFloat *SpinEdNuHor = nullptr, *SpinEdNuVer = nullptr; // rows, columns
    QGroupBox *GpBoxPaper = nullptr;
    QLabel *LabPaperName = nullptr, *LabPaperWidth = nullptr, *LabPaperHeight = nullptr;
    QComboBox *CBoxPaperName = nullptr;
    TKxSpinEditFloat *SpEdFloatPaWidth = nullptr, *SpEdFloatPaHeight = nullptr;
    QGroupBox *GpBoxType = nullptr;
    QRadioButton *RaBuVer = nullptr, *RaBuHor = nullptr;    // portrait, landscape
    QRadioButton *RaBuRect = nullptr, *RaBuCircle = nullptr;
    QLabel *LabInnerRadio = nullptr;
    TKxSpinEditFloat *SpEdFloatInnerRadio = nullptr;
    QCheckBox *CbPaperContinous = nullptr;
    TKXPaperBox *PaintBoxPaper = nullptr;

    // --- Printing --------------------------------------------------------------------------
    QLabel *LabNuLabs = nullptr, *LabRepe = nullptr, *LabField = nullptr;
    TKxSpinEditFloat *SpEdNuLabs = nullptr, *SpEdRepe = nullptr;
    QComboBox *CBFieldRepe = nullptr;
    QLabel *LabFirstCol = nullptr, *LabFirstRow = nullptr;
    TKxSpinEditFloat *SpEdFirstCol = nullptr, *SpEdFirstRow = nullptr;
    QLabel *LabPrintFrom = nullptr, *LabPrintTo = nullptr;
    TKxSpinEditFloat *SpinEdFrom = nullptr, *SpinEdTo = nullptr;
    QCheckBox *CheckShow = nullptr;
    QGroupBox *GBCounters = nullptr;
    QListWidget *ListBoxCounters = nullptr;
    QPushButton *ButAddCounter = nullptr, *ButSaveCounter = nullptr, *ButDeleteCounter = nullptr;
    QLabel *LabCounterName = nullptr, *LabNumFrom = nullptr, *LabNumTo = nullptr, *LabNumBefore = nullptr,
           *LabNumAfter = nullptr, *LabFormat = nullptr, *LabStep = nullptr;
    QLineEdit *EdCounterName = nullptr, *EdNumFrom = nullptr, *EdNumTo = nullptr, *EdNumBefore = nullptr,
              *EdNumAfter = nullptr, *EdFormat = nullptr;
    TKxSpinEditFloat *SpinEdStep = nullptr;

    // --- Background and frame ----------------------------------------------------------------
    QGroupBox *GpBoxFrame = nullptr;
    QLabel *LabFrameType = nullptr, *LabD1 = nullptr, *LabD2 = nullptr, *LabPenWidth = nullptr, *LabRadio = nullptr,
           *LabCoFrame = nullptr;
    QComboBox *ComBoxStyle = nullptr;
    TKxSpinEditFloat *SpEdFloatD1 = nullptr, *SpEdFloatD2 = nullptr, *SpEdFloatPenWidth = nullptr,
                     *SpEdFloatRadio = nullptr;
    TKXColorSwatch *ShCoFrame = nullptr;
    QGroupBox *GpBoxImage = nullptr;
    QLineEdit *EditImage = nullptr;
    QToolButton *BitBtnImage = nullptr;
    QCheckBox *CkBoxBackPrint = nullptr;
    QLabel *LabGradientFrom = nullptr, *LabGradientTo = nullptr, *LabBackStyle = nullptr;
    TKXColorSwatch *ShCoBackFrom = nullptr, *ShCoBackTo = nullptr;
    QComboBox *ComBoxBackStyle = nullptr;

    // --- Data ----------------------------------------------------------------------------------
    QLabel *LabAlias = nullptr, *LabTable = nullptr, *LabCount = nullptr, *LabFilter = nullptr;
    QComboBox *CBoxAlias = nullptr, *CBoxTables = nullptr;
    QCheckBox *CheckData = nullptr;
    QToolButton *NavFirst = nullptr, *NavPrior = nullptr, *NavNext = nullptr, *NavLast = nullptr;
    QTableView *dbgrdData = nullptr;
    TKXRecordModel *RecordModel() const { return FRecords; }
    QMenu *PopupMenu = nullptr;
    QAction *equality = nullptr, *inequality = nullptr, *less = nullptr, *greater = nullptr,
            *Execute = nullptr, *Delete1 = nullptr;
    // Index of the chosen definition in the label's Datasets, -1 for none.
    int TableIndex = -1;

    // --- Handlers a person's actions run (public, so tests can drive those that need a
    // --- menu or a modal question) --------------------------------------------------------------
    void ButAddCounterClick();
    void ButSaveCounterClick();
    void ButDeleteCounterClick();
    void PopupMenuPopup(); // brings the filter menu's entries up to date
    void AddFilter(const QString &Operator);
    void ExecuteClick();
    void Delete1Click();

    // The background of a field that has the focus.
    static constexpr TColor FocusColor = 0xFFE9BB;
    // The most labels the number field takes by typing.
    static constexpr int MaxNumLabs = 3000;
    static constexpr int MaxCounters = 10;

protected:
    // OK: the label name, the dataset's filter back, the data check (false keeps the dialog
    // open), the inspector, one undo step for the elements.
    bool TakeResults() override;
    // Every other end: everything back as Ini found it.
    void ShowResults() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Sets a flag for its lifetime and puts the old state back: the dialog's own fills.
    class TIntro {
    public:
        explicit TIntro(bool &Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
        ~TIntro() { FFlag = FOld; }
        TIntro(const TIntro &) = delete;
        TIntro &operator=(const TIntro &) = delete;

    private:
        bool &FFlag;
        bool FOld;
    };

    void BuildSizesPage();
    void BuildPrintPage();
    void BuildBackPage();
    void BuildDataPage();
    void ConnectSizesPage();
    void ConnectPrintPage();
    void ConnectBackPage();
    void ConnectDataPage();
    void LoadTexts();
    QString Text(const char *Key, const QString &English) const;

    // Sizes
    void SetFieldSteps();
    void ShowSizes();
    void ShowLabelSize();
    void FillPaperNames();
    void EnablePaperSize();
    void ApplyContinuousPaper();
    void EnableInnerRadius();
    void FitPaperPicture();
    void PaintPaper(QImage &Bitmap);
    const kx::TKXPrinterMetrics &PrinterMetrics();
    void PaperMouseDown(QPoint At);
    void Redraw();
    bool Landscape() const;
    void SizeFieldChanged(bool WidthField);
    void PaperChosen(int Row);

    // Printing
    void ShowPrintRun();
    void ShowNumLabs(int32_t Value);
    void FillCounterList();
    void ShowCounter();
    void AdjustRepetition();
    void ShowFirstCell();
    // The counter fields checked and read; false (after a message) when one is refused.
    struct TCounterFields;
    bool ReadCounterFields(TCounterFields &Fields, const kx::TKXCounter *Editing);
    void WriteCounterFields(kx::TKXCounter &Counter, const TCounterFields &Fields);

    // Background
    void ShowBack();
    void ShowBackStyle();
    void ChooseColor(TKXColorSwatch *Swatch, const std::function<void(TColor)> &Apply);
    void ApplyImagePath();
    void BitBtnImageClick();

    // Data
    void IniData();
    void CBoxTablesChange();
    void CheckDataClick();
    void RefreshDataInfo();
    // The records of Ds as the grid counted them when it was last given them (a table read by
    // pages is counted once for its rows), else counted now.
    int32_t RecordsOf(kx::TKXDataSet &Ds) const;
    void ShowRecords();
    void FillGrid();
    kx::TKXField *CurrentField(QVariant &Value) const;
    // Changes the dataset's filter by Change (close, change, open); a filter that does not
    // open is shown and the previous text, switch and open state come back.
    bool ChangeFilter(const std::function<void(kx::TKXDataSet &)> &Change);
    // Every filtered dataset gets its filter back; answers whether one changed.
    bool PutFilterBack();
    void CountRecordsAgain();
    void Navigate(int Where);

    // Put back on every end but OK.
    void Restore();
    void RestoreCounters();

    // --- State ---------------------------------------------------------------------------------
    TKXLab *FKxLab = nullptr; // not owned
    bool FIntro = true;       // the dialog fills its own controls; handlers write nothing
    bool FOpen = false;       // between Ini and the dialog's end
    QString PapelUsuario;     // the shown name of the user-defined paper
    QString FNoneFld;         // the first entry of the repetition-field list
    QString FWarningMaxCounters, FAddCounterName, FCounterNamePrompt, FAskDeleteCounter;

    // What Ini found, put back by every end but OK.
    std::unique_ptr<kx::TKXMeasure> FOldMeasure;
    std::unique_ptr<kx::TKXPrintInfo> FOldPrintInfo;
    std::unique_ptr<kx::TKXBackSurf> FOldBack; // a picture of its own
    std::unique_ptr<kx::TKXFrame> FOldFrame;
    bool OldLinkData = false;
    bool FOldVaDa = false;
    bool FOldShowMargins = false;
    bool FOldModified = false;
    QString FOldDatasetName;
    QPointer<kx::TKXDataSet> FOldDataSet, FOldDetail;
    QString FOldStoredDatasetName, FOldDetailName;
    // The filters of the datasets the data page filtered, as they were before it did.
    struct TSavedFilter {
        QPointer<kx::TKXDataSet> DataSet;
        QString Filter;
        bool Filtered = false;
    };
    std::vector<TSavedFilter> FSavedFilters;
    std::vector<std::unique_ptr<kx::TKXCounter>> FOldCounters;
    std::unique_ptr<kx::TKXElementEdit> FElementEdit; // the data elements a counter deletion unbinds

    // The record range (first, last) when a person began on FRangeField, the range field
    // edited last (null: none since the range was shown or a range field was entered).
    std::pair<int32_t, int32_t> FRangeStart{1, 1};
    const TKxSpinEditFloat *FRangeField = nullptr;

    // Counters
    bool NewCounter = false;     // the next Save creates a counter
    bool UpdateCounter = false;  // list clicks show the counter

    // The printer's printable area for the sheet picture, and what it was asked for.
    kx::TKXPrinterMetrics FMetrics;
    QString FMetricsKey;

    // Data
    TKXRecordModel *FRecords = nullptr; // owned by the dialog
    int32_t FRecordCount = -1;          // the count the data page last showed; -1 unknown
};

// Makes TKXLab::ShowProp open this dialog (through RunModal).
void RegisterLabelPropertiesDialog();

} // namespace kx::designer
