// The design commands: insert tools, arrangement, view, units, the editor's aids, the font
// of new texts and deleting the selection.
#include "ribbon/KXMainCommands.h"

#include "component/KXLab.h"
#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "data/KXDefFonts.h"
#include "dialogs/KXDialogEdit.h"
#include "dialogs/KXModal.h"
#include "editor/KXEditor.h"
#include "inspector/KXInspectorComponent.h"
#include "elements/KXText.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"
#include "windows/KXOpProgram.h"
#include "windows/about/KXAbout.h"
#include "windows/dataentry/KXFillData.h"
#include "ribbon/KXDataCommands.h"

#include <QActionGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

namespace kx {

namespace {

// One row per insert-tool action. The same table drives both ConnectActions and ToolOfAction, so
// an action name and its tool are always looked up the same way.
struct TKXToolRow {
    const char *Action;
    TKXDrawTool Tool;
};

// The draw tool each insert-tool action sets.
const TKXToolRow ToolRows[] = {
    {"InsertSelection", TKXDrawTool::dwSelection}, {"InsertText", TKXDrawTool::dwText},
    {"InsertCompoundText", TKXDrawTool::dwAddText}, {"InsertAsk", TKXDrawTool::dwAskText},
    {"InsertSymbol", TKXDrawTool::dwSymbol},       {"InsertParagraph", TKXDrawTool::dwParagraph},
    {"InsertPolytext", TKXDrawTool::dwPolyText},   {"InsertTable", TKXDrawTool::dwTable},
    {"InsertLine", TKXDrawTool::dwLine},           {"InsertRect", TKXDrawTool::dwRect},
    {"InsertImage", TKXDrawTool::dwImage},         {"InsertBarcode", TKXDrawTool::dwBarCode},
    {"InsertPDF417", TKXDrawTool::dwPdf417},       {"InsertDataMatrix", TKXDrawTool::dwDataMatrix},
    {"InsertQRCode", TKXDrawTool::dwQRCode},       {"InsertLayout", TKXDrawTool::dwLayout},
    {"LinesExtend", TKXDrawTool::dwExtendLine},    {"LinesTrim", TKXDrawTool::dwTrimLine},
    {"LinesJoin", TKXDrawTool::dwJoinLines},
};

// Zoom50 .. ZoomFitAll in the order of TKXZoom.
const char *const ZoomNames[] = {"Zoom50",  "Zoom75",  "Zoom100", "Zoom125", "Zoom150",
                                 "Zoom175", "Zoom200", "Zoom250", "Zoom300", "Zoom350",
                                 "Zoom400", "Zoom450", "Zoom500", "ZoomWidth", "ZoomFitAll"};

// The size box's steps per units: first value, step and count, as exact decimal values
// (first + i * step is computed from integers of thousandths, so 0.1 + 0.2 * 20 is 4.1).
struct TKXSizeSteps {
    // Each value is in thousandths of the unit, so the arithmetic stays exact integers until the
    // final division by 1000.
    TKXUnits Units;
    int First; // thousandths of the unit
    int Step;
    int Count;
    int Default; // the box's text after filling, thousandths
};
// For mm the sizes run 2.0, 2.5 … up to 2.0 + 30 × 0.5 = 17.0, with 5.0 as the default. For inches
// they run 0.1 … 4.1 with default 0.2, and for cm 0.25 … 4.0 with default 0.5.
const TKXSizeSteps SizeSteps[] = {
    {TKXUnits::unMM, 2000, 500, 31, 5000},
    {TKXUnits::unINCH, 100, 200, 21, 200},
    {TKXUnits::unCM, 250, 250, 16, 500},
};

const TKXSizeSteps &StepsOf(TKXUnits Units)
{
    for (const TKXSizeSteps &s : SizeSteps)
        if (s.Units == Units)
            return s;
    // Units with no row fall back to the first row, the millimetre steps.
    return SizeSteps[0];
}

QString NumberText(double Value)
{
    // Formats with the current QLocale, the same locale ApplyFontToSelection and
    // KXEditorBeforeInsert use to parse the size box, so the decimal separator matches both ways.
    return QString::fromStdString(FloatToStr(Value, TKXMainCommands::FormatSettingsOf(QLocale())));
}

// The item of Box whose text is Text, exactly or else ignoring case; -1 when none.
int FindItem(const QComboBox &Box, const QString &Text)
{
    const int exact = Box.findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Qt::MatchFixedString compares case-insensitively, so "arial" finds "Arial" when no exact
    // item exists.
    return exact >= 0 ? exact : Box.findText(Text, Qt::MatchFixedString);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

TKXMainCommands::TKXMainCommands(TKXRibbon &Ribbon, TKXStatusBar &StatBar, const TKXCommandTargets &Targets,
                                 QObject *Parent)
    : QObject(Parent), FRibbon(Ribbon), FStatBar(StatBar), FEditorWidget(Targets.Editor), FInspectorWidget(Targets.Inspector), FEditor(Targets.Editor),
      FInspector(Targets.Inspector), FLabel(Targets.Label), FDM(Targets.DataModule), FWindow(Targets.Window)
{
    // Only the editor and the label are required. The data module, inspector and window may be
    // null and are checked where they are used.
    if (!FEditor || !FLabel)
        throw EKxError("The commands need an editor and a label");
    // By default the printer names come from the printer port. The member is a function so it can
    // be replaced.
    PrinterNames = [] { return TKXPrinterPort::PrinterNames(); };
    FCurFilterName = Msgs().KXTNoFilter;
    // Both the current and the previous tool action start as the selection tool, so
    // SyncToolActions checks a valid action from the start.
    Cur_Action = Old_Action = A("InsertSelection");
    // The action group is parented to this object, so it is destroyed with it.
    FPrinterGroup = new QActionGroup(this);
    FPrinterGroup->setObjectName(QStringLiteral("PrinterGroup"));
    ConnectActions();
    HookEvents();
    FRibbon.ScopeShortcuts(FEditor);
}

TKXMainCommands::~TKXMainCommands()
{
    // Clears every callback hooked by HookEvents, so the editor, label and status bar cannot call
    // this object after it is gone. Editor callbacks are cleared only while the editor widget
    // still exists.
    if (FEditorWidget) {
        FEditor->OnSelectChange = nullptr;
        FEditor->OnLabelMouseMove = nullptr;
        FEditor->OnRightMouse = nullptr;
        FEditor->OnChangeDrawTool = nullptr;
        FEditor->OnBeforeInsert = nullptr;
    }
    if (FInspectorWidget)
        FInspector->OnFloatEdit = nullptr;
    FLabel->OnUndoRedoEvent = nullptr;
    FLabel->OnGetFontListEvent = nullptr;
    FLabel->OnAssignedDataSet = nullptr;
    FLabel->OnSheetAssigned = nullptr;
    FStatBar.OnDrawPanel = nullptr;
    FStatBar.OnMouseDown = nullptr;
}

QAction *TKXMainCommands::A(const char *Name) const { return FRibbon.Action(QString::fromLatin1(Name)); }

void TKXMainCommands::Connect(const char *Name, std::function<void()> Command)
{
    ConnectCommand(A(Name), std::move(Command));
}

void TKXMainCommands::Start()
{
    // Each step on its own: a database that cannot give its fonts leaves the rest working.
    RunCommand([this] { LoadPrinterActions(); });
    // Each RunCommand step runs separately, so a failure in one does not skip the next.
    RunCommand([this] { LoadFontList(); });
    FillFontSizes();
    SyncEditorActions();
    SyncZoomCaption();
    SyncFontActions();
    SyncUnitsActions();
    // Keeps the stored copy count within 1..10000: a stored 0 shows as 1, and 20000 shows as
    // 10000.
    FRibbon.CopiesBox()->setValue(std::clamp(Opcions().Copies, 1, 10000));
    Old_Action = Cur_Action = A("InsertSelection");
    SyncToolActions();
    ResetFilter();
    KXEditorSelectChange(FEditor);
    KXLabUndoRedoEvent(FLabel, FLabel->UndoCount() == 0, FLabel->RedoCount() == 0);
    FStatBar.SetPanelText(0, QStringLiteral("ZANTOR ") + ProgramVersion());
    UpdateStatusBar();
}

void TKXMainCommands::LanguageChanged()
{
    // Only the "no filter" text is translated again; the name of a chosen filter stays as it is.
    if (FCurFilter <= 0)
        FCurFilterName = Msgs().KXTNoFilter;
    SyncZoomCaption();
    FStatBar.update();
}

void TKXMainCommands::LabelReplaced()
{
    ResetFilter();
    FillFontSizes();
    SyncUnitsActions();
    SyncEditorActions();
    // The tool mark is moved back to the selection tool only when the editor is already on it; any
    // other tool keeps its checked action.
    if (FEditor->DrawTool() == TKXDrawTool::dwSelection) {
        Old_Action = Cur_Action;
        Cur_Action = A("InsertSelection");
        SyncToolActions();
    }
    KXEditorSelectChange(FEditor);
    KXLabUndoRedoEvent(FLabel, FLabel->UndoCount() == 0, FLabel->RedoCount() == 0);
    UpdateStatusBar();
}

void TKXMainCommands::ConnectActions()
{
    designer::TKXEditor *ed = FEditor;
    designer::TKXLab *lab = FLabel;

    // Each lambda captures its own action and tool by value, so every action sets its own row's
    // tool.
    for (const TKXToolRow &row : ToolRows) {
        QAction *a = A(row.Action);
        const TKXDrawTool tool = row.Tool;
        ConnectCommand(a, [this, a, tool] { ToolExecute(a, tool); });
    }
    // Arrangement and editing.
    Connect("EditAlignLeft", [ed] { ed->AlignPos(TKXAlignPos::epLeft); });
    Connect("EditAlignTop", [ed] { ed->AlignPos(TKXAlignPos::epTop); });
    Connect("EditAlignRight", [ed] { ed->AlignPos(TKXAlignPos::epRight); });
    Connect("EditAlignBottom", [ed] { ed->AlignPos(TKXAlignPos::epBottom); });
    Connect("EditAlignFirstLeft", [ed] { ed->AlignPos(TKXAlignPos::epFirstLeft); });
    Connect("EditAlignFirstTop", [ed] { ed->AlignPos(TKXAlignPos::epFirstTop); });
    Connect("EditAlignFirstRight", [ed] { ed->AlignPos(TKXAlignPos::epFirstRight); });
    Connect("EditAlignFirstBottom", [ed] { ed->AlignPos(TKXAlignPos::epFirstBottom); });
    Connect("SizeSameWidth", [ed] { ed->SameWidth(); });
    Connect("SizeSameHeight", [ed] { ed->SameHeight(); });
    Connect("SizeSpaceHorz", [ed] { ed->SpaceHorizontal(); });
    Connect("SizeSpaceVert", [ed] { ed->SpaceVertical(); });
    Connect("SizeCenterHorz", [ed] { ed->CenterPosHorz(); });
    Connect("SizeCenterVert", [ed] { ed->CenterPosVert(); });
    Connect("EditBringToFront", [ed] { ed->SelecBringToFront(); });
    Connect("EditSendToBack", [ed] { ed->SelecSendToBack(); });
    Connect("EditCopy", [ed] { ed->CopySelection(); });
    Connect("EditCut", [ed] { ed->CutSelection(); });
    Connect("EditPaste", [ed] { ed->PasteSelection(); });
    Connect("EditEmptyCopy", [ed] { ed->EmptyCopied(); });
    Connect("EditDelete", [this] { EditDeleteExecute(); });
    Connect("EditUndo", [lab] { lab->UndoRedo(TKXURAction::urUndo); });
    Connect("EditRedo", [lab] { lab->UndoRedo(TKXURAction::urRedo); });
    Connect("RotateLeft", [this, lab] {
        // The status bar is refreshed after each rotation.
        lab->RotateLeft();
        UpdateStatusBar();
    });
    Connect("RotateRight", [this, lab] {
        lab->RotateRight();
        UpdateStatusBar();
    });

    // View and units.
    for (size_t i = 0; i < std::size(ZoomNames); ++i) {
        QAction *a = A(ZoomNames[i]);
        const auto zoom = TKXZoom(i);
        ConnectCommand(a, [this, a, zoom] { ZoomExecute(a, zoom); });
    }
    Connect("UnitsMM", [this] { UnitsExecute(TKXUnits::unMM); });
    Connect("UnitsCM", [this] { UnitsExecute(TKXUnits::unCM); });
    Connect("UnitsINCH", [this] { UnitsExecute(TKXUnits::unINCH); });
    Connect("SelUnits", [this] { SelUnitsExecute(); });

    // The editor's aids.
    Connect("Grid", [this, ed] { ed->GridSettings().SetShow(A("Grid")->isChecked()); });
    Connect("OrtoLines", [this, ed] {
        ed->SetLineMove(A("OrtoLines")->isChecked() ? TKXLineMove::lmOrto : TKXLineMove::lmNone);
    });
    Connect("RefLines", [this, ed] { ed->SetShowLines(A("RefLines")->isChecked()); });
    Connect("ShowMarks", [this, ed] { ed->SetShowMarks(A("ShowMarks")->isChecked()); });
    Connect("ConfOptions", [this] {
        if (!FDM)
            throw EKxError(Texts.NoDatabase.toStdString());
        bool fontsChanged = false;
        // The font list is read again only when the options dialog returns true and reports that
        // fonts changed.
        if (ConfOptionsExecute(FWindow, *FDM, Opcions(), fontsChanged) && fontsChanged)
            LoadFontList();
    });
    Connect("DataFill", [this] {
        if (!FDM)
            throw EKxError(Texts.NoDataDatabase.toStdString());
        DataFillExecute(FWindow, *FDM, *FLabel);
    });
    // Shared guard for the three database commands: raises instead of running when there is no
    // data module.
    auto needData = [this] {
        if (!FDM)
            throw EKxError(Texts.NoDataDatabase.toStdString());
    };
    Connect("CopyData", [this, needData] {
        needData();
        // Runs inside RunDatabaseWork so OnDatabaseWorkEnded fires once the work ends. The
        // command's true or false result is not used here.
        RunDatabaseWork([this] { CopyDataExecute(*FDM, Opcions()); });
    });
    Connect("RecoverData", [this, needData] {
        needData();
        RunDatabaseWork([this] { RecoverDataExecute(*FDM, *FLabel, Opcions()); });
    });
    Connect("Compact", [this, needData] {
        needData();
        RunDatabaseWork([this] { CompactExecute(*FDM, Opcions()); });
    });
    Connect("ConfEditor", [this, ed] {
        ed->ShowProp();
        SyncEditorActions(); // the dialog sets the grid and the reference lines too
    });

    // The font of new texts.
    Connect("FontBold", [this] {
        // The options hold the style of new texts. The same change is then applied to any selected
        // texts.
        Opcions().FontBold = A("FontBold")->isChecked();
        ApplyFontToSelection();
    });
    Connect("FontItalic", [this] {
        Opcions().FontItalic = A("FontItalic")->isChecked();
        ApplyFontToSelection();
    });
    Connect("FontUnderline", [this] {
        Opcions().FontUnderline = A("FontUnderline")->isChecked();
        ApplyFontToSelection();
    });
    Connect("FontColor", [this] { FontColorExecute(); });
    // A font or size picked from the list applies at once; a typed one when the typing ends.
    QComboBox *fonts = FRibbon.FontBox();
    ConnectCommand(fonts, &QComboBox::activated, [this] { RCFontsChange(); });
    ConnectCommand(fonts->lineEdit(), &QLineEdit::editingFinished, [this] { RCFontsChange(); });
    QComboBox *sizes = FRibbon.SizeBox();
    ConnectCommand(sizes, &QComboBox::activated, [this] { RCSizesChange(); });
    ConnectCommand(sizes->lineEdit(), &QLineEdit::editingFinished, [this] { RCSizesChange(); });

    // Label settings: the label properties dialog on its pages.
    Connect("ConfSize", [this] { ConfExecute(0); });
    // A stock assigned to the label may have changed its units and its sizes: shown while
    // the list is still open, and once more when it closes.
    auto sheetAssigned = [this] {
        // The size box is filled again only when the label's units differ from those it was last
        // filled for (FSizeUnits).
        if (FLabel->Units() != FSizeUnits) {
            FillFontSizes();
            SyncUnitsActions();
        }
        UpdateStatusBar();
    };
    // The label calls the same lambda while its stock list is open, and ConfLista calls it once
    // more after the list closes.
    FLabel->OnSheetAssigned = sheetAssigned;
    Connect("ConfLista", [this, sheetAssigned] {
        FLabel->ShowLabelsList();
        sheetAssigned();
    });
    Connect("ConfPrint", [this] { ConfExecute(1); });
    Connect("ConfBack", [this] { ConfExecute(2); });
    Connect("ConfData", [this] { ConfExecute(3); });

    // Printing.
    Connect("Print", [this] { PrintExecute(); });
    Connect("Preview", [this] { PreviewExecute(); });
    Connect("SelPrinter", [this] { SelPrinterExecute(); });
    Connect("SelFiltro", [this] { SelFiltroExecute(); });
    ConnectDataCommands();
    QSpinBox *copies = FRibbon.CopiesBox();
    // Any change of the copies spin box, typed or stepped, goes to RSECopiesChange.
    ConnectCommand(copies, &QSpinBox::valueChanged, [this] { RSECopiesChange(); });
}

void TKXMainCommands::HookEvents()
{
    // The lambdas capture this; the destructor sets these same callbacks to null.
    FEditor->OnSelectChange = [this](TObject *Sender) { KXEditorSelectChange(Sender); };
    FEditor->OnLabelMouseMove = [this](TObject *Sender, int32_t X, int32_t Y, long double XV, long double YV) {
        KXEditorLabelMouseMove(Sender, X, Y, XV, YV);
    };
    FEditor->OnRightMouse = [this](TObject *Sender, bool Select, int32_t X, int32_t Y, int32_t PX, int32_t PY) {
        KXEditorRightMouse(Sender, Select, X, Y, PX, PY);
    };
    FEditor->OnChangeDrawTool = [this](TObject *Sender, TKXDrawTool Old, TKXDrawTool New) {
        KXEditorChangeDrawTool(Sender, Old, New);
    };
    FEditor->OnBeforeInsert = [this](TObject *Sender, TKXElement *Element) { KXEditorBeforeInsert(Sender, Element); };
    if (FInspector)
        FInspector->OnFloatEdit = &TKXMainCommands::KXInspectorFloatEdit;
    FLabel->OnUndoRedoEvent = [this](TObject *Sender, bool UndoEmpty, bool RedoEmpty) {
        KXLabUndoRedoEvent(Sender, UndoEmpty, RedoEmpty);
    };
    FLabel->OnGetFontListEvent = [this](TObject *Sender, TStringList &List) { KXLabGetFontListEvent(Sender, List); };
    // Binding a dataset needs no answer of the window.
    FLabel->OnAssignedDataSet = [](TObject *, const AnsiString &) {};
    // The panel index is ignored; StatBarDrawPanel gets only the painter and the rectangle.
    FStatBar.OnDrawPanel = [this](QPainter &Painter, int, const QRect &Rect) { StatBarDrawPanel(Painter, Rect); };
    FStatBar.OnMouseDown = [this](int Panel, Qt::MouseButton, const QPoint &) { StatBarMouseDown(Panel); };
}

// ---------------------------------------------------------------------------------------
// Insert tools

bool TKXMainCommands::ToolOfAction(const QString &Name, TKXDrawTool &Tool)
{
    // Linear search by action name. When no row matches, Tool is left unchanged and the result is
    // false.
    for (const TKXToolRow &row : ToolRows)
        if (Name == QLatin1String(row.Action)) {
            Tool = row.Tool;
            return true;
        }
    return false;
}

void TKXMainCommands::SyncToolActions()
{
    // The old action is unchecked before the current one is checked, so when both are the same
    // action it ends up checked.
    if (Old_Action)
        Old_Action->setChecked(false);
    if (Cur_Action)
        Cur_Action->setChecked(true);
}

void TKXMainCommands::ToolExecute(QAction *Action, TKXDrawTool Tool)
{
    // A table needs the label's linked (detail) table; without it the tool is refused and
    // the current tool stays checked.
    if (Tool == TKXDrawTool::dwTable && !FLabel->Detail()) {
        // Clicking the checkable action already checked it. The marks are restored and the clicked
        // action is unchecked, so only the tool in use stays checked.
        SyncToolActions();
        Action->setChecked(false);
        Cur_Action->setChecked(true);
        Prompts().ShowInfo(Msgs().KXMNolink);
        return;
    }
    // The editor may report the change itself (back to the selection tool): the tool before
    // this command is the one to remember.
    QAction *previous = Cur_Action;
    FEditor->SetDrawTool(Tool);
    // An editor that does not allow editing keeps the selection tool.
    QAction *now = FEditor->DrawTool() == Tool ? Action : A("InsertSelection");
    // The previous tool is recorded even when the editor refused the new one, since the selection
    // tool then becomes current.
    Old_Action = previous;
    Cur_Action = now;
    SyncToolActions();
    // When the editor kept the selection tool, the clicked action must not stay checked.
    if (now != Action)
        Action->setChecked(false);
}

void TKXMainCommands::KXEditorChangeDrawTool(TObject *, TKXDrawTool, TKXDrawTool NewDrawTool)
{
    // Only the return to the selection tool moves the mark; the other tools are moved by
    // their own commands.
    if (NewDrawTool != TKXDrawTool::dwSelection)
        return;
    // The action that was current becomes the old one, so SyncToolActions unchecks it.
    Old_Action = Cur_Action;
    Cur_Action = A("InsertSelection");
    SyncToolActions();
}

void TKXMainCommands::SyncEditorActions()
{
    // Only on the selection tool is that action checked and recorded as the old one; another
    // tool's mark is left as it is.
    if (FEditor->DrawTool() == TKXDrawTool::dwSelection) {
        A("InsertSelection")->setChecked(true);
        Old_Action = A("InsertSelection");
    }
    A("Grid")->setChecked(FEditor->GridSettings().Show());
    A("OrtoLines")->setChecked(FEditor->LineMove() == TKXLineMove::lmOrto);
    A("RefLines")->setChecked(FEditor->ShowLines());
    A("ShowMarks")->setChecked(FEditor->ShowMarks);
}

// ---------------------------------------------------------------------------------------
// View

bool TKXMainCommands::ZoomOfAction(const QString &Name, TKXZoom &Zoom)
{
    // Same linear search as ToolOfAction. The matching index is the zoom value, and a name with no
    // match returns false.
    for (size_t i = 0; i < std::size(ZoomNames); ++i)
        if (Name == QLatin1String(ZoomNames[i])) {
            Zoom = TKXZoom(i);
            return true;
        }
    return false;
}

void TKXMainCommands::ZoomExecute(QAction *Action, TKXZoom Zoom)
{
    FEditor->SetZoom(Zoom);
    Action->setChecked(true);
    // The zoom drop-down's caption copies the text of the step just chosen.
    A("ZoomAction")->setText(Action->text());
}

void TKXMainCommands::SyncZoomCaption()
{
    // Ord of the editor's zoom indexes ZoomNames, relying on the order shared with TKXZoom.
    QAction *step = A(ZoomNames[Ord(FEditor->Zoom())]);
    step->setChecked(true);
    A("ZoomAction")->setText(step->text());
}

// ---------------------------------------------------------------------------------------
// Units

void TKXMainCommands::SyncUnitsActions()
{
    // Checks the units action that matches the label's units.
    switch (FLabel->Units()) {
    case TKXUnits::unMM: A("UnitsMM")->setChecked(true); break;
    case TKXUnits::unCM: A("UnitsCM")->setChecked(true); break;
    case TKXUnits::unINCH: A("UnitsINCH")->setChecked(true); break;
    }
}

void TKXMainCommands::UnitsExecute(TKXUnits Units)
{
    // The status bar is refreshed right after the units change, since it shows values in the
    // label's units.
    FLabel->SetUnits(Units);
    UpdateStatusBar();
    // The size box's steps are in the label's units: 5 mm must not become 5 inches.
    FillFontSizes();
    SyncUnitsActions();
}

void TKXMainCommands::SelUnitsExecute()
{
    TKXUnits units = FLabel->Units();
    // A cancelled choice leaves the units as they are.
    if (!designer::ChooseUnits(units, FWindow))
        return;
    UnitsExecute(units);
}

// ---------------------------------------------------------------------------------------
// Label settings

void TKXMainCommands::ConfExecute(int Page)
{
    // Page selects the dialog page: 0 size, 1 print, 2 background, 3 data, as the Conf commands
    // pass them.
    FLabel->ShowProp(Page);
    // The dialog may have changed the units, the size or the data binding.
    if (FLabel->Units() != FSizeUnits) {
        FillFontSizes();
        SyncUnitsActions();
    }
    UpdateStatusBar();
}

// ---------------------------------------------------------------------------------------
// Deleting

void TKXMainCommands::EditDeleteExecute()
{
    // With nothing selected no question is asked.
    if (FEditor->GetSelectedCount() == 0)
        return;
    if (ShowMsg(Msgs().KXMdeleteselection, TKXMsgIcon::Question, mbYesNo) == idYes)
        FEditor->DeleteSelection();
}

// ---------------------------------------------------------------------------------------
// The font of new texts

void TKXMainCommands::ClearFontList()
{
    // The flag makes RCFontsChange and RCSizesChange ignore events while the box is being rebuilt.
    // This method only sets it; clearing it is left to the caller, as LoadFontList's guard does.
    ReadingFonts = true;
    FRibbon.FontBox()->clear();
}

void TKXMainCommands::LoadFontList()
{
    QComboBox *box = FRibbon.FontBox();
    // The guard turns box updates back on and clears ReadingFonts on every exit, including the
    // early return and exceptions from ReadDefFonts.
    struct TReading {
        TKXMainCommands &C;
        QComboBox *Box;
        ~TReading()
        {
            Box->setUpdatesEnabled(true);
            C.ReadingFonts = false;
        }
    } reading{*this, box};
    ReadingFonts = true;
    box->setUpdatesEnabled(false);
    ClearFontList();
    // Without data, or with a database the start could not open (and said so once), the
    // box offers nothing.
    if (!FDM || !FDM->Connected())
        return;
    // The installed families by the names a label stores, compared without regard to case.
    QSet<QString> installed;
    // Installed families are converted to the names a label stores, then case-folded, so "ARIAL"
    // matches "Arial".
    for (const QString &f : TFOpProgram::FontFamilies(QFontDatabase::families()))
        installed.insert(f.toCaseFolded());
    QString select;
    int32_t firstId = 0;
    bool any = false;
    for (const TKXDefFont &font : ReadDefFonts(*FDM)) {
        const QString &name = font.Name;
        // Fonts with an empty name or not installed are never offered. firstId is taken from the
        // first font actually added.
        if (name.isEmpty() || !installed.contains(name.toCaseFolded()))
            continue;
        const int32_t id = font.ID;
        if (!any) {
            firstId = id;
            any = true;
        }
        // The first offered font whose identifier equals the stored FontIndex is selected.
        if (id == Opcions().FontIndex && select.isEmpty())
            select = name;
        box->addItem(name, id);
    }
    // When the stored font is not offered, the first item is selected and its id becomes
    // FontIndex. If FontIndex is 7 and the first offered id is 3, FontIndex becomes 3. With an
    // empty box FontIndex stays unchanged.
    if (!select.isEmpty()) {
        box->setCurrentIndex(box->findText(select, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else if (box->count() > 0) {
        box->setCurrentIndex(0);
        Opcions().FontIndex = firstId;
    }
}

TFontID TKXMainCommands::FontIDOf(int Item) const
{
    const QComboBox *box = FRibbon.FontBox();
    // An index outside the box gives a default-constructed TFontID.
    if (Item < 0 || Item >= box->count())
        return {};
    return {box->itemData(Item).toInt()};
}

std::vector<double> TKXMainCommands::FontSizeSteps(TKXUnits Units)
{
    const TKXSizeSteps &s = StepsOf(Units);
    std::vector<double> out;
    for (int i = 0; i < s.Count; ++i)
        out.push_back((s.First + i * s.Step) / 1000.0);
    return out;
}

void TKXMainCommands::FillFontSizes()
{
    QComboBox *box = FRibbon.SizeBox();
    // Clearing and refilling must not apply a size to the selection, so the change handlers are
    // muted until the end.
    ReadingFonts = true;
    box->setUpdatesEnabled(false);
    box->clear();
    const TKXUnits units = FLabel->Units();
    for (double v : FontSizeSteps(units))
        box->addItem(NumberText(v));
    const QString text = NumberText(StepsOf(units).Default / 1000.0);
    // If the default text is not found among the items, findText returns -1. The edit text is then
    // still set to the default.
    box->setCurrentIndex(box->findText(text));
    box->setEditText(text);
    box->setUpdatesEnabled(true);
    // Records which units the items are in; ConfExecute and the sheet handler compare against
    // this.
    FSizeUnits = units;
    ReadingFonts = false;
}

void TKXMainCommands::RCFontsChange()
{
    if (ReadingFonts)
        return;
    QComboBox *box = FRibbon.FontBox();
    // The typed or picked text is matched to an item, exactly or ignoring case.
    const int item = FindItem(*box, box->currentText());
    if (item < 0) {
        // A typed name that is no offered font has no identifier: the box goes back to the
        // font in use and nothing changes.
        const int current = box->findData(Opcions().FontIndex);
        // When the font in use is not in the box either, the typed text stays as it is.
        if (current >= 0) {
            box->setCurrentIndex(current);
            box->setEditText(box->itemText(current));
        }
        return;
    }
    // Replaces a text that matched only by case, such as "arial", with the item's own spelling,
    // and moves to that item.
    if (box->currentIndex() != item || box->currentText() != box->itemText(item)) {
        box->setCurrentIndex(item);
        box->setEditText(box->itemText(item));
    }
    // The item's identifier becomes the font of new texts before it is applied to the selection.
    Opcions().FontIndex = FontIDOf(item).ID;
    ApplyFontToSelection();
}

void TKXMainCommands::RCSizesChange()
{
    if (ReadingFonts)
        return;
    // The size box text itself is read in ApplyFontToSelection.
    ApplyFontToSelection();
}

void TKXMainCommands::FontColorExecute()
{
    TKXColor color = FFontColor;
    // A cancelled colour dialog changes nothing.
    if (!Prompts().ChooseColor(color))
        return;
    FFontColor = color;
    Opcions().FontColor = color;
    UpdateFontColorPicture();
    ApplyFontToSelection();
}

void TKXMainCommands::SyncFontActions()
{
    A("FontBold")->setChecked(Opcions().FontBold);
    A("FontItalic")->setChecked(Opcions().FontItalic);
    A("FontUnderline")->setChecked(Opcions().FontUnderline);
    FFontColor = Opcions().FontColor;
    UpdateFontColorPicture();
}

// The colour button shows the colour under its letter.
void TKXMainCommands::UpdateFontColorPicture()
{
    QIcon icon;
    // The icon is built at 16, 22 and 32 pixels, with a colour bar of max(3, size/5): 3, 4 and 6
    // pixels high. A missing picture gives a new pixmap of that size.
    for (int size : {16, 22, 32}) {
        QPixmap pm = TKXActionList::Picture(QStringLiteral("FontColor")).pixmap(size, size);
        if (pm.isNull())
            pm = QPixmap(size, size);
        QPainter p(&pm);
        const int bar = std::max(3, size / 5);
        // The bar is one pixel in from each side and sits on the bottom edge.
        p.fillRect(QRect(1, size - bar, size - 2, bar), ToQColor(FFontColor));
        p.end();
        icon.addPixmap(pm);
    }
    A("FontColor")->setIcon(icon);
}

// The font of the ribbon on one text element: a font name only when the box shows one of its
// fonts, a size only when the size box reads as a positive number.
static void ApplyRibbonFont(TKXDataText &T, const QString &FontName, double Size, TColor Color)
{
    // An empty name or a size of 0 keeps the text's current font or height. Colour, bold, italic
    // and underline are always set.
    if (!FontName.isEmpty())
        T.SetFontName(FontName);
    if (Size > 0)
        T.SetFontHeight(float(Size));
    T.SetColor(Color);
    T.SetBold(Opcions().FontBold);
    T.SetItalic(Opcions().FontItalic);
    T.SetUnderline(Opcions().FontUnderline);
}

void TKXMainCommands::ApplyFontToSelection()
{
    const int32_t n = FEditor->GetSelectedCount();
    if (n == 0)
        return;
    bool ok = false;
    // The size is parsed with the current locale. Text that is not a finite positive number
    // becomes 0, which leaves each text's height unchanged.
    double size = QLocale().toDouble(FRibbon.SizeBox()->currentText().trimmed(), &ok);
    if (!ok || !std::isfinite(size) || size <= 0)
        size = 0;
    QComboBox *fonts = FRibbon.FontBox();
    const int item = FindItem(*fonts, fonts->currentText());
    // A font name that matches no item is not applied.
    const QString name = item >= 0 ? fonts->itemText(item) : QString();

    std::vector<TKXElement *> texts;
    // The editor's selection is read at indexes 1..n. Only data texts are collected.
    for (int32_t i = 1; i <= n; ++i)
        if (auto *t = dynamic_cast<TKXDataText *>(FEditor->GetSelected(i)))
            texts.push_back(t);
    if (texts.empty())
        return;
    // One undo step for the whole change, however many texts and properties it touches.
    TKXElementEdit edit(*FLabel, texts);
    // BeginUpdate is matched by EndUpdate(true) on both the normal and the exception path, so the
    // editor is never left mid-update.
    FEditor->BeginUpdate();
    try {
        for (TKXElement *e : texts)
            ApplyRibbonFont(*static_cast<TKXDataText *>(e), name, size, FFontColor);
    } catch (...) {
        FEditor->EndUpdate(true);
        throw; // the edit puts every text back
    }
    FEditor->EndUpdate(true);
    edit.Keep();
}

void TKXMainCommands::KXEditorBeforeInsert(TObject *, TKXElement *Element)
{
    auto *text = dynamic_cast<TKXDataText *>(Element);
    if (!text)
        return;
    bool ok = false;
    double size = QLocale().toDouble(FRibbon.SizeBox()->currentText().trimmed(), &ok);
    if (!ok || !std::isfinite(size) || size <= 0)
        size = 0;
    QComboBox *fonts = FRibbon.FontBox();
    const int item = FindItem(*fonts, fonts->currentText());
    // The new element's creation is recorded after this; its first look is not a change.
    if (FLabel->ElementsAfected() > 0) {
        TKXRecordingOff off(*FLabel);
        ApplyRibbonFont(*text, item >= 0 ? fonts->itemText(item) : QString(), size, FFontColor);
    } else {
        ApplyRibbonFont(*text, item >= 0 ? fonts->itemText(item) : QString(), size, FFontColor);
    }
}

void TKXMainCommands::KXLabGetFontListEvent(TObject *, TStringList &List)
{
    // The label's list is replaced by the font box's items in their order, as UTF-16 strings.
    List.clear();
    const QComboBox *box = FRibbon.FontBox();
    for (int i = 0; i < box->count(); ++i)
        List.push_back(box->itemText(i).toStdU16String());
}

} // namespace kx
