#include "window/KXMainWindow.h"

#include "component/KXLab.h"
#include "core/KXError.h"
#include "catalogue/KXLabelDefsFile.h"
#include "core/KXIniFile.h"
#include "data/KXDataModule.h"
#include "data/KXDatabaseCopy.h"
#include "document/KXSetup.h"
#include "editor/KXEditor.h"
#include "inspector/KXInspectorComponent.h"
#include "platform/KXPrinterPort.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"
#include "prompts/KXPromptsUIServices.h"
#include "ribbon/KXActionList.h"
#include "ribbon/KXMainCommands.h"
#include "ribbon/KXRibbon.h"
#include "ribbon/KXStatusBar.h"
#include "settings/KXDataRoot.h"
#include "settings/KXFileType.h"
#include "settings/KXHelp.h"
#include "settings/KXLanguage.h"
#include "settings/KXMessages.h"
#include "windows/tour/KXHelpTour.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace kx {

namespace {

const QString AppTitle = QStringLiteral("ZANTOR WIN");

QString WithSlash(const QString &Folder) { return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/'); }

} // namespace

QString TFMain::FillMsg(const QString &Text, const QString &Value) { return kx::FillMsg(Text, Value); }

// ---------------------------------------------------------------------------------------
// Lifecycle

TFMain::TFMain(TDM *DM, const TKXStartOptions &Start, QWidget *Parent)
    : QMainWindow(Parent), FDM(DM), FUIServices(std::make_unique<TKXPromptsUIServices>()),
      FLab(std::make_unique<designer::TKXLab>())
{
    FLab->SetUIServices(FUIServices.get());
    setObjectName(QStringLiteral("FMain"));
    BuildLayout();
    BuildCommands();
    BuildFileCommands();
    BuildExtFileCommands();
    BuildRibbon();
    BuildHelpCommands();
    FShowTour = Start.ShowTour;
    FormCreate(Start);
}

TFMain::~TFMain()
{
    // The tour takes its element off the label while the label and the editor are there.
    delete FTour.data();
    // Settings of a window destroyed without being closed (a test, the end of main) are
    // written too; nobody can be asked anything any more.
    if (!FSettingsWritten) {
        try {
            CollectWindowSettings();
            if (FHasDataRoot)
                SaveProgramIni(SettingsFile(), Opcions(), FWindow, &FSettingsRead);
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
        FSettingsWritten = true;
    }
    // The commands take their handlers off the editor and the label; the editor goes before
    // the label it shows; the inspector forgets it first.
    FCommands.reset();
    FEditor->SetInspector(nullptr);
    delete FEditor;
    FEditor = nullptr;
}

void TFMain::BuildLayout()
{
    FLab->NewLabel();
    FLab->SetMarkEmptyImage(false);
    FLab->Measure()->SetLabelName(QStringLiteral("My Label"));
    FLab->SetModified(false);

    // The inspector panel on the left, the editor filling the rest; the splitter gives the
    // growth of the window to the editor.
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    FSplitter->setChildrenCollapsible(false);
    FPanInspector = new QWidget(FSplitter);
    FPanInspector->setObjectName(QStringLiteral("PanInspector"));
    FPanInspector->setMinimumWidth(160);
    auto *panLayout = new QVBoxLayout(FPanInspector);
    panLayout->setContentsMargins(0, 0, 0, 0);
    FInspector = new designer::TKXInspector(FPanInspector);
    FInspector->setObjectName(QStringLiteral("KXInspector"));
    panLayout->addWidget(FInspector);
    // The editor with the ribbon's column of buttons at its right (BuildRibbon adds it).
    FPanEditor = new QWidget(FSplitter);
    FPanEditor->setObjectName(QStringLiteral("PanEditor"));
    auto *editorLayout = new QHBoxLayout(FPanEditor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    FEditor = new designer::TKXEditor(FPanEditor);
    FEditor->setObjectName(QStringLiteral("KXEditor"));
    editorLayout->addWidget(FEditor, 1);
    FSplitter->addWidget(FPanInspector);
    FSplitter->addWidget(FPanEditor);
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);

    FInspector->SetInspectMode(TKXInspectMode::imClick);
    // Captions of the program's own language when no language file is there.
    FInspector->SetLanguage(TKXLanguage::kxSpanish);
    FInspector->SetDropDownOnSelect(true);
    FInspector->SetNamesColor(Qt::black);
    FInspector->SetValuesColor(ToQColor(8404992));
    FInspector->AddExcludePropety(QStringLiteral("ID"));
    FInspector->AddExcludePropety(QStringLiteral("Margin"));
    FInspector->AddExcludePropety(QStringLiteral("EleAlign"));

    FEditor->SetZantor(FLab.get());
    // Red: the library's light grey grid is all but invisible on a white label.
    FEditor->GridSettings().SetColor(clRed);
    FEditor->GridSettings().SetIncX(10);
    FEditor->GridSettings().SetIncY(10);
    FEditor->RulerSettings().SetSize(22);
    FEditor->RulerSettings().SetStyle(TKXRulerStyle::rsStyle02);
    FEditor->InsertImage().SetWidthMM(50);
    FEditor->InsertImage().SetHeightMM(50);
    // The window's button face, as the rest of the window.
    const TColor face = FromQColor(palette().color(QPalette::Button));
    FEditor->SetColor(face);
    FInspector->SetColor(ToQColor(face));
}

void TFMain::BuildCommands()
{
    // Every command of the window is an action of the list, named as the program names it.
    FActions = new TKXActionList(this);
    FActions->setObjectName(QStringLiteral("Actions"));
    auto command = [this](const char *Name, std::function<void()> Run) {
        QAction *action = FActions->Action(QString::fromLatin1(Name));
        ConnectCommand(action, std::move(Run));
        return action;
    };
    command("FileSave", [this] { FileSaveExecute(); })->setShortcut(QKeySequence::Save);
    command("FileSaveAs", [this] { FileSaveAsExecute(); });
    command("ProgramSalir", [this] { ProgramSalirExecute(); });
    addAction(Action(QStringLiteral("FileSave")));

    // The Delete key deletes elements only while the focus is in the editor: in an edit of
    // the inspector (or anywhere else) it is the edit's own key.
    auto *del = new QShortcut(QKeySequence(Qt::Key_Delete), FEditor);
    del->setObjectName(QStringLiteral("EditDeleteKey"));
    del->setContext(Qt::WidgetWithChildrenShortcut);
    connect(del, &QShortcut::activated, this, [this] { RunCommand([this] { EditDeleteExecute(); }); });

    FRecentMenu = new QMenu(QStringLiteral("Recent Labels"), this);
    FRecentMenu->setObjectName(QStringLiteral("RecentItems"));
    FRecentMenu->setToolTipsVisible(true);
}

// The ribbon above the editor, its column of buttons at the editor's right, the status bar
// below both; the commands behind them.
void TFMain::BuildRibbon()
{
    FRibbon = new TKXRibbon(*FActions, this);
    FRibbon->SetRecentMenu(FRecentMenu);
    setMenuWidget(FRibbon);
    FPanEditor->layout()->addWidget(FRibbon->RightColumn());
    FRibbon->RightColumn()->show();

    auto *centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("Centre"));
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(FSplitter, 1);
    FStatBar = new TKXStatusBar(centre);
    column->addWidget(FStatBar);
    setCentralWidget(centre);

    TKXCommandTargets targets;
    targets.Editor = FEditor;
    targets.Inspector = FInspector;
    targets.Label = FLab.get();
    targets.DataModule = FDM;
    targets.Window = this;
    FCommands = std::make_unique<TKXMainCommands>(*FRibbon, *FStatBar, targets);
    // A close that arrived during a database copy, restore or compaction, once it has ended.
    FCommands->OnDatabaseWorkEnded = [this] {
        if (!FCloseDeferred)
            return;
        FCloseDeferred = false;
        QTimer::singleShot(0, this, [this] { close(); });
    };

    // The application menu's Language entry lists the language files; the status bar's
    // second panel names the one in use ("english" until an entry matches).
    FRibbon->LanguageMenu()->setToolTipsVisible(true);
    FLanguages = std::make_unique<TKXLanguageMenu>(FRibbon->LanguageMenu());
    FLanguages->OnLanguageName = [this](const QString &Name) {
        FLanguageName = Name;
        FStatBar->SetPanelText(1, Name);
    };
    FLanguages->OnApplyLanguage = [this] { ApplyLanguage(); };
    FStatBar->SetPanelText(1, FLanguageName);
}

void TFMain::FormCreate(const TKXStartOptions &Start)
{
    TOpcions &o = Opcions();
    o = TOpcions();
    SetFolders(Start.ProgramFolder);

    FLab->SetImagesDir(o.PathImages);
    if (FDM)
        FLab->SetDataMod(FDM);
    FWindow.MRU = QStringList();
    FWindow.MRUOpened = QStringList();
    while (FWindow.MRU.size() < MRUCount)
        FWindow.MRU << QString();

    LoadOptions();
    // What backups killed before they were whole left in the backup folders.
    if (FHasDataRoot) {
        RemoveStalePartialCopies(o.UserBackupData, o.DataFile);
        if (QFileInfo(o.PathBackupData) != QFileInfo(o.UserBackupData))
            RemoveStalePartialCopies(o.PathBackupData, o.DataFile);
    }
    FLanguages->RebuildLanguageActions();
    ApplyLanguage();
    FEditor->SetInspector(FInspector);

    // Without the database the program goes on without data (the data module says why).
    if (FDM)
        RunCommand([this] { FDM->OpenData(*FLab); });
    if (FHasDataRoot) {
        FLab->SetLabelDefs(o.PathData + QStringLiteral("labels.dls"));
        // What a write of the label-stock list cut short left beside it, as for program.ini.
        designer::TKXLabelDefsFile::RemoveStaleTemporaries(FLab->LabelDefs());
    }
    // Printers, fonts and sizes, the ribbon's toggles, zoom and units, no filter, the status bar.
    FCommands->Start();

    SetCaptionUntitled();
    OpenCommandLineLabel(Start.Arguments);
    FLab->SetModified(false);
}

void TFMain::SetFolders(const QString &ProgramFolder)
{
    TOpcions &o = Opcions();
    o.PathProgram = WithSlash(QDir::cleanPath(ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                      : QDir(ProgramFolder).absolutePath()));
    o.PathLanguages = o.PathProgram + QStringLiteral("Languages/");
    // Every data folder lies below the absolute data root; without one (no home folder, a
    // folder that cannot be made) the program runs without settings and data.
    try {
        const QString root = EnsureDataFolders();
        o.PathImages = WithSlash(root + QLatin1Char('/') + DataImages);
        o.PathLabels = WithSlash(root + QLatin1Char('/') + DataLabels);
        o.PathTemplates = WithSlash(root + QLatin1Char('/') + DataTemplates);
        o.PathData = WithSlash(root + QLatin1Char('/') + DataData);
        o.PathBackupData = root + QLatin1Char('/') + DataBackup;
        o.UserBackupData = o.PathBackupData;
        FHasDataRoot = true;
    } catch (const EKxError &e) {
        FHasDataRoot = false;
        Prompts().ShowError(QString::fromStdString(e.what()));
    }
}

QString TFMain::SettingsFile() const
{
    return FHasDataRoot ? Opcions().PathData + Opcions().OpcionesFile : QString();
}

void TFMain::LoadOptions()
{
    TKXSettingsLimits limits;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        limits.Screen = screen->availableGeometry().size();
    limits.Printers = TKXPrinterPort::PrinterNames();

    TKXIniFile ini;
    if (FHasDataRoot) {
        try {
            const std::string file = QFile::encodeName(SettingsFile()).toStdString();
            // What a save cut short by a kill or a crash left beside the file.
            TKXIniFile::RemoveStaleTemporaries(file, StaleTemporaryAge);
            ini.Load(file);
        } catch (const EKxError &e) {
            // Defaults for this run; the file is left alone at the end too (see FormDestroy).
            Prompts().ShowError(QString::fromStdString(e.what()));
            FHasDataRoot = false;
        }
    }
    ReadProgramIni(ini, limits, Opcions(), FWindow);
    // The close writes back only what this run changed.
    FSettingsRead = {Opcions(), FWindow};
    FFirstStart = !ini.ValueExists("options", "FormWidth");

    RefreshRecentItems();
    FEditor->RulerSettings().SetShowSize(FWindow.ShowObjectSize);
    FEditor->RulerSettings().SetSizeColor(FWindow.ShowObjectColor);

    // The file type once per installation: "regext" is recorded only when both files of the
    // registration were written; otherwise the next start tries again.
    if (FHasDataRoot && !FWindow.RegExt) {
        try {
            RegisterLabelFileType(QCoreApplication::applicationFilePath());
            ini.WriteBool("options", "regext", true);
            ini.UpdateFile();
            FWindow.RegExt = true;
        } catch (const EKxError &e) {
            qWarning("The label file type is not registered: %s", e.what());
        }
    }

    FSplitter->setSizes({FWindow.InspectWidth, std::max(FWindow.FormWidth - FWindow.InspectWidth, 200)});
    resize(FWindow.FormWidth, FWindow.FormHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// ---------------------------------------------------------------------------------------
// Languages

void TFMain::ApplyLanguage()
{
    kx::ApplyLanguage({this, FLab.get(), FInspector});
    const TKXMessages &m = Msgs();
    MsgSaveChanges = m.KXMsavechange;
    MsgOverwrite = m.KXMoverwrite;
    MsgFileDontExists = m.KXEfiledontexists;
    MsgLabelName = m.KXTLabelName;
    FRecentMenu->setTitle(m.KXTRecentDocuments);
    FCommands->LanguageChanged();
    // The untitled name and the ribbon's document name.
    SetUntitledText(m.KXTfountitled);
    if (!FUntitled)
        SetCaptionFileName(FFileName);
}

QMenu *TFMain::LanguageMenu() const { return FRibbon->LanguageMenu(); }

QString TFMain::HelpFile() const { return Opcions().PathProgram + QStringLiteral("Help/") + Msgs().HelpFile; }

void TFMain::OpenCommandLineLabel(const QStringList &Arguments)
{
    if (Arguments.isEmpty())
        return;
    const QFileInfo info(Arguments.constFirst());
    if (!info.isFile())
        return;
    // Stored absolute: the recent list must still find it from another folder.
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    try {
        FReadingFile = path;
        FLab->LoadLabel(path, false);
        FReadingFile.clear();
        SetCaptionFileName(path);
        AddToMRU(path);
        RefreshRecentItems();
        LabelReplaced();
    } catch (const std::exception &e) {
        FReadingFile.clear();
        // The start goes on with an untitled label, never over the damaged file's name.
        Prompts().ShowError(FillMsg(MsgBadLabel, path) + QLatin1Char('\n') + QString::fromStdString(e.what()));
        FLab->SetModified(false);
        SetCaptionUntitled();
    }
}

void TFMain::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    if (FShown)
        return;
    FShown = true;
    if (FFirstStart)
        FitFirstWindow();
    // The split needs the inspector's real width, which it has only now.
    FInspector->SetSplitPos(FWindow.InspectSplit);
    // The first showing is the first activation, also where no window manager hands the
    // window the focus.
    FormActivate();
}

void TFMain::FitFirstWindow()
{
    auto *insert = qobject_cast<QScrollArea *>(FRibbon->Page(QStringLiteral("RInsert")));
    const QScreen *screen = this->screen();
    if (!insert || !insert->widget() || !screen)
        return;
    // The page's groups never shrink: the window grows by what its viewport lacks.
    const int lack = insert->widget()->minimumSizeHint().width() - insert->viewport()->width();
    if (lack <= 0)
        return;
    // A screen too narrow gives its whole width (the page then scrolls, as in any narrow
    // window); the width is stored at the close like any other.
    const QRect available = screen->availableGeometry();
    const int frame = std::max(0, frameGeometry().width() - width());
    QRect bounds(QPoint(), QSize(std::min(width() + lack, available.width() - frame), height()));
    bounds.moveCenter(available.center());
    setGeometry(bounds);
}

void TFMain::CollectWindowSettings()
{
    FWindow.ShowObjectSize = FEditor->RulerSettings().ShowSize();
    FWindow.ShowObjectColor = FEditor->RulerSettings().SizeColor();
    if (!FShown)
        return; // sizes as read: nothing has laid them out
    const QSize size = isMaximized() || isFullScreen() ? normalGeometry().size() : this->size();
    FWindow.FormWidth = size.width();
    FWindow.FormHeight = size.height();
    FWindow.InspectWidth = FPanInspector->width();
    FWindow.InspectSplit = FInspector->SplitPos();
}

void TFMain::FormDestroy()
{
    if (FSettingsWritten)
        return;
    FSettingsWritten = true;
    CollectWindowSettings();
    if (!FHasDataRoot)
        return;
    RunCommand([this] { SaveProgramIni(SettingsFile(), Opcions(), FWindow, &FSettingsRead); });
}

bool TFMain::FormCloseQuery()
{
    // RunCommand: the person's Cancel ends silently, a failing save is shown; either way the
    // window stays open.
    return RunCommand([this] { AskSaveChanges(); });
}

void TFMain::closeEvent(QCloseEvent *Event)
{
    // A database copy, restore or compaction lets the window's events run while it waits for
    // the file; closing then would write the settings and end the program under the command
    // (and the data module with it). The close waits until the command has ended.
    if (FCommands && FCommands->DatabaseWorkRunning()) {
        FCloseDeferred = true;
        Event->ignore();
        return;
    }
    // The tour goes first: its demonstration element must not reach the save question.
    if (FTour)
        FTour->close();
    if (!FormCloseQuery()) {
        Event->ignore();
        return;
    }
    FormDestroy();
    Event->accept();
}

QAction *TFMain::Action(const QString &Name) const
{
    if (QAction *a = FActions ? FActions->Find(Name) : nullptr)
        return a;
    return findChild<QAction *>(Name, Qt::FindDirectChildrenOnly);
}

// ---------------------------------------------------------------------------------------
// Recent files

void TFMain::AddToMRU(const QString &FileName)
{
    AddRecent(FWindow, QFileInfo(FileName).absoluteFilePath());
}

void TFMain::RefreshRecentItems()
{
    FRecentMenu->clear();
    QStringList shown;
    for (const QString &path : FWindow.MRU) {
        if (path.isEmpty())
            continue;
        const QString name = QFileInfo(path).fileName();
        // Of two files with one name the newer one is listed.
        if (shown.contains(name))
            continue;
        shown << name;
        QAction *item = FRecentMenu->addAction(name);
        item->setToolTip(path);
        item->setStatusTip(path);
        item->setData(path);
    }
    FRecentMenu->setEnabled(!shown.isEmpty());
}

// ---------------------------------------------------------------------------------------
// The current label file

void TFMain::SetCaptionFileName(const QString &Path)
{
    FFileName = Path;
    FUntitled = false;
    setWindowTitle(QStringLiteral("%1 - %2").arg(AppTitle, QFileInfo(Path).fileName()));
    FRibbon->SetDocumentName(Msgs().KXTlabel + QStringLiteral(" - ") + QFileInfo(Path).fileName());
}

void TFMain::SetCaptionUntitled()
{
    FFileName.clear();
    FUntitled = true;
    setWindowTitle(QStringLiteral("%1 - %2").arg(AppTitle, FUntitledText));
    FRibbon->SetDocumentName(Msgs().KXTlabel + QStringLiteral(" - ") + FUntitledText);
}

void TFMain::SetUntitledText(const QString &Value)
{
    FUntitledText = Value;
    if (FUntitled)
        SetCaptionUntitled();
}

void TFMain::AskSaveChanges()
{
    if (!FLab->Modified())
        return;
    const QString name = FUntitled ? FUntitledText : FFileName;
    switch (ShowMsg(FillMsg(MsgSaveChanges, name), TKXMsgIcon::Question, mbYesNoCancel)) {
    case idYes:
        // A Save As given up after Yes stops the command: the label would be lost otherwise.
        if (!FileSaveExecute())
            throw EKxAbort();
        break;
    case idNo:
        break;
    default:
        throw EKxAbort();
    }
}

bool TFMain::FileSaveExecute()
{
    if (FUntitled)
        return FileSaveAsExecute();
    FLab->SaveLabel(FFileName);
    return true;
}

bool TFMain::FileSaveAsExecute()
{
    int filter = 1;
    QString path = FUntitled ? Opcions().PathLabels : FFileName;
    if (!Prompts().SaveFileNoConfirm(QStringLiteral("Save As"), {{QStringLiteral("Label file"), QStringLiteral("*.eti")}},
                                     filter, path) ||
        path.isEmpty())
        return false;
    path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo::exists(path) &&
        ShowMsg(FillMsg(MsgOverwrite, path), TKXMsgIcon::Question, mbYesNoCancel) != idYes)
        return false;
    FLab->SaveLabel(path);
    SetCaptionFileName(path);
    AddToMRU(path);
    RefreshRecentItems();
    return true;
}

void TFMain::ProgramSalirExecute() { close(); }

// ---------------------------------------------------------------------------------------
// Editing

void TFMain::EditDeleteExecute() { FCommands->EditDeleteExecute(); }

} // namespace kx
