// What every linked external data file shares: the kinds of file and how a name tells them,
// the separators of delimited text, the names of the data module's two datasets that serve
// them, the descriptor string a label keeps for a workbook or Access file, the checks made
// before a file is read, and the rules that turn header cells and sheet names into the
// field and sheet names a label stores.
//
// A linked file is only ever read: nothing here or in the readers opens one for writing.
#pragma once

#include "core/KXTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kx {

// The kind of a file by its extension, letter case ignored (".CSV" is a CSV file):
//   .txt efTxt, .csv efCsv, .xls efExcelXls, .xlsx efExcelXlsx, .mdb efAccess; else efNone.
TKXExtFileType ExtFileTypeOf(const QString &FileName);

// The separator characters in the order of the wizard's separator box:
//   esComa ',', esPuntoyComa ';', esPunto '.', esDosPuntos ':', esTabulador tab.
QChar SeparatorChar(TKXExtSeparator Separator);
// The separator of a character; false for a character that is none of the five.
bool SeparatorOf(QChar Char, TKXExtSeparator &Separator);

// The data module's datasets: "CsvDataSet" serves text and CSV files, "ADODataSet" the
// workbooks and Access databases; empty for efNone.
inline const QString CsvDataSetName = QStringLiteral("CsvDataSet");
inline const QString AdoDataSetName = QStringLiteral("ADODataSet");
QString ExtDataSetNameOf(TKXExtFileType Kind);

// The provider descriptor of a workbook or Access file, with FileName as its data source:
// kept with the wizard's result as the program has always shown it; nothing reads it to
// decide how a file is opened (the kind and the sheet or table name do). Empty for the
// other kinds.
QString ConnectionStringOf(TKXExtFileType Kind, const QString &FileName);

// Largest file read as label data.
constexpr int64_t MaxExtFileSize = int64_t(2) << 30; // 2 GiB

// Throws EKxError unless FileName is a regular file (symbolic links are followed) of at
// most MaxExtFileSize bytes that can be opened for reading.
void CheckExtFile(const QString &FileName);

// Field names from a header row: a blank cell is named "F" + its 1-based column number
// ("F3"), and a name met again (ASCII case ignored) gets "_2", "_3" ... , skipping any
// that are taken.
QStringList MakeFieldNames(const QStringList &Header);
// The names of a file without a header row: F1 .. FCount.
QStringList DefaultFieldNames(int Count);

// A worksheet as the sheet list names it: "Sheet1$"; a name that holds anything but
// letters, digits and '_' between single quotes, inner quotes doubled: "'My Sheet$'".
QString SheetListName(const QString &Sheet);
// The worksheet a listed name stands for; a name without the listing's decoration is taken
// as the sheet's own.
QString SheetOfListName(const QString &Listed);

} // namespace kx
