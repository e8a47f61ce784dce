/*
 * Reads a workbook sheet or an Access table as a read-only dataset, through a TKXExtTableReader
 * that is chosen by the file kind. ListExtTables and OpenExtTable send .xlsx to TKXXlsxReader in
 * this process and send .xls and Access files to the reader process. Any other kind raises
 * EKxError. The kind, file and table can be set only while the dataset is closed. DoOpen makes the
 * reader and takes its fields, and fetches pull rows from that reader. Rows that fail the master
 * link conditions are skipped, and going back to the first row rewinds the stream.
 */
#include "data/external/KXAdoDataSet.h"

#include "core/KXError.h"
#include "data/external/KXExtFile.h"
#include "data/external/KXReaderProcess.h"
#include "data/external/KXXlsxReader.h"

namespace kx {

QStringList ListExtTables(TKXExtFileType Kind, const QString &File)
{
    CheckExtFile(File);
    switch (Kind) {
    case TKXExtFileType::efExcelXlsx: return TKXXlsxReader(File).ListedNames();
    case TKXExtFileType::efExcelXls:
    case TKXExtFileType::efAccess: return ProcessListTables(Kind, File);
    default: throw EKxError("Not a workbook or an Access database: " + File.toStdString());
    }
}

std::unique_ptr<TKXExtTableReader> OpenExtTable(TKXExtFileType Kind, const QString &File, const QString &Table)
{
    CheckExtFile(File);
    switch (Kind) {
    case TKXExtFileType::efExcelXlsx: return TKXXlsxReader(File).OpenSheet(Table);
    case TKXExtFileType::efExcelXls:
    case TKXExtFileType::efAccess: return ProcessOpenTable(Kind, File, Table);
    default: throw EKxError("Not a workbook or an Access database: " + File.toStdString());
    }
}

TKXAdoDataSet::TKXAdoDataSet(const QString &Name, QObject *Parent) : TKXDataSet(Name, Parent) {}

TKXAdoDataSet::~TKXAdoDataSet()
{
    Close();
}

void TKXAdoDataSet::CheckClosed() const
{
    if (Active())
        throw EKxError("Cannot perform this operation on an open dataset");
}

void TKXAdoDataSet::SetFile(TKXExtFileType Kind, const QString &FileName)
{
    CheckClosed();
    FFileType = Kind;
    FFileName = FileName;
}

void TKXAdoDataSet::SetTableName(const QString &Value)
{
    CheckClosed();
    FTableName = Value;
}

QString TKXAdoDataSet::ConnectionString() const
{
    return ConnectionStringOf(FFileType, FFileName);
}

void TKXAdoDataSet::DoOpen()
{
    // The name is checked before any file is opened, so a reader is never made for an unnamed
    // table.
    if (FTableName.isEmpty())
        throw EKxError("No sheet or table is named");
    auto reader = OpenExtTable(FFileType, FFileName, FTableName);
    // FReader is replaced only after OpenExtTable returns, so a throw from it leaves this member
    // as it was.
    FReader = std::move(reader);
    // The count cached during an earlier open is dropped, because the file may differ now.
    FCount = -1;
    SetFieldDefs(FReader->Fields());
}

void TKXAdoDataSet::DoClose()
{
    FReader.reset();
}

bool TKXAdoDataSet::ReadNext(TKXRecord &Row)
{
    for (;;) {
        if (!FReader->Next(Row))
            return false;
        bool match = true;
        // Every condition must hold. A field index outside the row counts as a mismatch, and a
        // negative index becomes huge as a size_t, so it fails the same way.
        for (const TKXLinkCondition &c : LinkConditions())
            if (size_t(c.FieldIndex) >= Row.size() || !LinkValueMatches(Row[size_t(c.FieldIndex)], c.Value))
                match = false;
        if (match)
            return true;
    }
}

bool TKXAdoDataSet::DoFetchFirst(TKXRecord &Row)
{
    FReader->Rewind();
    return ReadNext(Row);
}

bool TKXAdoDataSet::DoFetchNext(TKXRecord &Row)
{
    return ReadNext(Row);
}

int64_t TKXAdoDataSet::DoRecordCount()
{
    // A stream: count by reading through once (on a reader of our own, so the cursor stays).
    if (FCount >= 0 && LinkConditions().empty())
        return FCount;
    // A second reader of its own is used, so counting never moves FReader's position. Rows are
    // matched in the same way as in ReadNext.
    auto counter = OpenExtTable(FFileType, FFileName, FTableName);
    TKXRecord row;
    int64_t n = 0;
    while (counter->Next(row)) {
        bool match = true;
        for (const TKXLinkCondition &c : LinkConditions())
            if (size_t(c.FieldIndex) >= row.size() || !LinkValueMatches(row[size_t(c.FieldIndex)], c.Value))
                match = false;
        n += match ? 1 : 0;
    }
    // Only the unfiltered count is kept, because a filtered count depends on the link conditions
    // in force at the time of the call.
    if (LinkConditions().empty())
        FCount = n;
    return n;
}

} // namespace kx
