#include "dialogs/KXRecordModel.h"

#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/KXDataset.h"

#include <algorithm>
#include <exception>

namespace kx::designer {

namespace {

// What a cell shows. A column whose field keeps dates as day numbers (a REAL column that the
// table's definition marks as a date) shows them as short dates; a value there that is no
// day number shows as it is.
QString CellText(const kx::TKXField &Field, const QVariant &Value, bool AsDate)
{
    const int type = Value.typeId();
    const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
                        type == QMetaType::UInt || type == QMetaType::LongLong || type == QMetaType::ULongLong;
    if (AsDate && number) {
        try {
            return QString::fromStdString(kx::FormatDateTime("ddddd", Value.toDouble()));
        } catch (const kx::EKxError &) {
            // out of the calendar's range: the number itself
        }
    }
    return Field.TextOf(Value);
}

} // namespace

TKXRecordModel::TKXRecordModel(QObject *Parent) : QAbstractTableModel(Parent) {}

// ---------------------------------------------------------------------------------------
// Dataset

void TKXRecordModel::SetDataSet(kx::TKXDataSet *Value)
{
    beginResetModel();
    FDataSet = Value;
    FColumns.clear();
    Clear();
    endResetModel();
}

void TKXRecordModel::Clear()
{
    FRows.clear();
    FPages.clear();
    FPaged = false;
    FTotal = 0;
    FAtEnd = true;
}

void TKXRecordModel::ResetRows()
{
    Clear();
    if (!FDataSet || !FDataSet->Active() || FColumns.empty())
        return;
    try {
        if (FDataSet->CanReadPages()) {
            FTotal = FDataSet->RecordCount();
            FPaged = true;
            return; // every record a row; pages read as they are shown
        }
    } catch (const std::exception &) {
        FPaged = false; // read record by record
        FTotal = 0;
    }
    FAtEnd = false;
    FRows = ReadBatch(BatchSize);
}

int TKXRecordModel::HeldRows() const
{
    if (!FPaged)
        return int(FRows.size());
    int n = 0;
    for (const auto &[number, page] : FPages)
        n += int(page.Rows.size());
    return n;
}

// ---------------------------------------------------------------------------------------
// Reading by pages

TKXRecordModel::TRow TKXRecordModel::RowOf(const kx::TKXDataSet::TKXKeyedRecord &Record) const
{
    TRow row;
    row.Values.reserve(FColumns.size());
    for (const TColumn &c : FColumns) {
        const kx::TKXField *f = FDataSet->FindField(c.FieldName);
        if (!f || f->Index() >= int(Record.Values.size())) {
            row.Values.emplace_back();
            row.Texts << QString();
            continue;
        }
        const QVariant &v = Record.Values[size_t(f->Index())];
        row.Values.push_back(v);
        row.Texts << CellText(*f, v, c.AsDate);
    }
    return row;
}

// A page follows on from the key of a neighbour held (the page before it, or the one after
// it read backwards); the first and the last page from their end; any other from its place.
TKXRecordModel::TPage TKXRecordModel::ReadPage(int Page) const
{
    TPage page;
    const int first = Page * BatchSize;
    const int count = std::min(BatchSize, FTotal - first);
    const int lastPage = (FTotal - 1) / BatchSize;
    std::vector<kx::TKXDataSet::TKXKeyedRecord> records;
    try {
        const auto before = FPages.find(Page - 1);
        const auto after = FPages.find(Page + 1);
        if (before != FPages.end() && before->second.LastKey.isValid())
            records = FDataSet->ReadPage(&before->second.LastKey, false, count);
        else if (after != FPages.end() && after->second.FirstKey.isValid())
            records = FDataSet->ReadPage(&after->second.FirstKey, true, count);
        else if (Page == 0)
            records = FDataSet->ReadPage(nullptr, false, count);
        else if (Page == lastPage)
            records = FDataSet->ReadPage(nullptr, true, count);
        else
            records = FDataSet->ReadPageAt(first, count);
    } catch (const std::exception &) {
        // A source that fails shows empty rows; the grid is a view and has no one to tell.
        records.clear();
    }
    if (!records.empty()) {
        page.FirstKey = records.front().Key;
        page.LastKey = records.back().Key;
    }
    for (const auto &r : records)
        page.Rows.push_back(RowOf(r));
    // Records deleted meanwhile leave empty rows: the row count stays what the view knows.
    while (int(page.Rows.size()) < count) {
        TRow empty;
        empty.Values.resize(FColumns.size());
        for (size_t i = 0; i < FColumns.size(); ++i)
            empty.Texts << QString();
        page.Rows.push_back(std::move(empty));
    }
    return page;
}

const TKXRecordModel::TRow *TKXRecordModel::PagedRow(int Row) const
{
    if (!FPaged || !FDataSet || Row < 0 || Row >= FTotal)
        return nullptr;
    const int number = Row / BatchSize;
    auto it = FPages.find(number);
    if (it == FPages.end()) {
        // The page read before the oldest goes: its neighbours' keys still help the read.
        TPage page = ReadPage(number);
        if (int(FPages.size()) >= MaxPages) {
            auto oldest = FPages.begin();
            for (auto p = FPages.begin(); p != FPages.end(); ++p)
                if (p->second.Used < oldest->second.Used)
                    oldest = p;
            FPages.erase(oldest);
        }
        it = FPages.emplace(number, std::move(page)).first;
    }
    it->second.Used = ++FClock;
    const size_t i = size_t(Row - number * BatchSize);
    return i < it->second.Rows.size() ? &it->second.Rows[i] : nullptr;
}

void TKXRecordModel::Reload()
{
    beginResetModel();
    ResetRows();
    endResetModel();
}

bool TKXRecordModel::FetchTo(int Row)
{
    if (FPaged)
        return Row >= 0 && Row < FTotal;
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
    if (Column < 0 || Column >= int(FColumns.size()))
        return {};
    if (FPaged) {
        const TRow *row = PagedRow(Row);
        return row ? row->Values[size_t(Column)] : QVariant();
    }
    if (Row < 0 || Row >= int(FRows.size()))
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
        row.Texts << CellText(*f, row.Values.back(), c.AsDate);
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
    Clear();
    if (own)
        endResetModel();
}

void TKXRecordModel::AddColumn(kx::TKXField &Field, const QString &Title, TAlignment TitleAlignment, bool AsDate)
{
    Qt::Alignment align = Qt::AlignLeft;
    if (TitleAlignment == TAlignment::taCenter)
        align = Qt::AlignHCenter;
    else if (TitleAlignment == TAlignment::taRightJustify)
        align = Qt::AlignRight;
    const bool own = FUpdating == 0;
    if (own)
        beginResetModel();
    FColumns.push_back({Field.Index(), Field.FieldName(), Title, align | Qt::AlignVCenter, AsDate});
    if (own) {
        ResetRows();
        endResetModel();
    }
}

// ---------------------------------------------------------------------------------------
// The table

int TKXRecordModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FPaged ? FTotal : int(FRows.size());
}

int TKXRecordModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TKXRecordModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.column() >= int(FColumns.size()) ||
        (Role != Qt::DisplayRole && Role != Qt::ToolTipRole))
        return {};
    if (FPaged) {
        const TRow *row = PagedRow(Index.row());
        return row ? row->Texts.at(Index.column()) : QVariant();
    }
    if (Index.row() >= int(FRows.size()))
        return {};
    return FRows[size_t(Index.row())].Texts.at(Index.column());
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
