#include "dialogs/KXRecordModel.h"

#include "core/KXError.h"
#include "data/KXDataset.h"

#include <exception>

namespace kx::designer {

TKXRecordModel::TKXRecordModel(QObject *Parent) : QAbstractTableModel(Parent) {}

// ---------------------------------------------------------------------------------------
// Dataset

void TKXRecordModel::SetDataSet(kx::TKXDataSet *Value)
{
    beginResetModel();
    FDataSet = Value;
    FColumns.clear();
    FRows.clear();
    FAtEnd = true;
    endResetModel();
}

void TKXRecordModel::ResetRows()
{
    FRows.clear();
    FAtEnd = !FDataSet || !FDataSet->Active() || FColumns.empty();
    if (!FAtEnd)
        FRows = ReadBatch(BatchSize);
}

void TKXRecordModel::Reload()
{
    beginResetModel();
    ResetRows();
    endResetModel();
}

bool TKXRecordModel::FetchTo(int Row)
{
    while (Row >= int(FRows.size()) && !FAtEnd)
        fetchMore(QModelIndex());
    return Row >= 0 && Row < int(FRows.size());
}

kx::TKXField *TKXRecordModel::ColumnField(int Column) const
{
    if (!FDataSet || Column < 0 || Column >= int(FColumns.size()))
        return nullptr;
    return FDataSet->FindField(FColumns[size_t(Column)].FieldName);
}

QVariant TKXRecordModel::Value(int Row, int Column) const
{
    if (Row < 0 || Row >= int(FRows.size()) || Column < 0 || Column >= int(FColumns.size()))
        return {};
    return FRows[size_t(Row)].Values[size_t(Column)];
}

// ---------------------------------------------------------------------------------------
// Reading

TKXRecordModel::TRow TKXRecordModel::ReadRow() const
{
    TRow row;
    row.Values.reserve(FColumns.size());
    for (const TColumn &c : FColumns) {
        const kx::TKXField *f = FDataSet->FindField(c.FieldName);
        if (!f) {
            row.Values.emplace_back();
            row.Texts << QString();
            continue;
        }
        row.Values.push_back(f->Value());
        row.Texts << f->AsString();
    }
    return row;
}

// Row r holds record r + 1, so the cursor must stand on record `held` before the next one
// is read. It stands there after the last batch unless someone moved it since; then it is
// brought back (forward when it can, else from the first record).
std::vector<TKXRecordModel::TRow> TKXRecordModel::ReadBatch(int Count)
{
    std::vector<TRow> batch;
    kx::TKXDataSet *ds = FDataSet.data();
    if (!ds || !ds->Active()) {
        FAtEnd = true;
        return batch;
    }
    const int held = int(FRows.size());
    try {
        bool onRecord = false;
        if (held == 0) {
            ds->First();
            onRecord = ds->RecNo() > 0;
        } else {
            const int at = ds->RecNo();
            if (at != held) {
                if (at > 0 && at < held) {
                    ds->MoveBy(held - at);
                } else {
                    ds->First();
                    if (held > 1)
                        ds->MoveBy(held - 1);
                }
            }
            if (ds->RecNo() == held) {
                ds->Next();
                onRecord = !ds->Eof();
            }
        }
        while (onRecord) {
            batch.push_back(ReadRow());
            if (int(batch.size()) == Count)
                break;
            ds->Next();
            onRecord = !ds->Eof();
        }
        FAtEnd = !onRecord;
    } catch (const std::exception &) {
        // A source that fails while reading shows what it gave so far; the grid is a view
        // and has no one to tell.
        FAtEnd = true;
    }
    return batch;
}

bool TKXRecordModel::canFetchMore(const QModelIndex &Parent) const
{
    return !Parent.isValid() && !FAtEnd;
}

void TKXRecordModel::fetchMore(const QModelIndex &Parent)
{
    if (Parent.isValid() || FAtEnd)
        return;
    std::vector<TRow> batch = ReadBatch(BatchSize);
    if (batch.empty())
        return;
    const int first = int(FRows.size());
    beginInsertRows(QModelIndex(), first, first + int(batch.size()) - 1);
    for (TRow &r : batch)
        FRows.push_back(std::move(r));
    endInsertRows();
}

// ---------------------------------------------------------------------------------------
// The document fills the columns

void TKXRecordModel::BeginUpdate()
{
    if (FUpdating++ == 0)
        beginResetModel();
}

void TKXRecordModel::EndUpdate()
{
    if (FUpdating == 0 || --FUpdating > 0)
        return;
    ResetRows();
    endResetModel();
}

void TKXRecordModel::ClearColumns()
{
    const bool own = FUpdating == 0;
    if (own)
        beginResetModel();
    FColumns.clear();
    FRows.clear();
    FAtEnd = true;
    if (own)
        endResetModel();
}

void TKXRecordModel::AddColumn(kx::TKXField &Field, const QString &Title, TAlignment TitleAlignment)
{
    Qt::Alignment align = Qt::AlignLeft;
    if (TitleAlignment == TAlignment::taCenter)
        align = Qt::AlignHCenter;
    else if (TitleAlignment == TAlignment::taRightJustify)
        align = Qt::AlignRight;
    const bool own = FUpdating == 0;
    if (own)
        beginResetModel();
    FColumns.push_back({Field.Index(), Field.FieldName(), Title, align | Qt::AlignVCenter});
    if (own) {
        ResetRows();
        endResetModel();
    }
}

// ---------------------------------------------------------------------------------------
// The table

int TKXRecordModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TKXRecordModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TKXRecordModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= int(FRows.size()) || Index.column() >= int(FColumns.size()))
        return {};
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole)
        return FRows[size_t(Index.row())].Texts.at(Index.column());
    return {};
}

QVariant TKXRecordModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Vertical) {
        if (Role == Qt::DisplayRole)
            return Section + 1; // the record number
        return {};
    }
    if (Section < 0 || Section >= int(FColumns.size()))
        return {};
    if (Role == Qt::DisplayRole)
        return FColumns[size_t(Section)].Title;
    if (Role == Qt::TextAlignmentRole)
        return int(FColumns[size_t(Section)].TitleAlignment);
    return {};
}

} // namespace kx::designer
