// The new-field dialog of the define-data window: a name, a kind and, for a text field, its
// length (1 to 255). A main table offers the eight kinds, a linked table text, integer
// number, date-time, decimal number and currency.
#pragma once

#include "dialogs/KXOptionDialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace kx {

class TFAddField : public designer::TKXOptionDialog {
public:
    explicit TFAddField(QWidget *Parent = nullptr);

    // Tipo 1: the kinds of a main table; 2: those of a linked table; any other: none. The
    // first entry is chosen.
    void Iniciar(int16_t Tipo);

    // --- Results: what was accepted ----------------------------------------------------------
    // The index of the chosen entry in the kind list (-1: none).
    int FieldType() const { return FFieldType; }
    // The field kind (DEF_FIELDS.TYPE) of the chosen entry; -1 when none.
    int FieldKind() const;
    int FieldSyze() const { return FFieldSyze; }
    const QString &FieldName() const { return FFieldName; }

    // The kinds an Iniciar list offers, in its order.
    static std::vector<int> KindsOf(int16_t Tipo);

    // --- Controls, owned by the widget tree ---------------------------------------------------
    QLabel *LabFieldName = nullptr;
    QLineEdit *EdFieldName = nullptr;
    QLabel *LabFieldType = nullptr;
    QComboBox *CBoxFieldType = nullptr;
    QLabel *LabSize = nullptr;
    QSpinBox *SESize = nullptr;

protected:
    bool TakeResults() override;
    void ShowResults() override;
    void showEvent(QShowEvent *Event) override;

private:
    void SyncSize();

    std::vector<int> FKinds; // the kind of each entry of the list
    int FFieldType = -1;
    int FFieldSyze = 50;     // 1..255
    QString FFieldName;
};

} // namespace kx
