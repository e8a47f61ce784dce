// The reader of Excel workbooks in the Office Open XML format (.xlsx): a zip archive read
// through libzip; the workbook, relations, shared strings and styles through
// QXmlStreamReader, a worksheet's cells through a small scanner of their own (a sheet holds
// millions of cells: its markup is read straight from the inflated bytes).
//
// Opening reads the package's relations and the workbook (the sheet list, in workbook
// order); a sheet, when opened, reads the shared strings and the cell styles (which number
// formats are dates) and then streams the sheet's rows, never holding more than one. Cells:
// shared and inline strings, numbers, booleans, errors (null), dates (a number in a date
// format, as a day number from 1899-12-30; 1904-based workbooks are moved to it), formula
// cells by their cached value.
//
// Every part is inflated under a cap (MaxInflated bytes each, counted as it is read, since
// a zip's declared sizes may lie), so a zip bomb costs an error, not the machine's memory.
// The file is opened read-only.
#pragma once

#include "data/external/KXAdoDataSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace kx {

struct TKXXlsxBook;

class TKXXlsxReader {
public:
    // Largest inflated size of one part of the package.
    static constexpr int64_t MaxInflated = int64_t(256) << 20; // 256 MiB

    // Reads the sheet list; EKxError for a file that is not a readable workbook.
    explicit TKXXlsxReader(const QString &FileName);
    // The same over bytes in memory (tests and fuzzing); Bytes are copied.
    explicit TKXXlsxReader(const QByteArray &Bytes);
    ~TKXXlsxReader();

    // The sheets' own names, in workbook order.
    QStringList SheetNames() const;
    // The sheets as the sheet list names them (SheetListName).
    QStringList ListedNames() const;
    // A reader of the sheet named Sheet as listed (or by its own name); the first row names
    // the fields. EKxError when there is no such sheet or it cannot be read.
    std::unique_ptr<TKXExtTableReader> OpenSheet(const QString &Sheet) const;

private:
    std::shared_ptr<TKXXlsxBook> FBook;
};

} // namespace kx
