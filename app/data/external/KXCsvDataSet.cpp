/*
 * Reads a delimited text file as a read-only dataset, through a TKXCsvReader that stays open as
 * long as the dataset does. DoOpen reads the first record, which fixes how many fields there are,
 * their names and the offset where data begins. Fetches then walk record by record from FPos and
 * skip records that fail the master link conditions. FNextIndex counts every record passed. When
 * there are no link conditions, counting and fetching ahead use the reader's record-offset index
 * instead of reading rows.
 */
#include "data/external/KXCsvDataSet.h"

#include "core/KXError.h"
#include "data/external/KXCsvReader.h"
#include "data/external/KXExtFile.h"

namespace kx {

TKXCsvDataSet::TKXCsvDataSet(const QString &Name, QObject *Parent) : TKXDataSet(Name, Parent) {}

TKXCsvDataSet::~TKXCsvDataSet()
{
    Close();
}

void TKXCsvDataSet::CheckClosed() const
{
    if (Active())
        throw EKxError("Cannot perform this operation on an open dataset");
}

void TKXCsvDataSet::SetFileName(const QString &Value)
{
    CheckClosed();
    FFileName = Value;
}

void TKXCsvDataSet::SetSeparator(QChar Value)
{
    CheckClosed();
    FSeparator = Value;
}

void TKXCsvDataSet::SetHasHeader(bool Value)
{
    CheckClosed();
    FHasHeader = Value;
}

void TKXCsvDataSet::DoOpen()
{
    auto reader = std::make_unique<TKXCsvReader>(FFileName, FSeparator);
    int64_t pos = reader->FirstRecord();
    QStringList first;
    // ReadRecord moves pos past the first record, and that position is where data starts when the
    // first record is the header.
    if (!reader->ReadRecord(pos, first))
        throw EKxError(("The file holds no records: " + FFileName).toStdString());
    QStringList names;
    if (FHasHeader) {
        names = MakeFieldNames(first);
        FDataStart = pos;
    } else {
        names = DefaultFieldNames(int(first.size()));
        // Without a header the first record is data, so reading starts again from the first
        // record.
        FDataStart = reader->FirstRecord();
    }
    std::vector<TKXFieldDef> defs;
    defs.reserve(size_t(names.size()));
    for (const QString &n : names)
        defs.push_back({n, TKXFieldType::ftWideString, 0});
    FReader = std::move(reader);
    FPos = FDataStart;
    FNextIndex = 0;
    SetFieldDefs(defs);
}

void TKXCsvDataSet::DoClose()
{
    FReader.reset();
}

bool TKXCsvDataSet::Matches(const TKXRecord &Row) const
{
    for (const TKXLinkCondition &c : LinkConditions())
        if (c.FieldIndex < 0 || size_t(c.FieldIndex) >= Row.size() || !LinkValueMatches(Row[size_t(c.FieldIndex)], c.Value))
            return false;
    return true;
}

bool TKXCsvDataSet::ReadRow(int64_t &Pos, TKXRecord &Row)
{
    const size_t n = size_t(FieldCount());
    Row.resize(n);
    FTargets.resize(n);
    // A text value is held inside its variant (a QString fits there and is never moved out
    // to a shared block), so the variant's own storage is the string decoded into.
    static_assert(QVariant::Private::CanUseInternalSpace<QString>);
    for (size_t i = 0; i < n; ++i) {
        QVariant &v = Row[i];
        // Each value is made to hold a QString so the reader can decode into it directly. A value
        // that an earlier read set to null gets a fresh string here.
        if (v.metaType() != QMetaType::fromType<QString>())
            v = QString();
        FTargets[i] = const_cast<QString *>(static_cast<const QString *>(v.constData()));
    }
    const size_t got = FReader->ReadFields(Pos, FTargets.data(), n);
    // Zero fields means the end of the file, because a record that is read always yields at least
    // one field.
    if (got == 0)
        return false;
    // Missing fields of a short record become null, and so does empty text. For example, a
    // three-field dataset that reads "a,,c" gets a, null and c.
    for (size_t i = 0; i < n; ++i)
        if (i >= got || FTargets[i]->isEmpty())
            Row[i] = QVariant();
    return true;
}

bool TKXCsvDataSet::ReadNext(TKXRecord &Row)
{
    for (;;) {
        if (!ReadRow(FPos, Row))
            return false;
        // The count is raised before matching, so FNextIndex stays the data-record number at FPos,
        // which DoFetchAhead depends on.
        ++FNextIndex;
        if (Matches(Row))
            return true;
    }
}

bool TKXCsvDataSet::DoFetchFirst(TKXRecord &Row)
{
    FPos = FDataStart;
    FNextIndex = 0;
    return ReadNext(Row);
}

bool TKXCsvDataSet::DoFetchNext(TKXRecord &Row)
{
    return ReadNext(Row);
}

int64_t TKXCsvDataSet::DoFetchAhead(int64_t Count, TKXRecord &Row)
{
    if (Count <= 0)
        return 0;
    if (!LinkConditions().empty())
        return TKXDataSet::DoFetchAhead(Count, Row);
    // Through the index: straight to the last of the records wanted.
    const int64_t header = FHasHeader ? 1 : 0;
    // Example: a file with a header and 101 records, at FNextIndex 0, has 100 data records left.
    // Count 5 jumps to reader record 1+0+5-1 = 5. FNextIndex becomes 4, and ReadNext reads that
    // record into Row and leaves FNextIndex at 5.
    const int64_t available = FReader->RecordCount() - header - FNextIndex;
    // The move stops at the last record, and a negative number of records left is treated as none.
    const int64_t moved = std::min(Count, std::max<int64_t>(available, 0));
    if (moved == 0)
        return 0;
    FPos = FReader->RecordOffset(header + FNextIndex + moved - 1);
    FNextIndex += moved - 1;
    ReadNext(Row);
    return moved;
}

int64_t TKXCsvDataSet::DoRecordCount()
{
    // The index counts the header record too, so it is subtracted, and the result is never below
    // zero.
    if (LinkConditions().empty())
        return std::max<int64_t>(FReader->RecordCount() - (FHasHeader ? 1 : 0), 0);
    // Under a master link: the records that match, read from the start.
    int64_t pos = FDataStart, count = 0;
    TKXRecord row;
    while (ReadRow(pos, row))
        if (Matches(row))
            ++count;
    return count;
}

} // namespace kx
