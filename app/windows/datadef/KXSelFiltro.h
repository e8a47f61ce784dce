// The filter chooser: "Not filtered" and the saved filters of one table; the choice is the
// filter that printing and the preview apply.
#pragma once

#include "dialogs/KXOptionDialog.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QLabel;

namespace kx {

class TDM;

class TFSelFiltro : public designer::TKXOptionDialog {
public:
    explicit TFSelFiltro(TDM &Dm, QWidget *Parent = nullptr);

    // Lists the filters of table Id_Table (in key order, after "Not filtered") and shows
    // Id_Filtro (0, or a filter not listed: "Not filtered"). EKxError when the filters cannot
    // be read.
    void Iniciar(int32_t Id_Table, int32_t Id_Filtro);

    // --- Results: the filter shown at opening until the dialog is accepted ---------------------
    int32_t Id_Filtro() const { return FId_Filtro; } // 0: not filtered
    const QString &Nom_Filtro() const { return FName; }

    // --- Controls, owned by the widget tree ---------------------------------------------------
    QLabel *LabActiveFilter = nullptr;
    QComboBox *CBoxFilters = nullptr; // each item's data: its ID_FILTRO

protected:
    bool TakeResults() override;
    void ShowResults() override;

private:
    void Colour();

    TDM &FDm;
    int32_t FId_Filtro = 0;
    QString FName;
};

// The choice of a saved filter for table TableId, modally over Parent, titled Title. On OK
// FilterId and Name are the chosen filter's (0 and the no-filter text for none) and the
// answer is true; otherwise they stay.
bool ChooseFilter(QWidget *Parent, TDM &Dm, int32_t TableId, int32_t &FilterId, QString &Name,
                  const QString &Title = QString());

} // namespace kx
