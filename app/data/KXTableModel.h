// An editable model of one user table of the label-data database, read and written through
// the sqlite3 C API on the data module's connection, for the data entry window's grid and
// editors.
//
// Records are read in keyset pages: a page is the next PageRows records after (or before)
// a known record in the order of the sort column and the key, so the first screen, the last
// record and any record next to one already read cost one short query each, whatever the
// table's size; only a jump into the middle of the table counts its way there. A few pages
// are kept; pictures are never part of a page (they are read for one record when asked).
//
// A linked table shows the rows of one record of its main table (ID_PARENT = that record's
// ID_TABLE). A filter expression (the datasets' own language, evaluated in C++ by an SQL
// function of this model's, so nothing typed enters the SQL) narrows the rows.
//
// Editing works on one record at a time: setData keeps the new values of the record being
// edited (or appended: a new record shows as the last row until it is posted); Post writes
// them with bound values in one statement and Cancel drops them; only the fields set are
// written, and a write that finds its record gone is refused. Values reach the model as
// editors give them and are kept as SQLite stores them:
//   text, note          text (a text longer than the field's size is refused)
//   integer, yes/no     integer (yes/no 1 or 0)
//   date-time           a day number since 1899-12-30 (the catalogue's REAL column); the
//                       editors give a QDateTime, text is read as ISO 8601 only
//   decimal, currency   a real number, at the precision typed: the program's decimals are
//                       for display only
//   picture             the picture file's bytes
// An empty editor stores NULL.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace kx {

class TKXFilterExpression;

// One field of a user table as the catalogue (DEF_FIELDS) describes it.
struct TKXTableField {
    QString Name;    // column name (NAME)
    QString UsrName; // shown name (USR_NAME)
    int Type = 0;    // field kind 0..7 (TKXDataKind)
    int Decim = 0;   // a text field's size
};

// How the model shows numbers: the program's settings.
struct TKXDisplayFormats {
    int DecimalsFloat = 2;    // decimal numbers
    int DecimalsCurrency = 3; // currency
    QString SimbolCurrency;   // shown after a currency value, after a blank, when not empty
};

class TKXTableModel : public QAbstractTableModel {
public:
    static constexpr int PageRows = 200;  // records per page
    static constexpr int CachedPages = 6; // pages kept

    enum class TState { Browse, Edit, Insert };

    // --- Lifecycle -------------------------------------------------------------------------
    // Table is a user table's NAME (checked by the caller); Linked: it has ID_PARENT and shows
    // no row until SetParentKey names a record.
    TKXTableModel(sqlite3 *Db, const QString &Table, std::vector<TKXTableField> Fields, bool Linked,
                  QObject *Parent = nullptr);
    ~TKXTableModel() override;

    const QString &Table() const { return FTable; }
    const std::vector<TKXTableField> &Fields() const { return FFields; }
    bool Linked() const { return FLinked; }
    void SetFormats(const TKXDisplayFormats &Formats);

    // --- What is shown (each drops a pending edit) ---------------------------------------------
    // The main record whose linked rows are shown; none: no rows.
    void SetParentKey(std::optional<int64_t> Key);
    std::optional<int64_t> ParentKey() const { return FParentKey; }
    // A filter expression over the fields' names; empty: every row. EKxError for an
    // expression that does not parse (the filter in force stays then).
    void SetFilter(const QString &Expression);
    const QString &Filter() const { return FFilterText; }
    // Orders by field Column (-1: by the key alone), then by the key.
    void SetSortColumn(int Column);
    int SortColumn() const { return FSortColumn; }
    // Reads everything again (another connection may have written).
    void Refresh();
    // The main table of a linked table: a new row is written only while its main record is
    // there.
    void SetParentTable(const QString &Table) { FParentTable = Table; }

    // --- Reads that failed (another program holding the database past the busy timeout) ------
    // A failed count keeps the rows last counted, and no row is read from the database until
    // Retry or a change of what is shown (a failed read is not tried again at every cell).
    // The reason of the last failed read, once: empty when none failed since it was taken.
    QString TakeReadError();
    // Reads again after a failed read (true: the rows were reset); false when none failed.
    bool Retry();
    // Whether Row's record could be read (its values are its own).
    bool CanRead(int Row) const;

    // --- Records -------------------------------------------------------------------------------
    // The ID_TABLE of a row; 0 for the new record before its post.
    int64_t KeyAt(int Row) const;
    // The row of a record in the current order, or -1 when it is not shown.
    int RowOfKey(int64_t Key) const;
    // The value of field Column of a row as stored (a pending edit's value for the record
    // being edited); pictures are read on demand.
    QVariant Value(int Row, int Column) const;

    // --- Editing -------------------------------------------------------------------------------
    TState State() const { return FState; }
    // The row being edited or appended; -1 while browsing.
    int EditRow() const { return FState == TState::Browse ? -1 : FEditRow; }
    // A new record as the last row (posting a pending edit first); answers its row.
    int Append();
    // Starts editing Row (setData does so too).
    void Edit(int Row);
    // Writes the pending record: answers its key. EKxError with the reason (a value that
    // does not read as its kind, a text too long, the database's refusal); the edit stays
    // pending then. Browsing: nothing, answers 0.
    int64_t Post();
    void Cancel();
    // The rows of LinkedTable that belong to Row's record.
    int64_t LinkedCount(int Row, const QString &LinkedTable) const;
    // Deletes Row's record and, when LinkedTable is not empty, its rows there, in one
    // transaction. EKxError when the database refuses (nothing is deleted then).
    void DeleteRow(int Row, const QString &LinkedTable = {});
    // The same for the record whose ID_TABLE is Key; EKxError (nothing deleted) when no such
    // record is left.
    void DeleteKey(int64_t Key, const QString &LinkedTable = {});

    // Told after every write (post or delete).
    std::function<void()> OnWritten;

    // --- QAbstractTableModel -----------------------------------------------------------------
    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;

    // --- Value conversions (also for the editors) --------------------------------------------
    // A stored day number as a date and time; null for NULL.
    static QDateTime DateTimeOfDay(const QVariant &Stored);
    static double DayOfDateTime(const QDateTime &Value);
    // The text a value shows in the grid.
    QString DisplayText(int Column, const QVariant &Stored) const;
    // The text an editor shows: numbers at their stored precision in the user's notation.
    static QString EditText(int Type, const QVariant &Stored);

private:
    struct TRow {
        int64_t Key = 0;
        std::vector<QVariant> Values; // per field (NULL for pictures)
    };
    struct TPage {
        int Number = 0;
        std::vector<TRow> Rows;
        uint64_t Used = 0;
    };

    int StoredCount() const;
    void ReadFailed(const std::exception &E) const;
    int FindRowOfKey(int64_t Key) const;
    const TRow *RowAt(int Row) const;
    const TPage &Page(int Number) const;
    std::vector<TRow> Fetch(const QString &Seek, const std::vector<QVariant> &SeekArgs, bool Descending, int Limit,
                            int Offset) const;
    QString SelectList() const;
    QString ScopeWhere(std::vector<QVariant> &Args) const;
    QString SortExpr() const;
    // The condition for records before (Before) or after the record (SortValue, Key).
    QString SeekWhere(bool Before, const QVariant &SortValue, int64_t Key, std::vector<QVariant> &Args) const;
    QVariant SortValueOf(const TRow &Row) const;
    QByteArray Picture(int64_t Key, int Column) const;
    // A value an editor gave as it is stored; Problem tells why it cannot be.
    QVariant ToStored(int Column, const QVariant &Value, QString &Problem) const;
    void Reset();
    void DropCache() const;
    void InstallFilterFunction();
    void RemoveFilterFunction();

    sqlite3 *FDb;
    QString FTable;
    std::vector<TKXTableField> FFields;
    bool FLinked;
    TKXDisplayFormats FFormats;
    std::optional<int64_t> FParentKey;
    int FSortColumn = -1;
    QString FFilterText;
    std::unique_ptr<TKXFilterExpression> FFilter;
    QString FFilterFunction; // the SQL function's name, unique to this model
    bool FFunctionInstalled = false;

    mutable std::vector<TPage> FPages;
    mutable uint64_t FUseClock = 0;
    mutable int FCount = -1; // stored rows in scope; -1: not counted
    mutable int FLastCount = 0; // the last count that worked
    mutable bool FReadFailed = false;
    mutable QString FReadError;
    QString FParentTable;
    mutable int64_t FPictureKey = -1;
    mutable int FPictureColumn = -1;
    mutable QByteArray FPictureBytes;

    TState FState = TState::Browse;
    int FEditRow = -1;
    int64_t FEditKey = 0;
    std::vector<QVariant> FEditValues;
    std::vector<bool> FEdited;
    std::vector<QString> FProblems;
};

} // namespace kx
