// The main window's external data files: the "Link file" command and the reopening of a
// linked file while a label is read.
#include "window/KXMainWindow.h"

#include "component/KXLab.h"
#include "core/KXCodec1252.h"
#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "data/external/KXAdoDataSet.h"
#include "data/external/KXCsvDataSet.h"
#include "data/external/KXExtFile.h"
#include "dialogs/KXModal.h"
#include "document/KXSetup.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"
#include "ribbon/KXActionList.h"
#include "ribbon/KXMainCommands.h"
#include "settings/KXMessages.h"
#include "windows/extfile/KXWizardExtFile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace kx {

void TFMain::BuildExtFileCommands()
{
    ConnectCommand(FActions->Action(QStringLiteral("ExFile")), [this] { ExFileExecute(); });
    FLab->OnReadData = [this](TObject *) { ReadExternalData(); };
}

void TFMain::ExFileExecute()
{
    if (!FDM)
        throw EKxError(Msgs().NoData.toStdString());
    TFWizardExtFile wizard(*FLab, this);
    if (designer::RunModal(wizard) != QDialog::Accepted)
        return;
    const TKXExtFileType kind = wizard.ExtFileType();
    const QString file = wizard.ExtFileName();
    const QString repetition = wizard.FieldRepetition();
    if (ExtDataSetNameOf(kind).isEmpty())
        return;
    if (!IsAnsiText(repetition.toStdU16String()))
        throw EKxError(TFWizardExtFile::RepetitionNameText(repetition).toStdString());

    // The file first: the label changes only once it is open.
    TKXDataSet *data = nullptr;
    try {
        data = FDM->OpenExtDataSet(kind, file, wizard.ExtSeparator(), wizard.HasHeader(), wizard.ExtTableDisplay());
    } catch (const std::exception &e) {
        throw EKxError((Msgs().KXEErrorOpenFile + QStringLiteral(": ") + file + QLatin1Char('\n') +
                        QString::fromStdString(e.what()))
                           .toStdString());
    }

    LimpiaDatasetExterno();
    FLab->SetExtFileName(file);
    FLab->SetExtFileType(kind);
    FLab->SetExtHasHeader(wizard.HasHeader());
    FLab->SetExtSeparator(wizard.ExtSeparator());
    FLab->PrintInfo()->SetFieldRepetition(repetition);
    FLab->SetExtTableName(data->Name());
    FLab->SetExtTableDisplay(wizard.ExtTableDisplay());
    TKXDatasetItem &item = FLab->Datasets().Add();
    item.SetName(data->Name());
    item.SetBaseName(data->Name());
    item.Caption = wizard.ExtTableDisplay();
    item.ExtFileType = kind;
    for (const QString &name : wizard.CheckedFields()) {
        TKXFieldItem &field = item.Fields().Add();
        field.SetName(name);
        field.Caption = name;
        field.FloatAsDateTime = false;
        if (const TKXField *f = data->FindField(name))
            field.FieldType = int16_t(Ord(f->DataType()));
    }
    FLab->SetDataSet(data);
    FLab->SetLinkData(true);
    FLab->PutExtDataAsFirstDataSet();
    FLab->SetExtSaveFileds(true);
    FLab->SetModified(true);
    FCommands->LabelReplaced();
}

QString TFMain::LocateExtFile(const QString &Linked, const QString &LabelFile)
{
    if (QFileInfo(Linked).isFile())
        return Linked;
    if (LabelFile.isEmpty())
        return Linked;
    // A path written on Windows ("C:\Data\list.csv") or a folder that moved: the file of
    // that name beside the label, letter case ignored as Windows does.
    QString name = Linked;
    const int cut = int(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))));
    name = name.mid(cut + 1);
    if (name.isEmpty())
        return Linked;
    const QDir folder = QFileInfo(LabelFile).absoluteDir();
    if (QFileInfo(folder.filePath(name)).isFile())
        return folder.filePath(name);
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return Linked;
}

void TFMain::ReadExternalData()
{
    // A file preview, or a label put back after a failed read: no files, no messages.
    if (!FDM || FLab->QuietLoad())
        return;
    const TKXExtFileType kind = FLab->ExtFileType();
    const QString name = ExtDataSetNameOf(kind);
    if (name.isEmpty())
        return;
    const QString path = LocateExtFile(FLab->ExtFileName(), FReadingFile);
    try {
        TKXDataSet *data =
            FDM->OpenExtDataSet(kind, path, FLab->ExtSeparator(), FLab->ExtHasHeader(), FLab->ExtTableDisplay());
        FLab->SetDataSet(data);
    } catch (const std::exception &) {
        // The module's dataset of that name is left closed on this file, so nothing the
        // previous label read can stand in for it.
        FDM->CloseExtDataSets();
        try {
            if (name == CsvDataSetName) {
                TKXCsvDataSet *csv = FDM->CsvDataSet();
                csv->SetFileName(path);
                csv->SetSeparator(SeparatorChar(FLab->ExtSeparator()));
                csv->SetHasHeader(FLab->ExtHasHeader());
            } else {
                TKXAdoDataSet *ado = FDM->ADODataSet();
                ado->SetFile(kind, path);
                ado->SetTableName(FLab->ExtTableDisplay());
            }
        } catch (const std::exception &) {
        }
        Prompts().ShowError(Msgs().KXEErrorOpenFile + QStringLiteral(": ") + FLab->ExtFileName());
    }
}

} // namespace kx
