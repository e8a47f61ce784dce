// Linked data files on the paths a person takes, with the goals they are held to:
//   CSV, 100,000 rows x 10 columns (about 12 MB): the wizard's fields and first page of its
//     data view under 150 ms; the record count under 1 s; the whole parse at least 3 times
//     faster than Python's C-accelerated csv reader on the same file (BM_PythonCsvReader,
//     timed inside Python, side by side).
//   XLSX, 100,000 rows (written with libxlsxwriter): the sheet list under 100 ms, the first
//     page of records under 400 ms, the whole read at least 5 times faster than openpyxl's
//     read-only mode (BM_OpenpyxlReadOnly).
//   XLSX with 100,000 custom number formats and 100,000 cell formats: opening a sheet costs
//     time linear in the styles part (BM_XlsxManyCellFormatsOpen).
//   XLSX whose shared strings are 250 MiB of empty entries: refused at the cap, not read whole
//     (BM_XlsxEmptySharedStringsRefused).
//   XLS, 65,535 rows (written with python3-xlwt): the first page under 1 s; the whole read
//     with what FreeXL alone costs of it (BM_XlsFreeXLAlone) and what the reader process
//     alone costs (BM_XlsReaderAlone), each as CPU time of every process involved (cpu_ms).
//   Access, the shared fixture's table: the whole read through the reader process within 1.5
//     times the CPU of mdb-export on the same table (cpu_ms, the processes included), with
//     the reader alone and a bare start of the reader to show where the time goes.
//   A label linked to the 100,000-row CSV: its load at most 50 ms slower than the same label
//     without the link.
//   Printing 10,000 records from the CSV at most 1.2 times the time from an SQLite table.
//   CSV, 200,000 rows: read whole through the dataset as a label's print run reads it (every
//     field by name, its null test and its text) at least 3 times faster, in CPU time, than
//     Python's csv module reading the same file (BM_CsvPrintRead200k beside BM_PythonCsv200k,
//     which runs bench/app/data/csv_python_side.py; both leave their start-up out), with the
//     reader's part (BM_CsvReadFields200k) and the dataset's walk that reads no field
//     (BM_CsvDataSetWalk200k) to show where the time goes.
// The files are made once, before any clock runs, in a temporary folder.
#include "BenchApp.h"

#include "core/KXError.h"
#include "data/KXSqliteDataset.h"
#include "data/external/KXAdoDataSet.h"
#include "data/external/KXCsvDataSet.h"
#include "data/external/KXCsvReader.h"
#include "data/external/KXXlsxReader.h"
#include "data/external/KXReaderProcess.h"
#include "dialogs/KXRecordModel.h"
#include "document/KXBaseLab.h"
#include "elements/KXText.h"
#include "windows/extfile/KXWizardExtFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <freexl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <memory>

using namespace kx;

namespace {

constexpr int Rows = 100000;
constexpr int LongRows = 200000;

QTemporaryDir &WorkDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Ten columns: a code, a name, a quantity, a price, a date and five short texts; a tenth of
// the names quoted with a separator inside.
QString CsvFile(int Count = Rows)
{
    const QString file =
        WorkDir().filePath(Count == Rows ? QStringLiteral("rows.csv") : QStringLiteral("rows%1.csv").arg(Count));
    if (QFile::exists(file))
        return file;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    QByteArray out = "Code,Name,Qty,Price,Date,Colour,Size,Shelf,Supplier,Copies\n";
    for (int i = 0; i < Count; ++i) {
        out += "ART-" + QByteArray::number(100000 + i) + ',';
        out += (i % 10 == 0 ? "\"Article, special " : "\"Article number ") + QByteArray::number(i) + "\",";
        out += QByteArray::number(i % 97) + ',' + QByteArray::number(i % 1000) + ".95,2024-03-";
        out += QByteArray::number(10 + i % 18) + ",Blue,Large,S-" + QByteArray::number(i % 40);
        out += ",Supplier " + QByteArray::number(i % 13) + ',' + QByteArray::number(1 + i % 3) + '\n';
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    }
    f.write(out);
    return file;
}

QString XlsxFile()
{
    const QString file = WorkDir().filePath(QStringLiteral("rows.xlsx"));
    if (QFile::exists(file))
        return file;
    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE; // shared strings, as spreadsheets write them
    lxw_workbook *wb = workbook_new_opt(file.toUtf8().constData(), &options);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Articles");
    const char *header[] = {"Code", "Name", "Qty", "Price", "Date", "Colour", "Size", "Shelf", "Supplier", "Copies"};
    for (int c = 0; c < 10; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    for (int i = 0; i < Rows; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        worksheet_write_string(ws, r, 0, ("ART-" + std::to_string(100000 + i)).c_str(), nullptr);
        worksheet_write_string(ws, r, 1, ("Article number " + std::to_string(i)).c_str(), nullptr);
        worksheet_write_number(ws, r, 2, i % 97, nullptr);
        worksheet_write_number(ws, r, 3, (i % 1000) + 0.95, nullptr);
        lxw_datetime d = {2024, 3, 10 + i % 18, 0, 0, 0};
        worksheet_write_datetime(ws, r, 4, &d, date);
        worksheet_write_string(ws, r, 5, "Blue", nullptr);
        worksheet_write_string(ws, r, 6, "Large", nullptr);
        worksheet_write_string(ws, r, 7, ("S-" + std::to_string(i % 40)).c_str(), nullptr);
        worksheet_write_string(ws, r, 8, ("Supplier " + std::to_string(i % 13)).c_str(), nullptr);
        worksheet_write_number(ws, r, 9, 1 + i % 3, nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::abort();
    return file;
}

// A styles part of 100,000 custom number formats and 100,000 cell formats, one for each cell
// of a column (libxlsxwriter writes only the formats cells use), every format a number
// format with quoted text.
QString XlsxManyFormatsFile()
{
    const QString file = WorkDir().filePath(QStringLiteral("formats.xlsx"));
    if (QFile::exists(file))
        return file;
    lxw_workbook *wb = workbook_new(file.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Formats");
    worksheet_write_string(ws, 0, 0, "Value", nullptr);
    for (int i = 0; i < Rows; ++i) {
        lxw_format *f = workbook_add_format(wb);
        format_set_num_format(f, ("0.00\" u" + std::to_string(i) + "\"").c_str());
        worksheet_write_number(ws, lxw_row_t(i + 1), 0, i, f);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::abort();
    return file;
}

// Python's own time for a script that prints it (seconds) on its last line; -1 when it cannot run.
double PythonSeconds(const QString &Script)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), Script});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    return lines.isEmpty() ? -1 : lines.last().toDouble();
}

// Shared strings of 250 MiB of empty entries ("<si/>", about 52 million) in an archive of a
// few hundred kilobytes, written with Python's zipfile.
QString XlsxEmptyStringsFile()
{
    const QString file = WorkDir().filePath(QStringLiteral("strings.xlsx"));
    if (QFile::exists(file))
        return file;
    PythonSeconds(QStringLiteral(
        "import zipfile\n"
        "z = zipfile.ZipFile('%1', 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('xl/workbook.xml', '<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
        "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>')\n"
        "z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>')\n"
        "with z.open('xl/sharedStrings.xml', 'w', force_zip64=True) as f:\n"
        "    f.write(b'<sst>')\n"
        "    block = b'<si/>' * (1 << 20)\n"
        "    for i in range(50):\n"
        "        f.write(block)\n"
        "    f.write(b'</sst>')\n"
        "z.close()\n"
        "print(0)\n")
                      .arg(file));
    return file;
}

QString XlsFile()
{
    const QString file = WorkDir().filePath(QStringLiteral("rows.xls"));
    if (QFile::exists(file))
        return file;
    PythonSeconds(QStringLiteral("import xlwt, datetime\n"
                                 "wb = xlwt.Workbook()\n"
                                 "ws = wb.add_sheet('Articles')\n"
                                 "date = xlwt.easyxf(num_format_str='YYYY-MM-DD')\n"
                                 "for c, h in enumerate(['Code','Name','Qty','Price','Date','Colour','Size','Shelf','Supplier','Copies']):\n"
                                 "    ws.write(0, c, h)\n"
                                 "for i in range(65534):\n"
                                 "    r = i + 1\n"
                                 "    ws.write(r, 0, 'ART-%d' % (100000 + i)); ws.write(r, 1, 'Article number %d' % i)\n"
                                 "    ws.write(r, 2, i % 97); ws.write(r, 3, i % 1000 + 0.95)\n"
                                 "    ws.write(r, 4, datetime.date(2024, 3, 10 + i % 18), date)\n"
                                 "    ws.write(r, 5, 'Blue'); ws.write(r, 6, 'Large'); ws.write(r, 7, 'S-%d' % (i % 40))\n"
                                 "    ws.write(r, 8, 'Supplier %d' % (i % 13)); ws.write(r, 9, 1 + i % 3)\n"
                                 "wb.save('%1')\n"
                                 "print(0)\n")
                      .arg(file));
    return file;
}

// CPU seconds of this process and of its children that have ended (the reader processes,
// mdb-export), user and system time together.
double CpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        total += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Reports the CPU time per iteration of every process involved, from Start on.
void ReportCpu(benchmark::State &State, double Start)
{
    State.counters["cpu_ms"] = State.iterations() ? (CpuSeconds() - Start) * 1000.0 / double(State.iterations()) : 0;
}

// A program run to its end with its standard output read whole; the bytes it wrote.
qint64 RunWhole(const QString &Program, const QStringList &Arguments)
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(Program, Arguments, QIODevice::ReadOnly);
    p.waitForFinished(600000);
    return p.readAllStandardOutput().size();
}

// Every field of every record read as its value (what a reader hands over).
int64_t ReadValues(TKXDataSet &Ds)
{
    int64_t n = 0;
    for (Ds.First(); !Ds.Eof(); Ds.Next()) {
        for (int i = 0; i < Ds.FieldCount(); ++i)
            benchmark::DoNotOptimize(Ds.Fields(i).Value());
        ++n;
    }
    return n;
}

// Every field of every record read as text (what a label prints).
int64_t ReadAll(TKXDataSet &Ds)
{
    int64_t n = 0;
    for (Ds.First(); !Ds.Eof(); Ds.Next()) {
        for (int i = 0; i < Ds.FieldCount(); ++i)
            benchmark::DoNotOptimize(Ds.Fields(i).AsString());
        ++n;
    }
    return n;
}

// --- CSV -------------------------------------------------------------------------------

// The wizard from the file page's Next to the data view's first page.
void BM_CsvWizardFieldsAndFirstPage(benchmark::State &State)
{
    RequireBenchApp();
    const QString file = CsvFile();
    TKXCustomLab lab;
    lab.NewLabel();
    for (auto _ : State) {
        TFWizardExtFile w(lab);
        w.EdExtFileName->setText(file);
        if (!w.PaginaSelecArchivoNextButtonClick() || !w.PageCamposNextButtonClick())
            State.SkipWithError("the wizard refused the file");
        benchmark::DoNotOptimize(w.DSData().rowCount());
    }
}
BENCHMARK(BM_CsvWizardFieldsAndFirstPage)->Unit(benchmark::kMillisecond);

void BM_CsvRecordCount(benchmark::State &State)
{
    const QString file = CsvFile();
    for (auto _ : State) {
        TKXCsvDataSet ds;
        ds.SetFileName(file);
        ds.Open();
        if (ds.RecordCount() != Rows)
            State.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_CsvRecordCount)->Unit(benchmark::kMillisecond);

// The parse itself, as Python's reader does it: every record split into its fields' texts.
void BM_CsvWholeParse(benchmark::State &State)
{
    const QString file = CsvFile();
    for (auto _ : State) {
        TKXCsvReader reader(file, QLatin1Char(','));
        int64_t pos = reader.FirstRecord(), n = 0;
        TKXCsvRecord fields;
        while (reader.ReadRecord(pos, fields))
            ++n;
        if (n != Rows + 1)
            State.SkipWithError("wrong count");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * QFileInfo(file).size());
}
BENCHMARK(BM_CsvWholeParse)->Unit(benchmark::kMillisecond);

// Through the dataset, every field read as the label reads it.
void BM_CsvDataSetWholeRead(benchmark::State &State)
{
    const QString file = CsvFile();
    for (auto _ : State) {
        TKXCsvDataSet ds;
        ds.SetFileName(file);
        ds.Open();
        if (ReadAll(ds) != Rows)
            State.SkipWithError("wrong count");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * QFileInfo(file).size());
}
BENCHMARK(BM_CsvDataSetWholeRead)->Unit(benchmark::kMillisecond);

void BM_PythonCsvReader(benchmark::State &State)
{
    const QString file = CsvFile();
    for (auto _ : State) {
        const double s = PythonSeconds(QStringLiteral("import csv, time\n"
                                                      "t = time.perf_counter()\n"
                                                      "with open('%1', newline='', encoding='utf-8') as f:\n"
                                                      "    n = sum(1 for row in csv.reader(f))\n"
                                                      "print(time.perf_counter() - t)\n")
                                           .arg(file));
        if (s < 0) {
            State.SkipWithError("no Python");
            break;
        }
        State.SetIterationTime(s);
    }
}
BENCHMARK(BM_PythonCsvReader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// 200,000 rows read whole as a label's print run reads a record: each field found by its
// name, tested for null and taken as text (TKXCustomLab::GetFieldText, the call every bound
// element makes).
void BM_CsvPrintRead200k(benchmark::State &State)
{
    const QString file = CsvFile(LongRows);
    TKXCsvDataSet ds;
    ds.SetFileName(file);
    TKXCustomLab lab;
    lab.NewLabel();
    QString text;
    for (auto _ : State) {
        ds.Open();
        lab.SetDataSet(&ds);
        // Names of their own, as a label's elements hold them after loading.
        QStringList names;
        for (int i = 0; i < ds.FieldCount(); ++i)
            names << QString(ds.Fields(i).FieldName().constData(), ds.Fields(i).FieldName().size());
        int64_t n = 0, chars = 0;
        for (ds.First(); !ds.Eof(); ds.Next(), ++n)
            for (const QString &name : names) {
                lab.GetFieldText(name, QString(), false, text);
                chars += text.size();
            }
        benchmark::DoNotOptimize(chars);
        ds.Close();
        if (n != LongRows)
            State.SkipWithError("wrong count");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * QFileInfo(file).size());
}
BENCHMARK(BM_CsvPrintRead200k)->Unit(benchmark::kMillisecond);

// The reader's part of that: the 200,000 rows read as the dataset reads them, each field
// decoded into a string kept from record to record.
void BM_CsvReadFields200k(benchmark::State &State)
{
    const QString file = CsvFile(LongRows);
    for (auto _ : State) {
        TKXCsvReader reader(file, QLatin1Char(','));
        std::vector<QString> texts(10);
        std::vector<QString *> into;
        for (QString &t : texts)
            into.push_back(&t);
        int64_t pos = reader.FirstRecord(), n = 0;
        while (reader.ReadFields(pos, into.data(), into.size()))
            ++n;
        if (n != LongRows + 1)
            State.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_CsvReadFields200k)->Unit(benchmark::kMillisecond);

// The same 200,000 rows through the dataset: every field read by position as its text, or
// (the walk) no field read at all.
void CsvDataSet200k(benchmark::State &State, bool ReadFields)
{
    const QString file = CsvFile(LongRows);
    for (auto _ : State) {
        TKXCsvDataSet ds;
        ds.SetFileName(file);
        ds.Open();
        int64_t n = 0;
        if (ReadFields)
            n = ReadAll(ds);
        else
            for (ds.First(); !ds.Eof(); ds.Next())
                ++n;
        if (n != LongRows)
            State.SkipWithError("wrong count");
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * QFileInfo(file).size());
}
void BM_CsvDataSetWalk200k(benchmark::State &State) { CsvDataSet200k(State, false); }
void BM_CsvDataSetWholeRead200k(benchmark::State &State) { CsvDataSet200k(State, true); }
BENCHMARK(BM_CsvDataSetWalk200k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvDataSetWholeRead200k)->Unit(benchmark::kMillisecond);

// Python's csv module on the same file, by bench/app/data/csv_python_side.py: the time shown
// is the CPU time of its reading (counter py_wall_ms: its wall time), start-up left out.
void BM_PythonCsv200k(benchmark::State &State)
{
    const QString file = CsvFile(LongRows);
    double wall = 0;
    for (auto _ : State) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZANTOR_CSV_PYTHON_SIDE), file});
        const bool ran = p.waitForFinished(600000) && p.exitCode() == 0;
        const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
        if (!ran || lines.size() < 2 || lines[0].toLongLong() != LongRows + 1) {
            State.SkipWithError("no Python, or it read another count of rows");
            break;
        }
        const QList<QByteArray> times = lines[1].split(' ');
        State.SetIterationTime(times.value(0).toDouble());
        wall += times.value(1).toDouble();
    }
    State.counters["py_wall_ms"] = benchmark::Counter(wall * 1000 / double(std::max<int64_t>(State.iterations(), 1)));
}
BENCHMARK(BM_PythonCsv200k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// --- XLSX ------------------------------------------------------------------------------

void BM_XlsxSheetList(benchmark::State &State)
{
    const QString file = XlsxFile();
    for (auto _ : State)
        benchmark::DoNotOptimize(ListExtTables(TKXExtFileType::efExcelXlsx, file));
}
BENCHMARK(BM_XlsxSheetList)->Unit(benchmark::kMillisecond);

// The first page of the data view: the sheet opened and a batch of the grid read.
void BM_XlsxFirstPage(benchmark::State &State)
{
    const QString file = XlsxFile();
    for (auto _ : State) {
        TKXAdoDataSet ds;
        ds.SetFile(TKXExtFileType::efExcelXlsx, file);
        ds.SetTableName(QStringLiteral("Articles$"));
        ds.Open();
        int n = 0;
        for (ds.First(); !ds.Eof() && n < designer::TKXRecordModel::BatchSize; ds.Next(), ++n)
            for (int i = 0; i < ds.FieldCount(); ++i)
                benchmark::DoNotOptimize(ds.Fields(i).AsString());
    }
}
BENCHMARK(BM_XlsxFirstPage)->Unit(benchmark::kMillisecond);

void BM_XlsxWholeRead(benchmark::State &State)
{
    const QString file = XlsxFile();
    for (auto _ : State) {
        TKXAdoDataSet ds;
        ds.SetFile(TKXExtFileType::efExcelXlsx, file);
        ds.SetTableName(QStringLiteral("Articles$"));
        ds.Open();
        if (ReadValues(ds) != Rows)
            State.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_XlsxWholeRead)->Unit(benchmark::kMillisecond);

// Opening a sheet of a workbook with 100,000 custom number formats and 100,000 cell formats:
// the styles part is read once and its cell formats matched to the number formats in time
// linear in the part.
void BM_XlsxManyCellFormatsOpen(benchmark::State &State)
{
    const QString file = XlsxManyFormatsFile();
    for (auto _ : State) {
        TKXXlsxReader book(file);
        benchmark::DoNotOptimize(book.OpenSheet(QStringLiteral("Formats$")));
    }
}
BENCHMARK(BM_XlsxManyCellFormatsOpen)->Unit(benchmark::kMillisecond);

// Opening the sheet of that workbook: refused once the shared strings pass their cap, after
// reading a fraction of the part.
void BM_XlsxEmptySharedStringsRefused(benchmark::State &State)
{
    const QString file = XlsxEmptyStringsFile();
    for (auto _ : State) {
        TKXXlsxReader book(file);
        try {
            book.OpenSheet(QStringLiteral("S$"));
            State.SkipWithError("the shared strings were read whole");
            break;
        } catch (const EKxError &) {
        }
    }
}
BENCHMARK(BM_XlsxEmptySharedStringsRefused)->Unit(benchmark::kMillisecond);

void BM_OpenpyxlReadOnly(benchmark::State &State)
{
    const QString file = XlsxFile();
    for (auto _ : State) {
        const double s = PythonSeconds(QStringLiteral("import openpyxl, time\n"
                                                      "t = time.perf_counter()\n"
                                                      "wb = openpyxl.load_workbook('%1', read_only=True)\n"
                                                      "n = sum(1 for row in wb['Articles'].iter_rows(values_only=True))\n"
                                                      "print(time.perf_counter() - t)\n")
                                           .arg(file));
        if (s < 0) {
            State.SkipWithError("no openpyxl");
            break;
        }
        State.SetIterationTime(s);
    }
}
BENCHMARK(BM_OpenpyxlReadOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// --- XLS -------------------------------------------------------------------------------

void BM_XlsFirstPage(benchmark::State &State)
{
    const QString file = XlsFile();
    for (auto _ : State) {
        TKXAdoDataSet ds;
        ds.SetFile(TKXExtFileType::efExcelXls, file);
        ds.SetTableName(QStringLiteral("Articles$"));
        ds.Open();
        int n = 0;
        for (ds.First(); !ds.Eof() && n < designer::TKXRecordModel::BatchSize; ds.Next(), ++n)
            for (int i = 0; i < ds.FieldCount(); ++i)
                benchmark::DoNotOptimize(ds.Fields(i).AsString());
    }
}
BENCHMARK(BM_XlsFirstPage)->Unit(benchmark::kMillisecond);

// The whole sheet through the dataset, every field as its value.
void BM_XlsWholeRead(benchmark::State &State)
{
    const QString file = XlsFile();
    const double start = CpuSeconds();
    for (auto _ : State) {
        TKXAdoDataSet ds;
        ds.SetFile(TKXExtFileType::efExcelXls, file);
        ds.SetTableName(QStringLiteral("Articles$"));
        ds.Open();
        if (ReadValues(ds) != 65534)
            State.SkipWithError("wrong count");
    }
    ReportCpu(State, start);
}
BENCHMARK(BM_XlsWholeRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reader process alone: FreeXL's parse, the walk of the cells and the frames.
void BM_XlsReaderAlone(benchmark::State &State)
{
    const QString file = XlsFile();
    const double start = CpuSeconds();
    for (auto _ : State)
        benchmark::DoNotOptimize(RunWhole(TKXReaderProcess::Program(), {"read", "xls", file, "Articles"}));
    ReportCpu(State, start);
}
BENCHMARK(BM_XlsReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// What FreeXL costs by itself: the workbook opened and every cell of the sheet asked for.
void BM_XlsFreeXLAlone(benchmark::State &State)
{
    const QByteArray file = XlsFile().toUtf8();
    const double start = CpuSeconds();
    for (auto _ : State) {
        const void *h = nullptr;
        if (freexl_open(file.constData(), &h) != FREEXL_OK || !h) {
            State.SkipWithError("FreeXL cannot open the workbook");
            break;
        }
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_select_active_worksheet(h, 0);
        freexl_worksheet_dimensions(h, &rows, &cols);
        int64_t cells = 0;
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK && v.type != FREEXL_CELL_NULL)
                    ++cells;
            }
        benchmark::DoNotOptimize(cells);
        freexl_close(h);
    }
    ReportCpu(State, start);
}
BENCHMARK(BM_XlsFreeXLAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- MDB -------------------------------------------------------------------------------
// No Debian package writes Access files, so the only database at hand is the shared
// fixture (six rows): the whole read through the reader process against mdb-export of the
// same table, both a process start and the same library.

const QString MdbFixture = QStringLiteral(ZANTOR_SHARED_FIXTURES "/mdb/DateTestDatabase.mdb");

void BM_MdbFixtureWholeRead(benchmark::State &State)
{
    if (!QFileInfo::exists(MdbFixture)) {
        State.SkipWithError("no shared fixtures");
        return;
    }
    const double start = CpuSeconds();
    for (auto _ : State) {
        TKXAdoDataSet ds;
        ds.SetFile(TKXExtFileType::efAccess, MdbFixture);
        ds.SetTableName(QStringLiteral("DateTest"));
        ds.Open();
        benchmark::DoNotOptimize(ReadAll(ds));
    }
    ReportCpu(State, start);
}
BENCHMARK(BM_MdbFixtureWholeRead)->Unit(benchmark::kMillisecond);

// The reader process alone on the same table, its frames read whole.
void BM_MdbReaderAlone(benchmark::State &State)
{
    if (!QFileInfo::exists(MdbFixture)) {
        State.SkipWithError("no shared fixtures");
        return;
    }
    const double start = CpuSeconds();
    for (auto _ : State)
        benchmark::DoNotOptimize(RunWhole(TKXReaderProcess::Program(), {"read", "mdb", MdbFixture, "DateTest"}));
    ReportCpu(State, start);
}
BENCHMARK(BM_MdbReaderAlone)->Unit(benchmark::kMillisecond);

// A bare start of the reader (it answers a request it does not know at once): what the
// process and its libraries cost before any file is read.
void BM_ReaderStart(benchmark::State &State)
{
    const double start = CpuSeconds();
    for (auto _ : State)
        benchmark::DoNotOptimize(RunWhole(TKXReaderProcess::Program(), {"none", "none", "none"}));
    ReportCpu(State, start);
}
BENCHMARK(BM_ReaderStart)->Unit(benchmark::kMillisecond);

void BM_MdbExportFixture(benchmark::State &State)
{
    if (!QFileInfo::exists(MdbFixture)) {
        State.SkipWithError("no shared fixtures");
        return;
    }
    const double start = CpuSeconds();
    for (auto _ : State)
        benchmark::DoNotOptimize(RunWhole(QStringLiteral("mdb-export"), {MdbFixture, QStringLiteral("DateTest")}));
    ReportCpu(State, start);
}
BENCHMARK(BM_MdbExportFixture)->Unit(benchmark::kMillisecond);

// --- Labels ----------------------------------------------------------------------------

// A label of one column of bound texts, saved linked to the CSV file or not linked.
QString LabelFile(bool Linked)
{
    const QString file = WorkDir().filePath(Linked ? QStringLiteral("linked.eti") : QStringLiteral("plain.eti"));
    if (QFile::exists(file))
        return file;
    TKXCustomLab lab;
    lab.NewLabel();
    for (const char *name : {"Code", "Name", "Price"}) {
        auto *t = lab.NewElement<TKXText>();
        t->SetText(QString::fromLatin1(name));
        t->SetP1(300, 300);
    }
    if (Linked) {
        lab.SetExtFileName(CsvFile());
        lab.SetExtFileType(TKXExtFileType::efCsv);
        lab.SetExtTableName(QStringLiteral("CsvDataSet"));
        lab.SetExtTableDisplay(QStringLiteral("rows.csv"));
        TKXDatasetItem &item = lab.Datasets().Add();
        item.SetName(QStringLiteral("CsvDataSet"));
        item.ExtFileType = TKXExtFileType::efCsv;
        for (const char *name : {"Code", "Name", "Price"}) {
            TKXFieldItem &f = item.Fields().Add();
            f.SetName(QString::fromLatin1(name));
        }
        lab.SetExtSaveFileds(true);
        lab.SetLinkData(true);
        lab.SetDatasetName(QStringLiteral("CsvDataSet"));
    }
    lab.SaveLabel(file);
    return file;
}

// The label read with the reopening of its file that the main window does on the label's
// read-data event (TFMain::ReadExternalData opens the module's CSV dataset the same way).
void LoadLabel(benchmark::State &State, bool Linked)
{
    const QString file = LabelFile(Linked);
    QObject module;
    for (auto _ : State) {
        TKXCustomLab lab;
        lab.SetDataMod(&module);
        lab.OnReadData = [&](TObject *) {
            if (lab.ExtFileType() == TKXExtFileType::efNone)
                return;
            auto *ds = new TKXCsvDataSet(QStringLiteral("CsvDataSet"), &module);
            ds->SetFileName(lab.ExtFileName());
            ds->Open();
            lab.SetDataSet(ds);
        };
        lab.LoadLabel(file, false);
        State.PauseTiming();
        qDeleteAll(module.children());
        State.ResumeTiming();
    }
}
void BM_LoadLabelLinkedToCsv(benchmark::State &State) { LoadLabel(State, true); }
void BM_LoadLabelWithoutLink(benchmark::State &State) { LoadLabel(State, false); }
BENCHMARK(BM_LoadLabelLinkedToCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLabelWithoutLink)->Unit(benchmark::kMillisecond);

// 10,000 records of the CSV file, and the same records from an SQLite table, printed to PDF
// on a sheet of 3 x 10 labels of three bound texts.
QString SqliteFile()
{
    const QString file = WorkDir().filePath(QStringLiteral("rows.db"));
    if (QFile::exists(file))
        return file;
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE ROWS(Code VARCHAR(20), Name VARCHAR(40), Price VARCHAR(10)); BEGIN", nullptr,
                 nullptr, nullptr);
    TKXCsvDataSet csv;
    csv.SetFileName(CsvFile());
    csv.Open();
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ROWS VALUES (?, ?, ?)", -1, &ins, nullptr);
    int n = 0;
    for (csv.First(); !csv.Eof() && n < 10000; csv.Next(), ++n) {
        for (int i = 0; i < 3; ++i) {
            const QByteArray v = csv.FieldByName(QStringList{"Code", "Name", "Price"}[i]).AsString().toUtf8();
            sqlite3_bind_text(ins, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
}

void PrintRecords(benchmark::State &State, bool FromCsv)
{
    const QString pdf = WorkDir().filePath(QStringLiteral("print.pdf"));
    QObject module;
    TKXDataSet *ds = nullptr;
    if (FromCsv) {
        auto *csv = new TKXCsvDataSet(QStringLiteral("Items"), &module);
        csv->SetFileName(CsvFile());
        ds = csv;
    } else {
        auto *sql = new TKXSqliteDataSet(QStringLiteral("Items"), &module);
        sql->SetDatabaseName(SqliteFile());
        sql->SetTableName(QStringLiteral("ROWS"));
        ds = sql;
    }
    (void)ds;
    for (auto _ : State) {
        TKXCustomLab lab;
        lab.SetDataMod(&module);
        lab.SetLinkData(true);
        lab.SetOpenCloseData(true);
        lab.SetDatasetName(QStringLiteral("Items"));
        TKXMeasure &m = *lab.Measure();
        m.SetLabelSizeMM(70, 29.7f);
        m.SetNuVer(3);
        m.SetNuHor(10);
        m.SetMarLeft(0);
        m.SetMarTop(0);
        m.SetDiHor(0);
        m.SetDiVer(0);
        const char *fields[] = {"Code", "Name", "Price"};
        for (int i = 0; i < 3; ++i) {
            auto *t = lab.NewElement<TKXText>();
            t->SetData(true);
            t->SetFieldName(QString::fromLatin1(fields[i]));
            t->SetP1(300, 300 + i * 800);
        }
        lab.PrintInfo()->SetFirstLab(1);
        lab.PrintInfo()->SetLastLab(10000);
        lab.Printer().SelectPdfFile(pdf);
        lab.PrintLabels(-1, TKXPrintKind::pkDriver);
    }
    // The pages printed (334 for 10,000 labels of 30 a page), to see the run was whole.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const int at = int(out.indexOf(QStringLiteral("Pages:")));
    State.counters["pages"] = at < 0 ? -1 : out.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toDouble();
}
void BM_Print10000FromCsv(benchmark::State &State) { PrintRecords(State, true); }
void BM_Print10000FromSqlite(benchmark::State &State) { PrintRecords(State, false); }
BENCHMARK(BM_Print10000FromCsv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Print10000FromSqlite)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    RequireBenchApp();
    // The files before any clock runs.
    CsvFile();
    CsvFile(LongRows);
    XlsxFile();
    XlsxManyFormatsFile();
    XlsxEmptyStringsFile();
    XlsFile();
    SqliteFile();
    LabelFile(true);
    LabelFile(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
