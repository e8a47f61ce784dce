// The filter editor: the conditions of one saved filter as rows - the field, the comparison,
// a value editor that suits the field's kind and the connector to the next condition (AND,
// OR) - with buttons to add a condition and to delete a row.
//
// The edits stay in the dialog until OK: then every value is checked and normalised for its
// kind and the changes are written in one transaction. A value that is not of its kind, or a
// write that fails, keeps the dialog open with the reason and the database unchanged. Cancel
// writes nothing.
#pragma once

#include "data/KXDataModule.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

namespace kx {

class TFEdFiltro : public QDialog {
public:
    explicit TFEdFiltro(TDM &Dm, QWidget *Parent = nullptr);
    ~TFEdFiltro() override;

    // Reads the fields of table Id_Table that conditions can compare (not notes, not
    // pictures) and the conditions of filter Id_Filter, one row each; FName is the title.
    // EKxError when the catalogue cannot be read or a stored date does not read.
    void Iniciar(int32_t Id_Table, int32_t Id_Filter, const QString &FName);

    // A field conditions can use (CDFields).
    struct TFieldRow {
        int32_t ID_FIELD = 0;
        int TIPO = 0; // kind 0..7
        QString NAME; // USR_NAME
    };
    // One row of controls; Line indexes CDLinFiltro.
    struct TRow {
        QWidget *Frame = nullptr;
        QComboBox *Field = nullptr;
        QComboBox *Opera = nullptr;
        QLineEdit *Valor = nullptr; // text and number kinds
        QDateEdit *Date = nullptr;  // date-time
        QTimeEdit *Time = nullptr;  // date-time
        QComboBox *Bool = nullptr;  // yes/no
        QToolButton *Del = nullptr;
        QComboBox *Tipo = nullptr;
        int Kind = 0;
        size_t Line = 0;
    };

    // --- Commands ----------------------------------------------------------------------------
    // A new condition on the first field, "=", AND, the kind's first value.
    void ButAddFiltroClick();
    // Checks, writes and closes with OK; false (the dialog stays) after saying why.
    bool ButAceptClick();
    void DeleteRow(const TRow *Row);

    // --- State -------------------------------------------------------------------------------
    const std::vector<TFieldRow> &CDFields() const { return FFields; }
    // Every condition read or added, deleted ones flagged.
    const std::vector<TDM::TKXFilterLine> &CDLinFiltro() const { return FLines; }
    // The rows shown, top to bottom.
    int RowCount() const { return int(FRows.size()); }
    TRow &Row(int Index) const { return *FRows.at(size_t(Index)); }
    // The value a new condition on a field of Kind starts with.
    static QString InitialValue(int Kind);

    // --- Controls, owned by the widget tree ---------------------------------------------------
    QScrollArea *SBox = nullptr;
    QPushButton *ButAddFiltro = nullptr;
    QPushButton *ButAcept = nullptr;
    QPushButton *ButCancel = nullptr;

private:
    void AddRow(size_t Line);
    void SetUpValue(TRow &Row, const QString &Value);
    void FieldChanged(TRow &Row);
    void ValueChanged(TRow &Row);
    TDM::TKXFilterLine &LineOf(const TRow &Row) { return FLines[Row.Line]; }

    TDM &FDm;
    int32_t FID_Filtro = 0;
    std::vector<TFieldRow> FFields;
    std::vector<TDM::TKXFilterLine> FLines;
    std::vector<std::unique_ptr<TRow>> FRows;
    std::vector<std::unique_ptr<TRow>> FGoneRows; // deleted rows, whose handlers may still run
    QWidget *FRowsWidget = nullptr;
    QVBoxLayout *FRowsLayout = nullptr;
    bool ChangingData = false; // a row is being rebuilt: the value handlers write nothing
};

// The edit-filter command: the editor for filter Id_Filter of table Id_Table, modally over
// Parent; true when it was accepted (and written).
bool EditFilter(QWidget *Parent, TDM &Dm, int32_t Id_Table, int32_t Id_Filter, const QString &Name);

} // namespace kx
