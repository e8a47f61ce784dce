// The main window's commands that replace the label: New, Open, a recent file, and the
// templates window's two entry points; the clean-up of the label's dataset definitions.
//
// Reading a file never costs the label being edited: the file is read and parsed on a
// document of its own first, and only a file that parsed is read into the label. So a
// damaged file leaves the label, its file name (which the next Save would write to) and its
// datasets as they were.
#include "window/KXMainWindow.h"

#include "component/KXLab.h"
#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "dialogs/KXOpenDlg.h"
#include "document/KXSetup.h"
#include "editor/KXEditor.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"
#include "ribbon/KXActionList.h"
#include "ribbon/KXMainCommands.h"
#include "settings/KXMessages.h"
#include "stream/KXStream.h"
#include "windows/templates/KXTemplates.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <span>

namespace kx {

namespace {

// The bytes of a label file. Only a regular file is opened: a pipe named like a label would
// keep the window waiting for a writer.
QByteArray ReadLabelFile(const QString &Path)
{
    if (!QFileInfo(Path).isFile())
        throw EKxError("not a file");
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EKxError(file.errorString().toStdString());
    return bytes;
}

TKXStreamReader ReaderOf(const QByteArray &Bytes)
{
    return TKXStreamReader(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(Bytes.constData()), size_t(Bytes.size())));
}

// BeginUpdate .. EndUpdate of the editor, also when the work in between throws.
class TEditorUpdate {
public:
    explicit TEditorUpdate(designer::TKXEditor &Editor) : FEditor(Editor) { FEditor.BeginUpdate(); }
    ~TEditorUpdate() { FEditor.EndUpdate(true); }
    TEditorUpdate(const TEditorUpdate &) = delete;
    TEditorUpdate &operator=(const TEditorUpdate &) = delete;

private:
    designer::TKXEditor &FEditor;
};

} // namespace

void TFMain::BuildFileCommands()
{
    // The ribbon's actions of these names; their keys work in the whole window.
    auto command = [this](const char *Name, const QKeySequence &Keys, std::function<void()> Run) {
        QAction *action = FActions->Action(QString::fromLatin1(Name));
        action->setShortcut(Keys);
        ConnectCommand(action, std::move(Run));
        addAction(action);
    };
    command("FileNew", QKeySequence::New, [this] { FileNewExecute(); });
    command("FileOpen", QKeySequence::Open, [this] { FileOpenExecute(); });
    command("MenuTemplates", QKeySequence(), [this] { MenuTemplatesExecute(*this); });

    // The recent files' entries are made anew with the list; the menu reports the one chosen.
    connect(FRecentMenu, &QMenu::triggered, this, [this](QAction *Item) {
        const QString path = Item->data().toString();
        if (!path.isEmpty())
            RunCommand([this, path] { RibbonRecentItemClick(path); });
    });
}

designer::TKXOpenDialog &TFMain::KXOpenDialog()
{
    if (!FOpenDialog) {
        FOpenDialog = new designer::TKXOpenDialog(this);
        FOpenDialog->Label().SetImagesDir(Opcions().PathImages);
    }
    return *FOpenDialog;
}

int32_t TFMain::CurFilter() const { return FCommands->FCurFilter; }

const QString &TFMain::CurFilterName() const { return FCommands->FCurFilterName; }

void TFMain::SetCurFilter(int32_t Id, const QString &Name) { FCommands->SetCurFilter(Id, Name); }

void TFMain::LabelReplaced()
{
    // No saved filter (it belongs to the previous label's table), the ribbon and the status
    // bar in step with the new label.
    FCommands->LabelReplaced();
    if (OnLabelReplaced)
        OnLabelReplaced();
}

// ---------------------------------------------------------------------------------------
// Commands

void TFMain::FileNewExecute()
{
    AskSaveChanges();
    {
        TEditorUpdate update(*FEditor);
        FLab->Clear();
        FLab->ClearCounters();
        FLab->SetLinkData(false);
        FLab->SetExtFileType(TKXExtFileType::efNone);
        FLab->SetExtFileName(QString());
        FLab->SetExtTableName(QString());
        FLab->SetExtTableDisplay(QString());
        FLab->SetExtSaveFileds(false);
        FLab->Measure()->SetLabelName(MsgLabelName);
        LimpiaDatasetExterno();
    }
    FLab->SetModified(false);
    SetCaptionUntitled();
    LabelReplaced();
}

void TFMain::FileOpenExecute()
{
    AskSaveChanges();
    designer::TKXOpenDialog &dialog = KXOpenDialog();
    dialog.setDirectory(Opcions().PathLabels.isEmpty() ? QDir::homePath() : Opcions().PathLabels);
    if (!dialog.Execute())
        return;
    const QString path = QDir::cleanPath(QFileInfo(dialog.FileName()).absoluteFilePath());
    LoadLabelFile(path);
    SetCaptionFileName(path);
    AddToMRU(path);
    RefreshRecentItems();
    LabelReplaced();
}

void TFMain::RibbonRecentItemClick(const QString &FileName)
{
    // Checked before the save question: there is nothing to make room for.
    if (!QFileInfo(FileName).isFile()) {
        Prompts().ShowError(MsgFileDontExists);
        return;
    }
    AskSaveChanges();
    LoadLabelFile(FileName);
    SetCaptionFileName(FileName);
    LabelReplaced();
}

void TFMain::LoadLabelFile(const QString &Path)
{
    QByteArray bytes;
    try {
        bytes = ReadLabelFile(Path);
        TKXCustomLab probe;
        TKXStreamReader reader = ReaderOf(bytes);
        probe.LoadFromStream(reader, true);
    } catch (const std::exception &e) {
        throw EKxError((FillMsg(MsgBadLabel, Path) + QLatin1Char('\n') + QString::fromStdString(e.what())).toStdString());
    }
    LimpiaDatasetExterno();
    TKXStreamReader reader = ReaderOf(bytes);
    try {
        FReadingFile = Path;
        FLab->LoadLabStream(reader, false);
        FReadingFile.clear();
    } catch (...) {
        FReadingFile.clear();
        // The very bytes just parsed: should they fail here after all, the label is empty and
        // must not keep the previous file's name, which the next Save would overwrite.
        FLab->SetModified(false);
        SetCaptionUntitled();
        LabelReplaced();
        throw;
    }
}

// ---------------------------------------------------------------------------------------
// Templates

// A label name becomes a file name in a given folder: nothing that leaves the folder.
void TFMain::CheckLabelName(const QString &LabelName) const
{
    if (LabelName.trimmed().isEmpty() || LabelName.contains(QLatin1Char('/')) || LabelName.contains(QLatin1Char('\\')) ||
        LabelName.contains(QLatin1String("..")) || LabelName.contains(QChar(0)))
        throw EKxError(FillMsg(MsgBadLabelName, LabelName).toStdString());
}

bool TFMain::SetCurrentLabelFromTemplate(const QString &FileName, const QString &LabelName)
{
    CheckLabelName(LabelName);
    if (Opcions().PathLabels.isEmpty())
        throw EKxError(MsgNoLabelsFolder.toStdString());
    const QString target = QDir::cleanPath(Opcions().PathLabels + QLatin1Char('/') + LabelName + QStringLiteral(".eti"));
    try {
        AskSaveChanges();
    } catch (const EKxAbort &) {
        return false;
    }
    if (QFileInfo::exists(target) &&
        ShowMsg(FillMsg(MsgOverwrite, target), TKXMsgIcon::Question, mbYesNoCancel) != idYes)
        return false;
    LoadLabelFile(FileName);
    try {
        FLab->SaveLabel(target);
    } catch (...) {
        // The label is the template's now and has no file: the next Save asks for one, and
        // closing asks whether to keep it.
        SetCaptionUntitled();
        FLab->SetModified(true);
        LabelReplaced();
        throw;
    }
    SetCaptionFileName(target);
    AddToMRU(target);
    RefreshRecentItems();
    LabelReplaced();
    return true;
}

bool TFMain::SetCurrentLabelAsTemplate(const QString &FileName, const QString &LabelName)
{
    CheckLabelName(LabelName);
    if (QFileInfo::exists(FileName) &&
        ShowMsg(FillMsg(MsgOverwrite, FileName), TKXMsgIcon::Question, mbYesNoCancel) != idYes)
        return false;
    // The template carries LabelName; the label itself keeps its name and, since it was not
    // saved to its own file, its modified state - whether the save works or not.
    struct TKeep {
        TKXCustomLab &Lab;
        QString Name = Lab.Measure()->LabelName();
        bool Modified = Lab.Modified();
        ~TKeep()
        {
            Lab.Measure()->SetLabelName(Name);
            Lab.SetModified(Modified);
        }
    } keep{*FLab};
    FLab->Measure()->SetLabelName(LabelName);
    FLab->SaveLabel(FileName);
    return true;
}

// ---------------------------------------------------------------------------------------
// Dataset definitions

void TFMain::LimpiaDatasetExterno()
{
    TKXDatasets &items = FLab->Datasets();
    for (int i = 0; i < items.Count();) {
        if (items.Items(i)->ExtFileType != TKXExtFileType::efNone)
            items.Delete(i);
        else
            ++i;
    }
}

void TFMain::LimpiaDatasetSqlite() { TDM::LimpiaDatasetSqlite(*FLab); }

} // namespace kx
