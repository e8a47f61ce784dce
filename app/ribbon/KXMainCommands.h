// What the main window's ribbon, right-hand column, pop-up menus and status bar do: the
// design commands (insert tools, arrangement, zoom, units, editor aids, the font of new
// texts), printing (printer, copies, print and preview with the saved filter of one run)
// and the answers to the editor's, the inspector's and the label's events.
//
// The window owns the editor, the inspector, the label and the data module; these commands
// act on them and keep the ribbon in step with them. They must go before the editor and the
// label: their destructor takes the event handlers off both.
//
//   KXDesignCommands.cpp   tools, arrangement, view, units, editor aids, fonts, delete
//   KXPrintCommands.cpp    printers, copies, print, preview, saved filter
//   KXComponentEvents.cpp  selection, pointer, right click, undo state, status bar
#pragma once

#include "core/KXFormat.h"
#include "core/KXTypes.h"
#include "ribbon/KXRibbon.h"
#include "ribbon/KXStatusBar.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QAction;
class QPainter;

namespace kx {

class TDM;
class TKXElement;

namespace designer {
class TKXEditor;
class TKXInspector;
class TKXLab;
} // namespace designer

// One item of the font box: the font catalogue's identifier (DEF_FONTS.ID_FONT).
struct TFontID {
    int32_t ID = 0;
};

// What the commands act on; owned by the window.
struct TKXCommandTargets {
    designer::TKXEditor *Editor = nullptr;
    designer::TKXInspector *Inspector = nullptr; // may be null
    designer::TKXLab *Label = nullptr;
    TDM *DataModule = nullptr; // null: the program runs without data
    QWidget *Window = nullptr; // parent of the dialogs
};

// The texts the commands show that no language key gives; those a language file gives (no
// filter, the delete question, the table tool without a linked table) are the message
// strings (Msgs(), settings/KXMessages.h).
struct TKXCommandTexts {
    QString NoDatabase = QStringLiteral("The program options need the label-data database, which could not be opened.");
    QString NoDataDatabase = QStringLiteral("The data commands need the label-data database, which could not be opened.");
    QString NoPrinter = QStringLiteral("No printer is installed. Add a printer to the system to print or preview.");
    QString FilterGone = QStringLiteral("The saved filter \"%1\" no longer exists; nothing was printed.");
    QString NoDatabaseForData = QStringLiteral("Defining data needs the label-data database, which could not be opened.");
    QString FilterOtherTable =
        QStringLiteral("The saved filter \"%1\" belongs to another table; it was removed and nothing was printed.");
};

class TKXMainCommands : public QObject {
public:
    TKXMainCommands(TKXRibbon &Ribbon, TKXStatusBar &StatBar, const TKXCommandTargets &Targets,
                    QObject *Parent = nullptr);
    ~TKXMainCommands() override;
    TKXMainCommands(const TKXMainCommands &) = delete;
    TKXMainCommands &operator=(const TKXMainCommands &) = delete;

    // --- Lifecycle -------------------------------------------------------------------------
    // The window's start: the printer entries, the font and size boxes, the toggles, zoom
    // and units from the editor, the label and the settings, the enabled states, no filter,
    // the status bar. Errors of the font catalogue go to the user; the rest goes on.
    void Start();
    // Another label is on the editor (new, opened, a recent item, the command line): no saved
    // filter, sizes and units of its units, enabled states, status bar.
    void LabelReplaced();
    // The options dialog changed the offered fonts.
    void FontsChanged() { LoadFontList(); }
    // A language was applied: the texts the commands put on the ribbon and the status bar
    // (the zoom button's step, the no-filter name) in the new words.
    void LanguageChanged();

    TKXCommandTexts Texts;

    // --- Insert tools and editor aids -------------------------------------------------------
    QAction *Cur_Action = nullptr; // the insert-tool action that is current
    QAction *Old_Action = nullptr; // ... and the one before it
    void SyncToolActions();
    void KXEditorChangeDrawTool(TObject *Sender, TKXDrawTool OldDrawTool, TKXDrawTool NewDrawTool);
    void SyncEditorActions();
    void SyncZoomCaption();
    void SyncFontActions();
    void SyncUnitsActions();
    // The draw tool of an insert-tool action (by its name); false for another action.
    static bool ToolOfAction(const QString &Name, TKXDrawTool &Tool);
    // The zoom of a zoom action (Zoom50 .. ZoomFitAll).
    static bool ZoomOfAction(const QString &Name, TKXZoom &Zoom);

    void EditDeleteExecute();
    void SelUnitsExecute();

    // --- Font of new texts -------------------------------------------------------------------
    bool ReadingFonts = false; // the font or size box is being refilled
    void LoadFontList();
    void ClearFontList();
    void FillFontSizes();
    void ApplyFontToSelection();
    void RCFontsChange();
    void RCSizesChange();
    void FontColorExecute();
    void KXEditorBeforeInsert(TObject *Sender, TKXElement *Element);
    void KXLabGetFontListEvent(TObject *Sender, TStringList &List);
    TFontID FontIDOf(int Item) const;
    TColor FontColor() const { return FFontColor; }
    // The sizes the box offers for Units, in order.
    static std::vector<double> FontSizeSteps(TKXUnits Units);

    // --- Printing ------------------------------------------------------------------------------
    int32_t FCurFilter = 0;  // DEF_FILTROS_CAB.ID_FILTRO of the saved filter; 0: none
    QString FCurFilterName;  // its name, or the no-filter text
    // The system's printer queues (tests may give others).
    std::function<QStringList()> PrinterNames;
    // The filter chooser: given the table (DEF_TABLES.ID_TABLE) and the current filter, answers
    // true with the chosen one. Set with the data commands when the database is open (tests
    // put their own); without the database no label is bound to a table, so the filter
    // command has nothing to choose from.
    std::function<bool(int32_t TableId, int32_t &FilterId)> FilterChooser;

    void LoadPrinterActions();
    void SelImpresoraExecute(QAction *Sender);
    void SelPrinterExecute();
    void RSECopiesChange();
    void PrintExecute();
    void PreviewExecute();
    void SelFiltroExecute();

    // --- Data (KXDataCommands.cpp) --------------------------------------------------------------
    // The define-data window; when it changed the definitions, the catalogue is loaded again
    // into the label; then the tables open.
    void DataDefExecute();
    // The chooser's OK: filter Id (0 or less: none) for the following runs, printed to the
    // end of the data. The same filter again changes nothing.
    void SelectFilter(int32_t Id);
    // No saved filter.
    void ResetFilter() { SetCurFilter(0, QString()); }
    // Filter Id (0 or less: none) named Name for the following runs, as it stands.
    void SetCurFilter(int32_t Id, const QString &Name);
    // Apply: the saved filter on the label's dataset (none: the dataset unfiltered); else the
    // dataset unfiltered. A filter that is gone, belongs to another table or does not build
    // raises EKxError and leaves the dataset unfiltered.
    void ApplyCurrentFilter(bool Apply);
    // Before a print or preview, with the filter applied: EKxError naming the label's data
    // file when the label links one that could not be read, and saying that there is no
    // record when the bound dataset (through the filter) holds none. Nothing is printed then.
    void CheckRunData();
    // The printer entries, in the system's order.
    std::vector<QAction *> PrinterActions() const { return FPrinterActions; }
    // A copy, restore or compaction of the database under way. While one waits for the file
    // the window's events run, so a close request can arrive: the window keeps it until
    // OnDatabaseWorkEnded, run when the last of them has ended.
    bool DatabaseWorkRunning() const { return FDatabaseWork > 0; }
    std::function<void()> OnDatabaseWorkEnded;

    // --- Component events and the status bar -------------------------------------------------
    void KXEditorSelectChange(TObject *Sender);
    void KXEditorLabelMouseMove(TObject *Sender, int32_t X, int32_t Y, long double XValue, long double YValue);
    void KXEditorRightMouse(TObject *Sender, bool Select, int32_t X, int32_t Y, int32_t PosX, int32_t PosY);
    // The step and range of the inspector's number editor for some properties.
    static void KXInspectorFloatEdit(TObject *Sender, const AnsiString &PropertyName, long double &Increment,
                                     long double &MinValue, long double &MaxValue);
    void KXLabUndoRedoEvent(TObject *Sender, bool UndoEmpty, bool RedoEmpty);
    void UpdateStatusBar();
    void StatBarDrawPanel(QPainter &Painter, const QRect &Rect);
    void StatBarMouseDown(int Panel);
    // "12.50 x 3.00 mm": a size or a position in Units, with Locale's separators.
    static QString SizeText(long double X, long double Y, TKXUnits Units, const QLocale &Locale = QLocale());
    // The separators of Locale for the number formatter.
    static TKXFormatSettings FormatSettingsOf(const QLocale &Locale);

private:
    QAction *A(const char *Name) const;
    void Connect(const char *Name, std::function<void()> Command);
    void ConnectActions();
    // The data commands and the filter chooser.
    void ConnectDataCommands();
    // Runs Work as database work (DatabaseWorkRunning).
    void RunDatabaseWork(const std::function<void()> &Work);
    void HookEvents();
    void ToolExecute(QAction *Action, TKXDrawTool Tool);
    void ZoomExecute(QAction *Action, TKXZoom Zoom);
    void UnitsExecute(TKXUnits Units);
    void ConfExecute(int Page);
    void UpdateFontColorPicture();
    // The chosen printer's name in the system's list; empty when none is chosen. EKxError
    // when the system has no printer at all.
    QString PrinterForRun() const;
    void MarkPrinter(int Index);
    // DEF_FILTROS_CAB of a filter: its table and name; false when there is none.
    bool ReadFilterHead(int32_t Id, int32_t &TableId, QString &Name) const;
    // DEF_TABLES.ID_TABLE of the label's dataset; 0 when it is not a database table.
    int32_t LabelTableId() const;

    TKXRibbon &FRibbon;
    TKXStatusBar &FStatBar;
    QPointer<QWidget> FEditorWidget;    // the editor, while it lives
    QPointer<QWidget> FInspectorWidget; // the inspector, while it lives
    designer::TKXEditor *FEditor;
    designer::TKXInspector *FInspector;
    designer::TKXLab *FLabel;
    TDM *FDM;
    QWidget *FWindow;
    TColor FFontColor = 0;
    TKXUnits FSizeUnits = TKXUnits::unMM; // the units the size box was filled for
    std::vector<QAction *> FPrinterActions;
    QActionGroup *FPrinterGroup = nullptr;
    int FDatabaseWork = 0; // database commands under way
};

} // namespace kx
