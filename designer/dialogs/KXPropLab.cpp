// The label properties dialog as a whole (creation, texts, Ini, OK and every other end) and
// its Sizes page with the sheet picture. The other pages: KXPropLabPrint.cpp (printing and
// counters), KXPropLabBack.cpp (background and frame), KXPropLabData.cpp (data).
#include "dialogs/KXPropLab.h"

#include "catalogue/KXPaperSizes.h"
#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "controls/KXWideEdit.h"
#include "core/KXError.h"
#include "data/KXDataset.h"
#include "dialogs/KXDialogEdit.h"
#include "dialogs/KXModal.h"
#include "dialogs/KXPropEditor.h"
#include "dialogs/KXPropLabInternal.h"
#include "dialogs/KXRecordModel.h"
#include "document/KXBaseLab.h"
#include "editor/KXEditor.h"
#include "prompts/KXPrompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kx::designer {

// ---------------------------------------------------------------------------------------
// The sheet picture

TKXPaperBox::TKXPaperBox(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("PaintBoxPaper"));
    setCursor(Qt::PointingHandCursor);
}

// The backing image is reallocated only when the widget's size changed. It is then cleared to
// white and handed to OnPaint, so the sheet is drawn once per Redraw and a paint only copies it.
void TKXPaperBox::Redraw()
{
    if (FBit.size() != size())
        FBit = QImage(size(), QImage::Format_RGB32);
    FBit.fill(Qt::white);
    if (OnPaint && !FBit.isNull())
        OnPaint(FBit);
    update();
}

void TKXPaperBox::paintEvent(QPaintEvent *)
{
    // An image whose size no longer matches the widget is redrawn in full before it is copied.
    if (FBit.size() != size())
        Redraw();
    QPainter p(this);
    p.drawImage(0, 0, FBit);
}

void TKXPaperBox::mousePressEvent(QMouseEvent *Event)
{
    // The press is accepted so it goes no further to the parent; OnMouseDown gets the point in the
    // box's own pixels, truncated to integers.
    Event->accept();
    if (OnMouseDown)
        OnMouseDown(Event->position().toPoint());
}

// ---------------------------------------------------------------------------------------
// Shared pieces

namespace proplab {

// Count fields show no decimals and step by 1. The other fields keep the editor's defaults until
// SetFieldSteps gives them two digits and a step by the label's units.
TKxSpinEditFloat *NumberField(QWidget *Parent, const char *Name, long double Min, long double Max, bool Count)
{
    auto *edit = new TKxSpinEditFloat(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setFixedWidth(80);
    edit->SetMinValue(Min);
    edit->SetMaxValue(Max);
    if (Count) {
        edit->SetDigits(0);
        edit->SetIncrement(1);
    }
    return edit;
}

QLabel *Caption(QWidget *Parent, QWidget *Buddy, const char *Name)
{
    // The buddy lets the caption's shortcut letter move the focus to its field; the caption's text
    // comes later from LoadTexts.
    auto *label = new QLabel(Parent);
    label->setObjectName(QLatin1String(Name));
    label->setBuddy(Buddy);
    return label;
}

bool FieldNumber(const TKxSpinEditFloat *Edit, long double &Value)
{
    // Text that does not parse gives false, and every caller then leaves the label unchanged.
    if (!Edit->TryValue(Value))
        return false;
    // The field's own limits hold from the first key, not only when it loses the focus:
    // a half-typed "999" in a field of 1..50 gives the label 50.
    Value = Edit->CheckValue(Value);
    return true;
}

// std::round takes halves away from zero (2.5 gives 3, -2.5 gives -3), and the clamp to the int32
// range comes before the cast, so a huge value gives INT32_MAX and not an out-of-range conversion.
int32_t WholeNumber(long double Value)
{
    const long double r = std::round(Value);
    return int32_t(std::clamp<long double>(r, INT32_MIN, INT32_MAX));
}

} // namespace proplab

using namespace proplab;

// All four pages are built before any is connected, so a handler on one page can reach the
// controls of another, as the shape handler does with the background style.
TFPropLab::TFPropLab(QWidget *Parent) : TKXOptionDialog(Parent)
{
    setObjectName(QStringLiteral("FPropLab"));
    PageMain = new QTabWidget(this);
    PageMain->setObjectName(QStringLiteral("PageMain"));
    TabSize = new QWidget;
    TabSize->setObjectName(QStringLiteral("TabSize"));
    TabPrint = new QWidget;
    TabPrint->setObjectName(QStringLiteral("TabPrint"));
    TabBack = new QWidget;
    TabBack->setObjectName(QStringLiteral("TabBack"));
    TabData = new QWidget;
    TabData->setObjectName(QStringLiteral("TabData"));
    // The tabs start without text: LoadTexts fills them here with the English defaults, and again
    // in Ini with the label's own texts.
    PageMain->addTab(TabSize, QString());
    PageMain->addTab(TabPrint, QString());
    PageMain->addTab(TabBack, QString());
    PageMain->addTab(TabData, QString());
    Body()->addWidget(PageMain);

    BuildSizesPage();
    BuildPrintPage();
    BuildBackPage();
    BuildDataPage();
    ConnectSizesPage();
    ConnectPrintPage();
    ConnectBackPage();
    ConnectDataPage();

    // The Printing page shows the first cell again: a click on the picture may have moved it.
    connect(PageMain, &QTabWidget::currentChanged, this, [this](int Index) {
        if (FKxLab && PageMain->widget(Index) == TabPrint)
            ShowFirstCell();
    });

    // Focus colours: every number field and text edit but the picture path.
    const QList<QLineEdit *> edits = findChildren<QLineEdit *>();
    // The edits that editable combo boxes own are skipped, as is the picture path, so only the
    // number fields and plain text edits take the focus colour.
    for (QLineEdit *e : edits)
        if (e != EditImage && !qobject_cast<QComboBox *>(e->parentWidget()))
            e->installEventFilter(this);

    // With no label yet, Text returns each English default; Ini runs LoadTexts again once FKxLab
    // is set.
    LoadTexts();
}

TFPropLab::~TFPropLab()
{
    // A dialog destroyed while still open puts the label back as Cancel would; after either end
    // FOpen is false and nothing happens here.
    if (FOpen)
        Restore();
}

QString TFPropLab::Text(const char *Key, const QString &English) const
{
    return FKxLab ? FKxLab->DialogText(Key, English) : English;
}

bool TFPropLab::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::FocusIn && (Watched == SpinEdFrom || Watched == SpinEdTo))
        FRangeField = nullptr; // entering either field begins a new edit of the range
    if (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut) {
        auto *edit = static_cast<QWidget *>(Watched);
        QPalette pal = edit->palette();
        // On focus in, the field's base colour becomes FocusColor. On focus out it goes back to
        // the application palette's base for that widget, so a field never keeps the focus colour.
        pal.setColor(QPalette::Base, Event->type() == QEvent::FocusIn
                                         ? kx::ToQColor(FocusColor)
                                         : QApplication::palette(edit).color(QPalette::Base));
        edit->setPalette(pal);
    }
    return TKXOptionDialog::eventFilter(Watched, Event);
}

void TFPropLab::LoadTexts()
{
    const auto t = [this](const char *Key, const char *English) { return Text(Key, QString::fromLatin1(English)); };
    setWindowTitle(t("KxLabPro", "Label Properties"));
    const QString dimensions = t("KxDim", "Dimensions");
    PageMain->setTabText(0, dimensions);
    GpBoxSizes->setTitle(dimensions);
    PageMain->setTabText(1, t("KxPrint", "Print"));
    PageMain->setTabText(2, t("KxBack1", "Back"));
    const QString database = t("KxDataBase", "Database");
    PageMain->setTabText(3, database);

    // Sizes
    GpBoxLabName->setTitle(t("KxSize", "Label Type"));
    const QString width = t("KxWidth", "Width"), height = t("KxHeight", "Height");
    LabWidth->setText(width);
    LabHeight->setText(height);
    LabPaperWidth->setText(width);
    LabPaperHeight->setText(height);
    GpBoxDist->setTitle(t("KxSep", "Separation"));
    LabHorDis->setText(t("KxHor", "Horizontal"));
    LabVerDis->setText(t("KxVer", "Vertical"));
    GpBoxMargins->setTitle(t("KxPrMarg", "Margins"));
    LabLeftMar->setText(t("KxLeft", "Left: "));
    LabTopMar->setText(t("KxTop", "Top: "));
    GpBoxNumber->setTitle(t("KxDis", "Distribution"));
    LabNuHor->setText(t("KxRow", "Rows"));
    LabNuVer->setText(t("KxCol", "Columns"));
    GpBoxPaper->setTitle(t("KxPaper", "Paper"));
    LabPaperName->setText(t("KxName", "Name"));
    GpBoxType->setTitle(t("KxLabelType", "Label Type"));
    RaBuVer->setText(t("KxPortrait", "Portrait"));
    RaBuHor->setText(t("KxLandscape", "Landscape"));
    RaBuRect->setText(t("KxRect", "Rectangle"));
    RaBuCircle->setText(t("KxCircle", "Circle"));
    LabInnerRadio->setText(t("KxInnerRadio", "Inner Radio"));

    // Printing
    LabNuLabs->setText(t("KxNuLabs", "Number of labels"));
    LabRepe->setText(t("KxRepe", "Repetitions"));
    CheckShow->setText(t("KxShowMar", "Show Margins"));
    LabFirstCol->setText(t("KxFirstCol", "First Column"));
    LabFirstRow->setText(t("KxFirstRow", "First Row"));
    LabPrintFrom->setText(t("KxPrintFrom", "Print From"));
    const QString to = t("KxTo", "To");
    LabPrintTo->setText(to);
    LabNumTo->setText(to);
    LabField->setText(t("KxField", "Field"));
    // Kept as a string for the field lists, not set on any control here.
    FNoneFld = t("KxNoFldRep", "None");

    // Background and frame
    GpBoxFrame->setTitle(t("KxFrame", "Frame"));
    LabD1->setText(t("KxD1Frame", "Frame 1 Distance"));
    LabD2->setText(t("KxD2Frame", "Frame 2 Distance"));
    LabPenWidth->setText(t("KxPenWidth", "Pen Width"));
    LabFrameType->setText(t("KXBarType", "Kind"));
    LabRadio->setText(QStringLiteral("Radio"));
    GpBoxImage->setTitle(t("KxImage", "Image"));
    LabCoFrame->setText(t("KxColor", "Color"));
    CkBoxBackPrint->setText(t("KxPrintBack", "Print Background"));
    LabGradientFrom->setText(t("KxGradientFrom", "Gradient From"));
    LabGradientTo->setText(t("KxGradientTo", "Gradient To"));
    LabBackStyle->setText(t("KxBackStyle", "Background Style"));
    {
        // The two combos are cleared and refilled under a TIntro on FIntro, the guard the handlers
        // test before writing to the label. The index held before is put back, and the -1 of a
        // first fill becomes item 0.
        TIntro intro(FIntro);
        const int style = ComBoxBackStyle->currentIndex();
        ComBoxBackStyle->clear();
        ComBoxBackStyle->addItems({t("KxBackStyle00", "None"), t("KxBackStyle01", "Image"),
                                   t("KxBackStyle02", "Horizontal gradient"), t("KxBackStyle03", "Vertical gradient"),
                                   t("KxBackStyle04", "Circular gradient"), t("KxBackStyle05", "Half Circular 1"),
                                   t("KxBackStyle06", "Half Circular 2"), t("KxBackStyle07", "Circular quarter")});
        ComBoxBackStyle->setCurrentIndex(std::max(0, style));
        const int frame = ComBoxStyle->currentIndex();
        ComBoxStyle->clear();
        ComBoxStyle->addItems({t("KxFrameNone", "No frame"), t("KxFrameOne", "One line"), t("KxFrameTwo", "Two lines")});
        ComBoxStyle->setCurrentIndex(std::max(0, frame));
    }

    // Data
    LabTable->setText(t("KxTable", "Table"));
    CheckData->setText(database);

    // Counters
    GBCounters->setTitle(t("KxCounters", "Counters"));
    LabCounterName->setText(t("KxCounterName", "Counter name"));
    LabStep->setText(t("KxIncrement", "Increment"));
    LabNumFrom->setText(t("KxFrom", "From"));
    LabFormat->setText(t("KxFormat", "Format"));
    LabNumBefore->setText(t("KxNumberBefore", "Number Before"));
    LabNumAfter->setText(t("KxNumberAfter", "Number After"));
    FWarningMaxCounters = t("KxWarningMaxCounters", "Only 10 counters can be defined");
    FAddCounterName = t("KxAddCounterName", "Add counter name");
    FCounterNamePrompt = t("KxName", "Name");
    FAskDeleteCounter = t("KxAskDeleteCounter", "Delete Counter?");
    ButAddCounter->setText(t("KxAdd", "&Add"));
    ButSaveCounter->setText(t("KxSave", "&Save"));
    ButDeleteCounter->setText(t("KxDelete", "Delete"));

    // Buttons and the rest
    ButOK()->setText(t("KxOK", "OK"));
    ButCancel()->setText(t("KxCancel", "Cancel"));
    CbPaperContinous->setText(t("KxPaperContinous", "Label on continuous paper"));
    PapelUsuario = t("KxUser", "User");
}

// ---------------------------------------------------------------------------------------
// Ini

void TFPropLab::Ini(TKXLab *Lab, int Page)
{
    // A null label, or a second Ini on a dialog already bound to a label, does nothing: the saved
    // state belongs to the first label.
    if (!Lab || FKxLab)
        return;
    FKxLab = Lab;
    FIntro = true; // until the end: the fills below write nothing
    TKXLab &lab = *Lab;

    // What every end but OK puts back.
    FOldMeasure = std::make_unique<TKXMeasure>(Lab);
    // Each part gets an object of its own, filled by Assign from the label's current one; Restore
    // assigns them back.
    FOldMeasure->Assign(*lab.Measure());
    FOldPrintInfo = std::make_unique<TKXPrintInfo>(Lab);
    FOldPrintInfo->Assign(*lab.PrintInfo());
    FOldBack = std::make_unique<TKXBackSurf>(Lab);
    FOldBack->Assign(*lab.BackSurf());
    FOldFrame = std::make_unique<TKXFrame>(Lab);
    FOldFrame->Assign(*lab.Frame());
    OldLinkData = lab.LinkData();
    FOldVaDa = lab.VaDa();
    FOldShowMargins = lab.ShowMargins();
    FOldModified = lab.Modified();
    FOldDataSet = lab.DataSet();
    FOldDetail = lab.Detail();
    FOldStoredDatasetName = lab.DatasetName();
    FOldDetailName = lab.DetailName();
    // Counters are numbered from 1. Each is saved field by field, FActive and FValue included, so
    // RestoreCounters can rebuild it.
    for (int32_t i = 1; i <= lab.CounterCount(); ++i) {
        auto copy = std::make_unique<TKXCounter>();
        const TKXCounter &c = *lab.GetCounter(i);
        copy->Counter = c.Counter;
        copy->NumFrom = c.NumFrom;
        copy->NumTo = c.NumTo;
        copy->Num = c.Num;
        copy->Step = c.Step;
        copy->NumBefore = c.NumBefore;
        copy->NumAfter = c.NumAfter;
        copy->FActive = c.FActive;
        copy->Format = c.Format;
        copy->Name = c.Name;
        copy->FValue = c.FValue;
        FOldCounters.push_back(std::move(copy));
    }
    // Deleting a counter unbinds the data elements that show it: those come back on Cancel
    // and are one undo step on OK.
    std::vector<TKXElement *> bound;
    // The element edit gets every TKXData element of the label; Restore later ends it with its
    // Restore, and TakeResults with its Keep.
    for (int32_t i = 1; i <= lab.ElementCount(); ++i)
        if (dynamic_cast<TKXData *>(lab.GetElement(i)))
            bound.push_back(lab.GetElement(i));
    FElementEdit = std::make_unique<TKXElementEdit>(lab, bound);
    // From here until an end, FOpen marks that the saved state is live and must be either kept or
    // put back.
    FOpen = true;

    LoadTexts();
    FillCounterList();

    // Pages run 0 to 3; any other number opens the first.
    if (Page < 0 || Page > 3)
        Page = 0;
    // The side fields were built with a maximum of 0; their steps and real maximum are set before
    // ShowSizes puts values in them.
    SetFieldSteps();
    ShowSizes();
    EdLabName->setText(lab.Measure()->LabelName());
    ShowPrintRun();
    IniData();
    // After IniData the data tab may be hidden; asking for it then opens the first page instead.
    if (Page == 3 && !PageMain->isTabVisible(3))
        Page = 0;
    PageMain->setCurrentIndex(Page);
    ShowBack();
    FillPaperNames();
    FitPaperPicture();
    AdjustRepetition();
    ApplyContinuousPaper();
    RefreshDataInfo();
    Redraw();
    // Only from here on do the controls' handlers write to the label again.
    FIntro = false;
}

void TFPropLab::SetFieldSteps()
{
    // Millimetres step by 0.01 and any other unit by 0.05; the pen width then steps by 0.1
    // whatever the unit.
    const long double step = FKxLab->Units() == TKXUnits::unMM ? 0.01L : 0.05L;
    for (TKxSpinEditFloat *e : {SpEdFloatWidth, SpEdFloatHeight, SpEdFloatDiHor, SpEdFloatDiVer, SpEdFloatLeftMar,
                                SpEdFloatTopMar, SpEdFloatPaWidth, SpEdFloatPaHeight, SpEdFloatInnerRadio, SpEdFloatD1,
                                SpEdFloatD2, SpEdFloatPenWidth, SpEdFloatRadio}) {
        e->SetDigits(2);
        e->SetIncrement(step);
    }
    SpEdFloatPenWidth->SetIncrement(0.1L);
    // Label and sheet sides up to the longest the label keeps (10 m) in the label's units.
    const long double maxSide = FKxLab->InternalToUnits(TKXMeasure::MaxSide);
    for (TKxSpinEditFloat *e : {SpEdFloatWidth, SpEdFloatHeight, SpEdFloatPaWidth, SpEdFloatPaHeight})
        e->SetMaxValue(maxSide);
}

// ---------------------------------------------------------------------------------------
// OK and every other end

bool TFPropLab::TakeResults()
{
    // When an end has already run, FOpen is false and there is nothing to take, so OK simply
    // closes.
    if (!FOpen)
        return true;
    TKXLab &lab = *FKxLab;
    // At OK only the name field is written; the shown handlers wrote the other fields to the label
    // as they changed.
    lab.Measure()->SetLabelName(EdLabName->text());

    // The page's filter was for looking through the records; the print run sees the
    // dataset's own filter again, and the counts follow it.
    if (PutFilterBack())
        CountRecordsAgain();

    // The data check, when the link or the dataset changed. With no dataset bound its name
    // is the empty name.
    const bool linked = lab.LinkData();
    const QString name = lab.DataSet() ? lab.DataSet()->Name() : QString();
    try {
        // A link newly turned on is validated with the second flag false. A link turned off, or a
        // linked label whose dataset name differs from FOldDatasetName, is validated with it true.
        // Anything else skips the check.
        if (!OldLinkData && linked)
            lab.ValidateData(true, false, false);
        else if ((OldLinkData && !linked) || (linked && !SameName(name, FOldDatasetName)))
            lab.ValidateData(true, true, false);
    } catch (const std::exception &e) {
        // A failed check shows its message, refreshes the data page and returns false, so done
        // keeps the dialog open with the label as edited.
        Prompts().ShowError(QString::fromUtf8(e.what()));
        ShowRecords();
        RefreshDataInfo();
        return false;
    }

    // When the label's editor has an inspector, it is asked to inspect again so it shows the
    // properties as accepted.
    if (lab.Editor() && lab.Editor()->Inspector)
        lab.Editor()->Inspector->Inspect();
    if (FElementEdit) {
        // The elements' changes are kept and the edit is dropped; with FOpen false below, neither
        // ShowResults nor the destructor restores anything afterwards.
        FElementEdit->Keep();
        FElementEdit.reset();
    }
    FOpen = false;
    return true;
}

void TFPropLab::ShowResults()
{
    if (FOpen)
        Restore();
}

void TFPropLab::Restore()
{
    // FOpen goes false first, so the destructor or a later end cannot run Restore a second time.
    FOpen = false;
    // The handlers' guard is held for the whole restore.
    TIntro intro(FIntro);
    TKXLab &lab = *FKxLab;
    lab.SetLinkData(OldLinkData);
    lab.SetVaDa(FOldVaDa);
    lab.BackSurf()->Assign(*FOldBack);
    lab.Measure()->Assign(*FOldMeasure);
    lab.PrintInfo()->Assign(*FOldPrintInfo);
    lab.Frame()->Assign(*FOldFrame);
    lab.SetShowMargins(FOldShowMargins);
    RestoreCounters();
    // The dataset and the detail are set only when they differ from the saved ones, and each is
    // followed by its stored name.
    if (lab.DataSet() != FOldDataSet.data())
        lab.SetDataSet(FOldDataSet.data());
    lab.SetDatasetName(FOldStoredDatasetName);
    if (lab.Detail() != FOldDetail.data())
        lab.SetDetail(FOldDetail.data());
    lab.SetDetailName(FOldDetailName);
    // The filter is put back here too, but unlike at OK the record counts are not taken again.
    PutFilterBack();
    if (FElementEdit) {
        FElementEdit->Restore();
        FElementEdit.reset();
        // A record does not keep whether its name is a counter's: the counters say it again.
        for (int32_t i = 1; i <= lab.ElementCount(); ++i)
            if (auto *d = dynamic_cast<TKXData *>(lab.GetElement(i)); d && d->Data() && lab.FindCounter(d->BoundName()))
                d->SetIsCounterFlag(true);
    }
    // Modified is put back after all the setters above, so the flag ends as it was when the dialog
    // opened, whatever those setters did to it.
    lab.SetModified(FOldModified);
    // Only an editor that is a TKXCustomEditor is asked to adjust the label, after the background
    // is marked to be painted again.
    if (auto *ed = dynamic_cast<TKXCustomEditor *>(lab.Editor())) {
        lab.BackSurf()->FNeedPaint = true;
        ed->AdjustLabel();
    }
}

void TFPropLab::RestoreCounters()
{
    TKXLab &lab = *FKxLab;
    // When the count and every compared field match, the counters are left alone. Counter, FActive
    // and FValue take no part in the comparison.
    bool same = lab.CounterCount() == int32_t(FOldCounters.size());
    for (int32_t i = 1; same && i <= lab.CounterCount(); ++i) {
        const TKXCounter &c = *lab.GetCounter(i), &o = *FOldCounters[size_t(i - 1)];
        same = c.Name == o.Name && c.NumFrom == o.NumFrom && c.NumTo == o.NumTo && c.Step == o.Step &&
               c.Format == o.Format && c.NumBefore == o.NumBefore && c.NumAfter == o.NumAfter && c.Num == o.Num;
    }
    if (same)
        return;
    // Otherwise every counter is cleared and the saved ones are rebuilt in their saved order,
    // every field copied, including the three not compared.
    lab.ClearCounters();
    for (const auto &o : FOldCounters) {
        TKXCounter &c = *lab.NewCounter();
        c.Counter = o->Counter;
        c.NumFrom = o->NumFrom;
        c.NumTo = o->NumTo;
        c.Num = o->Num;
        c.Step = o->Step;
        c.NumBefore = o->NumBefore;
        c.NumAfter = o->NumAfter;
        c.FActive = o->FActive;
        c.Format = o->Format;
        c.Name = o->Name;
        c.FValue = o->FValue;
    }
}

// ---------------------------------------------------------------------------------------
// Sizes page

void TFPropLab::BuildSizesPage()
{
    QWidget *p = TabSize;
    GpBoxLabName = new QGroupBox(p);
    GpBoxLabName->setObjectName(QStringLiteral("GpBoxLabName"));
    EdLabName = new QLineEdit(GpBoxLabName);
    KeepLongTexts(*EdLabName);
    EdLabName->setObjectName(QStringLiteral("EdLabName"));
    (new QVBoxLayout(GpBoxLabName))->addWidget(EdLabName);

    // pairGroup lays two caption and field pairs out as a 2 x 2 grid, with the captions in column
    // 0.
    auto pairGroup = [](QGroupBox *Box, QLabel *L1, QWidget *F1, QLabel *L2, QWidget *F2) {
        auto *g = new QGridLayout(Box);
        g->addWidget(L1, 0, 0);
        g->addWidget(F1, 0, 1);
        g->addWidget(L2, 1, 0);
        g->addWidget(F2, 1, 1);
    };

    GpBoxSizes = new QGroupBox(p);
    GpBoxSizes->setObjectName(QStringLiteral("GpBoxSizes"));
    // The label sides get 0 to 0 here; SetFieldSteps later sets their maximum from the label's
    // units.
    SpEdFloatWidth = NumberField(GpBoxSizes, "SpEdFloatWidth", 0, 0, false);
    SpEdFloatHeight = NumberField(GpBoxSizes, "SpEdFloatHeight", 0, 0, false);
    LabWidth = Caption(GpBoxSizes, SpEdFloatWidth, "LabWidth");
    LabHeight = Caption(GpBoxSizes, SpEdFloatHeight, "LabHeight");
    pairGroup(GpBoxSizes, LabWidth, SpEdFloatWidth, LabHeight, SpEdFloatHeight);

    GpBoxDist = new QGroupBox(p);
    GpBoxDist->setObjectName(QStringLiteral("GpBoxDist"));
    // Separations take 0 to 50, margins and the inner radius 0 to 100, rows and columns 1 to 50;
    // unlike the sides, these limits are not changed by the units.
    SpEdFloatDiHor = NumberField(GpBoxDist, "SpEdFloatDiHor", 0, 50, false);
    SpEdFloatDiVer = NumberField(GpBoxDist, "SpEdFloatDiVer", 0, 50, false);
    LabHorDis = Caption(GpBoxDist, SpEdFloatDiHor, "LabHorDis");
    LabVerDis = Caption(GpBoxDist, SpEdFloatDiVer, "LabVerDis");
    pairGroup(GpBoxDist, LabHorDis, SpEdFloatDiHor, LabVerDis, SpEdFloatDiVer);

    GpBoxMargins = new QGroupBox(p);
    GpBoxMargins->setObjectName(QStringLiteral("GpBoxMargins"));
    SpEdFloatLeftMar = NumberField(GpBoxMargins, "SpEdFloatLeftMar", 0, 100, false);
    SpEdFloatTopMar = NumberField(GpBoxMargins, "SpEdFloatTopMar", 0, 100, false);
    LabLeftMar = Caption(GpBoxMargins, SpEdFloatLeftMar, "LabLeftMar");
    LabTopMar = Caption(GpBoxMargins, SpEdFloatTopMar, "LabTopMar");
    pairGroup(GpBoxMargins, LabLeftMar, SpEdFloatLeftMar, LabTopMar, SpEdFloatTopMar);

    GpBoxNumber = new QGroupBox(p);
    GpBoxNumber->setObjectName(QStringLiteral("GpBoxNumber"));
    SpinEdNuHor = NumberField(GpBoxNumber, "SpinEdNuHor", 1, 50, true);
    SpinEdNuVer = NumberField(GpBoxNumber, "SpinEdNuVer", 1, 50, true);
    LabNuHor = Caption(GpBoxNumber, SpinEdNuHor, "LabNuHor");
    LabNuVer = Caption(GpBoxNumber, SpinEdNuVer, "LabNuVer");
    pairGroup(GpBoxNumber, LabNuHor, SpinEdNuHor, LabNuVer, SpinEdNuVer);

    GpBoxPaper = new QGroupBox(p);
    GpBoxPaper->setObjectName(QStringLiteral("GpBoxPaper"));
    CBoxPaperName = new QComboBox(GpBoxPaper);
    CBoxPaperName->setObjectName(QStringLiteral("CBoxPaperName"));
    SpEdFloatPaWidth = NumberField(GpBoxPaper, "SpEdFloatPaWidth", 0, 0, false);
    SpEdFloatPaHeight = NumberField(GpBoxPaper, "SpEdFloatPaHeight", 0, 0, false);
    LabPaperName = Caption(GpBoxPaper, CBoxPaperName, "LabPaperName");
    LabPaperWidth = Caption(GpBoxPaper, SpEdFloatPaWidth, "LabPaperWidth");
    LabPaperHeight = Caption(GpBoxPaper, SpEdFloatPaHeight, "LabPaperHeight");
    {
        auto *g = new QGridLayout(GpBoxPaper);
        g->addWidget(LabPaperName, 0, 0);
        // The paper name spans the three columns over the width and height pairs.
        g->addWidget(CBoxPaperName, 0, 1, 1, 3);
        g->addWidget(LabPaperWidth, 1, 0);
        g->addWidget(SpEdFloatPaWidth, 1, 1);
        g->addWidget(LabPaperHeight, 1, 2);
        g->addWidget(SpEdFloatPaHeight, 1, 3);
    }

    GpBoxType = new QGroupBox(p);
    GpBoxType->setObjectName(QStringLiteral("GpBoxType"));
    RaBuVer = new QRadioButton(GpBoxType);
    RaBuVer->setObjectName(QStringLiteral("RaBuVer"));
    RaBuHor = new QRadioButton(GpBoxType);
    RaBuHor->setObjectName(QStringLiteral("RaBuHor"));
    RaBuRect = new QRadioButton(GpBoxType);
    RaBuRect->setObjectName(QStringLiteral("RaBuRect"));
    RaBuCircle = new QRadioButton(GpBoxType);
    RaBuCircle->setObjectName(QStringLiteral("RaBuCircle"));
    // Two groups of two: the orientation and the shape choose independently.
    auto *orientation = new QButtonGroup(GpBoxType);
    orientation->addButton(RaBuVer);
    orientation->addButton(RaBuHor);
    auto *shape = new QButtonGroup(GpBoxType);
    shape->addButton(RaBuRect);
    shape->addButton(RaBuCircle);
    SpEdFloatInnerRadio = NumberField(GpBoxType, "SpEdFloatInnerRadio", 0, 100, false);
    LabInnerRadio = Caption(GpBoxType, SpEdFloatInnerRadio, "LabInnerRadio");
    {
        auto *g = new QGridLayout(GpBoxType);
        g->addWidget(RaBuVer, 0, 0);
        g->addWidget(RaBuHor, 1, 0);
        g->addWidget(RaBuRect, 0, 1);
        g->addWidget(RaBuCircle, 1, 1);
        g->addWidget(LabInnerRadio, 2, 0);
        g->addWidget(SpEdFloatInnerRadio, 2, 1);
    }

    CbPaperContinous = new QCheckBox(p);
    CbPaperContinous->setObjectName(QStringLiteral("CbPaperContinous"));

    // The picture has no parent until the layout below places it in pictureArea. Its starting size
    // is the largest FitPaperPicture gives.
    PaintBoxPaper = new TKXPaperBox;
    PaintBoxPaper->setFixedSize(192, 276);
    auto *pictureArea = new QWidget(p);
    pictureArea->setObjectName(QStringLiteral("PaperArea"));
    // The area is 4 pixels wider and taller than the largest picture, for its 2-pixel margins, so
    // a smaller picture sits centred in a frame of constant size.
    pictureArea->setFixedSize(196, 280);
    {
        auto *l = new QVBoxLayout(pictureArea);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(PaintBoxPaper, 0, Qt::AlignCenter);
    }

    auto *left = new QVBoxLayout;
    left->addWidget(GpBoxLabName);
    auto *sizes = new QHBoxLayout;
    sizes->addWidget(GpBoxSizes);
    sizes->addWidget(GpBoxDist);
    left->addLayout(sizes);
    auto *margins = new QHBoxLayout;
    margins->addWidget(GpBoxMargins);
    margins->addWidget(GpBoxNumber);
    left->addLayout(margins);
    left->addWidget(GpBoxType);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(GpBoxPaper);
    right->addWidget(CbPaperContinous);
    right->addWidget(pictureArea, 0, Qt::AlignHCenter);
    right->addStretch();
    auto *page = new QHBoxLayout(p);
    page->addLayout(left);
    page->addLayout(right);
}

void TFPropLab::ConnectSizesPage()
{
    // The two side fields go through SizeFieldChanged, which maps each field to a side of the
    // label by the orientation.
    SpEdFloatWidth->OnChange = [this] { SizeFieldChanged(true); };
    SpEdFloatHeight->OnChange = [this] { SizeFieldChanged(false); };
    // length binds a field to a float setter of the measure. Fit also refits the picture, for the
    // sheet sides, whose change alters its proportions.
    const auto length = [this](TKxSpinEditFloat *Edit, void (TKXMeasure::*Set)(float), bool Fit) {
        Edit->OnChange = [this, Edit, Set, Fit] {
            long double v;
            // Ignored while FIntro holds or the text does not parse; the value written is already
            // cut to the field's limits.
            if (FIntro || !FieldNumber(Edit, v))
                return;
            (FKxLab->Measure()->*Set)(float(v));
            if (Fit)
                FitPaperPicture();
            Redraw();
        };
    };
    length(SpEdFloatDiHor, &TKXMeasure::SetDiHor, false);
    length(SpEdFloatDiVer, &TKXMeasure::SetDiVer, false);
    length(SpEdFloatLeftMar, &TKXMeasure::SetMarLeft, false);
    length(SpEdFloatTopMar, &TKXMeasure::SetMarTop, false);
    length(SpEdFloatPaWidth, &TKXMeasure::SetPaperWidth, true);
    length(SpEdFloatPaHeight, &TKXMeasure::SetPaperHeight, true);
    length(SpEdFloatInnerRadio, &TKXMeasure::SetInnerCircle, false);
    // count rounds the field to a whole number for its int32 setter, so 3.6 rows become 4.
    const auto count = [this](TKxSpinEditFloat *Edit, void (TKXMeasure::*Set)(int32_t)) {
        Edit->OnChange = [this, Edit, Set] {
            long double v;
            if (FIntro || !FieldNumber(Edit, v))
                return;
            (FKxLab->Measure()->*Set)(WholeNumber(v));
            // The first label printed stays on the sheet.
            TKXPrintInfo &pi = *FKxLab->PrintInfo();
            const TKXMeasure &m = *FKxLab->Measure();
            // Worked: with the first row at 7 and the rows cut to 5, the first row moves to 5; the
            // first column follows the columns the same way.
            if (pi.FirstRow() > m.NuHor())
                pi.SetFirstRow(m.NuHor());
            if (pi.FirstCol() > m.NuVer())
                pi.SetFirstCol(m.NuVer());
            Redraw();
        };
    };
    count(SpinEdNuHor, &TKXMeasure::SetNuHor);
    count(SpinEdNuVer, &TKXMeasure::SetNuVer);

    // Index changes that the program makes under FIntro are not taken as a choice of paper.
    connect(CBoxPaperName, &QComboBox::currentIndexChanged, this, [this](int Row) {
        if (!FIntro)
            PaperChosen(Row);
    });
    const auto orientation = [this](QRadioButton *Button, TPrinterOrientation Value) {
        connect(Button, &QRadioButton::toggled, this, [this, Value](bool On) {
            // toggled also fires for the button turned off; only the one turned on acts.
            if (FIntro || !On)
                return;
            FKxLab->PrintInfo()->SetOrientation(Value);
            // The two label fields swap the sides they show, and the picture takes the sheet's new
            // proportions.
            ShowLabelSize();
            FitPaperPicture();
            Redraw();
        });
    };
    orientation(RaBuVer, TPrinterOrientation::poPortrait);
    orientation(RaBuHor, TPrinterOrientation::poLandscape);
    const auto shape = [this](QRadioButton *Button, TZantorType Value) {
        connect(Button, &QRadioButton::toggled, this, [this, Value](bool On) {
            if (FIntro || !On)
                return;
            {
                // The fields refreshed under the guard do not call back into the label while the
                // shape is applied.
                TIntro intro(FIntro);
                FKxLab->Measure()->SetLabelType(Value); // a circle makes the height the width
                ShowLabelSize();
                SpEdFloatInnerRadio->SetValue(FKxLab->Measure()->InnerCircle());
                ShowBackStyle(); // the shape may have refused the background's style
                EnableInnerRadius();
            }
            FitPaperPicture();
            Redraw();
        });
    };
    shape(RaBuRect, TZantorType::ltRect);
    shape(RaBuCircle, TZantorType::ltCircle);
    // The setting is stored first, because ApplyContinuousPaper reads it back from the print info
    // to decide what to enable and reset.
    connect(CbPaperContinous, &QCheckBox::toggled, this, [this](bool On) {
        if (FIntro)
            return;
        FKxLab->PrintInfo()->SetContinousPaper(On);
        ApplyContinuousPaper();
    });

    PaintBoxPaper->OnPaint = [this](QImage &Bitmap) { PaintPaper(Bitmap); };
    PaintBoxPaper->OnMouseDown = [this](QPoint At) { PaperMouseDown(At); };
}

bool TFPropLab::Landscape() const
{
    return FKxLab->PrintInfo()->Orientation() == TPrinterOrientation::poLandscape;
}

// The two label fields show Width and Height in portrait, Height and Width in landscape.
void TFPropLab::ShowLabelSize()
{
    // Under the guard, the two SetValue calls make the size handlers return without writing.
    TIntro intro(FIntro);
    const TKXMeasure &m = *FKxLab->Measure();
    SpEdFloatWidth->SetValue(Landscape() ? m.Height() : m.Width());
    SpEdFloatHeight->SetValue(Landscape() ? m.Width() : m.Height());
}

void TFPropLab::ShowSizes()
{
    TIntro intro(FIntro);
    const TKXMeasure &m = *FKxLab->Measure();
    ShowLabelSize();
    SpEdFloatDiHor->SetValue(m.DiHor());
    SpEdFloatDiVer->SetValue(m.DiVer());
    SpEdFloatLeftMar->SetValue(m.MarLeft());
    SpEdFloatTopMar->SetValue(m.MarTop());
    SpinEdNuHor->SetAsInteger(m.NuHor());
    SpinEdNuVer->SetAsInteger(m.NuVer());
    SpEdFloatPaWidth->SetValue(m.PaperWidth());
    SpEdFloatPaHeight->SetValue(m.PaperHeight());
    // Both buttons of each group are set under the guard, so the toggled handlers return at once
    // and only the buttons change.
    RaBuVer->setChecked(!Landscape());
    RaBuHor->setChecked(Landscape());
    SpEdFloatInnerRadio->SetValue(m.InnerCircle());
    RaBuRect->setChecked(m.LabelType() == TZantorType::ltRect);
    RaBuCircle->setChecked(m.LabelType() == TZantorType::ltCircle);
    CbPaperContinous->setChecked(FKxLab->PrintInfo()->ContinousPaper());
    EnableInnerRadius();
}

// The width field (WidthField) or the height field: the label side it shows by the
// orientation; on continuous paper the paper follows the label.
void TFPropLab::SizeFieldChanged(bool WidthField)
{
    long double v;
    if (FIntro || !FieldNumber(WidthField ? SpEdFloatWidth : SpEdFloatHeight, v))
        return;
    {
        TIntro intro(FIntro);
        TKXMeasure &m = *FKxLab->Measure();
        const bool continuous = FKxLab->PrintInfo()->ContinousPaper();
        // Worked: in landscape the width field shows the measure's Height, so WidthField true
        // gives labelWidth false and SetHeight is called.
        const bool labelWidth = WidthField != Landscape(); // the field shows the measure's Width
        if (labelWidth)
            m.SetWidth(float(v));
        else
            m.SetHeight(float(v));
        // The side is read back from the measure after the setter, not taken from v, and both the
        // paper and a circle's other field follow that value.
        const float side = labelWidth ? m.Width() : m.Height();
        if (continuous) {
            // On continuous paper, the width field sets PaperWidth and the height field
            // PaperHeight, each only when it differs, and the changed field is refreshed.
            if (WidthField && m.PaperWidth() != side) {
                m.SetPaperWidth(side);
                SpEdFloatPaWidth->SetValue(m.PaperWidth());
            } else if (!WidthField && m.PaperHeight() != side) {
                m.SetPaperHeight(side);
                SpEdFloatPaHeight->SetValue(m.PaperHeight());
            }
        }
        // A circle keeps both sides equal: the other field follows.
        if (m.LabelType() == TZantorType::ltCircle)
            (WidthField ? SpEdFloatHeight : SpEdFloatWidth)->SetValue(side);
    }
    FitPaperPicture();
    Redraw();
}

void TFPropLab::FillPaperNames()
{
    TIntro intro(FIntro);
    CBoxPaperName->clear();
    // Names are translated only when the label has an IniTranslate. A key with no text returns
    // "-", and the table's own name is shown then.
    const bool translated = !FKxLab->IniTranslate().isEmpty();
    for (const TKXPaperSize &row : PaperSizeTable) {
        const QString name = QString::fromLatin1(row.Name.data(), qsizetype(row.Name.size()));
        QString shown = name;
        if (translated) {
            const QString text = FKxLab->DialogText(name.toLatin1().constData(), QStringLiteral("-"));
            if (text != QLatin1String("-"))
                shown = text;
        }
        CBoxPaperName->addItem(shown);
    }
    // A stored name that is no row of the table (older labels) is the user's own paper: its
    // size stays editable and the stored name stays until another paper is chosen.
    int row = PaperSizeRow(FKxLab->Measure()->PaperName().toStdString());
    if (row < 0)
        row = PaperUserRow;
    CBoxPaperName->setCurrentIndex(row);
    EnablePaperSize();
}

void TFPropLab::EnablePaperSize()
{
    // The sheet's width and height can be typed only on the user row; any other row takes its size
    // from the table.
    const bool user = CBoxPaperName->currentIndex() == PaperUserRow;
    SpEdFloatPaWidth->setEnabled(user);
    SpEdFloatPaHeight->setEnabled(user);
}

void TFPropLab::PaperChosen(int Row)
{
    // An index of -1 from an emptied combo, or a row past the table, is ignored.
    if (Row < 0 || Row >= int(PaperSizeTable.size()))
        return;
    EnablePaperSize();
    {
        TIntro intro(FIntro);
        // The table row gives the sheet's size, its stored name and the printer's paper code. The
        // fields are refilled from the measure, in the label's units.
        const TKXPaperSize &p = PaperSizeTable[size_t(Row)];
        TKXMeasure &m = *FKxLab->Measure();
        m.SetPaperSizeMM(p.Width, p.Height);
        m.SetPaperName(QString::fromLatin1(p.Name.data(), qsizetype(p.Name.size())));
        SpEdFloatPaWidth->SetValue(m.PaperWidth());
        SpEdFloatPaHeight->SetValue(m.PaperHeight());
        FKxLab->PrintInfo()->SetPaperSize(int16_t(p.PaperCode));
    }
    FitPaperPicture();
    Redraw();
}

void TFPropLab::ApplyContinuousPaper()
{
    TKXLab &lab = *FKxLab;
    // Off: the paper list and the separation, margin and distribution groups are enabled again,
    // but their values are not changed back.
    if (!lab.PrintInfo()->ContinousPaper()) {
        CBoxPaperName->setEnabled(true);
        for (QGroupBox *g : {GpBoxDist, GpBoxMargins, GpBoxNumber})
            g->setEnabled(true);
        return;
    }
    {
        TIntro intro(FIntro);
        CBoxPaperName->setCurrentIndex(PaperUserRow); // the stored name and code stay
    }
    EnablePaperSize();
    // On: all of them are disabled, and the paper list stays on the user row.
    CBoxPaperName->setEnabled(false);
    for (QGroupBox *g : {GpBoxDist, GpBoxMargins, GpBoxNumber})
        g->setEnabled(false);
    if (FIntro)
        return; // showing the label as it is: nothing to change
    {
        TIntro intro(FIntro);
        // One label per sheet: separations and margins go to 0, rows and columns to 1, and the
        // first label to row 1, column 1. The sheet then takes the label's size as shown in the
        // current orientation.
        TKXMeasure &m = *lab.Measure();
        m.SetDiHor(0);
        m.SetDiVer(0);
        m.SetMarLeft(0);
        m.SetMarTop(0);
        m.SetNuHor(1);
        m.SetNuVer(1);
        lab.PrintInfo()->SetFirstRow(1);
        lab.PrintInfo()->SetFirstCol(1);
        for (TKxSpinEditFloat *e : {SpEdFloatDiHor, SpEdFloatDiVer, SpEdFloatLeftMar, SpEdFloatTopMar})
            e->SetValue(0);
        SpinEdNuHor->SetAsInteger(1);
        SpinEdNuVer->SetAsInteger(1);
        const float pw = Landscape() ? m.Height() : m.Width();
        const float ph = Landscape() ? m.Width() : m.Height();
        if (m.PaperWidth() != pw) {
            m.SetPaperWidth(pw);
            SpEdFloatPaWidth->SetValue(m.PaperWidth());
        }
        if (m.PaperHeight() != ph) {
            m.SetPaperHeight(ph);
            SpEdFloatPaHeight->SetValue(m.PaperHeight());
        }
    }
    FitPaperPicture();
    Redraw();
}

void TFPropLab::EnableInnerRadius()
{
    const bool circle = RaBuCircle->isChecked();
    SpEdFloatInnerRadio->setEnabled(circle);
    LabInnerRadio->setEnabled(circle);
}

// The picture keeps the sheet's proportions within 192 x 276 pixels: a tall sheet (aspect
// below 0.7) fills the height, any other the width. Sizes in hundredths of a millimetre, so
// a sheet of 70 x 100 mm has an aspect of exactly 0.7.
void TFPropLab::FitPaperPicture()
{
    // Worked: an A4 sheet of 21000 x 29700 in portrait has an aspect of 0.707, not below 0.7, so
    // the width is 192 and the height lround(192 / 0.707) = 272.
    const TKXMeasure &m = *FKxLab->Measure();
    const double across = Landscape() ? m.PaperHeightInternal() : m.PaperWidthInternal();
    const double down = Landscape() ? m.PaperWidthInternal() : m.PaperHeightInternal();
    int w = 192, h = 276;
    // A sheet with a side of 0 or less keeps the full 192 x 276.
    if (across > 0 && down > 0) {
        const double aspect = across / down;
        if (aspect < 0.7) {
            h = 276;
            w = int(std::lround(276 * aspect));
        } else {
            w = 192;
            h = int(std::lround(192 / aspect));
        }
    }
    PaintBoxPaper->setFixedSize(std::max(1, w), std::max(1, h));
    PaintBoxPaper->Redraw();
}

namespace {

// x * pixels / extent, rounded; 0 for an empty extent.
int MapLength(double x, int Pixels, double Extent)
{
    if (Extent <= 0)
        return 0;
    return int(std::lround(x * Pixels / Extent));
}

// How many of Count cells, one every Pitch from Margin, the picture draws along an extent
// mapped onto Pixels: those that begin on the sheet, and no more than one a pixel - past
// that the cells overlap, and a sheet of a thousand rows of a thousand columns would draw a
// million of them. Lengths in hundredths of a millimetre.
int VisibleCells(int32_t Count, double Margin, double Pitch, double Extent, int Pixels)
{
    if (Count <= 0)
        return 0;
    double onSheet = Count;
    // Worked: an extent of 29700 with a margin of 1000 and a pitch of 3000 gives floor(28700 /
    // 3000) + 1 = 10 cells on the sheet. That is then cut to Count and to the pixel count.
    if (Pitch > 0)
        onSheet = std::floor(std::max(0.0, Extent - Margin) / Pitch) + 1;
    else
        onSheet = 1; // every cell on the first one
    // When Count is above 0, at least one cell is drawn, even with the margin past the sheet's
    // end.
    return int(std::max(1.0, std::min({double(Count), onSheet, double(std::max(Pixels, 1))})));
}

} // namespace

int TFPropLab::MapW2Sx(float xf) const
{
    const TKXMeasure &m = *FKxLab->Measure();
    // These map values in the label's units (PaperWidth, not the internal one), matching the
    // Width, DiHor and margins the click handler passes in.
    const double extent = Landscape() ? m.PaperHeight() : m.PaperWidth();
    return MapLength(xf, PaintBoxPaper->width(), extent);
}

int TFPropLab::MapW2Sy(float yf) const
{
    const TKXMeasure &m = *FKxLab->Measure();
    const double extent = Landscape() ? m.PaperWidth() : m.PaperHeight();
    return MapLength(yf, PaintBoxPaper->height(), extent);
}

void TFPropLab::Redraw()
{
    // Before Ini there is no label to draw.
    if (FKxLab)
        PaintBoxPaper->Redraw();
}

// Asking the printer takes a while: the metrics are asked again only when the printer,
// the paper or the orientation changed.
const TKXPrinterMetrics &TFPropLab::PrinterMetrics()
{
    const TKXPrintInfo &pi = *FKxLab->PrintInfo();
    // The key joins the printer name, the paper code and the orientation's ordinal with "|"; any
    // change to one of them asks the printer again.
    const QString key = QStringLiteral("%1|%2|%3").arg(pi.PrinterName()).arg(pi.PaperSize()).arg(Ord(pi.Orientation()));
    if (key != FMetricsKey) {
        FMetrics = pi.PrinterMetrics();
        FMetricsKey = key;
    }
    return FMetrics;
}

void TFPropLab::PaintPaper(QImage &Bitmap)
{
    if (!FKxLab)
        return;
    const TKXLab &lab = *FKxLab;
    const TKXMeasure &m = *lab.Measure();
    const TKXPrintInfo &pi = *lab.PrintInfo();
    QPainter p(&Bitmap);
    const int W = Bitmap.width(), H = Bitmap.height();
    // The sheet; GDI rectangles leave out their right and bottom edge.
    p.setPen(kx::ToQColor(0x808080));
    p.setBrush(kx::ToQColor(0x96FFFF));
    p.drawRect(0, 0, W - 1, H - 1);

    // Lengths in hundredths of a millimetre, mapped as the label's units would be.
    const double extentX = Landscape() ? m.PaperHeightInternal() : m.PaperWidthInternal();
    const double extentY = Landscape() ? m.PaperWidthInternal() : m.PaperHeightInternal();
    if (extentX <= 0 || extentY <= 0)
        return; // nothing to scale the labels by
    const auto mx = [&](double x) { return MapLength(x, W, extentX); };
    const auto my = [&](double y) { return MapLength(y, H, extentY); };
    const bool circle = m.LabelType() == TZantorType::ltCircle;
    const auto cell = [&](int r, int c) {
        // Cell (r, c) starts at the margin plus r or c whole pitches of a side and its separation.
        // Its box is one pixel narrower and shorter than the mapped cell, and never less than 1
        // pixel.
        const double x = m.MarLeftInternal() + double(c) * (m.WidthInternal() + m.DiHorInternal());
        const double y = m.MarTopInternal() + double(r) * (m.HeightInternal() + m.DiVerInternal());
        const int x1 = mx(x), y1 = my(y), x2 = mx(x + m.WidthInternal()), y2 = my(y + m.HeightInternal());
        const QRect box(x1, y1, std::max(1, x2 - x1 - 1), std::max(1, y2 - y1 - 1));
        if (circle)
            p.drawEllipse(box);
        else
            p.drawRect(box);
    };
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // Rows follow NuHor down the height and columns NuVer across the width, each cut by
    // VisibleCells.
    const int rows = VisibleCells(m.NuHor(), m.MarTopInternal(), m.HeightInternal() + m.DiVerInternal(), extentY, H);
    const int cols = VisibleCells(m.NuVer(), m.MarLeftInternal(), m.WidthInternal() + m.DiHorInternal(), extentX, W);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            cell(r, c);
    p.setBrush(kx::ToQColor(0xFFFF00));
    // The first label to print is drawn again over the grid with its own brush, at FirstRow and
    // FirstCol counted from 1.
    cell(pi.FirstRow() - 1, pi.FirstCol() - 1);

    if (lab.ShowMargins()) {
        // The printable area of the printer, read once: offsets and page size in
        // hundredths of a millimetre.
        const TKXPrinterMetrics &pm = PrinterMetrics();
        if (pm.PageWidthMM() > 0 && pm.PageHeightMM() > 0) {
            // The rectangle starts at the printer's offsets; PageWidthMM and PageHeightMM are
            // multiplied by 100 to match the hundredths of the offsets.
            const double left = pm.OffsetX(), top = pm.OffsetY();
            const double right = left + pm.PageWidthMM() * 100.0, bottom = top + pm.PageHeightMM() * 100.0;
            QPen pen(kx::ToQColor(pi.MarginColor()), 0, Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // A QRect built from two points includes both corners, hence the - 1 on the far one.
            p.drawRect(QRect(QPoint(mx(left), my(top)), QPoint(mx(right) - 1, my(bottom) - 1)));
        }
    }
}

// A click picks the cell under the pointer as the first label to print. A cell pitch that
// maps to less than a pixel has no cell to pick.
void TFPropLab::PaperMouseDown(QPoint At)
{
    if (!FKxLab)
        return;
    const TKXMeasure &m = *FKxLab->Measure();
    const float w = m.Width(), h = m.Height();
    // A label with no width or height has no pitch to divide by.
    if (w == 0 || h == 0)
        return;
    // Worked: a label 50 wide with a separation of 5 on a sheet 210 wide and 192 pixels across has
    // a pitch of lround(55 * 192 / 210) = 50 pixels.
    const int pitchX = MapW2Sx(w + m.DiHor());
    const int pitchY = MapW2Sy(h + m.DiVer());
    if (pitchX <= 0 || pitchY <= 0)
        return;
    // Integer division truncates toward zero: a click left of the first column is column 1.
    const int col = (At.x() - MapW2Sx(m.MarLeft())) / pitchX + 1;
    const int row = (At.y() - MapW2Sy(m.MarTop())) / pitchY + 1;
    TKXPrintInfo &pi = *FKxLab->PrintInfo();
    pi.SetFirstCol(col);
    pi.SetFirstRow(row);
    Redraw();
}

// ---------------------------------------------------------------------------------------

void RegisterLabelPropertiesDialog()
{
    // The label gets a function that shows this dialog for a label and a page. Each call makes a
    // new dialog that lives only for its one modal run.
    TKXLab::SetLabelPropertiesDialog([](TKXLab &Lab, int Page) {
        QWidget *parent = QApplication::activeWindow();
        // A label whose editor is a widget gets the editor's window as parent; any other keeps the
        // active window, which may be null.
        if (auto *editor = dynamic_cast<QWidget *>(Lab.Editor()))
            parent = editor->window();
        TFPropLab dialog(parent);
        dialog.Ini(&Lab, Page);
        // The result is not read: by the time RunModal returns, done has already kept or restored
        // the label.
        RunModal(dialog);
    });
}

} // namespace kx::designer
