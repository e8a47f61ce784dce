// The program's main window: the design editor, the property inspector and the label
// document wired together, the settings and folders at start and at the end, the recent
// files, and the label's save path (the save question, Save, Save As, the caption).
//
// Start (constructor): the data root and its folders, program.ini, the Language menu and the
// stored language (captions, messages, the label's dialogs and the inspector), the database,
// then a label named on the command line.
// Close: a modified label is offered for saving (Cancel keeps the window open; a save that
// fails is shown and the window stays), then program.ini is written once.
//
// Commands are QActions named as the program names them ("FileSave", "FileSaveAs",
// "ProgramSalir", "EditDelete", "Preview", "Print"), found with Action(). Until the ribbon
// takes them, a plain tool strip shows them with the drawing tools and the zoom.
#pragma once

#include "settings/KXOpcions.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QSplitter;

namespace kx {

class TDM;

namespace designer {
class TKXEditor;
class TKXInspector;
class TKXLab;
} // namespace designer
class TKXLanguageMenu;

// How the program was started.
struct TKXStartOptions {
    QStringList Arguments;  // the command line after the program's name
    QString ProgramFolder;  // the executable's folder (Languages/ is below it); empty: Qt's answer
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
    // The "Language" menu (objectName "Language"): one entry per language file, for the
    // ribbon's application menu to host.
    QMenu *LanguageMenu() const { return FLanguageMenu; }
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

    // --- Editing ---------------------------------------------------------------------------
    // Deletes the selected elements after a question; nothing without a selection. The
    // Delete key runs it only while the focus is in the editor.
    void EditDeleteExecute();

    // --- Texts (the language replaces them) ------------------------------------------------
    QString MsgSaveChanges = QStringLiteral("Save changes to %s ?");
    QString MsgOverwrite = QStringLiteral("Overwrite %s ?");
    QString MsgDeleteSelection = QStringLiteral("DELETE SELECTED ELEMENTS?");
    QString MsgBadLabel = QStringLiteral("The label file could not be read: %s");

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void FormCreate(const TKXStartOptions &Start);
    bool FormCloseQuery();
    void SetFolders(const QString &ProgramFolder);
    void LoadOptions();
    void OpenCommandLineLabel(const QStringList &Arguments);
    void BuildLayout();
    void BuildCommands();
    void BuildToolStrip();
    void CollectWindowSettings();

    TDM *FDM;
    std::unique_ptr<designer::TKXLab> FLab;
    designer::TKXEditor *FEditor = nullptr;       // children, owned by the widget tree
    designer::TKXInspector *FInspector = nullptr;
    QWidget *FPanInspector = nullptr;
    QSplitter *FSplitter = nullptr;
    QMenu *FRecentMenu = nullptr;
    QMenu *FLanguageMenu = nullptr;
    std::unique_ptr<TKXLanguageMenu> FLanguages;
    QString FLanguageName = QStringLiteral("english");

    TKXWindowSettings FWindow;   // as read from program.ini, and as written back
    QString FFileName;
    bool FUntitled = true;
    QString FUntitledText = QStringLiteral("Untitled.eti");
    bool FHasDataRoot = false;
    bool FShown = false;           // the splitter and the inspector have their real sizes
    bool FSettingsWritten = false;
};

} // namespace kx
