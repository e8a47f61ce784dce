// The data commands of the ribbon: defining the tables, fields and filters of the label-data
// database with the filter chooser of the print commands, and the database's backup copy,
// restore and compaction.
#include "ribbon/KXDataCommands.h"
#include "ribbon/KXMainCommands.h"

#include "component/KXLab.h"
#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "data/KXDatabaseCopy.h"
#include "document/KXBaseLab.h"
#include "prompts/KXPrompts.h"
#include "prompts/KXPromptsUIServices.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"
#include "windows/datadef/KXAddData.h"
#include "windows/datadef/KXSelFiltro.h"

#include <QDir>

namespace kx {

// The "DataDef" command is always connected. FilterChooser is set only when a data module exists,
// so without a database it stays unset.
void TKXMainCommands::ConnectDataCommands()
{
    Connect("DataDef", [this] { DataDefExecute(); });
    if (FDM)
        FilterChooser = [this](int32_t TableId, int32_t &FilterId) {
            QString name;
            // Returns ChooseFilter's result and hands the chosen filter back through FilterId; the
            // name it fills is dropped. The dialog title is the SelFiltro action's text with every
            // '&' removed, so "&Filter" shows as "Filter".
            return ChooseFilter(FWindow, *FDM, TableId, FilterId, name, QString(A("SelFiltro")->text()).remove('&'));
        };
}

void TKXMainCommands::RunDatabaseWork(const std::function<void()> &Work)
{
    // Counts nested database work. Every entry adds one to FDatabaseWork, and every exit takes one
    // off, including an exit through an exception from Work.
    struct TScope {
        TKXMainCommands &Commands;
        explicit TScope(TKXMainCommands &C) : Commands(C) { ++Commands.FDatabaseWork; }
        ~TScope()
        {
            // OnDatabaseWorkEnded fires only when the outermost work ends. With nesting the count
            // goes 0→1→2; the inner end brings it to 1 with no call, and the outer end brings it
            // to 0 and makes the call.
            if (--Commands.FDatabaseWork == 0 && Commands.OnDatabaseWorkEnded)
                Commands.OnDatabaseWorkEnded();
        }
    } scope(*this);
    Work();
}

void TKXMainCommands::DataDefExecute()
{
    // Raises an error instead of opening the definition window when there is no data module.
    if (!FDM)
        throw EKxError(Texts.NoDatabaseForData.toStdString());
    // The window closes the tables; they open again however it ends.
    struct TReopen {
        TDM *Dm;
        // Runs in the destructor, so the tables are activated again even when ShowDataDefinition
        // throws.
        ~TReopen() { Dm->ActivaParaDatos(true); }
    } reopen{FDM};
    // Only when the window reports true is the connection stopped and the data loaded again into
    // the label.
    if (ShowDataDefinition(FWindow, *FDM)) {
        FDM->ParaConexion();
        FDM->CargaDatos(*FLabel);
    }
    UpdateStatusBar();
}

namespace {

QString Reason(const std::exception &E)
{
    return QString::fromUtf8(E.what());
}

// The folder backups go to: the chosen one, else the default one.
QString BackupFolder(const TOpcions &Options)
{
    // A backup folder chosen by the user takes precedence; the program's default is used only when
    // none is chosen.
    const QString folder = Options.UserBackupData.isEmpty() ? Options.PathBackupData : Options.UserBackupData;
    // An empty or relative folder raises an error. Each caller catches it and shows it as the
    // reason the copy failed.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        throw EKxError("No backup folder is set (Program options, Database)");
    return folder;
}

} // namespace

bool CopyDataExecute(TDM &Dm, const TOpcions &Options)
{
    const TKXMessages &m = Msgs();
    // Any answer but Yes leaves the database untouched and returns false.
    if (ShowMsg(m.KXMaskcopydata, TKXMsgIcon::Question, mbYesNo) != idYes)
        return false;
    try {
        TKXPromptsUIServices ui;
        // The busy scope ends with the try block, so the cursor is back to normal before any
        // message is shown.
        TKXBusyScope busy(ui);
        BackupDatabase(Dm.DatabaseFile(), BackupFileName(BackupFolder(Options), Options.DataFile));
    } catch (const std::exception &e) {
        // Message text, a space, then the exception's own text.
        Prompts().ShowError(m.KXEcopydata + QLatin1Char(' ') + Reason(e));
        return false;
    }
    Prompts().ShowInfo(m.KXTCopyDatabaseCreated);
    return true;
}

bool RecoverDataExecute(TDM &Dm, TKXCustomLab &Lab, const TOpcions &Options)
{
    const TKXMessages &m = Msgs();
    int filterIndex = 1;
    QString file = Options.UserBackupData.isEmpty() ? Options.PathBackupData : Options.UserBackupData;
    // Starts the file dialog at the backup folder, with one SQLite filter. Cancelling returns
    // false before anything is checked or changed.
    if (!Prompts().OpenFile(QString(), {{QStringLiteral("SQLite"), QStringLiteral("*.db")}}, filterIndex, file))
        return false;
    const QString database = Dm.DatabaseFile();
    // RestoreProblem returns an empty text when the chosen file can be restored over the database;
    // any other text is the reason shown.
    if (const QString why = RestoreProblem(file, database); !why.isEmpty()) {
        Prompts().ShowError(m.KXErecoverdata + QLatin1Char(' ') + why);
        return false;
    }
    if (ShowMsg(m.KXMaskrecoverdata + QLatin1Char(' ') + Options.DataFile + QLatin1Char('?'), TKXMsgIcon::Question,
                mbYesNo) != idYes)
        return false;
    TKXPromptsUIServices ui;
    TKXBusyScope busy(ui);
    // The database in use is kept first; without that copy nothing is replaced.
    try {
        // The copy of the database in use must succeed first. On failure this returns while every
        // table is still open and nothing has been replaced.
        BackupDatabase(database, BackupFileName(BackupFolder(Options), Options.DataFile));
    } catch (const std::exception &e) {
        Prompts().ShowError(m.KXErecoverdata + QLatin1Char(' ') + Reason(e));
        return false;
    }
    // No connection of the program stays on the file: the tables' shared reader goes with
    // them, and the catalogue is loaded again below.
    for (TKXDataTable *t : Dm.Tables()) {
        // Each table is closed and its shared connection released, so no handle of the program
        // stays on the file being overwritten.
        t->Close();
        t->SetSharedConnection(nullptr);
    }
    Dm.ParaConexion();
    bool restored = true;
    try {
        RestoreDatabase(file, database);
    } catch (const std::exception &e) {
        restored = false;
        Prompts().ShowError(m.KXErecoverdata + QLatin1Char(' ') + Reason(e));
    }
    // Reconnects whether or not the restore succeeded, so the program reopens whatever file now
    // lies at the database's path.
    if (Dm.ConectaDatosSqlite())
        Dm.CargaDatos(Lab);
    else
        Prompts().ShowError(m.NoData + QLatin1Char('\n') + Dm.LastError());
    if (restored)
        Prompts().ShowInfo(m.KXTCopyDatabaseRecovered);
    // Reports only the restore itself. A failed reconnect has its own error message but does not
    // change the result.
    return restored;
}

bool CompactExecute(TDM &Dm, const TOpcions &Options)
{
    const TKXMessages &m = Msgs();
    bool ok = false;
    {
        TKXPromptsUIServices ui;
        TKXBusyScope busy(ui);
        ok = Dm.CompactaDatos();
        // The connection is stopped whether or not the compaction succeeded.
        Dm.ParaConexion();
    }
    if (!ok) {
        Prompts().ShowError(m.ErComData);
        return false;
    }
    // The tables open again only after a successful compaction.
    Dm.ActivaParaDatos(true);
    // Reads as the database word, " : [", the data file name, "] " and the compacted word.
    Prompts().ShowInfo(m.KXMdatabase + QStringLiteral(" : [") + Options.DataFile + QStringLiteral("] ") + m.KXMcompacted);
    return true;
}

} // namespace kx
