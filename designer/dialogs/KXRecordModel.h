// The records of a dataset as a table for a QTableView, read as the view needs them.
//
// Datasets are forward cursors over sources that may hold any number of records, so the
// model never reads a table whole: it reads BatchSize records when it is given a dataset (or
// told to read again) and another batch each time the view scrolls near the end of what it
// holds (canFetchMore / fetchMore). Each record read keeps its raw values and the texts the
// grid shows, so painting and scrolling back read nothing again.
//
// Row r of the model is record r + 1 of the dataset (as its filter and master link let them
// through). Reading walks the dataset's own cursor; the model puts the cursor where it needs
// it before each batch, so someone else moving it in between does no harm.
//
// The columns are the document's to choose: the model is the grid that TKXCustomLab::FillDBGrid
// fills (one column per field, with its caption). A column keeps its field's name and index;
// the field objects themselves are not held, as a source may rebuild them when it reopens.
#pragma once

#include "data/KXDatasets.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kx {
class TKXDataSet;
class TKXField;
} // namespace kx

namespace kx::designer {

class TKXRecordModel : public QAbstractTableModel, public kx::TKXDataGrid {
public:
    // Records read in one go: more than a screen of rows, little enough to read at once.
    static constexpr int BatchSize = 256;

    explicit TKXRecordModel(QObject *Parent = nullptr);

    // --- Dataset -----------------------------------------------------------------------
    // The dataset shown (not owned; a destroyed dataset shows nothing). Setting one drops
    // the columns; FillDBGrid (or AddColumn) gives the new ones.
    void SetDataSet(kx::TKXDataSet *Value);
    kx::TKXDataSet *DataSet() const { return FDataSet.data(); }
    // Forgets the records read and reads the first batch again (after the dataset was
    // opened, closed or filtered). A closed dataset shows no rows.
    void Reload();
    // Every record has been read.
    bool AllFetched() const { return FAtEnd; }
    // Reads on until Row is held or the records end; answers whether it is held.
    bool FetchTo(int Row);

    // --- Cells -------------------------------------------------------------------------
    // The field a column shows, looked up by name in the dataset; null when it is gone.
    kx::TKXField *ColumnField(int Column) const;
    // A cell's raw value as the dataset gave it (an invalid QVariant is null).
    QVariant Value(int Row, int Column) const;

    // --- TKXDataGrid -------------------------------------------------------------------
    void BeginUpdate() override;
    void EndUpdate() override;
    void ClearColumns() override;
    void AddColumn(kx::TKXField &Field, const QString &Title, TAlignment TitleAlignment) override;

    // --- QAbstractTableModel -----------------------------------------------------------
    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &Parent) const override;
    void fetchMore(const QModelIndex &Parent) override;

private:
    struct TColumn {
        int FieldIndex;  // in the dataset's field list when the column was added
        QString FieldName;
        QString Title;
        Qt::Alignment TitleAlignment;
    };
    struct TRow {
        std::vector<QVariant> Values; // one per column
        QStringList Texts;            // what the cells show
    };

    // Reads up to Count records after those held, without telling the views.
    std::vector<TRow> ReadBatch(int Count);
    TRow ReadRow() const;
    void ResetRows();

    QPointer<kx::TKXDataSet> FDataSet;
    std::vector<TColumn> FColumns;
    std::vector<TRow> FRows;
    bool FAtEnd = true; // no more records to read (or nothing to read from)
    int FUpdating = 0;  // nesting of BeginUpdate
};

} // namespace kx::designer
