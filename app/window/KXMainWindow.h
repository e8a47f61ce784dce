// The program's main window: the design editor, the property inspector and the label
// document wired together, the settings and folders at start and at the end, the recent
// files, and the label's file commands (the save question, New, Open, Save, Save As, a
// recent file, the templates' entry points, the caption; the commands other than saving are
// in KXFileCommands.cpp).
//
// Start (constructor): the data root and its folders, program.ini, the stale partial copies
// that killed database backups left in the backup folders, the Language menu and the stored
// language (captions, messages, the label's dialogs and the inspector), the database, then a
// label named on the command line.
// Close: a modified label is offered for saving (Cancel keeps the window open; a save that
// fails is shown and the window stays), then program.ini is written once. A close that comes
// while a database copy, restore or compaction runs waits until it has ended.
//
// Commands are QActions named as the program names them ("FileNew", "FileOpen", "FileSave",
// "FileSaveAs", "ProgramSalir", "EditDelete", "Preview", "Print" ...), found with Action().
// The ribbon shows them above the editor, the right-hand column beside it, the status bar
// below; the ribbon's commands (TKXMainCommands) run the design, print and status parts.
#pragma once

#include "settings/KXOpcions.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSplitter;

namespace kx {

class TDM;

class TFHelp;
class TKXHelpKeys;
class TKXActionList;
class TKXMainCommands;
class TKXPromptsUIServices;
class TKXRibbon;
class TKXStatusBar;

namespace designer {
class TKXEditor;
class TKXInspector;
class TKXLab;
class TKXOpenDialog;
} // namespace designer
class TKXLanguageMenu;

// How the program was started.
struct TKXStartOptions {
    QStringList Arguments;  // the command line after the program's name
    QString ProgramFolder;  // the executable's folder (Languages/ and Help/ are below it); empty: Qt's answer
    // The guided tour at each activation of the window while the option ShowInfoHelp is on
    // (the program sets it; a window made for another purpose, such as a test of another
    // command, starts without the tour).
    bool ShowTour = false;
};

class TFMain : public QMainWindow {
public:
    // --- Lifecycle -------------------------------------------------------------------------
    // DM (not owned, may be null: the program then runs without data) must outlive the
    // window. Messages of the start (no data root, no database, a damaged label) go
    // through Prompts().
    explicit TFMain(TDM *DM, const TKXStartOptions &Start = {}, QWidget *Parent = nullptr);
    ~TFMain() override;

    // Writes program.ini (once; later calls do nothing). The close does it after the save
    // question; the destructor when the window was never closed. A failure is shown.
    void FormDestroy();
    bool SettingsWritten() const { return FSettingsWritten; }
    // A temporary file of a program.ini save older than this, found at the start, was left by
    // a save that never ended (a save takes milliseconds) and is removed.
    static constexpr std::chrono::seconds StaleTemporaryAge{60};

    // --- Parts -----------------------------------------------------------------------------
    designer::TKXEditor &KXEditor() const { return *FEditor; }
    designer::TKXInspector &KXInspector() const { return *FInspector; }
    designer::TKXLab &KXLab() const { return *FLab; }
    TDM *DM() const { return FDM; }
    // The settings record (the process's one: Opcions()).
    TOpcions &Options() const { return Opcions(); }
    // The panel holding the inspector, left of the editor; its width is stored.
    QWidget *PanInspector() const { return FPanInspector; }
    // The command named Name (objectName); null when there is none.
    QAction *Action(const QString &Name) const;
    TKXRibbon &Ribbon() const { return *FRibbon; }
    TKXStatusBar &StatBar() const { return *FStatBar; }
    TKXMainCommands &Commands() const { return *FCommands; }
    // The file program.ini (empty without a data root).
    QString SettingsFile() const;

    // --- Recent files ----------------------------------------------------------------------
    // MRUCount entries, index 0 the newest, "" a free slot; clean absolute paths.
    const QStringList &MRUList() const { return FWindow.MRU; }
    // Puts the file first (once: an equal entry further down goes), keeping MRUCount.
    void AddToMRU(const QString &FileName);
    // Rebuilds RecentMenu from MRUList: newest first, one action per file name (of two files
    // with the same name in two folders only the newer one), the name as caption, the full
    // path as tip and as the action's data.
    void RefreshRecentItems();
    // The menu of recent files, for the ribbon's application menu to host.
    QMenu *RecentMenu() const { return FRecentMenu; }

    // --- Languages -------------------------------------------------------------------------
    // The sub-menu of the application menu's "Language" entry: one entry per language file.
    QMenu *LanguageMenu() const;
    TKXLanguageMenu &Languages() const { return *FLanguages; }
    // Applies the language in use (Opcions().LanguageFile) to the window's captions and
    // messages, the label's dialogs and the inspector; at start and after a change.
    void ApplyLanguage();
    // The display name of the language in use ("english" until an entry matches).
    const QString &LanguageName() const { return FLanguageName; }
    // The help file the language names, in the program's Help folder.
    QString HelpFile() const;

    // --- The current label file ------------------------------------------------------------
    // The full path of the label file; empty while the label is untitled.
    const QString &FileName() const { return FFileName; }
    bool Untitled() const { return FUntitled; }
    // The label is now the file Path (absolute): caption "ZANTOR WIN - <file name>".
    void SetCaptionFileName(const QString &Path);
    // The label has no file yet: caption "ZANTOR WIN - " + UntitledText.
    void SetCaptionUntitled();
    // The name shown for a label without a file (translated by the language).
    const QString &UntitledText() const { return FUntitledText; }
    void SetUntitledText(const QString &Value);

    // A modified label is offered for saving (Yes, No, Cancel). Cancel, and a Save As that
    // is cancelled after Yes, throw EKxAbort: the command that asked stops. A failing save
    // throws its error.
    void AskSaveChanges();
    // Saves to the label's file, or runs Save As for an untitled label. True when saved,
    // false when the person cancelled.
    bool FileSaveExecute();
    // Asks for a file (starting in the labels folder), asks before replacing an existing
    // one, saves, and makes it the label's file and the newest recent file. True when saved.
    bool FileSaveAsExecute();
    // Closes the window (with the save question).
    void ProgramSalirExecute();

    // After the save question: an empty label (no elements, counters, undo steps or external
    // file; the sheet kept), named MsgLabelName, untitled and unmodified.
    void FileNewExecute();
    // After the save question, the open dialog in the labels folder; the chosen file becomes
    // the label and the newest recent file. A file that cannot be read is shown and leaves
    // the label, its file name and its datasets as they were.
    void FileOpenExecute();
    // A recent file (the full path its menu entry carries) becomes the label, after the save
    // question; the recent list keeps its order. A file no longer there is said so and
    // nothing changes.
    void RibbonRecentItemClick(const QString &FileName);
    // For the templates window, which runs them as commands (RunCommand). A label from the
    // template FileName, saved at once as LabelName + ".eti" in the labels folder and made
    // the label's file, after the save question and, when that file exists, the overwrite
    // question. False when the person cancelled; EKxError for a name with a separator or
    // "..", a template that cannot be read (the label stays) or a save that fails (the label
    // then is the template's, untitled and modified).
    bool SetCurrentLabelFromTemplate(const QString &FileName, const QString &LabelName);
    // Saves the label to FileName as a template named LabelName (the overwrite question when
    // the file exists); the label keeps its name, its file and its modified state, also when
    // the save fails (EKxError). False when the person did not want the file replaced.
    bool SetCurrentLabelAsTemplate(const QString &FileName, const QString &LabelName);
    // Removes the label's dataset definitions of external files, and those of the database.
    void LimpiaDatasetExterno();
    void LimpiaDatasetSqlite();
    // The open dialog (made on first use; owned by the window).
    designer::TKXOpenDialog &KXOpenDialog();
    // Run after New, Open, a recent file or a template replaced the label.
    std::function<void()> OnLabelReplaced;

    // --- External data files ---------------------------------------------------------------
    // The "Link file" command: the wizard, then the file opened on the data module's dataset
    // of its kind; only once that succeeded do the label's link fields, its external dataset
    // definition, its repetition field and its binding change. Cancel, or a file that fails
    // to open (said once), leaves the label exactly as it was.
    void ExFileExecute();
    // While a label that links a file is read (the label's read-data event): the file opened
    // again on the dataset of its kind and the label bound to it. Only regular files of at
    // most 2 GiB; a file named by a Windows path, or no longer where the label says, is
    // looked for by its name beside the label file. A file that cannot be opened gives one
    // message ("Error reading file data: <path>") and the label loads without data; its link
    // fields stay, so the next load tries again. Nothing is opened for a preview read.
    void ReadExternalData();
    // Where ReadExternalData looks for a data file the label names by Linked, the label being
    // read from LabelFile (may be empty): Linked when it is a file, else the file of that name
    // in LabelFile's folder when there is one, else Linked as it stands.
    static QString LocateExtFile(const QString &Linked, const QString &LabelFile);

    // --- The saved filter of the print run ---------------------------------------------------
    // The chosen saved filter (0: none) and its name, kept by the ribbon's print commands;
    // back to none whenever the label is replaced, since a filter belongs to its label's table.
    int32_t CurFilter() const;
    const QString &CurFilterName() const;
    void SetCurFilter(int32_t Id, const QString &Name);

    // --- Help, the guided tour, the about box ---------------------------------------------
    // The guided tour over the window (made visible at once; it stays until closed). A tour
    // already open is brought forward.
    void ActShowInfoExecute();
    // The tour while it is open; null otherwise.
    TFHelp *Tour() const;
    // The about box, modally (RunModal).
    void AboutExecute();
    // The video tutorials' page (program.ini "videopage") in the browser; EKxError when no
    // address is configured.
    void LinkYouTubeExecute();
    // The help's table of contents in the browser (settings/KXHelp.h); EKxError naming the
    // page when it is missing.
    void OpenHelpFile();
    // The program's help request (settings/KXHelp.h: HH) on the help file of the language
    // in use. F1 in a control with a help context asks it for that topic.
    bool HH(uint16_t Command, intptr_t Data, bool &CallHelp);

    // --- Editing ---------------------------------------------------------------------------
    // The ribbon's delete command (a question, then the selected elements go; nothing
    // without a selection). The Delete key runs it only while the focus is in the editor.
    void EditDeleteExecute();

    // --- Texts (the language replaces them) ------------------------------------------------
    QString MsgSaveChanges = QStringLiteral("Save changes to %s ?");
    QString MsgOverwrite = QStringLiteral("Overwrite %s ?");
    QString MsgBadLabel = QStringLiteral("The label file could not be read: %s");
    QString MsgFileDontExists = QStringLiteral("Can not find the specified file");
    QString MsgLabelName = QStringLiteral("Label Name");
    QString MsgBadLabelName = QStringLiteral("A label name can not be empty or hold \"/\", \"\\\" or \"..\": %s");
    QString MsgNoLabelsFolder = QStringLiteral("There is no folder for the labels.");

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    void FormCreate(const TKXStartOptions &Start);
    bool FormCloseQuery();
    void SetFolders(const QString &ProgramFolder);
    void LoadOptions();
    void OpenCommandLineLabel(const QStringList &Arguments);
    void BuildLayout();
    void BuildCommands();
    void BuildFileCommands();
    void BuildRibbon();
    void BuildHelpCommands();
    // FormActivate: the tour while ShowInfoHelp is on.
    void FormActivate();
    void CollectWindowSettings();
    // The first window: wide enough for the whole Insert page where the screen allows, else
    // as wide as the screen.
    void FitFirstWindow();
    // Text with its first "%s" replaced by Value.
    static QString FillMsg(const QString &Text, const QString &Value);
    // Reads Path into the label; see FileOpenExecute for a file that cannot be read.
    void LoadLabelFile(const QString &Path);
    void LabelReplaced();
    void CheckLabelName(const QString &LabelName) const;

    TDM *FDM;
    // The label's messages, busy cursor and picture chooser; declared first, it outlives the label.
    std::unique_ptr<TKXPromptsUIServices> FUIServices;
    std::unique_ptr<designer::TKXLab> FLab;
    designer::TKXEditor *FEditor = nullptr;       // children, owned by the widget tree
    designer::TKXInspector *FInspector = nullptr;
    QWidget *FPanInspector = nullptr;
    QSplitter *FSplitter = nullptr;
    QWidget *FPanEditor = nullptr;   // the editor with the right-hand column
    QMenu *FRecentMenu = nullptr;
    TKXActionList *FActions = nullptr; // children, owned by the window
    TKXRibbon *FRibbon = nullptr;
    TKXStatusBar *FStatBar = nullptr;
    std::unique_ptr<TKXMainCommands> FCommands; // goes before the editor and the label
    std::unique_ptr<TKXLanguageMenu> FLanguages; // the entries of the ribbon's Language menu
    QString FLanguageName = QStringLiteral("english");
    designer::TKXOpenDialog *FOpenDialog = nullptr; // made on first use
    QPointer<TFHelp> FTour;                        // the guided tour while it is open
    std::unique_ptr<TKXHelpKeys> FHelpKeys;        // F1 with a help context
    bool FShowTour = false;                        // TKXStartOptions::ShowTour
    bool FTourPending = false;                     // the activation's tour is on its way

    QString FReadingFile;        // the label file being read, for ReadExternalData
    void BuildExtFileCommands();

    TKXWindowSettings FWindow;   // as read from program.ini, and as written back
    TKXSettingsRead FSettingsRead; // the settings as read at the start
    QString FFileName;
    bool FUntitled = true;
    QString FUntitledText = QStringLiteral("Untitled.eti");
    bool FHasDataRoot = false;
    bool FShown = false;           // the splitter and the inspector have their real sizes
    bool FFirstStart = false;      // no window size stored yet: sized to the ribbon when shown
    bool FSettingsWritten = false;
    bool FCloseDeferred = false;   // a close came during database work (closeEvent)
};

} // namespace kx
