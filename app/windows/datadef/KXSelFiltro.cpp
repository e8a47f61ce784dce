/*
 * Fills a combo box with "Not filtered" (data 0) and the saved filters of one table in key order,
 * and keeps the choice in FId_Filtro and FName. Iniciar loads the list and sets the results to the
 * requested filter, or to "Not filtered" when that filter is not listed. ShowResults selects the
 * results in the list, and TakeResults copies the current item back. Colour tints the box while a
 * saved filter is selected. ChooseFilter builds the dialog on the stack, runs it modally and
 * copies the results out only on acceptance.
 */
#include "windows/datadef/KXSelFiltro.h"

#include "data/KXDataModule.h"
#include "data/KXSqlite.h"
#include "dialogs/KXModal.h"
#include "settings/KXMessages.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx {

TFSelFiltro::TFSelFiltro(TDM &Dm, QWidget *Parent) : TKXOptionDialog(Parent), FDm(Dm)
{
    const TKXMessages &m = Msgs();
    setObjectName(QStringLiteral("FSelFiltro"));
    ButOK()->setText(m.KXTbutok);
    ButCancel()->setText(m.KXTbutcancel);
    LabActiveFilter = new QLabel(m.KXTfoactivefilter, this);
    QFont bold = LabActiveFilter->font();
    bold.setBold(true);
    LabActiveFilter->setFont(bold);
    CBoxFilters = new QComboBox(this);
    CBoxFilters->setObjectName(QStringLiteral("CBoxFilters"));
    CBoxFilters->setMinimumWidth(226);
    LabActiveFilter->setBuddy(CBoxFilters);
    Body()->addWidget(LabActiveFilter);
    Body()->addWidget(CBoxFilters);
    // Each change of selection retints the box at once, not only when the results are taken.
    connect(CBoxFilters, &QComboBox::currentIndexChanged, this, [this] { Colour(); });
    FName = m.KXTNoFilter;
}

void TFSelFiltro::Iniciar(int32_t Id_Table, int32_t Id_Filtro)
{
    CBoxFilters->clear();
    CBoxFilters->addItem(Msgs().KXTNoFilter, 0);
    TKXStatement q(FDm.Handle(), QStringLiteral("SELECT ID_FILTRO, NOMBRE FROM DEF_FILTROS_CAB WHERE ID_TABLE = ?"
                                                " ORDER BY ID_FILTRO"));
    q.Bind(1, Id_Table);
    while (q.Step())
        CBoxFilters->addItem(q.Text(1), q.Int(0));
    // The results are the filter shown, also when the person accepts without a change.
    const int at = CBoxFilters->findData(Id_Filtro);
    // findData gives -1 for an absent id and 0 for the no-filter item, so only a positive index is
    // a listed saved filter; both an id of 0 and an unknown id become 0.
    FId_Filtro = at > 0 ? Id_Filtro : 0;
    // std::max turns the -1 of an unknown id into item 0, the no-filter text.
    FName = CBoxFilters->itemText(std::max(at, 0));
    ShowResults();
}

void TFSelFiltro::Colour()
{
    // Lime while a filter is chosen, as a warning that not every record prints.
    QPalette p = palette();
    if (CBoxFilters->currentData().toInt() > 0) {
        p.setColor(QPalette::Button, Qt::green);
        p.setColor(QPalette::Base, Qt::green);
    }
    CBoxFilters->setPalette(p);
}

bool TFSelFiltro::TakeResults()
{
    FId_Filtro = CBoxFilters->currentData().toInt();
    FName = CBoxFilters->currentText();
    return true;
}

void TFSelFiltro::ShowResults()
{
    // An id not in the list falls back to item 0.
    CBoxFilters->setCurrentIndex(std::max(CBoxFilters->findData(FId_Filtro), 0));
    Colour();
}

bool ChooseFilter(QWidget *Parent, TDM &Dm, int32_t TableId, int32_t &FilterId, QString &Name, const QString &Title)
{
    TFSelFiltro dialog(Dm, Parent);
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);
    dialog.Iniciar(TableId, FilterId);
    if (designer::RunModal(dialog) != QDialog::Accepted)
        return false;
    FilterId = dialog.Id_Filtro();
    Name = dialog.Nom_Filtro();
    return true;
}

} // namespace kx
