/*
 * Runs a separate reader program for .xls workbooks and Access databases and turns what it sends
 * into tables. TKXReaderProcess starts the program and reads its standard output as frames: a tag
 * byte, a little-endian 32-bit length and a payload. An 'E' frame, a silence past the deadline or
 * a broken stream becomes EKxError. TKXProcessTable runs "read" or "range", learns the fields from
 * the first frames and keeps those rows in FAhead to serve them first; to rewind, it starts the
 * program again. ProcessListTables runs "list" to name the sheets, ranges or tables.
 */
#include "data/external/KXReaderProcess.h"

#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/external/KXExtFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace kx {

namespace {

// Milliseconds that a single wait for the program may take (its start, or its next bytes), shared
// by every reader; it bounds one silence, not a whole read.
int GDeadline = 15000;

// Frames no reader sends: a length beyond this is a broken stream.
constexpr quint32 MaxFrame = 64u << 20;

// What one sheet of an .xls workbook can hold: a reader that sends more has been misled by
// a damaged file, and the stream stops there.
constexpr size_t XlsRows = 65536;
constexpr size_t XlsColumns = 256;

} // namespace

QString TKXReaderProcess::Program()
{
    // When this environment variable holds a path, that path takes the place of the search below.
    const QByteArray env = qgetenv("ZANTOR_EXTREADER");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    // The program's folder; without an application object, the running executable's.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // The program's folder is tried before its parent. When neither holds an executable, the path
    // in the program's folder is still answered, so starting fails with a message that names it.
    for (const QString &candidate : {folder + QStringLiteral("/zantor-extreader"),
                                     folder + QStringLiteral("/../zantor-extreader")})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    return folder + QStringLiteral("/zantor-extreader");
}

int TKXReaderProcess::Deadline()
{
    return GDeadline;
}

void TKXReaderProcess::SetDeadline(int Milliseconds)
{
    GDeadline = Milliseconds;
}

TKXReaderProcess::TKXReaderProcess(const QStringList &Arguments, const QString &File)
    : FProcess(std::make_unique<QProcess>()), FFile(File)
{
    // Standard error is discarded and standard input is empty, so the program cannot wait for
    // input; only standard output carries frames.
    FProcess->setProcessChannelMode(QProcess::SeparateChannels);
    FProcess->setStandardErrorFile(QProcess::nullDevice());
    FProcess->setStandardInputFile(QProcess::nullDevice());
    FProcess->start(Program(), Arguments, QIODevice::ReadOnly);
    // Waits at most the deadline for the program to start; a program that is missing or not
    // executable ends here with EKxError.
    if (!FProcess->waitForStarted(GDeadline))
        throw EKxError(("The reader of data files cannot be started (" + Program() + ")").toStdString());
}

TKXReaderProcess::~TKXReaderProcess()
{
    // A reader dropped before its end frame kills its program and waits up to two seconds for it
    // to end, so no program is left running behind it.
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(2000);
    }
}

bool TKXReaderProcess::Fill(qint64 Bytes)
{
    // Gathers at least Bytes in FBuffer: bytes already waiting are taken first, then it waits for
    // more. It answers false only when the program has ended with too few bytes sent; a silence
    // longer than the deadline kills the program and throws.
    while (FBuffer.size() < Bytes) {
        if (FProcess->bytesAvailable() > 0) {
            FBuffer += FProcess->read(std::max<qint64>(FProcess->bytesAvailable(), 1 << 16));
            continue;
        }
        if (FProcess->state() == QProcess::NotRunning)
            return false;
        if (!FProcess->waitForReadyRead(GDeadline)) {
            // waitForReadyRead also fails when the program has ended; bytes sent before the end
            // are still taken, and only then does the end count.
            if (FProcess->bytesAvailable() > 0)
                continue;
            if (FProcess->state() == QProcess::NotRunning)
                return false;
            FProcess->kill();
            FProcess->waitForFinished(2000);
            throw EKxError(("The reader of " + FFile + " did not answer within " + QString::number(GDeadline / 1000.0) +
                            " s and was stopped")
                               .toStdString());
        }
    }
    return true;
}

bool TKXReaderProcess::Next(char &Tag, QByteArray &Payload)
{
    // Once the end frame has been read, nothing more is read, so every later call answers false.
    if (FDone)
        return false;
    auto ended = [this] {
        return EKxError(("The reader of " + FFile + " stopped before it finished: the file may be damaged").toStdString());
    };
    // A frame opens with five bytes, the tag and its payload's length. For example, 'R' followed
    // by 03 00 00 00 announces a row frame with three payload bytes, eight bytes in all.
    if (!Fill(5))
        throw ended();
    Tag = FBuffer[0];
    const quint32 length = qFromLittleEndian<quint32>(FBuffer.constData() + 1);
    if (length > MaxFrame)
        throw ended();
    if (!Fill(5 + qint64(length)))
        throw ended();
    Payload = FBuffer.mid(5, qsizetype(length));
    // Only this frame is removed; bytes of later frames read along with it stay in FBuffer.
    FBuffer.remove(0, 5 + qsizetype(length));
    // An 'E' frame's payload is the program's own message, thrown with the file's name in front.
    if (Tag == 'E')
        throw EKxError((FFile + ": " + QString::fromUtf8(Payload)).toStdString());
    if (Tag == 'Z') {
        FDone = true;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------

namespace {

QString KindArgument(TKXExtFileType Kind)
{
    // Only the two kinds the program reads have an argument; any other kind throws, and
    // ProcessListTables and Start pass that on to their caller.
    if (Kind == TKXExtFileType::efExcelXls)
        return QStringLiteral("xls");
    if (Kind == TKXExtFileType::efAccess)
        return QStringLiteral("mdb");
    throw EKxError("Not an .xls workbook or an Access database");
}

// One cell of a row frame as a value: text, double, integer, boolean, or a date as a day
// number (a date the ISO reader does not take stays text). Pos moves past it; false when
// the frame is cut short.
bool ReadCell(const QByteArray &P, qsizetype &Pos, QVariant &Value, bool &IsDate)
{
    IsDate = false;
    if (Pos >= P.size())
        return false;
    // Cell kinds: 0 no value; 1 text, and 5 text that may be a date; 2 a double, and 6 a double
    // that is a day number; 3 a 64-bit integer; 4 a boolean byte. Any other kind byte makes the
    // frame damaged.
    const uint8_t kind = uint8_t(P[Pos++]);
    auto need = [&](qsizetype n) { return Pos + n <= P.size(); };
    switch (kind) {
    case 0: Value = QVariant(); return true;
    case 1:
    case 5: {
        if (!need(4))
            return false;
        const quint32 len = qFromLittleEndian<quint32>(P.constData() + Pos);
        Pos += 4;
        if (!need(qsizetype(len)))
            return false;
        const QString text = QString::fromUtf8(P.constData() + Pos, qsizetype(len));
        Pos += qsizetype(len);
        double day = 0;
        if (kind == 5 && IsoTextToDayNumber(text, day)) {
            Value = day;
            IsDate = true;
        } else {
            // An empty text counts as no value, the same as kind 0.
            Value = text.isEmpty() ? QVariant() : QVariant(text);
        }
        return true;
    }
    case 2:
    case 6: {
        if (!need(8))
            return false;
        double d;
        // The eight bytes are copied as they stand into the double.
        std::memcpy(&d, P.constData() + Pos, 8);
        Pos += 8;
        IsDate = kind == 6;
        // A date that is not a finite number has no value.
        Value = IsDate && !std::isfinite(d) ? QVariant() : QVariant(d);
        return true;
    }
    case 3: {
        if (!need(8))
            return false;
        qint64 i;
        std::memcpy(&i, P.constData() + Pos, 8);
        Pos += 8;
        Value = i;
        return true;
    }
    case 4:
        if (!need(1))
            return false;
        Value = P[Pos++] != 0;
        return true;
    default: return false;
    }
}

QString ValueText(const QVariant &V, bool IsDate)
{
    if (!V.isValid())
        return {};
    // When the conversion gives no text, the day number falls through and is written as the double
    // it is.
    if (IsDate) {
        // The program's one conversion of a day number to text (as the .xlsx reader's).
        const std::string text = DayNumberIsoText(V.toDouble());
        if (!text.empty())
            return QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    if (V.typeId() == QMetaType::Bool)
        return V.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); // as the .xlsx reader
    if (V.typeId() == QMetaType::Double) {
        const double d = V.toDouble();
        // Whole numbers below 1e15 print without a fraction: 3.0 gives "3" and 2.5 gives "2.5",
        // while 1e20 takes the 'g' form with 15 significant digits, "1e+20".
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return V.toString();
}

// The rows of a sheet or table through the reader process.
class TKXProcessTable : public TKXExtTableReader {
public:
    TKXProcessTable(TKXExtFileType Kind, QString File, QString Table)
        : FKind(Kind), FFile(std::move(File)), FTable(std::move(Table))
    {
        Start();
        // An Access stream sends its columns as 'F' frames before its rows. The first 'R' frame
        // ends the columns and is kept in FAhead so that it is served first.
        if (FKind == TKXExtFileType::efAccess) {
            // The columns come first, each with its kind.
            char tag;
            QByteArray p;
            while (FProcess->Next(tag, p)) {
                if (tag == 'F') {
                    // The payload's first byte picks one of the kinds below and the rest is the
                    // name; an empty payload, or a byte of 7 or more, gives a wide string.
                    const uint8_t kind = p.isEmpty() ? 0 : uint8_t(p[0]);
                    static const TKXFieldType types[] = {TKXFieldType::ftWideString, TKXFieldType::ftInteger,
                                                         TKXFieldType::ftFloat,      TKXFieldType::ftDateTime,
                                                         TKXFieldType::ftBoolean,    TKXFieldType::ftWideMemo,
                                                         TKXFieldType::ftBlob};
                    FFields.push_back({QString::fromUtf8(p.mid(1)), kind < 7 ? types[kind] : TKXFieldType::ftWideString, 0});
                } else if (tag == 'R') {
                    FAhead.push_back(p);
                    break;
                }
            }
            QStringList names;
            for (const auto &f : FFields)
                names << f.Name;
            // The names are made unique, and blank ones are named by their column, in the same way
            // as a text file's header.
            names = MakeFieldNames(names);
            for (size_t i = 0; i < FFields.size(); ++i)
                FFields[i].Name = names[int(i)];
        } else {
            // A workbook: the first row holding a value names the fields; the kinds of the
            // columns are guessed from the rows after it.
            std::vector<QVariant> row;
            std::vector<bool> dates;
            QStringList header;
            // Rows without a value before the header are passed over for good; Rewind passes over
            // them again in the same way.
            while (ReadRaw(row, dates)) {
                bool any = false;
                for (const QVariant &v : row)
                    any = any || v.isValid();
                if (!any)
                    continue;
                // Trailing cells without a value give no field: the row [none, "A", none, "B",
                // none] gives four fields named F1, A, F3 and B.
                int last = int(row.size());
                while (last > 0 && !row[size_t(last - 1)].isValid())
                    --last;
                for (int i = 0; i < last; ++i)
                    header << ValueText(row[size_t(i)], dates[size_t(i)]);
                break;
            }
            if (header.isEmpty())
                throw EKxError(("The sheet " + FTable + " is empty").toStdString());
            header = MakeFieldNames(header);
            constexpr int Sample = 8;
            std::vector<std::vector<QVariant>> samples;
            std::vector<std::vector<bool>> sampleDates;
            // Up to eight row frames after the header are read ahead, and empty rows count toward
            // the eight. A row that fails to decode still goes into FAhead (Next throws on it) but
            // is not sampled.
            while (int(FAhead.size()) < Sample) {
                char tag;
                QByteArray p;
                if (!FProcess->Next(tag, p))
                    break;
                if (tag != 'R')
                    continue;
                FAhead.push_back(p);
                if (Decode(p, row, dates)) {
                    samples.push_back(row);
                    sampleDates.push_back(dates);
                }
            }
            for (int c = 0; c < header.size(); ++c) {
                // A column gets a type only when every sampled value agrees: 3.0 and 4.5 give
                // ftFloat, while 3.0 and "n/a" are mixed and give ftWideString. Integers count as
                // numbers, so a workbook column never becomes ftInteger, and a column with no
                // sampled value stays text.
                int kind = -1; // -1 none seen, 0 text, 1 number, 2 date, 3 boolean
                bool mixed = false;
                for (size_t r = 0; r < samples.size(); ++r) {
                    if (size_t(c) >= samples[r].size() || !samples[r][size_t(c)].isValid())
                        continue;
                    const QVariant &v = samples[r][size_t(c)];
                    const int k = sampleDates[r][size_t(c)] ? 2
                                  : v.typeId() == QMetaType::QString ? 0
                                  : v.typeId() == QMetaType::Bool    ? 3
                                                                     : 1;
                    if (kind < 0)
                        kind = k;
                    else if (kind != k)
                        mixed = true;
                }
                TKXFieldType t = TKXFieldType::ftWideString;
                if (!mixed && kind == 1)
                    t = TKXFieldType::ftFloat;
                else if (!mixed && kind == 2)
                    t = TKXFieldType::ftDateTime;
                else if (!mixed && kind == 3)
                    t = TKXFieldType::ftBoolean;
                FFields.push_back({header[c], t, 0});
            }
        }
        // The stream now stands just past the rows in FAhead, which lets Rewind skip a restart.
        FFresh = true;
    }

    const std::vector<TKXFieldDef> &Fields() const override { return FFields; }

    bool Next(std::vector<QVariant> &Row) override
    {
        std::vector<QVariant> raw;
        std::vector<bool> dates;
        for (;;) {
            // Rows read ahead are served first, then the stream. Once the stream itself is read,
            // FFresh turns false and Rewind must start the program again.
            if (FNextAhead < FAhead.size()) {
                if (!Decode(FAhead[FNextAhead++], raw, dates))
                    throw EKxError(("The reader of " + FFile + " sent a damaged row").toStdString());
            } else {
                FFresh = false;
                if (!ReadRaw(raw, dates))
                    return false;
            }
            bool any = false;
            for (const QVariant &v : raw)
                any = any || v.isValid();
            if (any || FKind == TKXExtFileType::efAccess)
                break; // a workbook's empty rows hold no record
        }
        // The row always has one value per field: cells beyond the fields are dropped, and missing
        // cells are left without a value.
        Row.assign(FFields.size(), QVariant());
        for (size_t i = 0; i < FFields.size() && i < raw.size(); ++i)
            Row[i] = Convert(raw[i], dates[i], FFields[i].DataType, FKind == TKXExtFileType::efAccess);
        return true;
    }

    void Rewind() override
    {
        // When nothing past FAhead has been read, serving FAhead again from its first row is
        // enough.
        FNextAhead = 0;
        if (FFresh)
            return;
        // Again from the start, past what was read to know the fields.
        Start();
        char tag;
        QByteArray p;
        size_t skipped = 0;
        // To reach the row after FAhead, the new stream skips the workbook's rows up to and
        // including the first with a value (the header), then as many row frames as FAhead holds.
        // An Access stream has no header row to skip.
        bool headerSeen = FKind == TKXExtFileType::efAccess;
        while (skipped < FAhead.size() && FProcess->Next(tag, p)) {
            if (tag != 'R')
                continue;
            if (!headerSeen) {
                std::vector<QVariant> row;
                std::vector<bool> dates;
                bool any = false;
                if (Decode(p, row, dates))
                    for (const QVariant &v : row)
                        any = any || v.isValid();
                headerSeen = any;
                continue;
            }
            ++skipped;
        }
        FFresh = true;
    }

private:
    void Start()
    {
        // The old process is dropped first, which kills it if it still runs, and only then does
        // the new one start.
        FProcess.reset();
        QStringList args = {QStringLiteral("read"), KindArgument(FKind), FFile};
        // A workbook's sheet is listed decorated ("Sheet1$"); a bare name is a named range
        // (or, failing that, a sheet named without the decoration).
        const bool range = FKind == TKXExtFileType::efExcelXls && SheetOfListName(FTable) == FTable;
        if (range)
            args[0] = QStringLiteral("range");
        args << (FKind == TKXExtFileType::efAccess || range ? FTable : SheetOfListName(FTable));
        FProcess = std::make_unique<TKXReaderProcess>(args, FFile);
        // The row count starts again with each stream, since a rewind reads the sheet again from
        // its top.
        FRowsRead = 0;
    }

    bool Decode(const QByteArray &P, std::vector<QVariant> &Row, std::vector<bool> &Dates) const
    {
        Row.clear();
        Dates.clear();
        qsizetype pos = 0;
        // A row frame is its cells back to back with nothing after them. An empty payload is a row
        // without cells, and any cell cut short makes the whole row damaged.
        while (pos < P.size()) {
            QVariant v;
            bool date = false;
            if (!ReadCell(P, pos, v, date))
                return false;
            Row.push_back(v);
            Dates.push_back(date);
        }
        return true;
    }

    bool ReadRaw(std::vector<QVariant> &Row, std::vector<bool> &Dates)
    {
        char tag;
        QByteArray p;
        // Frames other than rows are passed over; the answer is false once the end frame is read.
        while (FProcess->Next(tag, p))
            if (tag == 'R') {
                if (!Decode(p, Row, Dates))
                    throw EKxError(("The reader of " + FFile + " sent a damaged row").toStdString());
                // Only .xls streams are held to a sheet's size, and empty rows count toward it.
                if (FKind == TKXExtFileType::efExcelXls && (++FRowsRead > XlsRows || Row.size() > XlsColumns))
                    throw EKxError((FFile + ": the sheet claims more than an .xls sheet holds (65,536 rows of 256 "
                                            "columns): the file is damaged")
                                       .toStdString());
                return true;
            }
        return false;
    }

    // A value as the field's kind wants it. An Access value arrives as its text and is
    // parsed; a workbook cell arrives as what it is, and a text cell stays its own text in a
    // column guessed as numbers (as the .xlsx reader keeps it: "00123" is no 123).
    static QVariant Convert(const QVariant &V, bool IsDate, TKXFieldType Type, bool FromText)
    {
        if (!V.isValid())
            return {};
        switch (Type) {
        case TKXFieldType::ftInteger: {
            bool ok = false;
            // An integer field takes the value's text as a whole number; a value that does not
            // parse is kept as it came.
            const qint64 i = V.toString().toLongLong(&ok);
            return ok ? QVariant(i) : V;
        }
        case TKXFieldType::ftFloat: {
            if (V.typeId() == QMetaType::Double || V.typeId() == QMetaType::LongLong)
                return V.toDouble();
            // Only Access text is parsed, and even then text that does not parse is kept
            // unchanged.
            if (!FromText)
                return ValueText(V, IsDate);
            bool ok = false;
            const double d = V.toString().toDouble(&ok);
            return ok ? QVariant(d) : V;
        }
        // A date passes through unchanged, since a workbook's date already arrives as a day
        // number.
        case TKXFieldType::ftDateTime: return V;
        case TKXFieldType::ftBoolean: {
            if (V.typeId() == QMetaType::Bool)
                return V;
            const QString t = V.toString();
            // Only "1" and "0" are read as booleans; other text stays as it came.
            if (t == QLatin1String("1"))
                return true;
            if (t == QLatin1String("0"))
                return false;
            return V;
        }
        default: {
            // Every other field takes the value's text, and an empty text stands for no value.
            const QString t = ValueText(V, IsDate);
            return t.isEmpty() ? QVariant() : QVariant(t);
        }
        }
    }

    TKXExtFileType FKind;
    QString FFile, FTable;
    std::unique_ptr<TKXReaderProcess> FProcess;
    std::vector<TKXFieldDef> FFields;
    std::vector<QByteArray> FAhead; // rows read to learn the fields, served first
    size_t FNextAhead = 0;
    bool FFresh = false; // the stream stands right after FAhead
    size_t FRowsRead = 0; // rows of this stream, held to what a sheet holds
};

} // namespace

QStringList ProcessListTables(TKXExtFileType Kind, const QString &File)
{
    // The reader kills its program when it leaves scope, including when Next throws.
    TKXReaderProcess reader({QStringLiteral("list"), KindArgument(Kind), File}, File);
    QStringList names;
    char tag;
    QByteArray p;
    while (reader.Next(tag, p))
        if (tag == 'N') {
            const QString name = QString::fromUtf8(p);
            names << (Kind == TKXExtFileType::efExcelXls ? SheetListName(name) : name);
        } else if (tag == 'M') {
            names << QString::fromUtf8(p); // a named range, by its bare name
        }
    return names;
}

std::unique_ptr<TKXExtTableReader> ProcessOpenTable(TKXExtFileType Kind, const QString &File, const QString &Table)
{
    // Construction starts the program and reads the fields, so a missing program, an empty sheet
    // or a damaged stream throws here, before any row is asked for.
    return std::make_unique<TKXProcessTable>(Kind, File, Table);
}

} // namespace kx
