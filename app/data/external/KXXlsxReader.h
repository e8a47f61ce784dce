// The reader of Excel workbooks in the Office Open XML format (.xlsx): a zip archive read
// through libzip; the workbook, relations, shared strings and styles through
// QXmlStreamReader, a worksheet's cells through a small scanner of their own (a sheet holds
// millions of cells: its markup is read straight from the inflated bytes).
//
// Opening reads the package's relations and the workbook (the sheet list, in workbook
// order); a sheet, when opened, reads the shared strings and the cell styles (which number
// formats are dates) and then streams the sheet's rows, never holding more than one. Cells:
// shared and inline strings (the format's _xHHHH_ escapes undone), numbers, booleans, errors
// (null), dates (a number in a date format, as a day number from 1899-12-30 through
// WorkbookSerialToDayNumber, which knows both date systems), formula cells by their cached
// value.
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
    // Most the shared strings may hold in memory, counted as 2 bytes per UTF-16 unit and
    // SharedStringEntryCost per entry (an empty entry still costs its place in the index),
    // so a small part of millions of empty entries is refused as soon as it passes the
    // cap, long before the inflate cap.
    static constexpr int64_t MaxSharedStrings = int64_t(128) << 20; // 128 MiB
    static constexpr int64_t SharedStringEntryCost = 16;

    // Reads the sheet list; EKxError for a file that is not a readable workbook.
    explicit TKXXlsxReader(const QString &FileName);
    // The same over bytes in memory (tests and fuzzing); Bytes are copied.
    explicit TKXXlsxReader(const QByteArray &Bytes);
    ~TKXXlsxReader();

    // The sheets' own names, in workbook order.
    QStringList SheetNames() const;
    // The workbook's named ranges: its defined names (not a sheet's own, not hidden) that
    // stand for one area of one of its sheets, in workbook order.
    QStringList RangeNames() const;
    // The tables as the spreadsheet providers list them: the sheets as the sheet list names
    // them (SheetListName), then the named ranges by their bare names.
    QStringList ListedNames() const;
    // A reader of the sheet or named range Sheet as listed (or a sheet by its own name).
    // A sheet is read from its used range (the first row and column that hold a value), a
    // named range within its area; the first row holding a value names the fields. EKxError
    // when there is no such sheet or range or it cannot be read.
    std::unique_ptr<TKXExtTableReader> OpenSheet(const QString &Sheet) const;

private:
    std::shared_ptr<TKXXlsxBook> FBook;
};

} // namespace kx
