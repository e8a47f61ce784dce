/*
 * Gives a test its own sqlite3 connection to a database file, for running SQL and reading results
 * as text, with NULL shown as FNullText.
 */
#include "SqlitePeer.h"

#include "data/KXSqlite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zt {

using kx::TKXStatement;

SqlitePeer::SqlitePeer(const QString &File, QString NullText)
    : FNullText(std::move(NullText))
{
    // A failed open is reported as a test failure and construction carries on.
    EXPECT_EQ(sqlite3_open(File.toUtf8().constData(), &FDb), SQLITE_OK);
}

SqlitePeer::~SqlitePeer()
{
    sqlite3_close(FDb);
}

void SqlitePeer::Exec(const QString &Sql)
{
    char *err = nullptr;
    // err is set only on failure; it is freed after being reported, and sqlite3_free accepts null.
    const int rc = sqlite3_exec(FDb, Sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << Sql.toStdString();
    sqlite3_free(err);
}

int64_t SqlitePeer::Int(const QString &Sql)
{
    // -1 is handed to ScalarInt as its fallback value.
    return TKXStatement(FDb, Sql).ScalarInt(-1);
}

QStringList SqlitePeer::Column(const QString &Sql)
{
    QStringList out;
    TKXStatement q(FDb, Sql);
    while (q.Step())
        out << (q.IsNull(0) ? FNullText : q.Text(0));
    return out;
}

QStringList SqlitePeer::Rows(const QString &Sql)
{
    QStringList out;
    TKXStatement q(FDb, Sql);
    while (q.Step()) {
        QStringList cols;
        for (int i = 0; i < q.ColumnCount(); ++i)
            cols << (q.IsNull(i) ? FNullText : q.Text(i));
        // Columns are joined with '|': a row (1, NULL) with NullText "NULL" gives "1|NULL".
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace zt
