/*
 * Holds one SQLite connection to the label-data file, opened lazily by Handle; on connecting it
 * makes the catalogue in an empty file and refuses any file whose catalogue lacks a column the
 * program reads. CargaDatos reads DEF_TABLES and DEF_FIELDS, makes a TKXDataTable child for each
 * user table (main tables before linked ones, all reading through one shared read connection), and
 * fills the label's dataset items and field lists to match. GetTxtFilter turns a saved filter's
 * stored conditions into an expression text, checking each stored value again against its field's
 * kind. The module also creates tables and fields in one write transaction each, and keeps the CSV
 * and ADO external-file datasets as children under fixed names. SetDatabaseFile only drops the
 * connection; the next Handle reconnects to the new file.
 */
#include "data/KXDataModule.h"

#include <memory>

#include "data/external/KXAdoDataSet.h"
#include "data/external/KXCsvDataSet.h"
#include "data/external/KXExtFile.h"
#include "data/KXDatasetFilter.h"

#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/KXSqlite.h"
#include "document/KXBaseLab.h"
#include "prompts/KXPrompts.h"
#include "settings/KXDataRoot.h"
#include "settings/KXMessages.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QtGlobal>

#include <cmath>
#include <optional>

namespace kx {

namespace {

// How long a statement waits for another connection's write before it gives up.
constexpr int BusyTimeoutMs = 5000;

// Marks of a database file made by the program: the header's application id ("ZANT") and
// the catalogue's layout version.
constexpr int ApplicationId = 0x5A414E54;
// Written as the file's user_version when the catalogue is made.
constexpr int CatalogueVersion = 1;

// The catalogue. Keys are assigned on insert; table names are unique, field names unique
// within their table, font names unique. Names compare as SQLite compares identifiers
// (ASCII letters without case).
const char *const CatalogueSql =
    "CREATE TABLE DEF_TABLES("
    " ID_TABLE INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ID_PARENT INTEGER NOT NULL DEFAULT 0,"
    " NAME VARCHAR(255) NOT NULL COLLATE NOCASE UNIQUE,"
    " USR_NAME VARCHAR(255) NOT NULL);"
    "CREATE TABLE DEF_FIELDS("
    " ID_FIELD INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ID_TABLE INTEGER NOT NULL,"
    " NAME VARCHAR(255) NOT NULL COLLATE NOCASE,"
    " USR_NAME VARCHAR(255) NOT NULL,"
    " TYPE INTEGER NOT NULL,"
    " DECIM INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE(ID_TABLE, NAME));"
    "CREATE TABLE DEF_FILTROS_CAB("
    " ID_FILTRO INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ID_TABLE INTEGER NOT NULL,"
    " NOMBRE VARCHAR(255) NOT NULL,"
    " CREADA VARCHAR(30));"
    "CREATE TABLE DEF_FILTROS_LIN("
    " ID_LINFILTRO INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ID_FILTRO INTEGER NOT NULL,"
    " ID_FIELD INTEGER NOT NULL,"
    " ORDEN INTEGER NOT NULL DEFAULT 0,"
    " TIPO INTEGER NOT NULL DEFAULT 0,"
    " OPERADOR INTEGER NOT NULL DEFAULT 0,"
    " VALOR VARCHAR(100));"
    "CREATE TABLE DEF_FONTS("
    " ID_FONT INTEGER PRIMARY KEY AUTOINCREMENT,"
    " NAME VARCHAR(255) NOT NULL COLLATE NOCASE UNIQUE);";

// The columns the program reads of each catalogue table; a file must have them all.
const struct {
    const char *Table;
    // Upper case, since MissingCatalogue upper-cases the names it reads before comparing.
    std::initializer_list<const char *> Columns;
} CatalogueColumns[] = {
    {"DEF_TABLES", {"ID_TABLE", "ID_PARENT", "NAME", "USR_NAME"}},
    {"DEF_FIELDS", {"ID_FIELD", "ID_TABLE", "NAME", "USR_NAME", "TYPE", "DECIM"}},
    {"DEF_FILTROS_CAB", {"ID_FILTRO", "ID_TABLE", "NOMBRE", "CREADA"}},
    {"DEF_FILTROS_LIN", {"ID_LINFILTRO", "ID_FILTRO", "ID_FIELD", "ORDEN", "TIPO", "OPERADOR", "VALOR"}},
    {"DEF_FONTS", {"ID_FONT", "NAME"}},
};

// The font families the set-up installs (fonts-liberation2, fonts-dejavu-core).
const char *const SeedFonts[] = {"DejaVu Sans",     "DejaVu Sans Mono", "DejaVu Serif",
                                 "Liberation Mono", "Liberation Sans",  "Liberation Serif"};

// Component names the label finds the external-file datasets by: no table may take them.
const char *const ReservedDatasetNames[] = {"CsvDataSet", "ADODataSet"};

// ---- The module's own messages ----------------------------------------------------------

QString ErrorOpenTableText()
{
    // Put before a list of table captions when tables fail to open.
    return Msgs().KXEOpenTable;
}

// The language's text ("ndata").
QString NoDataText()
{
    return Msgs().NoData;
}

// ---- Catalogue --------------------------------------------------------------------------

// The number of tables of the file's own (not SQLite's).
int64_t CountTables(sqlite3 *Db)
{
    // AUTOINCREMENT makes sqlite_sequence, which must not count; ESCAPE makes the underscore
    // literal, as a bare "_" in LIKE matches any one character.
    TKXStatement list(Db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"
                                         " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    return list.ScalarInt();
}

// Makes the catalogue in a file that had no table when last looked at. Another program
// started at the same moment may have made it meanwhile: the file is looked at again under
// the write lock, and the catalogue is made only when it still holds no table.
void CreateCatalogue(sqlite3 *Db)
{
    TKXTransaction transaction(Db);
    // A file someone else filled between the caller's count and this lock is left as it is.
    if (CountTables(Db) != 0)
        return; // someone else's catalogue: checked by the caller like any existing file
    ExecSql(Db, QString::fromLatin1(CatalogueSql));
    TKXStatement font(Db, QStringLiteral("INSERT INTO DEF_FONTS(NAME) VALUES (?)"));
    for (const char *name : SeedFonts)
        font.Bind(1, name).Exec();
    // The ids are set in the same transaction as the tables, so a file holds both or neither.
    ExecSql(Db, QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                    .arg(ApplicationId)
                    .arg(CatalogueVersion));
    transaction.Commit();
}

// What the file lacks of the catalogue ("DEF_FONTS", "DEF_FIELDS.DECIM", ...); empty when
// it is complete.
QStringList MissingCatalogue(sqlite3 *Db)
{
    QStringList missing;
    // One statement rebound for each catalogue table; Reset after the rows lets it take the next
    // name.
    TKXStatement columns(Db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    for (const auto &table : CatalogueColumns) {
        QStringList have;
        columns.Bind(1, table.Table);
        while (columns.Step())
            have << columns.Text(0).toUpper();
        columns.Reset();
        // A table with no columns does not exist, so it is named whole instead of column by
        // column. Names follow CatalogueColumns' order: a file lacking DECIM and DEF_FONTS reports
        // "DEF_FIELDS.DECIM, DEF_FONTS".
        if (have.isEmpty()) {
            missing << QString::fromLatin1(table.Table);
            continue;
        }
        for (const char *column : table.Columns)
            if (!have.contains(QLatin1String(column)))
                missing << QString::fromLatin1(table.Table) + QLatin1Char('.') + QLatin1String(column);
    }
    return missing;
}

// ---- Filter values ----------------------------------------------------------------------

QString TextLiteral(QString Text)
{
    // Quotes are doubled, so O'Brien becomes 'O''Brien'.
    Text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + Text + QLatin1Char('\'');
}

// A number for a filter expression: a whole number as an integer (every digit, no
// exponent), any other with the fewest digits that read back as the same value.
QString NumberText(double Value)
{
    // 2^63: the first whole number an int64 cannot hold.
    constexpr double Int64Bound = 9223372036854775808.0;
    // The bounds keep the qint64 cast defined: 3.0 gives "3" and -0.0 gives "0", while 1e20 is
    // beyond them and falls to the shortest form, "1e+20".
    if (std::isfinite(Value) && Value == std::trunc(Value) && Value >= -Int64Bound && Value < Int64Bound)
        return QString::number(qint64(Value));
    return QString::number(Value, 'g', QLocale::FloatingPointShortest);
}

// A stored whole number written as digits (a code of 16 digits or more is not rounded
// through a double); none for any other text or one beyond 64 bits.
std::optional<QString> StoredInteger(const QString &Value)
{
    static const QRegularExpression digits(QStringLiteral(R"(^[+-]?\d+$)"));
    const QString t = Value.trimmed();
    // Only a sign and digits reach the conversion, so "12.0" and "1e3" go on to StoredNumber. A
    // value past 64 bits also returns none there and is read as a double: "99999999999999999999"
    // ends as "1e+20".
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QString::number(n);
}

// A stored number: a decimal point or a decimal comma, an optional sign and exponent; no
// group separators.
std::optional<double> StoredNumber(const QString &Value)
{
    QString t = Value.trimmed();
    // "1,5" becomes "1.5", while "1,234.5" and "1,2,3" are refused, as a comma could be grouping
    // there.
    if (t.count(QLatin1Char(',')) > 1 || (t.contains(QLatin1Char(',')) && t.contains(QLatin1Char('.'))))
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The C locale reads the point whatever the system language is.
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// A stored date-time: ISO 8601 ("2024-03-01", "2024-03-01 18:05[:09]", also with 'T'), or
// the short date of the format settings followed by an optional time of the settings' time
// separator ("3/1/2024 6:05 PM", "01.03.2024 18:05:09"). The day number, or none.
std::optional<double> StoredDateTime(const QString &Value)
{
    const QString t = Value.trimmed();
    static const QRegularExpression isoStart(QStringLiteral(R"(^\d{4}-\d)"));
    // Four digits and a dash pick the ISO reading, which is the form NormalFilterValue stores; any
    // other text is read by the format settings.
    if (isoStart.match(t).hasMatch()) {
        double d = 0;
        if (IsoTextToDayNumber(t, d))
            return d;
        return std::nullopt;
    }
    const TKXFormatSettings &fs = DefaultFormatSettings();
    const QString dateSep = QString::fromStdString(fs.DateSeparator);
    const QString timeSep = QString::fromStdString(fs.TimeSeparator);
    if (dateSep.isEmpty() || timeSep.isEmpty())
        return std::nullopt;
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    // Only the first space splits date from time, and the time part is trimmed, so extra spaces
    // before the clock do no harm.
    const QStringList parts = (space < 0 ? t : t.left(space)).split(dateSep);
    const QString time = space < 0 ? QString() : t.mid(space + 1).trimmed();
    int y = 0, m = 0, d = 0;
    if (!ShortDateParts(parts, y, m, d))
        return std::nullopt;
    int hh = 0, nn = 0, ss = 0;
    if (!time.isEmpty()) {
        // The separator is escaped because a "." or other pattern character would otherwise match
        // more than itself.
        const QString sep = QRegularExpression::escape(timeSep);
        const QRegularExpression clock(QStringLiteral(R"(^(\d{1,2})%1(\d{1,2})(?:%1(\d{1,2}))?\s*(\S+)?$)").arg(sep));
        const QRegularExpressionMatch mt = clock.match(time);
        if (!mt.hasMatch())
            return std::nullopt;
        hh = mt.captured(1).toInt();
        nn = mt.captured(2).toInt();
        ss = mt.captured(3).isEmpty() ? 0 : mt.captured(3).toInt();
        const QString half = mt.captured(4);
        if (!half.isEmpty()) {
            const bool am = half.compare(QString::fromStdString(fs.TimeAMString), Qt::CaseInsensitive) == 0;
            const bool pm = half.compare(QString::fromStdString(fs.TimePMString), Qt::CaseInsensitive) == 0;
            if ((!am && !pm) || hh < 1 || hh > 12)
                return std::nullopt;
            // Twelve-hour clock to 24: 6 PM gives 6 % 12 + 12 = 18, 12 AM gives 0 and 12 PM gives
            // 12; an hour of 0 or 13 with AM or PM is refused above.
            hh = hh % 12 + (pm ? 12 : 0);
        }
    }
    try {
        return EncodeDateTime(y, m, d, hh, nn, ss);
    } catch (const EKxError &) {
        return std::nullopt; // no such day or time
    }
}

} // namespace

bool FilterDateTime(const QString &Value, double &DayNumber)
{
    const std::optional<double> d = StoredDateTime(Value);
    // DayNumber is left untouched when the value is not a date.
    if (d)
        DayNumber = *d;
    return d.has_value();
}

// ---------------------------------------------------------------------------------------
// Kinds and names

QString ColumnTypeOfKind(int Type, int Decim)
{
    // Decim is the length only for text: (dkText, 40) gives "VARCHAR(40)". Date-times are stored
    // as REAL day numbers, the same numbers GetTxtFilter writes into its comparisons. An unknown
    // kind gives an empty string, which AddFieldSqlite takes as a refusal.
    switch (TKXDataKind(Type)) {
    case TKXDataKind::dkText: return QStringLiteral("VARCHAR(%1)").arg(Decim);
    case TKXDataKind::dkInteger:
    case TKXDataKind::dkYesNo: return QStringLiteral("INTEGER");
    case TKXDataKind::dkDateTime:
    case TKXDataKind::dkDecimal:
    case TKXDataKind::dkCurrency: return QStringLiteral("REAL");
    case TKXDataKind::dkNote: return QStringLiteral("TEXT");
    case TKXDataKind::dkImage: return QStringLiteral("BLOB");
    }
    return {};
}

QString LimpiaNombre(const QString &Name)
{
    QString out;
    out.reserve(Name.size());
    // toUcs4 turns an unpaired surrogate into U+FFFD, a symbol, so it is dropped too.
    for (const char32_t c : Name.toUcs4()) {
        bool keep = true;
        // Kept are the categories not listed: letters, marks and numbers among them. So "NET PRICE
        // €" gives "NETPRICE" and "ITEM_NO." gives "ITEMNO", since the underscore and point are
        // punctuation.
        switch (QChar::category(c)) {
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Surrogate:
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
        case QChar::Symbol_Math:
        case QChar::Symbol_Currency:
        case QChar::Symbol_Modifier:
        case QChar::Symbol_Other: keep = false; break;
        default: keep = c != 0x00AD; // the soft hyphen is a format character, but a hyphen
        }
        if (!keep)
            continue;
        // Characters beyond U+FFFF are written back as their surrogate pair.
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

QString TDM::TableNameProblem(const QString &Name)
{
    // A name must already be in LimpiaNombre's form, so the check also proves no quote or bracket
    // can reach SQL text; an empty name skips this test and is judged by SqlNameProblem.
    if (!Name.isEmpty() && LimpiaNombre(Name) != Name)
        return QStringLiteral("the name holds characters other than letters, digits and marks");
    if (QString why = SqlNameProblem(Name); !why.isEmpty())
        return why;
    for (const char *reserved : ReservedDatasetNames)
        if (SameName(Name, QLatin1String(reserved)))
            return QStringLiteral("the name is reserved for external data files");
    return {};
}

QString TDM::CatalogueProblem(sqlite3 *Db)
{
    // Empty when the catalogue is complete.
    return MissingCatalogue(Db).join(QStringLiteral(", "));
}

QString TDM::FieldNameProblem(const QString &Name)
{
    if (!Name.isEmpty() && LimpiaNombre(Name) != Name)
        return QStringLiteral("the name holds characters other than letters, digits and marks");
    return SqlNameProblem(Name);
}

// ---------------------------------------------------------------------------------------
// Lifecycle and connection

TDM::TDM(const QString &DatabaseFile, QObject *Parent) : QObject(Parent), FDatabaseFile(DatabaseFile) {}

TDM::~TDM()
{
    // The tables are closed and freed before the module's connection goes.
    FreeTables();
    ParaConexion();
}

void TDM::SetDatabaseFile(const QString &FileName)
{
    // The same name keeps the open connection; a new one closes it, and the next Handle connects
    // to the new file.
    if (FileName == FDatabaseFile)
        return;
    ParaConexion();
    FDatabaseFile = FileName;
}

void TDM::Report(const QString &Text) const
{
    Prompts().ShowError(Text);
}

QString DefaultDatabaseFile()
{
    return DataFolder(DataData) + QStringLiteral("/zantor_data.db");
}

bool TDM::ConectaDatosSqlite()
{
    // Any earlier connection is closed first, so a call always reconnects, even to the same file.
    ParaConexion();
    FLastError.clear();
    const QFileInfo info(FDatabaseFile);
    // Fresh only when a name is set and nothing exists there; only then may a folder be made and
    // the file created.
    const bool fresh = !FDatabaseFile.isEmpty() && !info.exists();
    sqlite3 *db = nullptr;
    try {
        if (FDatabaseFile.isEmpty())
            throw EKxError("No database file is set");
        if (fresh && !QDir().mkpath(info.absolutePath()))
            throw EKxError("Cannot make the folder " + info.absolutePath().toStdString());
        // An existing file is opened without the right to create, so nothing is written to
        // it before it has proven to be the program's database.
        const int flags = SQLITE_OPEN_READWRITE | (fresh ? SQLITE_OPEN_CREATE : 0);
        // sqlite3_open_v2 can return a handle even on failure, which is why the catch closes db
        // when it is set.
        if (sqlite3_open_v2(FDatabaseFile.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK)
            throw EKxError(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        // The first read: a file that is not a database fails here.
        int64_t tables = 0;
        try {
            tables = CountTables(db);
        } catch (const EKxError &) {
            // Another program holding the file past the busy timeout is no fault of the file.
            const int code = sqlite3_errcode(db) & 0xFF;
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                throw EKxError(Msgs().KXEDatabaseLocked.toStdString());
            throw EKxError(std::string("The file cannot be read as a database: ") + sqlite3_errmsg(db));
        }
        if (tables == 0)
            CreateCatalogue(db);
        // Checked for a new catalogue and an existing file alike, as CreateCatalogue may have
        // found one made meanwhile.
        if (const QStringList missing = MissingCatalogue(db); !missing.isEmpty()) {
            throw EKxError("The file is not a label-data database (it lacks " +
                           missing.join(QStringLiteral(", ")).toStdString() + ")");
        }
    } catch (const std::exception &e) {
        FLastError = QString::fromUtf8(e.what());
        // The file is never removed: another program may have opened it in the meantime.
        if (db)
            sqlite3_close_v2(db);
        return false;
    }
    // FDb is set only once every check has passed, so Handle never returns a half-checked
    // connection.
    FDb = db;
    return true;
}

void TDM::ParaConexion()
{
    if (!FDb)
        return;
    // sqlite3_close_v2 leaves the handle for SQLite to finish once its unfinalized statements are
    // gone, rather than failing with them open.
    sqlite3_close_v2(FDb);
    FDb = nullptr;
}

sqlite3 *TDM::Handle()
{
    // Connects on first use; a failure carries the connect error in the exception's text.
    if (!FDb && !ConectaDatosSqlite())
        throw EKxError((NoDataText() + QStringLiteral(": ") + FLastError).toStdString());
    return FDb;
}

// ---------------------------------------------------------------------------------------
// Table datasets

std::vector<TKXDataTable *> TDM::Tables() const
{
    std::vector<TKXDataTable *> list;
    // QObject keeps children in the order they were added; CargaDatos adds main tables before
    // linked ones, so masters come first here.
    for (QObject *child : children())
        if (auto *t = dynamic_cast<TKXDataTable *>(child))
            list.push_back(t);
    return list;
}

void TDM::FreeTables()
{
    // Details first: a master outlives the datasets that follow it.
    std::vector<TKXDataTable *> list = Tables();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        (*it)->Close();
        delete *it;
    }
}

bool TDM::OpenTable(TKXDataTable &Table)
{
    try {
        // A failure here is swallowed: the table is closed and false returned, so callers can name
        // it among the failures.
        Table.Open();
        // No read stays open after loading, even before control is back in the event loop:
        // the program's own writes follow at once (the define-data form, compaction).
        Table.ReleaseRead();
        return true;
    } catch (const std::exception &) {
        Table.Close();
        return false;
    }
}

void TDM::ActivaParaDatos(bool Active)
{
    if (!FDb)
        ConectaDatosSqlite();
    // Names of tables that failed to open, reported together in one message.
    QStringList failed;
    for (TKXDataTable *t : Tables()) {
        if (!Active)
            t->Close();
        else if (!t->Active() && !OpenTable(*t))
            failed << NameInMessage(t->Caption());
    }
    if (!failed.isEmpty())
        Report(ErrorOpenTableText() + QLatin1Char(' ') + failed.join(QStringLiteral(", ")));
}

void TDM::ActivaParaTablaSqlite(const QString &TableName, bool Active)
{
    for (TKXDataTable *t : Tables())
        if (t->Name() == TableName) {
            if (!Active)
                t->Close();
            else if (!t->Active() && !OpenTable(*t))
                Report(ErrorOpenTableText() + QLatin1Char(' ') + NameInMessage(t->Caption()));
            return;
        }
}

void TDM::RemoveTableSqlite(const QString &TableName)
{
    for (TKXDataTable *t : Tables())
        if (t->Name() == TableName) {
            t->Close();
            // Deleting the child also takes it out of the module's children, so Tables no longer
            // lists it.
            delete t;
            return;
        }
}

TKXDataTable *TDM::GetTableById(int32_t Id) const
{
    for (TKXDataTable *t : Tables())
        if (t->Tag() == Id)
            return t;
    // Null when no table matches.
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Lookups

int32_t TDM::GetTableID(const QString &TableName)
{
    try {
        // NAME is declared COLLATE NOCASE, so the match ignores ASCII case; on an error it is
        // reported and 0 returned.
        TKXStatement q(Handle(), QStringLiteral("SELECT ID_TABLE FROM DEF_TABLES WHERE NAME = ?"));
        return int32_t(q.Bind(1, TableName).ScalarInt());
    } catch (const std::exception &e) {
        Report(QString::fromUtf8(e.what()));
        return 0;
    }
}

QString TDM::GetDetailId(int32_t MasterId, int32_t &DetailId)
{
    DetailId = 0;
    try {
        // The linked table with the lowest key; CreateTableSqlite allows no more than one per main
        // table.
        TKXStatement q(Handle(), QStringLiteral("SELECT ID_TABLE, NAME FROM DEF_TABLES WHERE ID_PARENT = ?"
                                                " ORDER BY ID_TABLE"));
        q.Bind(1, MasterId);
        if (!q.Step())
            return {};
        DetailId = q.Int(0);
        return q.Text(1);
    } catch (const std::exception &e) {
        Report(QString::fromUtf8(e.what()));
        DetailId = 0;
        return {};
    }
}

int32_t TDM::GetFieldID(const QString &FieldName, int32_t Id_table)
{
    try {
        // NAME carries the NOCASE collation of DEF_FIELDS, so the match ignores ASCII case.
        TKXStatement q(Handle(), QStringLiteral("SELECT ID_FIELD FROM DEF_FIELDS WHERE NAME = ? AND ID_TABLE = ?"));
        return int32_t(q.Bind(1, FieldName).Bind(2, Id_table).ScalarInt());
    } catch (const std::exception &e) {
        Report(QString::fromUtf8(e.what()));
        return 0;
    }
}

int32_t TDM::GetFilterID(const QString &FilterName, int32_t Id_table)
{
    try {
        // NOMBRE has no collation, so the filter name must match exactly, case included.
        TKXStatement q(Handle(),
                       QStringLiteral("SELECT ID_FILTRO FROM DEF_FILTROS_CAB WHERE NOMBRE = ? AND ID_TABLE = ?"));
        return int32_t(q.Bind(1, FilterName).Bind(2, Id_table).ScalarInt());
    } catch (const std::exception &e) {
        Report(QString::fromUtf8(e.what()));
        return 0;
    }
}

void TDM::GetTableNames(TTableIDList &Items)
{
    Items.clear();
    try {
        sqlite3 *db = Handle();
        TKXStatement mains(db, QStringLiteral("SELECT ID_TABLE, NAME, USR_NAME FROM DEF_TABLES WHERE ID_PARENT = 0"
                                              " ORDER BY USR_NAME"));
        while (mains.Step()) {
            TTableID id;
            id.ID = mains.Int(0);
            id.Name = mains.Text(1);
            Items.emplace_back(mains.Text(2), id);
        }
        TKXStatement details(db, QStringLiteral("SELECT ID_TABLE, ID_PARENT, NAME, USR_NAME FROM DEF_TABLES"
                                                " WHERE ID_PARENT > 0 ORDER BY USR_NAME"));
        // Each linked table is set on the main entry whose key is its ID_PARENT; should a main
        // table have several, the last by USR_NAME stays.
        while (details.Step())
            for (auto &[text, id] : Items)
                if (id.ID == details.Int(1)) {
                    id.ID_Detail = details.Int(0);
                    id.NameDetail = details.Text(2);
                    id.UserDetail = details.Text(3);
                }
    } catch (const std::exception &e) {
        // After an error the list is left empty rather than half filled.
        Items.clear();
        Report(QString::fromUtf8(e.what()));
    }
}

bool TDM::CompactaDatos()
{
    try {
        // VACUUM fails while a transaction or a read is still open on the file, hence OpenTable's
        // ReleaseRead after loading.
        ExecSql(Handle(), QStringLiteral("VACUUM"));
        return true;
    } catch (const std::exception &e) {
        Report(QString::fromUtf8(e.what()));
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Catalogue

void TDM::LimpiaDatasetSqlite(TKXCustomLab &Lab)
{
    TKXDatasets &items = Lab.Datasets();
    // Walks from the end, so a deletion does not shift the items still to visit; external-file
    // datasets are kept.
    for (int i = items.Count() - 1; i >= 0; --i)
        if (items.Items(i)->ExtFileType == TKXExtFileType::efNone)
            items.Delete(i);
}

void TDM::CargaDatos(TKXCustomLab &Lab)
{
    // The dataset the label is bound to is remembered before everything is cleared, then bound
    // again at the end if it still exists.
    const QString bound = Lab.LinkData() && Lab.DataSet() ? Lab.DataSet()->Name() : QString();
    FreeTables();
    LimpiaDatasetSqlite(Lab);

    // Only one report is made for all of them, after the loading.
    QStringList failed; // USR_NAME of every table that did not open
    std::shared_ptr<sqlite3> reader;
    auto addField = [](TKXFields &fields, const TKXStatement &row) {
        TKXFieldItem &f = fields.Add();
        f.SetName(row.Text(1));
        f.Caption = row.Text(2);
        f.FloatAsDateTime = row.Int(3) == int(TKXDataKind::dkDateTime);
    };
    // A table dataset for a catalogue row; null (and named among the failures) when its name
    // cannot be a table's.
    auto makeTable = [&](const TKXStatement &row) -> TKXDataTable * {
        const QString name = row.Text(4), caption = row.Text(5);
        if (!TableNameProblem(name).isEmpty()) {
            failed << NameInMessage(caption);
            return nullptr;
        }
        auto *t = new TKXDataTable(name, row.Int(0), caption, this);
        t->SetDatabaseName(FDatabaseFile);
        t->SetTableName(name);
        t->SetSharedConnection(reader);
        return t;
    };
    try {
        sqlite3 *db = Handle();
        // The tables read through one connection of their own, so the file's schema is read
        // once for all of them.
        reader = TKXSqliteDataSet::OpenReadConnection(FDatabaseFile);
        // Main tables: fields in the order they were added.
        TKXStatement mains(db, QStringLiteral(
            "SELECT DEF_FIELDS.ID_TABLE, DEF_FIELDS.NAME, DEF_FIELDS.USR_NAME, DEF_FIELDS.TYPE,"
            " DEF_TABLES.NAME, DEF_TABLES.USR_NAME FROM DEF_FIELDS"
            " INNER JOIN DEF_TABLES ON DEF_TABLES.ID_TABLE = DEF_FIELDS.ID_TABLE"
            " WHERE DEF_TABLES.ID_PARENT = 0 ORDER BY DEF_FIELDS.ID_TABLE, DEF_FIELDS.ID_FIELD"));
        TKXDatasetItem *item = nullptr;
        bool started = false;
        int64_t current = 0;
        while (mains.Step()) {
            // Rows come ordered by table key, so a new key starts a new table; started is needed
            // because current begins at 0. A table with no field rows is never reached by this
            // join.
            if (!started || current != mains.Int64(0)) {
                started = true;
                current = mains.Int64(0);
                // A table refused for its name leaves item null, so its field rows are skipped
                // until the next table.
                item = nullptr;
                if (TKXDataTable *t = makeTable(mains)) {
                    item = &Lab.Datasets().Add();
                    item->SetName(t->Name());
                    item->SetBaseName(t->Name());
                    item->Caption = t->Caption();
                    item->ExtFileType = TKXExtFileType::efNone;
                    if (!OpenTable(*t))
                        failed << NameInMessage(t->Caption());
                }
            }
            if (item)
                addField(item->Fields(), mains);
        }

        // Linked tables: each follows the current record of its main table.
        TKXStatement details(db, QStringLiteral(
            "SELECT DEF_FIELDS.ID_TABLE, DEF_FIELDS.NAME, DEF_FIELDS.USR_NAME, DEF_FIELDS.TYPE,"
            " DEF_TABLES.NAME, DEF_TABLES.USR_NAME, DEF_TABLES.ID_PARENT FROM DEF_FIELDS"
            " INNER JOIN DEF_TABLES ON DEF_TABLES.ID_TABLE = DEF_FIELDS.ID_TABLE"
            " WHERE DEF_TABLES.ID_PARENT > 0 ORDER BY DEF_FIELDS.ID_TABLE, DEF_FIELDS.ID_FIELD"));
        // current keeps its last value, so started is reset to force a new table on the first
        // linked row.
        item = nullptr;
        started = false;
        while (details.Step()) {
            if (!started || current != details.Int64(0)) {
                started = true;
                current = details.Int64(0);
                item = nullptr;
                TKXDataTable *t = makeTable(details);
                // A linked table with no master among the loaded tables is still opened, but gets
                // no dataset item and its fields are not listed.
                TKXDataTable *master = t ? GetTableById(details.Int(6)) : nullptr;
                if (master) {
                    // The master's item is the internal dataset of the same name; its linked
                    // fields go to DetailFields.
                    for (const auto &candidate : Lab.Datasets())
                        if (candidate->ExtFileType == TKXExtFileType::efNone && candidate->Name() == master->Name()) {
                            candidate->SetDetailDataset(t->Name());
                            candidate->SetDetailBaseName(t->Name());
                            item = candidate.get();
                        }
                    // The linked table's ID_PARENT column follows the master's current ID_TABLE,
                    // the column CreateTableSqlite gives linked tables.
                    t->SetMasterLink(master, {QStringLiteral("ID_TABLE")}, {QStringLiteral("ID_PARENT")});
                }
                if (t && !OpenTable(*t))
                    failed << NameInMessage(t->Caption());
            }
            if (item)
                addField(item->DetailFields(), details);
        }
    } catch (const std::exception &e) {
        Report(QString::fromUtf8(e.what()));
    }
    if (!failed.isEmpty())
        Report(ErrorOpenTableText() + QLatin1Char(' ') + failed.join(QStringLiteral(", ")));
    if (!bound.isEmpty() && Lab.FindDataset(bound, false, false))
        Lab.AssignDetailBaseName(bound);
}

bool TDM::OpenData(TKXCustomLab &Lab)
{
    // The label knows the module even when connecting fails.
    Lab.SetDataMod(this);
    if (!ConectaDatosSqlite()) {
        Report(NoDataText() + QLatin1Char('\n') + FLastError);
        return false;
    }
    CargaDatos(Lab);
    return true;
}

// Conditions on fields that no longer exist drop out through the join. Trace: A = 'x' with TIPO 1,
// then B > 5, gives " ([A] = 'x' ) OR  ([B] > 5 )"; errors are thrown, not reported.
QString TDM::GetTxtFilter(int32_t Id_Filter)
{
    sqlite3 *db = Handle();
    QString filterName;
    {
        TKXStatement name(db, QStringLiteral("SELECT NOMBRE FROM DEF_FILTROS_CAB WHERE ID_FILTRO = ?"));
        // A missing head leaves the name empty; with no rows either, the result is an empty text.
        if (name.Bind(1, Id_Filter).Step())
            filterName = name.Text(0);
    }
    auto refusal = [&](const QString &why) {
        return EKxError(QStringLiteral("The filter '%1' cannot be applied: %2").arg(NameInMessage(filterName), why).toStdString());
    };
    // Indexed by OPERADOR, which WriteFilterLines keeps between 0 and 5.
    static const char *const operators[] = {" = ", " > ", " < ", " >= ", " <= ", " <> "};

    TKXStatement rows(db, QStringLiteral(
        "SELECT DEF_FILTROS_LIN.TIPO, DEF_FILTROS_LIN.OPERADOR, DEF_FILTROS_LIN.VALOR, DEF_FIELDS.NAME,"
        " DEF_FIELDS.TYPE, DEF_FIELDS.USR_NAME FROM DEF_FILTROS_LIN"
        " INNER JOIN DEF_FIELDS ON DEF_FILTROS_LIN.ID_FIELD = DEF_FIELDS.ID_FIELD"
        " WHERE DEF_FILTROS_LIN.ID_FILTRO = ? ORDER BY DEF_FILTROS_LIN.ID_LINFILTRO"));
    rows.Bind(1, Id_Filter);
    QString result, connector;
    while (rows.Step()) {
        const int64_t op = rows.Int64(1);
        const QString value = rows.Text(2), field = rows.Text(3), caption = rows.Text(5);
        const int64_t type = rows.Int64(4);
        // A valid field name holds no closing bracket, as LimpiaNombre drops it, so the name can
        // go between brackets as it is.
        if (!FieldNameProblem(field).isEmpty())
            throw refusal(QStringLiteral("the field name %1 is not valid").arg(NameInMessage(field)));
        if (op < 0 || op > 5)
            throw refusal(QStringLiteral("unknown comparison %1 on field %2").arg(op).arg(NameInMessage(caption)));
        QString text;
        switch (type) {
        case int(TKXDataKind::dkText):
        case int(TKXDataKind::dkNote): text = TextLiteral(value); break;
        case int(TKXDataKind::dkInteger):
        case int(TKXDataKind::dkDecimal):
        case int(TKXDataKind::dkCurrency):
            // Each number kind is tried as a whole number first, so a long code keeps every digit.
            if (const std::optional<QString> whole = StoredInteger(value))
                text = *whole;
            else if (const std::optional<double> n = StoredNumber(value))
                text = NumberText(*n);
            else
                throw refusal(QStringLiteral("'%1' is not a number (field %2)").arg(NameInMessage(value), NameInMessage(caption)));
            break;
        case int(TKXDataKind::dkYesNo):
            if (value.trimmed() != QLatin1String("0") && value.trimmed() != QLatin1String("1"))
                throw refusal(QStringLiteral("'%1' is not 1 or 0 (field %2)").arg(NameInMessage(value), NameInMessage(caption)));
            text = value.trimmed();
            break;
        case int(TKXDataKind::dkDateTime):
            if (const std::optional<double> d = StoredDateTime(value))
                text = NumberText(*d);
            else
                throw refusal(QStringLiteral("'%1' is not a date (field %2)").arg(NameInMessage(value), NameInMessage(caption)));
            break;
        case int(TKXDataKind::dkImage): throw refusal(QStringLiteral("images cannot be compared (field %1)").arg(NameInMessage(caption)));
        default: throw refusal(QStringLiteral("unknown field kind %1 (field %2)").arg(type).arg(NameInMessage(caption)));
        }
        // The connector set by the previous line goes in front, so the first line never gets one.
        result += connector + QStringLiteral(" ([") + field + QLatin1Char(']') + QLatin1String(operators[op]) +
                  text + QStringLiteral(" )");
        const int64_t tipo = rows.Int64(0);
        // Each line's TIPO joins it to the next; the last line's TIPO is not used, and an unknown
        // TIPO keeps the previous connector.
        if (tipo == 0)
            connector = QStringLiteral(" AND ");
        else if (tipo == 1)
            connector = QStringLiteral(" OR ");
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Defining tables

int32_t TDM::CreateTableSqlite(const QString &TypedName, int32_t ParentId)
{
    const QString user = TypedName.trimmed().toUpper();
    // " net price " gives the user name "NET PRICE" and the table name "NETPRICE".
    const QString name = LimpiaNombre(user);
    if (const QString why = TableNameProblem(name); !why.isEmpty())
        throw EKxError(QStringLiteral("The table name '%1' cannot be used: %2").arg(NameInMessage(user), why).toStdString());
    sqlite3 *db = Handle();
    TKXTransaction transaction(db);
    if (ParentId > 0) {
        TKXStatement parent(db, QStringLiteral("SELECT ID_PARENT FROM DEF_TABLES WHERE ID_TABLE = ?"));
        // The parent must be a main table, whose ID_PARENT is 0; -1 stands for no such row.
        if (parent.Bind(1, ParentId).ScalarInt(-1) != 0)
            throw EKxError("The main table of '" + NameInMessageUtf8(user) + "' does not exist");
        TKXStatement linked(db, QStringLiteral("SELECT COUNT(*) FROM DEF_TABLES WHERE ID_PARENT = ?"));
        if (linked.Bind(1, ParentId).ScalarInt() > 0)
            throw EKxError("The main table of '" + NameInMessageUtf8(user) + "' has a linked table already");
    }
    TKXStatement same(db, QStringLiteral("SELECT COUNT(*) FROM DEF_TABLES WHERE NAME = ?"));
    // NAME is NOCASE, so "Orders" clashes with "ORDERS".
    if (same.Bind(1, name).ScalarInt() > 0)
        throw EKxError("A table named '" + NameInMessageUtf8(name) + "' exists already");
    // AUTOINCREMENT keeps deleted keys from being handed out again; a linked table also gets the
    // ID_PARENT column its master link needs.
    ExecSql(db, QStringLiteral("CREATE TABLE ") + QuoteIdentifier(name) +
                    (ParentId > 0 ? QStringLiteral("(ID_TABLE INTEGER PRIMARY KEY AUTOINCREMENT,ID_PARENT INTEGER)")
                                  : QStringLiteral("(ID_TABLE INTEGER PRIMARY KEY AUTOINCREMENT)")));
    TKXStatement insert(db, QStringLiteral("INSERT INTO DEF_TABLES(ID_PARENT, NAME, USR_NAME) VALUES (?, ?, ?)"));
    // A negative ParentId is stored as 0, a main table.
    insert.Bind(1, std::max(ParentId, 0)).Bind(2, name).Bind(3, user).Exec();
    const auto id = int32_t(sqlite3_last_insert_rowid(db));
    transaction.Commit();
    return id;
}

int32_t TDM::AddFieldSqlite(int32_t IdTable, const QString &TypedName, int Type, int Decim)
{
    const QString user = TypedName.trimmed().toUpper();
    const QString name = LimpiaNombre(user);
    if (const QString why = FieldNameProblem(name); !why.isEmpty())
        throw EKxError(QStringLiteral("The field name '%1' cannot be used: %2").arg(NameInMessage(user), why).toStdString());
    if (ColumnTypeOfKind(Type, Decim).isEmpty())
        throw EKxError("Unknown field kind " + std::to_string(Type));
    // Only text lengths are bounded; a decimal keeps its Decim as given, and every other kind
    // stores 0.
    if (Type == int(TKXDataKind::dkText) && (Decim < 1 || Decim > 255))
        throw EKxError("The length of a text field is 1 to 255");
    if (Type != int(TKXDataKind::dkText) && Type != int(TKXDataKind::dkDecimal))
        Decim = 0;
    sqlite3 *db = Handle();
    TKXTransaction transaction(db);
    QString table;
    {
        TKXStatement q(db, QStringLiteral("SELECT NAME FROM DEF_TABLES WHERE ID_TABLE = ?"));
        if (!q.Bind(1, IdTable).Step())
            throw EKxError("No table has the key " + std::to_string(IdTable));
        table = q.Text(0);
    }
    // The stored table name is checked again before it is spliced into ALTER TABLE.
    if (const QString why = TableNameProblem(table); !why.isEmpty())
        throw EKxError(QStringLiteral("The table name '%1' cannot be used: %2").arg(NameInMessage(table), why).toStdString());
    TKXStatement same(db, QStringLiteral("SELECT COUNT(*) FROM DEF_FIELDS WHERE ID_TABLE = ? AND NAME = ?"));
    if (same.Bind(1, IdTable).Bind(2, name).ScalarInt() > 0)
        throw EKxError("A field named '" + NameInMessageUtf8(name) + "' exists already");
    ExecSql(db, QStringLiteral("ALTER TABLE ") + QuoteIdentifier(table) + QStringLiteral(" ADD COLUMN ") +
                    QuoteIdentifier(name) + QLatin1Char(' ') + ColumnTypeOfKind(Type, Decim));
    TKXStatement insert(db, QStringLiteral("INSERT INTO DEF_FIELDS(ID_TABLE, NAME, USR_NAME, TYPE, DECIM)"
                                           " VALUES (?, ?, ?, ?, ?)"));
    // ("price", dkDecimal, 2) gives a REAL column PRICE with DECIM 2 and USR_NAME "PRICE".
    insert.Bind(1, IdTable).Bind(2, name).Bind(3, user).Bind(4, Type).Bind(5, Decim).Exec();
    const auto id = int32_t(sqlite3_last_insert_rowid(db));
    transaction.Commit();
    return id;
}

// ---------------------------------------------------------------------------------------
// External files

TKXCsvDataSet *TDM::CsvDataSet()
{
    // Found among the children, or made as a child under CsvDataSetName.
    for (QObject *child : children())
        if (auto *d = dynamic_cast<TKXCsvDataSet *>(child))
            return d;
    return new TKXCsvDataSet(CsvDataSetName, this);
}

TKXAdoDataSet *TDM::ADODataSet()
{
    for (QObject *child : children())
        if (auto *d = dynamic_cast<TKXAdoDataSet *>(child))
            return d;
    return new TKXAdoDataSet(AdoDataSetName, this);
}

// Makes either dataset if absent, just to close it.
void TDM::CloseExtDataSets()
{
    CsvDataSet()->Close();
    ADODataSet()->Close();
}

TKXDataSet *TDM::OpenExtDataSet(TKXExtFileType Kind, const QString &File, TKXExtSeparator Separator,
                                bool HasHeader, const QString &Table)
{
    // Owned here until it opens; if Open throws, the unique_ptr frees it and the module is
    // untouched.
    std::unique_ptr<TKXDataSet> fresh;
    const QString name = ExtDataSetNameOf(Kind);
    if (name == CsvDataSetName) {
        auto csv = std::make_unique<TKXCsvDataSet>();
        csv->SetFileName(File);
        csv->SetSeparator(SeparatorChar(Separator));
        csv->SetHasHeader(HasHeader);
        fresh = std::move(csv);
    } else if (name == AdoDataSetName) {
        auto ado = std::make_unique<TKXAdoDataSet>();
        ado->SetFile(Kind, File);
        ado->SetTableName(Table);
        fresh = std::move(ado);
    } else {
        throw EKxError(("Not a data file: " + File).toStdString());
    }
    fresh->Open(); // raises with the module untouched
    CloseExtDataSets();
    // The old dataset goes: whatever held it forgets it (QPointer).
    for (TKXDataSet *d : DataSetsOf(*this))
        if (d->Name() == name && (dynamic_cast<TKXCsvDataSet *>(d) || dynamic_cast<TKXAdoDataSet *>(d)))
            delete d;
    fresh->SetName(name);
    // Parenting is done only after the old ones are gone; release then hands ownership to the
    // module.
    fresh->setParent(this);
    return fresh.release();
}

} // namespace kx
