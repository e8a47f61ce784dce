// The data commands of the ribbon: defining the tables, fields and filters of the label-data
// database, and the filter chooser of the print commands.
#include "ribbon/KXMainCommands.h"

#include "component/KXLab.h"
#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "windows/datadef/KXAddData.h"
#include "windows/datadef/KXSelFiltro.h"

namespace kx {

void TKXMainCommands::ConnectDataCommands()
{
    Connect("DataDef", [this] { DataDefExecute(); });
    FRibbon.Actions().MarkAvailable(QStringLiteral("DataDef"));
    if (FDM)
        FilterChooser = [this](int32_t TableId, int32_t &FilterId) {
            QString name;
            return ChooseFilter(FWindow, *FDM, TableId, FilterId, name, QString(A("SelFiltro")->text()).remove('&'));
        };
}

void TKXMainCommands::DataDefExecute()
{
    if (!FDM)
        throw EKxError(Texts.NoDatabaseForData.toStdString());
    // The window closes the tables; they open again however it ends.
    struct TReopen {
        TDM *Dm;
        ~TReopen() { Dm->ActivaParaDatos(true); }
    } reopen{FDM};
    if (ShowDataDefinition(FWindow, *FDM)) {
        FDM->ParaConexion();
        FDM->CargaDatos(*FLabel);
    }
    UpdateStatusBar();
}

} // namespace kx
