// A second connection on a test's database file: it writes behind the program's back and
// reads back what the program wrote, through the sqlite3 C API alone.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct sqlite3;

namespace zt {

class SqlitePeer {
public:
    // NullText stands for a NULL value in Column and Rows.
    explicit SqlitePeer(const QString &File, QString NullText = QStringLiteral("NULL"));
    ~SqlitePeer();
    SqlitePeer(const SqlitePeer &) = delete;
    SqlitePeer &operator=(const SqlitePeer &) = delete;

    // Runs Sql (several statements allowed); a failure fails the test with SQLite's reason.
    void Exec(const QString &Sql);
    // The first column of the first row as a whole number, -1 without a row.
    int64_t Int(const QString &Sql);
    // The first column of every row, in the query's order.
    QStringList Column(const QString &Sql);
    // Every row, its columns joined with "|".
    QStringList Rows(const QString &Sql);
    sqlite3 *Db() const { return FDb; }

private:
    sqlite3 *FDb = nullptr;
    QString FNullText;
};

} // namespace zt
