// Printing: the printer entries and the chosen printer (by its queue name), copies, print
// and preview, and the saved filter applied to the label's dataset for one run.
#include "ribbon/KXMainCommands.h"

#include "component/KXLab.h"
#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "data/KXDataset.h"
#include "data/KXSqlite.h"
#include "dialogs/KXModal.h"
#include "dialogs/KXSelPrinter.h"
#include "platform/KXPrinterPort.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"

#include <QActionGroup>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

namespace kx {

namespace {

// The saved filter on the label's dataset for one print or preview; the dataset is left
// unfiltered when the run ends, also when it fails, and when applying the filter fails.
class TKXFilterRun {
public:
    explicit TKXFilterRun(TKXMainCommands &Commands) : FCommands(Commands)
    {
        try {
            FCommands.ApplyCurrentFilter(true);
        } catch (...) {
            Clear();
            throw;
        }
    }
    ~TKXFilterRun() { Clear(); }
    TKXFilterRun(const TKXFilterRun &) = delete;
    TKXFilterRun &operator=(const TKXFilterRun &) = delete;

private:
    void Clear() noexcept
    {
        try {
            FCommands.ApplyCurrentFilter(false);
        } catch (...) {
            // Switching a filter off reads no expression and does not fail.
        }
    }
    TKXMainCommands &FCommands;
};

// The ribbon's copies for one run; the label keeps its own number of copies.
class TKXCopiesRun {
public:
    TKXCopiesRun(TKXPrintInfo &Info, int32_t Copies) : FInfo(Info), FSaved(Info.Copies()) { Info.SetCopies(Copies); }
    ~TKXCopiesRun() { FInfo.SetCopies(FSaved); }
    TKXCopiesRun(const TKXCopiesRun &) = delete;
    TKXCopiesRun &operator=(const TKXCopiesRun &) = delete;

private:
    TKXPrintInfo &FInfo;
    int32_t FSaved;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Printers

void TKXMainCommands::LoadPrinterActions()
{
    QMenu *menu = FRibbon.PrinterMenu();
    for (QAction *a : FPrinterActions) {
        menu->removeAction(a);
        delete a;
    }
    FPrinterActions.clear();
    FRibbon.PrinterBox()->setText(QString());
    const QStringList names = PrinterNames();
    for (int i = 0; i < names.size(); ++i) {
        auto *a = new QAction(names.at(i), FPrinterGroup);
        a->setObjectName(QStringLiteral("Printer%1").arg(i));
        a->setCheckable(true);
        a->setData(i);
        a->setStatusTip(QString::number(i)); // the entry's index, as the hint carries it
        menu->addAction(a);
        FPrinterActions.push_back(a);
        ConnectCommand(a, [this, a] { SelImpresoraExecute(a); });
    }
    // The chosen printer is found by its name; only settings without a name use the index.
    const QString stored = Opcions().PrinterName;
    const int chosen = stored.isEmpty() ? (Opcions().PrinterIndex >= 0 && Opcions().PrinterIndex < names.size()
                                               ? Opcions().PrinterIndex
                                               : -1)
                                        : designer::TFSelPrinter::IndexOfPrinter(names, stored);
    if (chosen >= 0) {
        Opcions().PrinterIndex = chosen;
        Opcions().PrinterName = names.at(chosen);
    }
    MarkPrinter(chosen);
}

// Entry Index shows as the chosen one (checked and bold) in the box; -1: none.
void TKXMainCommands::MarkPrinter(int Index)
{
    for (QAction *a : FPrinterActions) {
        const bool chosen = a->data().toInt() == Index;
        QFont f = a->font();
        f.setBold(chosen);
        a->setFont(f);
        a->setChecked(chosen);
    }
    FRibbon.PrinterBox()->setText(Index >= 0 && Index < int(FPrinterActions.size())
                                      ? FPrinterActions[size_t(Index)]->text()
                                      : QString());
}

void TKXMainCommands::SelImpresoraExecute(QAction *Sender)
{
    const int i = Sender->data().toInt();
    if (i == Opcions().PrinterIndex && Sender->text() == Opcions().PrinterName) {
        MarkPrinter(i); // the group unchecked nothing, but keep the mark whole
        return;
    }
    Opcions().PrinterIndex = i;
    Opcions().PrinterName = Sender->text();
    MarkPrinter(i);
}

void TKXMainCommands::SelPrinterExecute()
{
    QString name = Opcions().PrinterName;
    int32_t index = Opcions().PrinterIndex;
    int32_t copies = Opcions().Copies;
    if (!designer::ChoosePrinterAndCopies(name, index, copies, FWindow))
        return;
    Opcions().Copies = std::clamp(copies, 1, 10000);
    if (index >= 0) {
        Opcions().PrinterIndex = index;
        Opcions().PrinterName = name;
        // The dialog lists the system's queues: the entry is found by the name it chose.
        int entry = -1;
        for (QAction *a : FPrinterActions)
            if (a->text() == name)
                entry = a->data().toInt();
        MarkPrinter(entry);
    }
    FRibbon.CopiesBox()->setValue(Opcions().Copies);
}

void TKXMainCommands::RSECopiesChange() { Opcions().Copies = FRibbon.CopiesBox()->value(); }

QString TKXMainCommands::PrinterForRun() const
{
    if (PrinterNames().isEmpty())
        throw EKxError(Texts.NoPrinter.toStdString());
    if (Opcions().PrinterName.isEmpty())
        return {};
    return TKXPrinterPort::FindPrinter(Opcions().PrinterName);
}

void TKXMainCommands::PrintExecute()
{
    const QString printer = PrinterForRun();
    TKXFilterRun filter(*this);
    CheckRunData();
    TKXCopiesRun copies(*FLabel->PrintInfo(), Opcions().Copies);
    if (printer.isEmpty())
        FLabel->Print(); // no printer chosen: the one the label names
    else
        FLabel->PrintOn(printer);
}

void TKXMainCommands::PreviewExecute()
{
    // Looking at the sheet needs no printer: without one the pages are the label's own
    // paper with no printer margins, and they can be saved as pictures.
    const QString printer = PrinterNames().isEmpty() ? QString() : PrinterForRun();
    TKXFilterRun filter(*this);
    CheckRunData();
    TKXCopiesRun copies(*FLabel->PrintInfo(), Opcions().Copies);
    const int32_t index = printer.isEmpty() ? -1 : int32_t(TKXPrinterPort::PrinterNames().indexOf(printer));
    FLabel->Preview(index);
}

void TKXMainCommands::CheckRunData()
{
    if (!FLabel->LinkData())
        return;
    TKXDataSet *ds = FLabel->DataSet();
    // A linked file that could not be read at the label's opening leaves its dataset closed
    // (or the label without one): the run would fill no field.
    if (FLabel->ExtFileType() != TKXExtFileType::efNone && !FLabel->ExtFileName().isEmpty() &&
        (!ds || !ds->Active()))
        throw EKxError(Msgs().KXEDataFileUnread.arg(FLabel->ExtFileName()).toStdString());
    if (!ds || !ds->Active())
        return;
    // Through the filter, with the place in the data kept for the run that follows.
    const int was = ds->RecNo();
    ds->DisableControls();
    bool empty = false;
    try {
        ds->First();
        empty = ds->Eof();
        if (!empty && was > 1)
            ds->MoveBy(was - 1);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    if (empty)
        throw EKxError((FCurFilter > 0 ? Msgs().KXENoRecordsFilter.arg(FCurFilterName) : Msgs().KXENoRecords)
                           .toStdString());
}

// ---------------------------------------------------------------------------------------
// The saved filter

bool TKXMainCommands::ReadFilterHead(int32_t Id, int32_t &TableId, QString &Name) const
{
    if (!FDM || Id < 1)
        return false;
    TKXStatement q(FDM->Handle(), QStringLiteral("SELECT ID_TABLE, NOMBRE FROM DEF_FILTROS_CAB WHERE ID_FILTRO = ?"));
    if (!q.Bind(1, Id).Step())
        return false;
    TableId = int32_t(q.Int64(0));
    Name = q.Text(1);
    return true;
}

int32_t TKXMainCommands::LabelTableId() const
{
    const auto *table = dynamic_cast<const TKXDataTable *>(FLabel->DataSet());
    return table ? table->Tag() : 0;
}

void TKXMainCommands::SetCurFilter(int32_t Id, const QString &Name)
{
    FCurFilter = Id > 0 ? Id : 0;
    FCurFilterName = FCurFilter > 0 ? Name : Msgs().KXTNoFilter;
    FStatBar.update(FStatBar.PanelRect(TKXStatusBar::DrawnPanel));
}

void TKXMainCommands::SelectFilter(int32_t Id)
{
    if (Id == FCurFilter || (Id < 1 && FCurFilter < 1))
        return;
    int32_t table = 0;
    QString name;
    if (Id < 1 || !ReadFilterHead(Id, table, name)) {
        ResetFilter();
        return;
    }
    SetCurFilter(Id, name);
    FLabel->PrintInfo()->SetLastLabZero();
}

void TKXMainCommands::ApplyCurrentFilter(bool Apply)
{
    TKXDataSet *ds = FLabel->DataSet();
    if (!ds)
        return;
    if (!Apply || FCurFilter < 1) {
        ds->SetFiltered(false);
        ds->SetFilter(QString());
        return;
    }
    int32_t table = 0;
    QString name;
    if (!ReadFilterHead(FCurFilter, table, name)) {
        const QString gone = FCurFilterName;
        ResetFilter();
        throw EKxError(Texts.FilterGone.arg(gone).toStdString());
    }
    if (table != LabelTableId()) {
        ResetFilter();
        throw EKxError(Texts.FilterOtherTable.arg(name).toStdString());
    }
    // A filter that cannot be written or read raises here: nothing is printed unfiltered.
    const QString text = FDM->GetTxtFilter(FCurFilter);
    ds->SetFiltered(false);
    ds->SetFilter(text);
    ds->SetFiltered(true);
}

void TKXMainCommands::SelFiltroExecute()
{
    TKXDataSet *ds = FLabel->DataSet();
    if (FLabel->ExtFileType() != TKXExtFileType::efNone || !ds || !FilterChooser)
        return;
    int32_t chosen = FCurFilter;
    if (FilterChooser(LabelTableId(), chosen) && chosen != FCurFilter)
        SelectFilter(chosen);
}

} // namespace kx
