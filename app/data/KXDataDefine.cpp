// The data module's changes of definitions: deleting fields and tables, adding and deleting
// saved filters and writing a filter's conditions. Each runs in one write transaction, so a
// failure part-way (another program holding the file, a full disk) leaves the user's tables,
// the catalogue and the filters exactly as they were.
//
// Columns are dropped in place (ALTER TABLE ... DROP COLUMN): the table is not rebuilt, so its
// rows keep their keys and the key sequence goes on where it was. A rebuilt table would hand
// the keys of deleted records out again, and the linked rows still pointing at them would
// then follow the new record.
#include "data/KXDataModule.h"

#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/KXDataset.h"
#include "data/KXSqlite.h"
#include "settings/KXMessages.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace kx {

namespace {

// Throws EKxError with the message. Being [[noreturn]], it can end a switch case or a function
// without a return, as at the end of NormalFilterValue.
[[noreturn]] void Refuse(const QString &Why)
{
    throw EKxError(Why.toStdString());
}

// Whether the file holds a table of that name (names compare as SQLite compares them).
bool TableInFile(sqlite3 *Db, const QString &Name)
{
    // With NOCASE, "orders" finds a table made as "ORDERS", matching how SQLite itself resolves
    // the name in the DROP TABLE that follows.
    TKXStatement q(Db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"
                                      " COLLATE NOCASE"));
    return q.Bind(1, Name).ScalarInt() > 0;
}

bool ColumnInTable(sqlite3 *Db, const QString &Table, const QString &Column)
{
    TKXStatement q(Db, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"));
    return q.Bind(1, Table).Bind(2, Column).ScalarInt() > 0;
}

// "0012" -> "12", "" -> "0".
QString WithoutLeadingZeros(const QString &Digits)
{
    qsizetype i = 0;
    // Stops one short of the end, so a run of zeros keeps its last digit: "000" gives "0", not "".
    while (i + 1 < Digits.size() && Digits[i] == QLatin1Char('0'))
        ++i;
    return Digits.isEmpty() ? QStringLiteral("0") : Digits.mid(i);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Values of conditions

QString NormalFilterValue(int Type, const QString &Value)
{
    // Only the number, date and yes/no kinds use the trimmed copy; text and notes are checked and
    // kept exactly as typed, spaces included.
    const QString t = Value.trimmed();
    switch (TKXDataKind(Type)) {
    case TKXDataKind::dkText:
    case TKXDataKind::dkNote:
        // The length is measured on the untrimmed value, the one that is stored.
        if (Value.size() > MaxFilterValue)
            Refuse(QStringLiteral("A value holds at most %1 characters").arg(MaxFilterValue));
        return Value;
    case TKXDataKind::dkInteger: {
        static const QRegularExpression integer(QStringLiteral(R"(^([+-]?)(\d+)$)"));
        const QRegularExpressionMatch m = integer.match(t);
        // The empty test comes before the match test, so an empty value gets its own message
        // rather than "'' is not a whole number".
        if (t.isEmpty())
            Refuse(QStringLiteral("The value is empty: a whole number is needed"));
        if (!m.hasMatch())
            Refuse(QStringLiteral("'%1' is not a whole number").arg(t));
        bool ok = false;
        // The pattern has admitted only a sign and digits, so a failed conversion can only mean
        // more than 64 bits; QString::number then drops a plus sign and leading zeros: "+0012" is
        // stored as "12".
        const qlonglong n = t.toLongLong(&ok);
        if (!ok)
            Refuse(QStringLiteral("'%1' is too large").arg(t));
        return QString::number(n);
    }
    case TKXDataKind::dkDecimal:
    case TKXDataKind::dkCurrency: {
        if (t.isEmpty())
            Refuse(QStringLiteral("The value is empty: a number is needed"));
        QString n = t;
        // Both the settings' decimal separator and a comma become a point, so "7,5" and "7.5" are
        // read alike.
        const QString point = QString::fromStdString(DefaultFormatSettings().DecimalSeparator);
        if (!point.isEmpty() && point != QLatin1String("."))
            n.replace(point, QLatin1String("."));
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        static const QRegularExpression number(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?$)"));
        const QRegularExpressionMatch m = number.match(n);
        // Either side of the point may be empty but not both: ".5" and "5." pass, while "." and
        // "-" are refused.
        if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
            Refuse(QStringLiteral("'%1' is not a number (digits, a sign and a decimal point)").arg(t));
        // Trace of "-007,50": whole "007" becomes "7", fraction "50" loses its trailing zero to
        // "5", out is "7.5", and the minus makes "-7.5". For ".5" the empty whole part becomes
        // "0", giving "0.5".
        QString whole = WithoutLeadingZeros(m.captured(2));
        QString fraction = m.captured(3);
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        QString out = whole + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
        // A zero keeps no sign, so "-0.00" is stored as "0".
        if (m.captured(1) == QLatin1String("-") && out != QLatin1String("0"))
            out.prepend(QLatin1Char('-'));
        return out;
    }
    case TKXDataKind::dkDateTime: {
        if (t.isEmpty())
            Refuse(QStringLiteral("The value is empty: a date is needed"));
        double day = 0;
        if (!FilterDateTime(t, day))
            Refuse(QStringLiteral("'%1' is not a date").arg(t));
        // Going through the day number stores one form, year-month-day with a 24-hour clock,
        // however the date was typed; its four-digit year and dash are what StoredDateTime's ISO
        // branch looks for, so the value reads back the same under any format settings.
        const TKXDateTimeParts p = DecodeDateTime(day);
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                                 p.Second);
    }
    case TKXDataKind::dkYesNo:
        // Only the exact texts "0" and "1" pass, once trimmed; "yes" or "2" are refused.
        if (t != QLatin1String("0") && t != QLatin1String("1"))
            Refuse(QStringLiteral("'%1' is not yes (1) or no (0)").arg(t));
        return t;
    case TKXDataKind::dkImage: Refuse(QStringLiteral("Pictures cannot be compared"));
    }
    // Reached only for a Type outside the kinds named above, since every case returns or refuses.
    Refuse(QStringLiteral("Unknown field kind %1").arg(Type));
}

// ---------------------------------------------------------------------------------------
// Fields and tables

QStringList TDM::FiltersUsingField(int32_t IdField)
{
    // GROUP BY the filter key names a filter once even when several of its conditions use the
    // field; names come in filter-key order.
    TKXStatement q(Handle(), QStringLiteral(
        "SELECT DEF_FILTROS_CAB.NOMBRE FROM DEF_FILTROS_CAB"
        " INNER JOIN DEF_FILTROS_LIN ON DEF_FILTROS_LIN.ID_FILTRO = DEF_FILTROS_CAB.ID_FILTRO"
        " WHERE DEF_FILTROS_LIN.ID_FIELD = ? GROUP BY DEF_FILTROS_CAB.ID_FILTRO ORDER BY DEF_FILTROS_CAB.ID_FILTRO"));
    q.Bind(1, IdField);
    QStringList names;
    while (q.Step())
        names << q.Text(0);
    return names;
}

void TDM::DeleteFieldSqlite(int32_t IdField)
{
    sqlite3 *db = Handle();
    TKXTransaction transaction(db);
    QString field, table;
    {
        TKXStatement q(db, QStringLiteral("SELECT DEF_FIELDS.NAME, DEF_TABLES.NAME FROM DEF_FIELDS"
                                          " INNER JOIN DEF_TABLES ON DEF_TABLES.ID_TABLE = DEF_FIELDS.ID_TABLE"
                                          " WHERE DEF_FIELDS.ID_FIELD = ?"));
        // The names are read inside the transaction, so the catalogue row cannot change between
        // this read and the drop.
        if (!q.Bind(1, IdField).Step())
            Refuse(QStringLiteral("The field no longer exists"));
        field = q.Text(0);
        table = q.Text(1);
    }
    // Both names are checked before either is spliced into the ALTER TABLE text, and a bad name
    // refuses the whole deletion instead of removing only the catalogue row.
    if (const QString why = TableNameProblem(table); !why.isEmpty())
        Refuse(QStringLiteral("The table name '%1' cannot be used: %2").arg(table, why));
    if (const QString why = FieldNameProblem(field); !why.isEmpty())
        Refuse(QStringLiteral("The field name '%1' cannot be used: %2").arg(field, why));
    // A column already missing from the file leaves only its catalogue row to remove.
    if (ColumnInTable(db, table, field))
        ExecSql(db, QStringLiteral("ALTER TABLE ") + QuoteIdentifier(table) + QStringLiteral(" DROP COLUMN ") +
                        QuoteIdentifier(field));
    // The field's conditions go with it; left behind, they would no longer join with DEF_FIELDS
    // and would drop out of GetTxtFilter's text without notice.
    TKXStatement(db, QStringLiteral("DELETE FROM DEF_FILTROS_LIN WHERE ID_FIELD = ?")).Bind(1, IdField).Exec();
    TKXStatement(db, QStringLiteral("DELETE FROM DEF_FIELDS WHERE ID_FIELD = ?")).Bind(1, IdField).Exec();
    transaction.Commit();
}

void TDM::DeleteTableSqlite(int32_t IdTable)
{
    sqlite3 *db = Handle();
    TKXTransaction transaction(db);
    std::vector<std::pair<int32_t, QString>> tables; // the table, then its linked table
    {
        TKXStatement q(db, QStringLiteral("SELECT ID_PARENT, NAME FROM DEF_TABLES WHERE ID_TABLE = ?"));
        if (!q.Bind(1, IdTable).Step())
            Refuse(QStringLiteral("The table no longer exists"));
        // ID_PARENT 0 marks a main table. Only a main table pulls in its linked tables; deleting a
        // linked table leaves its main table alone.
        const bool main = q.Int64(0) == 0;
        tables.emplace_back(IdTable, q.Text(1));
        if (main) {
            TKXStatement linked(db, QStringLiteral("SELECT ID_TABLE, NAME FROM DEF_TABLES WHERE ID_PARENT = ?"
                                                   " ORDER BY ID_TABLE"));
            linked.Bind(1, IdTable);
            while (linked.Step())
                tables.emplace_back(linked.Int(0), linked.Text(1));
        }
    }
    // Each name is checked just before its DROP TABLE; a refusal on a later name still undoes
    // earlier drops, because the transaction is never committed.
    for (const auto &[id, name] : tables) {
        if (const QString why = TableNameProblem(name); !why.isEmpty())
            Refuse(QStringLiteral("The table name '%1' cannot be used: %2").arg(name, why));
        // A table already missing from the file leaves only its catalogue rows to remove.
        if (TableInFile(db, name))
            ExecSql(db, QStringLiteral("DROP TABLE ") + QuoteIdentifier(name));
    }
    // ?1 appears twice, so one Bind fills both: it removes the conditions of the table's own
    // filters and, in any filter, the conditions on the table's fields.
    TKXStatement lines(db, QStringLiteral(
        "DELETE FROM DEF_FILTROS_LIN WHERE ID_FILTRO IN (SELECT ID_FILTRO FROM DEF_FILTROS_CAB WHERE ID_TABLE = ?1)"
        " OR ID_FIELD IN (SELECT ID_FIELD FROM DEF_FIELDS WHERE ID_TABLE = ?1)"));
    TKXStatement heads(db, QStringLiteral("DELETE FROM DEF_FILTROS_CAB WHERE ID_TABLE = ?"));
    TKXStatement fields(db, QStringLiteral("DELETE FROM DEF_FIELDS WHERE ID_TABLE = ?"));
    TKXStatement row(db, QStringLiteral("DELETE FROM DEF_TABLES WHERE ID_TABLE = ?"));
    // Conditions go first because their subqueries read the filter heads and fields that the next
    // two statements remove; the four statements are rebound for each table in turn.
    for (const auto &[id, name] : tables) {
        lines.Bind(1, id).Exec();
        heads.Bind(1, id).Exec();
        fields.Bind(1, id).Exec();
        row.Bind(1, id).Exec();
    }
    transaction.Commit();
}

// ---------------------------------------------------------------------------------------
// Saved filters

int32_t TDM::AddFilterSqlite(int32_t IdTable, const QString &Name)
{
    sqlite3 *db = Handle();
    TKXTransaction transaction(db);
    {
        TKXStatement q(db, QStringLiteral("SELECT ID_PARENT FROM DEF_TABLES WHERE ID_TABLE = ?"));
        // ID_PARENT is 0 for a main table and the main table's key for a linked one, so a negative
        // value is taken as the row being absent.
        const int64_t parent = q.Bind(1, IdTable).ScalarInt(-1);
        if (parent < 0)
            Refuse(QStringLiteral("The table no longer exists"));
        if (parent > 0)
            Refuse(QStringLiteral("Filters belong to main tables, not to linked tables"));
    }
    // An empty name skips the duplicate check, so a table may hold several unnamed filters.
    if (!Name.isEmpty()) {
        TKXStatement q(db, QStringLiteral("SELECT NOMBRE FROM DEF_FILTROS_CAB WHERE ID_TABLE = ?"));
        q.Bind(1, IdTable);
        while (q.Step())
            if (SameName(q.Text(0), Name))
                Refuse(QStringLiteral("The table has a filter named '%1' already").arg(q.Text(0)));
    }
    TKXStatement(db, QStringLiteral("INSERT INTO DEF_FILTROS_CAB(ID_TABLE, NOMBRE, CREADA) VALUES (?, ?, 'now')"))
        .Bind(1, IdTable)
        .Bind(2, Name)
        .Exec();
    // Read before Commit, while the insert above is still the connection's latest.
    const auto id = int32_t(sqlite3_last_insert_rowid(db));
    transaction.Commit();
    return id;
}

void TDM::DeleteFilterSqlite(int32_t IdFilter)
{
    sqlite3 *db = Handle();
    TKXTransaction transaction(db);
    // Conditions first, then the head. A key that no longer exists removes nothing and raises no
    // error.
    TKXStatement(db, QStringLiteral("DELETE FROM DEF_FILTROS_LIN WHERE ID_FILTRO = ?")).Bind(1, IdFilter).Exec();
    TKXStatement(db, QStringLiteral("DELETE FROM DEF_FILTROS_CAB WHERE ID_FILTRO = ?")).Bind(1, IdFilter).Exec();
    transaction.Commit();
}

void TDM::WriteFilterLines(int32_t IdFilter, const std::vector<TKXFilterLine> &Lines)
{
    sqlite3 *db = Handle();
    TKXTransaction transaction(db);
    int32_t table = 0;
    {
        TKXStatement q(db, QStringLiteral("SELECT ID_TABLE FROM DEF_FILTROS_CAB WHERE ID_FILTRO = ?"));
        // The filter's table is the one every condition's field must belong to; AUTOINCREMENT keys
        // start at 1, so 0 is read as no head for this filter.
        table = int32_t(q.Bind(1, IdFilter).ScalarInt(0));
        if (table == 0)
            Refuse(QStringLiteral("The filter no longer exists"));
    }
    // Binding the table too means a field of another table is refused as if it were gone.
    TKXStatement kind(db, QStringLiteral("SELECT TYPE, USR_NAME FROM DEF_FIELDS WHERE ID_FIELD = ? AND ID_TABLE = ?"));
    TKXStatement remove(db, QStringLiteral("DELETE FROM DEF_FILTROS_LIN WHERE ID_LINFILTRO = ? AND ID_FILTRO = ?"));
    TKXStatement update(db, QStringLiteral("UPDATE DEF_FILTROS_LIN SET ID_FIELD = ?, ORDEN = ?, TIPO = ?,"
                                           " OPERADOR = ?, VALOR = ? WHERE ID_LINFILTRO = ? AND ID_FILTRO = ?"));
    TKXStatement insert(db, QStringLiteral("INSERT INTO DEF_FILTROS_LIN(ID_FILTRO, ID_FIELD, ORDEN, TIPO, OPERADOR,"
                                           " VALOR) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const TKXFilterLine &l : Lines) {
        // A deleted line that was never saved needs nothing; one that was saved is removed. Lines
        // neither new nor modified are skipped below.
        if (l.Deleted) {
            if (!l.New)
                remove.Bind(1, l.IdLin).Bind(2, IdFilter).Exec();
            continue;
        }
        if (!l.New && !l.Modified)
            continue;
        // The six comparisons and two connectors are the indices GetTxtFilter turns into " = " to
        // " <> " and into " AND " or " OR ".
        if (l.Operador < 0 || l.Operador > 5)
            Refuse(QStringLiteral("Unknown comparison %1").arg(l.Operador));
        if (l.Tipo < 0 || l.Tipo > 1)
            Refuse(QStringLiteral("Unknown connector %1").arg(l.Tipo));
        kind.Bind(1, l.IdField).Bind(2, table);
        if (!kind.Step()) {
            kind.Reset();
            Refuse(QStringLiteral("A condition's field no longer exists"));
        }
        const int type = kind.Int(0);
        const QString caption = kind.Text(1);
        // Reset after reading so the statement can be rebound for the next line.
        kind.Reset();
        QString value;
        // The field's caption is put before the value's message, e.g. "PRICE: '7x' is not a number
        // (digits, a sign and a decimal point)".
        try {
            value = NormalFilterValue(type, l.Valor);
        } catch (const EKxError &e) {
            Refuse(caption + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
        // Updates match both the line key and the filter key, so a line of another filter is never
        // touched.
        if (l.New)
            insert.Bind(1, IdFilter).Bind(2, l.IdField).Bind(3, l.Orden).Bind(4, l.Tipo).Bind(5, l.Operador)
                .Bind(6, value)
                .Exec();
        else {
            update.Bind(1, l.IdField).Bind(2, l.Orden).Bind(3, l.Tipo).Bind(4, l.Operador).Bind(5, value)
                .Bind(6, l.IdLin)
                .Bind(7, IdFilter)
                .Exec();
            // A condition another instance deleted meanwhile: nothing is written, the edit stays.
            if (sqlite3_changes(db) == 0)
                Refuse(Msgs().KXERecordGone);
        }
    }
    transaction.Commit();
}

} // namespace kx
