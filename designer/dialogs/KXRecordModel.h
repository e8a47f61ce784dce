// The records of a dataset as a table for a QTableView, read as the view needs them.
//
// The model never reads a table whole. A dataset that reads pages by key (an SQLite table
// with no filter or master link) shows every record as a row at once, and the model reads
// only the pages of BatchSize rows the view asks for, each from the key of a neighbouring
// page held (so the last page is one read, whatever the table's size) or, for a jump into
// the middle, from its position; at most MaxPages pages are held, the least recently used
// going first, so memory stays flat in the table's size.
//
// Any other dataset is a forward cursor: the model reads BatchSize records when it is given
// the dataset (or told to read again) and another batch each time the view scrolls near the
// end of what it holds (canFetchMore / fetchMore). Reading walks the dataset's own cursor;
// the model puts the cursor where it needs it before each batch, so someone else moving it in
// between does no harm.
//
// Each record read keeps its raw values and the texts the grid shows, so painting and
// scrolling within what is held read nothing again. Row r of the model is record r + 1 of
// the dataset (as its filter and master link let them through).
//
// The columns are the document's to choose: the model is the grid that TKXCustomLab::FillDBGrid
// fills (one column per field, with its caption). A column keeps its field's name and index;
// the field objects themselves are not held, as a source may rebuild them when it reopens.
#pragma once

#include "data/KXDataset.h"
#include "data/KXDatasets.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <map>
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
    // Pages held at most when reading by pages.
    static constexpr int MaxPages = 8;

    explicit TKXRecordModel(QObject *Parent = nullptr);

    // --- Dataset -----------------------------------------------------------------------
    // The dataset shown (not owned; a destroyed dataset shows nothing). Setting one drops
    // the columns; FillDBGrid (or AddColumn) gives the new ones.
    void SetDataSet(kx::TKXDataSet *Value);
    kx::TKXDataSet *DataSet() const { return FDataSet.data(); }
    // Forgets the records read and reads the first batch again (after the dataset was
    // opened, closed or filtered). A closed dataset shows no rows.
    void Reload();
    // Every record is a row (read by pages, or all read).
    bool AllFetched() const { return FAtEnd; }
    // The records are read by pages (see above).
    bool Paged() const { return FPaged; }
    // Rows whose records are held in memory now.
    int HeldRows() const;
    // Reads on until Row is a row or the records end; answers whether it is one.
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
    void AddColumn(kx::TKXField &Field, const QString &Title, TAlignment TitleAlignment, bool AsDate) override;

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
        bool AsDate; // day numbers shown as short dates
    };
    struct TRow {
        std::vector<QVariant> Values; // one per column
        QStringList Texts;            // what the cells show
    };

    // Reads up to Count records after those held, without telling the views.
    std::vector<TRow> ReadBatch(int Count);
    TRow ReadRow() const;
    void ResetRows();
    void Clear();

    // Reading by pages.
    struct TPage {
        std::vector<TRow> Rows;
        QVariant FirstKey, LastKey; // invalid for a page that could not be read
        uint64_t Used = 0;          // FClock when last asked for
    };
    // The row, its page read when it is not held; null outside the rows.
    const TRow *PagedRow(int Row) const;
    TPage ReadPage(int Page) const;
    TRow RowOf(const kx::TKXDataSet::TKXKeyedRecord &Record) const;

    QPointer<kx::TKXDataSet> FDataSet;
    std::vector<TColumn> FColumns;
    std::vector<TRow> FRows;
    bool FAtEnd = true; // no more records to read (or nothing to read from)
    int FUpdating = 0;  // nesting of BeginUpdate
    bool FPaged = false;
    int FTotal = 0;                          // rows when paged: the dataset's record count
    mutable std::map<int, TPage> FPages;     // by page number (row / BatchSize)
    mutable uint64_t FClock = 0;
};

} // namespace kx::designer
