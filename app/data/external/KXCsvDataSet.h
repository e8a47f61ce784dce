// The dataset of a delimited text file (CSV or text), the data module's "CsvDataSet".
//
// Every field is text (ftWideString); an empty field is null. With HasHeader the first
// record names the fields (MakeFieldNames: blank cells "F<n>", repeated names "_2" ...);
// without it the fields are F1 .. Fn and the first record is data. The first record also
// sets how many fields there are: a shorter record reads null in the missing ones, a longer
// one keeps only as many as there are fields.
//
// Opening reads only the first record; counting and moving far ahead use the reader's
// record-offset index, built by one scan when first needed. The file is never written.
#pragma once

#include "data/KXDataset.h"
#include "data/external/KXCsvReader.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>

namespace kx {

class TKXCsvDataSet : public TKXDataSet {
public:
    explicit TKXCsvDataSet(const QString &Name = {}, QObject *Parent = nullptr);
    ~TKXCsvDataSet() override;

    // --- Source (set while closed) -----------------------------------------------------
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &Value);
    QChar Separator() const { return FSeparator; }
    void SetSeparator(QChar Value);
    bool HasHeader() const { return FHasHeader; }
    void SetHasHeader(bool Value);

    // The reader of the open file; null while closed.
    TKXCsvReader *Reader() const { return FReader.get(); }

protected:
    void DoOpen() override;
    void DoClose() override;
    bool DoFetchFirst(TKXRecord &Row) override;
    bool DoFetchNext(TKXRecord &Row) override;
    int64_t DoFetchAhead(int64_t Count, TKXRecord &Row) override;
    int64_t DoRecordCount() override;

private:
    void CheckClosed() const;
    // Reads the record at FPos into Row (under the link conditions); false at the end.
    bool ReadNext(TKXRecord &Row);
    bool Matches(const TKXRecord &Row) const;
    // Row from the record at Pos, moving Pos past it; false at the end. Each text is decoded
    // into the string its value already holds (a record read over the one before allocates
    // nothing); an empty or missing field is null.
    bool ReadRow(int64_t &Pos, TKXRecord &Row);

    QString FFileName;
    QChar FSeparator = QLatin1Char(',');
    bool FHasHeader = true;

    std::unique_ptr<TKXCsvReader> FReader;
    int64_t FDataStart = 0; // offset of the first data record
    int64_t FPos = 0;       // offset of the next record to read
    int64_t FNextIndex = 0; // 0-based record number (among the data records) at FPos
    std::vector<QString *> FTargets; // where each field of the record being read is decoded
};

} // namespace kx
