/*
 * Shows one SQLite table as a Qt table model, optionally narrowed to the rows of one parent key
 * and by a parsed filter, and ordered by one column. It reads rows in pages kept in a small
 * least-recently-used cache, and writes through pending edits. Counting, paging and finding a
 * key's row all build their WHERE clause from ScopeWhere, so all three see the same rows. A filter
 * is evaluated in C++ by an SQL function that each model registers under its own name. A failed
 * read sets a flag that stops every further query until Retry or a reset. Editing goes from Browse
 * to Edit or Insert, then to Post or Cancel.
 */
#include "data/KXTableModel.h"

#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/KXDataModule.h"
#include "data/KXDataset.h"
#include "data/KXDatasetFilter.h"
#include "data/KXSqlite.h"
#include "settings/KXMessages.h"

#include <sqlite3.h>

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

namespace kx {

namespace {

// Why the last call on Db failed: another program holding the database past the busy
// timeout is said as such, so the person knows to wait rather than to mend something.
std::string Failure(sqlite3 *Db, const char *Before = "")
{
    // Masking with 0xFF turns an extended result code into its primary code, so every BUSY or
    // LOCKED variant is caught here.
    const int code = sqlite3_errcode(Db) & 0xFF;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return Msgs().KXEDatabaseLocked.toStdString();
    return std::string(Before) + sqlite3_errmsg(Db);
}

// ---- A statement with values bound by their kind ------------------------------------------

class TStmt {
public:
    // Wraps one prepared statement and finalizes it on destruction. A statement that fails to
    // prepare throws, so a constructed TStmt always holds a prepared statement.
    TStmt(sqlite3 *Db, const QString &Sql) : FDb(Db)
    {
        const QByteArray text = Sql.toUtf8();
        if (sqlite3_prepare_v2(Db, text.constData(), int(text.size()), &FStmt, nullptr) != SQLITE_OK)
            throw EKxError(Failure(Db, "The table cannot be read: "));
    }
    ~TStmt() { sqlite3_finalize(FStmt); }
    TStmt(const TStmt &) = delete;
    TStmt &operator=(const TStmt &) = delete;

    // Picks the SQLite storage class from the QVariant's type. A null variant binds NULL, integers
    // and bools bind as 64-bit integers, QByteArray binds as a blob, and any other type binds as
    // its toString() text. SQLITE_TRANSIENT makes SQLite copy the bytes, so the local QByteArray
    // can go out of scope before the statement steps.
    void Bind(int Index, const QVariant &Value)
    {
        int rc = SQLITE_OK;
        switch (Value.isNull() ? QMetaType::UnknownType : Value.typeId()) {
        case QMetaType::UnknownType: rc = sqlite3_bind_null(FStmt, Index); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool: rc = sqlite3_bind_int64(FStmt, Index, Value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(FStmt, Index, Value.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = Value.toByteArray();
            rc = sqlite3_bind_blob64(FStmt, Index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = Value.toString().toUtf8();
            rc = sqlite3_bind_text64(FStmt, Index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
        if (rc != SQLITE_OK)
            throw EKxError(std::string("A value cannot be passed to the database: ") + sqlite3_errmsg(FDb));
    }
    // Parameters are numbered from 1 in SQLite. First lets the caller append values after those
    // already bound, as Fetch does for LIMIT and OFFSET.
    void BindAll(const std::vector<QVariant> &Args, int First = 1)
    {
        for (size_t i = 0; i < Args.size(); ++i)
            Bind(First + int(i), Args[i]);
    }
    // Returns true for a row and false when the statement is done. Any other result throws
    // EKxError, so callers never see a half-read result as an empty one.
    bool Step()
    {
        const int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw EKxError(Failure(FDb));
    }
    // Maps the column's actual storage class, not its declared type, to a QVariant: 64-bit
    // integer, double, UTF-8 text, byte array, or an invalid variant for NULL.
    QVariant Column(int Index) const
    {
        switch (sqlite3_column_type(FStmt, Index)) {
        case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(FStmt, Index)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(FStmt, Index));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(FStmt, Index)),
                                              sqlite3_column_bytes(FStmt, Index)));
        case SQLITE_BLOB: {
            const auto *p = static_cast<const char *>(sqlite3_column_blob(FStmt, Index));
            return QVariant(QByteArray(p, sqlite3_column_bytes(FStmt, Index)));
        }
        default: return {};
        }
    }
    int64_t Int(int Index) const { return sqlite3_column_int64(FStmt, Index); }

private:
    sqlite3 *FDb;
    sqlite3_stmt *FStmt = nullptr;
};

// Converts the filter function's arguments the same way TStmt::Column converts columns, so the
// filter sees the values the grid shows. Blob arguments become null.
QVariant FromSqlValue(sqlite3_value *V)
{
    switch (sqlite3_value_type(V)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(V)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(V));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(V)), sqlite3_value_bytes(V)));
    default: return {}; // pictures are not compared
    }
}

// Bool counts as a number, so SameStored compares true with a stored 1 as equal.
bool IsNumber(const QVariant &V)
{
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

// Two stored values are the same value (a submit of an untouched editor changes nothing).
bool SameStored(const QVariant &A, const QVariant &B)
{
    // NULL equals only NULL; a NULL and an empty string differ here.
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull();
    // Numbers compare as doubles, so an integer 5 read from the database equals a double 5.0
    // handed back by an editor.
    if (IsNumber(A) && IsNumber(B))
        return A.toDouble() == B.toDouble();
    if (A.typeId() == QMetaType::QByteArray || B.typeId() == QMetaType::QByteArray)
        return A.toByteArray() == B.toByteArray();
    return A.toString() == B.toString();
}

// The user's notation without group separators: what the editors show and read.
QLocale EditLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Reads the user's own notation first and falls back to the C locale, so a typed point decimal
// still reads where the locale uses a comma. Infinity and NaN are refused, which keeps them out of
// the database.
std::optional<double> ReadNumber(const QString &Text)
{
    const QString t = Text.trimmed();
    bool ok = false;
    double d = EditLocale().toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Gives every model its own SQL function name (kx_row_filter_1, kx_row_filter_2, …). Models
// sharing one connection then never replace each other's filter function.
std::atomic<int> FunctionSerial{0};

// The SQL side of a filter: SQLite passes one argument per field, in field order, and the
// registered filter decides whether the row matches. A C++ exception must not cross SQLite's C
// frames, so it is turned into an SQL error on the statement instead.
void FilterMatch(sqlite3_context *Context, int Argc, sqlite3_value **Argv)
{
    const auto *filter = static_cast<const TKXFilterExpression *>(sqlite3_user_data(Context));
    try {
        std::vector<QVariant> row;
        row.reserve(size_t(Argc));
        for (int i = 0; i < Argc; ++i)
            row.push_back(FromSqlValue(Argv[i]));
        sqlite3_result_int(Context, filter && filter->Matches(row) ? 1 : 0);
    } catch (const std::exception &e) {
        sqlite3_result_error(Context, e.what(), -1);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

TKXTableModel::TKXTableModel(sqlite3 *Db, const QString &Table, std::vector<TKXTableField> Fields, bool Linked,
                             QObject *Parent)
    : QAbstractTableModel(Parent), FDb(Db), FTable(Table), FFields(std::move(Fields)), FLinked(Linked)
{
    // The name has to be unique before InstallFilterFunction can register it on a connection that
    // other models may share.
    FFilterFunction = QStringLiteral("kx_row_filter_%1").arg(++FunctionSerial);
}

TKXTableModel::~TKXTableModel()
{
    // Runs in the destructor body, before FFilter is destroyed, so SQLite never keeps a pointer to
    // a freed filter.
    RemoveFilterFunction();
}

void TKXTableModel::RemoveFilterFunction()
{
    if (!FFunctionInstalled)
        return;
    // Calling sqlite3_create_function_v2 with null callbacks removes the function with this name
    // and argument count. The count must therefore be the FFields.size() it was installed with.
    sqlite3_create_function_v2(FDb, FFilterFunction.toUtf8().constData(), int(FFields.size()), SQLITE_UTF8, nullptr,
                               nullptr, nullptr, nullptr, nullptr);
    FFunctionInstalled = false;
}

void TKXTableModel::SetFormats(const TKXDisplayFormats &Formats)
{
    FFormats = Formats;
    // Formats change only how values are shown, so every cell is repainted without reading
    // anything again.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---------------------------------------------------------------------------------------
// What is shown

void TKXTableModel::SetParentKey(std::optional<int64_t> Key)
{
    // A pending edit or insert is dropped without Post: the rows it belonged to are no longer
    // shown.
    if (FState != TState::Browse)
        FState = TState::Browse;
    FParentKey = Key;
    Reset();
}

void TKXTableModel::InstallFilterFunction()
{
    // FFilter is passed as user data without a destructor, so the model keeps ownership. The
    // function must be removed before that filter object is replaced or destroyed.
    const int rc = sqlite3_create_function_v2(FDb, FFilterFunction.toUtf8().constData(), int(FFields.size()),
                                              SQLITE_UTF8, FFilter.get(), FilterMatch, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw EKxError(std::string("The filter cannot be applied: ") + sqlite3_errmsg(FDb));
    FFunctionInstalled = true;
}

void TKXTableModel::SetFilter(const QString &Expression)
{
    std::unique_ptr<TKXFilterExpression> parsed;
    if (!Expression.trimmed().isEmpty()) {
        // Parsing comes before any state changes: if Parse throws, the old filter, function and
        // rows all stay as they were. Field names resolve case-insensitively to their index, and
        // the second callback tells the parser which fields hold date-times.
        parsed = TKXFilterExpression::Parse(
            Expression,
            [this](const QString &Name) {
                for (size_t i = 0; i < FFields.size(); ++i)
                    if (FFields[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
                        return int(i);
                return -1;
            },
            [this](int I) { return I >= 0 && size_t(I) < FFields.size() && FFields[size_t(I)].Type == int(TKXDataKind::dkDateTime); });
    }
    FState = TState::Browse;
    // The function goes before the expression it evaluates.
    RemoveFilterFunction();
    FFilter = std::move(parsed);
    FFilterText = FFilter ? Expression : QString();
    if (FFilter)
        InstallFilterFunction();
    Reset();
}

// A column out of range, or a picture column, falls back to key order. Picture columns are read as
// NULL in pages, so they cannot be ordered or seeked on.
void TKXTableModel::SetSortColumn(int Column)
{
    if (Column >= int(FFields.size()) ||
        (Column >= 0 && FFields[size_t(Column)].Type == int(TKXDataKind::dkImage)))
        Column = -1;
    FSortColumn = Column;
    FState = TState::Browse;
    Reset();
}

void TKXTableModel::Refresh()
{
    FState = TState::Browse;
    Reset();
}

// FCount of -1 means "not counted yet". FPictureKey of -1 empties the single-picture cache.
// FLastCount is kept so that a later failed count can still report it.
void TKXTableModel::DropCache() const
{
    FPages.clear();
    FCount = -1;
    FPictureKey = -1;
    FPictureBytes.clear();
}

void TKXTableModel::Reset()
{
    // Everything cached is dropped within one model reset, so views ask for the count and the rows
    // again.
    beginResetModel();
    // Everything is read again, also what a lock kept from being read.
    FReadFailed = false;
    DropCache();
    endResetModel();
}

// ---------------------------------------------------------------------------------------
// Reading

QString TKXTableModel::SelectList() const
{
    // ID_TABLE comes first, so field i is result column i+1. Picture columns are selected as NULL
    // to keep their bytes out of cached pages; Picture reads them one at a time.
    QString list = QStringLiteral("ID_TABLE");
    for (const TKXTableField &f : FFields)
        list += f.Type == int(TKXDataKind::dkImage) ? QStringLiteral(", NULL") : QStringLiteral(", ") + QuoteIdentifier(f.Name);
    return list;
}

// Builds the WHERE clause shared by counting, paging and finding a key's row, and appends its
// parameters to Args in placeholder order. A linked model with no parent key gets "0", which
// matches no row, and no parameters. With no conditions at all it gets "1".
QString TKXTableModel::ScopeWhere(std::vector<QVariant> &Args) const
{
    QStringList parts;
    if (FLinked) {
        if (!FParentKey)
            return QStringLiteral("0");
        parts << QStringLiteral("ID_PARENT = ?");
        Args.push_back(QVariant(qint64(*FParentKey)));
    }
    if (FFilter) {
        QStringList columns;
        for (const TKXTableField &f : FFields)
            columns << (f.Type == int(TKXDataKind::dkImage) ? QStringLiteral("NULL") : QuoteIdentifier(f.Name));
        // Picture columns are passed as NULL so the function keeps one argument per field.
        // FromSqlValue would turn their blobs into null anyway.
        parts << FFilterFunction + QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return parts.isEmpty() ? QStringLiteral("1") : parts.join(QStringLiteral(" AND "));
}

QString TKXTableModel::SortExpr() const
{
    return FSortColumn < 0 ? QString() : QuoteIdentifier(FFields[size_t(FSortColumn)].Name);
}

// Keyset seeking over the order (sort value, ID_TABLE), where SQLite puts NULL first in ascending
// order. Before selects the rows that come before the given row and After the rows that follow it.
// For example, after a row with NULL and key 7 come the NULL rows with keys above 7, then every
// non-NULL row. Without a sort column only the key is compared.
QString TKXTableModel::SeekWhere(bool Before, const QVariant &SortValue, int64_t Key, std::vector<QVariant> &Args) const
{
    const QVariant key = QVariant(qint64(Key));
    if (FSortColumn < 0) {
        Args.push_back(key);
        return Before ? QStringLiteral("ID_TABLE < ?") : QStringLiteral("ID_TABLE > ?");
    }
    // NULLs come first in ascending order.
    const QString c = SortExpr();
    if (SortValue.isNull()) {
        Args.push_back(key);
        return Before ? QStringLiteral("(%1 IS NULL AND ID_TABLE < ?)").arg(c)
                      : QStringLiteral("((%1 IS NULL AND ID_TABLE > ?) OR %1 IS NOT NULL)").arg(c);
    }
    // The placeholder order is value, value, key, matching the two "?" for the column and then the
    // one for ID_TABLE in both texts below.
    Args.insert(Args.end(), {SortValue, SortValue, key});
    return Before ? QStringLiteral("(%1 IS NULL OR %1 < ? OR (%1 = ? AND ID_TABLE < ?))").arg(c)
                  : QStringLiteral("(%1 > ? OR (%1 = ? AND ID_TABLE > ?))").arg(c);
}

QVariant TKXTableModel::SortValueOf(const TRow &Row) const
{
    return FSortColumn < 0 ? QVariant() : Row.Values[size_t(FSortColumn)];
}

// Reads up to Limit rows under the scope plus an optional seek condition, ordered by the sort
// column and then ID_TABLE. Limit and Offset are bound after all other parameters. A descending
// read is reversed afterwards, so callers always get the rows in ascending display order.
std::vector<TKXTableModel::TRow> TKXTableModel::Fetch(const QString &Seek, const std::vector<QVariant> &SeekArgs,
                                                      bool Descending, int Limit, int Offset) const
{
    std::vector<QVariant> args;
    QString where = ScopeWhere(args);
    if (!Seek.isEmpty())
        where += QStringLiteral(" AND ") + Seek;
    args.insert(args.end(), SeekArgs.begin(), SeekArgs.end());
    const QString dir = Descending ? QStringLiteral(" DESC") : QString();
    QString order = QStringLiteral("ID_TABLE") + dir;
    if (FSortColumn >= 0)
        order = SortExpr() + dir + QStringLiteral(", ") + order;
    TStmt q(FDb, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT ? OFFSET ?")
                     .arg(SelectList(), QuoteIdentifier(FTable), where, order));
    q.BindAll(args);
    q.Bind(int(args.size()) + 1, QVariant(qint64(Limit)));
    q.Bind(int(args.size()) + 2, QVariant(qint64(Offset)));
    std::vector<TRow> rows;
    rows.reserve(size_t(std::max(Limit, 0)));
    while (q.Step()) {
        TRow r;
        r.Key = q.Int(0);
        r.Values.reserve(FFields.size());
        for (size_t i = 0; i < FFields.size(); ++i)
            r.Values.push_back(q.Column(int(i) + 1));
        rows.push_back(std::move(r));
    }
    if (Descending)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// Counts lazily and caches the count in FCount until the next reset. The count is capped at
// INT_MAX-1 so that rowCount's extra insert row cannot overflow int.
int TKXTableModel::StoredCount() const
{
    if (FCount < 0) {
        // A count that failed is no count of 0: the rows last counted stay until a read works.
        FCount = FLastCount;
        if (FLinked && !FParentKey) {
            FCount = 0; // no main record: nothing to count
        } else if (!FReadFailed) {
            try {
                std::vector<QVariant> args;
                const QString where = ScopeWhere(args);
                TStmt q(FDb, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QuoteIdentifier(FTable), where));
                q.BindAll(args);
                FCount = q.Step() ? int(std::min<int64_t>(q.Int(0), std::numeric_limits<int>::max() - 1)) : 0;
                FLastCount = FCount;
            } catch (const EKxError &e) {
                ReadFailed(e);
            }
        }
    }
    return FCount;
}

// This is const and writes mutable state, because reads happen inside const model calls such as
// data(). Retry or Reset clears the flag again.
void TKXTableModel::ReadFailed(const std::exception &E) const
{
    // Further reads wait for Retry: a lock held for minutes must not cost the busy timeout
    // at every cell the grid paints.
    FReadFailed = true;
    FReadError = QString::fromUtf8(E.what());
}

// Hands the message over once and clears it, so the same failure is not reported twice.
QString TKXTableModel::TakeReadError()
{
    return std::exchange(FReadError, QString());
}

bool TKXTableModel::Retry()
{
    if (!FReadFailed)
        return false;
    Reset();
    return true;
}

// The row being appended is readable though it is not stored yet.
bool TKXTableModel::CanRead(int Row) const
{
    if (FState == TState::Insert && Row == FEditRow)
        return true;
    return RowAt(Row) != nullptr;
}

// Returns one page of PageRows rows from the cache, bumping its use clock, or reads it. A read
// picks the cheapest way: page 0 from the start; after a full cached previous page by seeking past
// its last row; before a cached next page by seeking backwards from its first row; the final page
// by reading the last rows backwards; and any other page by OFFSET. For example, with pages of 100
// rows and 250 rows counted, page 2 gets first 200 and limit 50. Since 200+50 reaches the count,
// it is read as the last 50 rows in descending order.
const TKXTableModel::TPage &TKXTableModel::Page(int Number) const
{
    for (TPage &p : FPages)
        if (p.Number == Number) {
            p.Used = ++FUseClock;
            return p;
        }
    // While a read has failed, no query runs: this throw makes RowAt answer null, instead of every
    // painted cell waiting out the busy timeout again.
    if (FReadFailed)
        throw EKxError("The records are read again first");
    const int count = StoredCount();
    const int first = Number * PageRows;
    const int limit = std::min(PageRows, count - first);
    // Only a page with rows can anchor a seek; an empty cached page gives no edge row.
    auto cached = [this](int N) -> const TPage * {
        for (const TPage &p : FPages)
            if (p.Number == N && !p.Rows.empty())
                return &p;
        return nullptr;
    };
    TPage page;
    page.Number = Number;
    try {
        if (Number == 0) {
            page.Rows = Fetch({}, {}, false, limit, 0);
        } else if (const TPage *prev = cached(Number - 1); prev && int(prev->Rows.size()) == PageRows) {
            std::vector<QVariant> args;
            const TRow &last = prev->Rows.back();
            const QString seek = SeekWhere(false, SortValueOf(last), last.Key, args);
            page.Rows = Fetch(seek, args, false, limit, 0);
        } else if (const TPage *next = cached(Number + 1)) {
            std::vector<QVariant> args;
            const TRow &firstRow = next->Rows.front();
            const QString seek = SeekWhere(true, SortValueOf(firstRow), firstRow.Key, args);
            page.Rows = Fetch(seek, args, true, limit, 0);
        } else if (first + limit >= count) {
            page.Rows = Fetch({}, {}, true, limit, 0);
        } else {
            page.Rows = Fetch({}, {}, false, limit, first);
        }
    } catch (const EKxError &e) {
        // The failure is recorded before rethrowing, so that later reads stop until Retry.
        ReadFailed(e);
        throw;
    }
    page.Used = ++FUseClock;
    // When the cache is full, the least recently used page is dropped before the new page is
    // added.
    if (int(FPages.size()) >= CachedPages) {
        auto oldest = std::min_element(FPages.begin(), FPages.end(),
                                       [](const TPage &a, const TPage &b) { return a.Used < b.Used; });
        FPages.erase(oldest);
    }
    FPages.push_back(std::move(page));
    return FPages.back();
}

// Answers null for rows out of range and for rows whose page cannot be read. The index check on
// the page is needed because a page can hold fewer rows than the count promised, for example after
// another connection deleted rows.
const TKXTableModel::TRow *TKXTableModel::RowAt(int Row) const
{
    if (Row < 0 || Row >= StoredCount())
        return nullptr;
    try {
        const TPage &p = Page(Row / PageRows);
        const size_t i = size_t(Row % PageRows);
        return i < p.Rows.size() ? &p.Rows[i] : nullptr;
    } catch (const EKxError &) {
        return nullptr;
    }
}

// Keeps just the last picture read, keyed by record and column, so that repainting one cell does
// not query again. A record that is gone gives an empty array.
QByteArray TKXTableModel::Picture(int64_t Key, int Column) const
{
    if (FPictureKey == Key && FPictureColumn == Column)
        return FPictureBytes;
    TStmt q(FDb, QStringLiteral("SELECT %1 FROM %2 WHERE ID_TABLE = ?")
                     .arg(QuoteIdentifier(FFields[size_t(Column)].Name), QuoteIdentifier(FTable)));
    q.Bind(1, QVariant(qint64(Key)));
    FPictureBytes = q.Step() ? q.Column(0).toByteArray() : QByteArray();
    FPictureKey = Key;
    FPictureColumn = Column;
    return FPictureBytes;
}

// Key 0 means "no stored record" (the row being appended, or a row that cannot be read); DeleteRow
// and LinkedCount check for it.
int64_t TKXTableModel::KeyAt(int Row) const
{
    if (FState == TState::Insert && Row == FEditRow)
        return 0;
    const TRow *r = RowAt(Row);
    return r ? r->Key : 0;
}

int TKXTableModel::RowOfKey(int64_t Key) const
{
    if (FReadFailed)
        return -1;
    try {
        return FindRowOfKey(Key);
    } catch (const EKxError &e) {
        ReadFailed(e);
        return -1;
    }
}

// First reads the record's own sort value under the current scope: a key that the scope or filter
// excludes answers -1. Then it counts the rows that come before it in the display order, and that
// count is its row. For example, with keys shown in the order 3, 5, 9, two rows precede key 9, so
// it is at row 2.
int TKXTableModel::FindRowOfKey(int64_t Key) const
{
    std::vector<QVariant> args;
    const QString scope = ScopeWhere(args);
    QVariant sortValue;
    {
        const QString what = FSortColumn < 0 ? QStringLiteral("ID_TABLE") : SortExpr();
        TStmt q(FDb, QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND ID_TABLE = ?")
                         .arg(what, QuoteIdentifier(FTable), scope));
        q.BindAll(args);
        q.Bind(int(args.size()) + 1, QVariant(qint64(Key)));
        if (!q.Step())
            return -1;
        sortValue = q.Column(0);
    }
    // The seek parameters come after the scope parameters, matching the order of "%2 AND %3" in
    // the count query.
    std::vector<QVariant> seekArgs = args;
    const QString seek = SeekWhere(true, sortValue, Key, seekArgs);
    TStmt q(FDb, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND %3").arg(QuoteIdentifier(FTable), scope, seek));
    q.BindAll(seekArgs);
    return q.Step() ? int(q.Int(0)) : -1;
}

QVariant TKXTableModel::Value(int Row, int Column) const
{
    if (Column < 0 || size_t(Column) >= FFields.size())
        return {};
    // Pending values win: the row being appended shows only its edit values, and an edited row
    // shows them for the columns already changed.
    if (FState != TState::Browse && Row == FEditRow && (FState == TState::Insert || FEdited[size_t(Column)]))
        return FEditValues[size_t(Column)];
    const TRow *r = RowAt(Row);
    if (!r)
        return {};
    // Pages hold NULL for pictures, so the bytes are read on their own. A read that fails shows no
    // picture instead of throwing into the view.
    if (FFields[size_t(Column)].Type == int(TKXDataKind::dkImage)) {
        try {
            const QByteArray b = Picture(r->Key, Column);
            return b.isNull() ? QVariant() : QVariant(b);
        } catch (const EKxError &) {
            return {};
        }
    }
    return r->Values[size_t(Column)];
}

// ---------------------------------------------------------------------------------------
// Conversions

QDateTime TKXTableModel::DateTimeOfDay(const QVariant &Stored)
{
    // Accepts a stored day number or ISO text, and answers an invalid QDateTime for anything else
    // or for a day DecodeDateTime refuses.
    if (Stored.isNull())
        return {};
    double day = 0;
    if (IsNumber(Stored)) {
        day = Stored.toDouble();
    } else if (!IsoTextToDayNumber(Stored.toString(), day)) {
        return {};
    }
    try {
        const TKXDateTimeParts p = DecodeDateTime(day);
        // A wall-clock time: no zone, so a time in a daylight-saving gap stays what it is.
        return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second, p.MSec), Qt::UTC);
    } catch (const EKxError &) {
        return {};
    }
}

// Takes the date and time fields as they stand, without converting zones. This is the reverse of
// DateTimeOfDay, which builds the value as UTC wall-clock time.
double TKXTableModel::DayOfDateTime(const QDateTime &Value)
{
    const QDate d = Value.date();
    const QTime t = Value.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

QString TKXTableModel::DisplayText(int Column, const QVariant &Stored) const
{
    if (Stored.isNull() || Column < 0 || size_t(Column) >= FFields.size())
        return {};
    const QLocale locale = EditLocale();
    switch (TKXDataKind(FFields[size_t(Column)].Type)) {
    case TKXDataKind::dkDateTime: {
        const QDateTime dt = DateTimeOfDay(Stored);
        return dt.isValid() ? locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                  locale.toString(dt.time(), QLocale::ShortFormat)
                            : Stored.toString();
    }
    case TKXDataKind::dkDecimal:
        // Decimal places come from the formats, with a negative count read as 0. Text stored in a
        // number column is shown as it is.
        if (IsNumber(Stored))
            return locale.toString(Stored.toDouble(), 'f', std::max(FFormats.DecimalsFloat, 0));
        return Stored.toString();
    case TKXDataKind::dkCurrency:
        if (IsNumber(Stored)) {
            QString t = locale.toString(Stored.toDouble(), 'f', std::max(FFormats.DecimalsCurrency, 0));
            if (!FFormats.SimbolCurrency.isEmpty())
                t += QLatin1Char(' ') + FFormats.SimbolCurrency;
            return t;
        }
        return Stored.toString();
    // Only a stored 1 reads as true; any other value, such as 2, shows "False".
    case TKXDataKind::dkYesNo: return Stored.toLongLong() == 1 ? QStringLiteral("True") : QStringLiteral("False");
    case TKXDataKind::dkImage: return {};
    default: return EditText(FFields[size_t(Column)].Type, Stored);
    }
}

QString TKXTableModel::EditText(int Type, const QVariant &Stored)
{
    if (Stored.isNull())
        return {};
    switch (TKXDataKind(Type)) {
    case TKXDataKind::dkInteger:
        // SQLite can store a REAL in an integer column. Such a value is shown with 17 significant
        // digits, so no digit is lost when it is edited.
        return Stored.typeId() == QMetaType::Double ? EditLocale().toString(Stored.toDouble(), 'g', 17)
                                                    : Stored.toString();
    case TKXDataKind::dkDecimal:
    case TKXDataKind::dkCurrency:
        if (IsNumber(Stored))
            return EditLocale().toString(Stored.toDouble(), 'g', QLocale::FloatingPointShortest);
        return Stored.toString();
    default: return Stored.toString();
    }
}

// Converts an editor's value into what is written for the column's kind. Invalid input is returned
// as the text typed, together with a Problem, so it stays pending and visible while Post refuses
// to write it. Blank text stores NULL for every kind except text and notes, which keep whitespace.
QVariant TKXTableModel::ToStored(int Column, const QVariant &Value, QString &Problem) const
{
    Problem.clear();
    const TKXTableField &f = FFields[size_t(Column)];
    const auto kind = TKXDataKind(f.Type);
    if (Value.isNull() || !Value.isValid())
        return {};
    const bool textual = Value.typeId() == QMetaType::QString;
    if (textual && Value.toString().trimmed().isEmpty() && kind != TKXDataKind::dkText && kind != TKXDataKind::dkNote)
        return {};
    switch (kind) {
    case TKXDataKind::dkText: {
        const QString s = Value.toString();
        if (s.isEmpty())
            return {};
        // A text longer than the field's size is kept but flagged. Decim holds the size for text
        // fields, and 0 means no limit.
        if (f.Decim > 0 && s.size() > f.Decim)
            Problem = QStringLiteral("%1: the text is longer than the field's %2 characters").arg(f.UsrName).arg(f.Decim);
        return s;
    }
    case TKXDataKind::dkNote: return Value.toString().isEmpty() ? QVariant() : QVariant(Value.toString());
    case TKXDataKind::dkInteger: {
        // Whole-number types and bools are taken as they are. A double goes through its text, so
        // 3.0 gives 3, while 2.5 is refused as not a whole number.
        if (IsNumber(Value) && Value.typeId() != QMetaType::Double)
            return QVariant(Value.toLongLong());
        bool ok = false;
        const QString t = Value.toString().trimmed();
        qint64 n = EditLocale().toLongLong(t, &ok);
        if (!ok)
            n = t.toLongLong(&ok);
        if (!ok)
            Problem = QStringLiteral("%1: '%2' is not a whole number").arg(f.UsrName, t);
        return ok ? QVariant(n) : QVariant(t);
    }
    case TKXDataKind::dkDecimal:
    case TKXDataKind::dkCurrency: {
        if (IsNumber(Value))
            return QVariant(Value.toDouble());
        const QString t = Value.toString().trimmed();
        if (const std::optional<double> d = ReadNumber(t))
            return QVariant(*d);
        Problem = QStringLiteral("%1: '%2' is not a number").arg(f.UsrName, t);
        return QVariant(t);
    }
    case TKXDataKind::dkDateTime: {
        if (IsNumber(Value))
            return QVariant(Value.toDouble());
        QDateTime dt;
        if (Value.typeId() == QMetaType::QDateTime)
            dt = Value.toDateTime();
        else if (Value.typeId() == QMetaType::QDate)
            dt = QDateTime(Value.toDate(), QTime(0, 0), Qt::UTC);
        else {
            // Typed text is read as ISO 8601 only: "03/04" means no one date.
            // Without a zone of its own the text is a wall-clock time, read as such.
            const QString t = Value.toString().trimmed();
            // Appending 'Z' reads zone-less text as UTC wall-clock time, as DateTimeOfDay builds
            // it. Text with its own zone fails this try and is read as written by the next line.
            dt = QDateTime::fromString(t + QLatin1Char('Z'), Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime::fromString(t, Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0), Qt::UTC);
            if (!dt.isValid() || !dt.date().isValid()) {
                Problem = QStringLiteral("%1: '%2' is not a date (write it as 2024-03-01 18:05)").arg(f.UsrName, t);
                return QVariant(t);
            }
        }
        // An invalid QDateTime or QDate handed in by an editor stores NULL.
        if (!dt.isValid())
            return {};
        try {
            return QVariant(DayOfDateTime(dt));
        } catch (const EKxError &e) {
            Problem = f.UsrName + QStringLiteral(": ") + QString::fromUtf8(e.what());
            return {};
        }
    }
    case TKXDataKind::dkImage: return Value.toByteArray().isEmpty() ? QVariant() : QVariant(Value.toByteArray());
    case TKXDataKind::dkYesNo: {
        if (textual) {
            const QString t = Value.toString().trimmed();
            return QVariant(qint64(t == QLatin1String("True") || t == QLatin1String("1") ? 1 : 0));
        }
        // Any non-zero value stores 1, so Qt::Checked (2) and 1 end up the same.
        return QVariant(qint64(Value.toLongLong() != 0 ? 1 : 0)); // Qt::Checked is 2
    }
    }
    return Value;
}

// ---------------------------------------------------------------------------------------
// Editing

void TKXTableModel::Edit(int Row)
{
    // Asking again to edit the row already being edited keeps its pending values.
    if (FState != TState::Browse && Row == FEditRow)
        return;
    // A pending edit on another row is written first. If it cannot be written, Post throws and
    // that edit stays pending.
    if (FState != TState::Browse)
        Post();
    if (Row < 0 || Row >= StoredCount())
        throw EKxError("There is no record to edit");
    // A record that could not be read is never edited: its empty values are not its own.
    const TRow *r = RowAt(Row);
    if (!r)
        throw EKxError(FReadError.isEmpty() ? Msgs().KXEDatabaseLocked.toStdString() : FReadError.toStdString());
    FState = TState::Edit;
    FEditRow = Row;
    FEditKey = r->Key;
    FEditValues.assign(FFields.size(), QVariant());
    FEdited.assign(FFields.size(), false);
    FProblems.assign(FFields.size(), QString());
    // Repaints the row's header so that it shows the "I" indicator.
    emit headerDataChanged(Qt::Vertical, Row, Row);
}

int TKXTableModel::Append()
{
    if (FState != TState::Browse)
        Post();
    if (FLinked && !FParentKey)
        throw EKxError("A linked record needs a record of its main table first");
    // The new row goes after every stored row. It is counted only by rowCount, through FState,
    // until Post writes it.
    const int row = StoredCount();
    beginInsertRows({}, row, row);
    FState = TState::Insert;
    FEditRow = row;
    FEditKey = 0;
    FEditValues.assign(FFields.size(), QVariant());
    FEdited.assign(FFields.size(), false);
    FProblems.assign(FFields.size(), QString());
    endInsertRows();
    return row;
}

int64_t TKXTableModel::Post()
{
    if (FState == TState::Browse)
        return 0;
    for (const QString &p : FProblems)
        if (!p.isEmpty())
            throw EKxError(p.toStdString());
    // In Insert state every field is written, the untouched ones as NULL. In Edit state only the
    // edited columns are written. On any throw FState is kept, so the typed values stay pending.
    int64_t key = FEditKey;
    if (FState == TState::Insert) {
        QStringList columns, marks;
        std::vector<QVariant> args;
        for (size_t i = 0; i < FFields.size(); ++i) {
            columns << QuoteIdentifier(FFields[i].Name);
            marks << QStringLiteral("?");
            args.push_back(FEditValues[i]);
        }
        QString sql;
        if (FLinked) {
            if (!FParentKey)
                throw EKxError("A linked record needs a record of its main table first");
            columns << QStringLiteral("ID_PARENT");
            marks << QStringLiteral("?");
            args.push_back(QVariant(qint64(*FParentKey)));
        }
        if (FLinked && !FParentTable.isEmpty()) {
            // Only while its main record is there: another instance may have deleted it.
            sql = QStringLiteral("INSERT INTO %1(%2) SELECT %3 WHERE EXISTS (SELECT 1 FROM %4 WHERE ID_TABLE = ?)")
                      .arg(QuoteIdentifier(FTable), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                           QuoteIdentifier(FParentTable));
            args.push_back(QVariant(qint64(*FParentKey)));
        } else {
            // DEFAULT VALUES is needed only when there are no fields and no link, since an empty
            // column list is not valid SQL.
            sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteIdentifier(FTable))
                                    : QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                                          .arg(QuoteIdentifier(FTable), columns.join(QStringLiteral(", ")),
                                               marks.join(QStringLiteral(", ")));
        }
        TStmt q(FDb, sql);
        q.BindAll(args);
        q.Step();
        if (sqlite3_changes(FDb) == 0)
            throw EKxError(Msgs().KXERecordGone.toStdString());
        // The new record's ID_TABLE, assuming ID_TABLE is the table's rowid.
        key = sqlite3_last_insert_rowid(FDb);
    } else {
        QStringList sets;
        std::vector<QVariant> args;
        for (size_t i = 0; i < FFields.size(); ++i)
            if (FEdited[i]) {
                sets << QuoteIdentifier(FFields[i].Name) + QStringLiteral(" = ?");
                args.push_back(FEditValues[i]);
            }
        if (!sets.isEmpty()) {
            TStmt q(FDb, QStringLiteral("UPDATE %1 SET %2 WHERE ID_TABLE = ?")
                             .arg(QuoteIdentifier(FTable), sets.join(QStringLiteral(", "))));
            args.push_back(QVariant(qint64(key)));
            q.BindAll(args);
            q.Step();
            // No row changed: the record is gone, and the typed values stay pending.
            if (sqlite3_changes(FDb) == 0)
                throw EKxError(Msgs().KXERecordGone.toStdString());
        }
        // The record keeps its place when neither the order nor a filter can move it: the
        // pages read stay, with the record's new values.
        if (!FFilter && (FSortColumn < 0 || !FEdited[size_t(FSortColumn)])) {
            const int row = FEditRow;
            FState = TState::Browse;
            for (TPage &p : FPages)
                if (p.Number == row / PageRows && size_t(row % PageRows) < p.Rows.size() &&
                    p.Rows[size_t(row % PageRows)].Key == key) {
                    TRow &r = p.Rows[size_t(row % PageRows)];
                    for (size_t i = 0; i < FFields.size(); ++i)
                        if (FEdited[i] && FFields[i].Type != int(TKXDataKind::dkImage))
                            r.Values[i] = FEditValues[i];
                }
            FPictureKey = -1;
            FPictureBytes.clear();
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, row, row);
            if (OnWritten)
                OnWritten();
            return key;
        }
    }
    FState = TState::Browse;
    // A new row, a changed sort value or a filter may move the record or drop it from view, so
    // everything is read again.
    Reset();
    if (OnWritten)
        OnWritten();
    return key;
}

void TKXTableModel::Cancel()
{
    if (FState == TState::Browse)
        return;
    FState = TState::Browse;
    // Reset also removes the row being appended, since rowCount stops adding it once the state is
    // Browse.
    Reset();
}

// Counts the rows of LinkedTable whose ID_PARENT is this row's key. The row being appended and
// unreadable rows give 0.
int64_t TKXTableModel::LinkedCount(int Row, const QString &LinkedTable) const
{
    const int64_t key = KeyAt(Row);
    if (LinkedTable.isEmpty() || key == 0)
        return 0;
    TStmt q(FDb, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_PARENT = ?").arg(QuoteIdentifier(LinkedTable)));
    q.Bind(1, QVariant(qint64(key)));
    return q.Step() ? q.Int(0) : 0;
}

void TKXTableModel::DeleteRow(int Row, const QString &LinkedTable)
{
    // Deleting the row being appended just discards it; nothing is stored yet.
    if (FState == TState::Insert && Row == FEditRow) {
        Cancel();
        return;
    }
    const int64_t key = KeyAt(Row);
    if (key == 0)
        throw EKxError("There is no record to delete");
    DeleteKey(key, LinkedTable);
}

void TKXTableModel::DeleteKey(int64_t Key, const QString &LinkedTable)
{
    {
        // Both deletes run before Commit. If the record is already gone, the throw leaves the
        // block before Commit, and its linked rows are not touched.
        TKXTransaction transaction(FDb);
        TStmt q(FDb, QStringLiteral("DELETE FROM %1 WHERE ID_TABLE = ?").arg(QuoteIdentifier(FTable)));
        q.Bind(1, QVariant(qint64(Key)));
        q.Step();
        // A record already gone: nothing is deleted, its key's linked rows neither.
        if (sqlite3_changes(FDb) == 0)
            throw EKxError(Msgs().KXERecordGone.toStdString());
        if (!LinkedTable.isEmpty()) {
            TStmt linked(FDb, QStringLiteral("DELETE FROM %1 WHERE ID_PARENT = ?").arg(QuoteIdentifier(LinkedTable)));
            linked.Bind(1, QVariant(qint64(Key)));
            linked.Step();
        }
        transaction.Commit();
    }
    // Any pending edit is dropped along with the cached rows.
    FState = TState::Browse;
    Reset();
    if (OnWritten)
        OnWritten();
}

// ---------------------------------------------------------------------------------------
// QAbstractTableModel

int TKXTableModel::rowCount(const QModelIndex &Parent) const
{
    if (Parent.isValid())
        return 0;
    // The row being appended is shown after the stored rows.
    return StoredCount() + (FState == TState::Insert ? 1 : 0);
}

int TKXTableModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FFields.size());
}

QVariant TKXTableModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid())
        return {};
    const int col = Index.column();
    const int type = FFields[size_t(col)].Type;
    switch (Role) {
    case Qt::DisplayRole:
        // Yes/no cells show only the check box from CheckStateRole, with no text.
        if (type == int(TKXDataKind::dkYesNo))
            return {}; // a check box
        return DisplayText(col, Value(Index.row(), col));
    // Editors get typed values: a QDateTime for date-times, a bool for yes/no, bytes for pictures,
    // and the unformatted text for the rest, which ToStored reads back.
    case Qt::EditRole: {
        const QVariant v = Value(Index.row(), col);
        switch (TKXDataKind(type)) {
        case TKXDataKind::dkDateTime: return DateTimeOfDay(v);
        case TKXDataKind::dkYesNo: return v.toLongLong() == 1;
        case TKXDataKind::dkImage: return v.toByteArray();
        default: return EditText(type, v);
        }
    }
    case Qt::CheckStateRole:
        if (type == int(TKXDataKind::dkYesNo))
            return Value(Index.row(), col).toLongLong() == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        switch (TKXDataKind(type)) {
        case TKXDataKind::dkDateTime:
        case TKXDataKind::dkYesNo: return int(Qt::AlignCenter);
        case TKXDataKind::dkInteger:
        case TKXDataKind::dkDecimal:
        case TKXDataKind::dkCurrency: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return {};
        }
    default: return {};
    }
}

bool TKXTableModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    // The grid's check boxes are pictures of the value: a click on one changes nothing.
    if (!Index.isValid() || Role != Qt::EditRole)
        return false;
    const int row = Index.row(), col = Index.column();
    QString problem;
    // Converting first lets an unchanged value be recognised before any edit starts.
    const QVariant stored = ToStored(col, Value, problem);
    if (FState == TState::Browse || row != FEditRow) {
        // An editor handing back what is stored starts no edit.
        if (problem.isEmpty() && SameStored(stored, this->Value(row, col)))
            return true;
        // A change on a row other than the one being edited is refused instead of starting a new
        // edit.
        if (FState != TState::Browse && row != FEditRow)
            return false;
        // Starting the edit can throw when the row cannot be read or a pending edit on another row
        // cannot be written.
        Edit(row);
    } else if (!FEdited[size_t(col)] && problem.isEmpty() && SameStored(stored, this->Value(row, col))) {
        return true;
    }
    // The value is stored even when it has a problem, so the editor keeps what was typed. The
    // false return and Post's check keep it from being written.
    FEditValues[size_t(col)] = stored;
    FEdited[size_t(col)] = true;
    FProblems[size_t(col)] = problem;
    emit dataChanged(Index, Index);
    return problem.isEmpty();
}

QVariant TKXTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return {};
    if (Orientation == Qt::Horizontal)
        return Section >= 0 && size_t(Section) < FFields.size() ? QVariant(FFields[size_t(Section)].UsrName) : QVariant();
    // The indicator: the record being appended or edited.
    if (FState == TState::Insert && Section == FEditRow)
        return QStringLiteral("*");
    if (FState == TState::Edit && Section == FEditRow)
        return QStringLiteral("I");
    return QString();
}

// No cell is ItemIsEditable, so views never open their own editors; values reach the model through
// setData from the field editors.
Qt::ItemFlags TKXTableModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    // Every cell is read-only: records are edited in the field editors alone.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace kx
