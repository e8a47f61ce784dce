// The dataset of a worksheet of a workbook (.xls, .xlsx) or a table of an Access database
// (.mdb), the data module's "ADODataSet".
//
// The sheet or table is named as the sheet list gives it ("Sheet1$", "'My Sheet$'", a
// workbook's named range by its bare name, "Clients", an Access table's own name, spaces and
// all): a name is an argument of the reader, never part of a query. A workbook's first row names the fields (MakeFieldNames); an Access table's
// columns are its fields.
//
// The reader of the kind streams the rows: .xlsx in this process (TKXXlsxReader), .xls and
// .mdb through the reader process (TKXReaderProcess), since their parsers are C code that a
// hostile file could crash. Going back starts the stream again. The file is never written.
#pragma once

#include "core/KXTypes.h"
#include "data/KXDataset.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kx {

// One sheet or table being read, row after row.
class TKXExtTableReader {
public:
    virtual ~TKXExtTableReader() = default;
    // The fields, known once the reader is made.
    virtual const std::vector<TKXFieldDef> &Fields() const = 0;
    // The next row, one value per field (null for an empty cell); false at the end. A file
    // that turns out damaged raises EKxError.
    virtual bool Next(std::vector<QVariant> &Row) = 0;
    // Back to before the first row.
    virtual void Rewind() = 0;
};

// The sheets or tables of File (a workbook's sheets as listed, an Access database's tables
// without the system tables). EKxError when the file cannot be read.
QStringList ListExtTables(TKXExtFileType Kind, const QString &File);
// A reader of one sheet or table; EKxError when it cannot be read or is not there.
std::unique_ptr<TKXExtTableReader> OpenExtTable(TKXExtFileType Kind, const QString &File, const QString &Table);

class TKXAdoDataSet : public TKXDataSet {
public:
    explicit TKXAdoDataSet(const QString &Name = {}, QObject *Parent = nullptr);
    ~TKXAdoDataSet() override;

    // --- Source (set while closed) -----------------------------------------------------
    TKXExtFileType FileType() const { return FFileType; }
    const QString &FileName() const { return FFileName; }
    // Kind and file together; the kind is one of efExcelXls, efExcelXlsx, efAccess.
    void SetFile(TKXExtFileType Kind, const QString &FileName);
    // The sheet or table, as listed.
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &Value);
    // The provider descriptor kept with the link (ConnectionStringOf).
    QString ConnectionString() const;

protected:
    void DoOpen() override;
    void DoClose() override;
    bool DoFetchFirst(TKXRecord &Row) override;
    bool DoFetchNext(TKXRecord &Row) override;
    int64_t DoRecordCount() override;

private:
    void CheckClosed() const;
    bool ReadNext(TKXRecord &Row);

    TKXExtFileType FFileType = TKXExtFileType::efNone;
    QString FFileName;
    QString FTableName;
    std::unique_ptr<TKXExtTableReader> FReader;
    int64_t FCount = -1; // rows counted once read to the end; -1 until then
};

} // namespace kx
