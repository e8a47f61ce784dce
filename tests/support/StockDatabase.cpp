/*
 * Builds the fixture database through the data module, then fills it with prepared statements on
 * the module's own handle; Filter looks up field IDs in the Fields map that the constructor fills.
 */
#include "StockDatabase.h"

#include "data/KXSqlite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zt {

const QStringList StockDatabase::Names = {"Apple", "Banana", "Cherry", "Damson", "Elder"};

StockDatabase::StockDatabase()
{
    EXPECT_TRUE(Dir.isValid());
    // The database file is created inside Dir, so it goes away when the temporary folder is
    // removed.
    Dm = std::make_unique<kx::TDM>(Dir.filePath("zantor_data.db"));
    EXPECT_TRUE(Dm->ConectaDatosSqlite()) << Dm->LastError().toStdString();
    Stock = Dm->CreateTableSqlite("Stock");
    Fields["NAME"] = Dm->AddFieldSqlite(Stock, "Name", int(kx::TKXDataKind::dkText), 30);
    Fields["QTY"] = Dm->AddFieldSqlite(Stock, "Qty", int(kx::TKXDataKind::dkInteger), 0);
    Fields["SOLD"] = Dm->AddFieldSqlite(Stock, "Sold", int(kx::TKXDataKind::dkYesNo), 0);
    Other = Dm->CreateTableSqlite("Other");
    Fields["CODE"] = Dm->AddFieldSqlite(Other, "Code", int(kx::TKXDataKind::dkText), 10);
    // Photo belongs to STOCK even though it is added after OTHER; the seed rows below leave it
    // unset.
    Fields["PHOTO"] = Dm->AddFieldSqlite(Stock, "Photo", int(kx::TKXDataKind::dkImage), 0);
    const int qty[] = {3, 12, 7, 20, 9};
    const int sold[] = {1, 0, 1, 1, 0};
    kx::TKXStatement insert(Dm->Handle(), "INSERT INTO STOCK(NAME, QTY, SOLD) VALUES (?, ?, ?)");
    // The loop length comes from Names, so qty and sold must hold as many entries, five here.
    for (int i = 0; i < Names.size(); ++i)
        insert.Bind(1, Names[i]).Bind(2, qty[i]).Bind(3, sold[i]).Exec();
}

int32_t StockDatabase::Filter(int32_t TableId, const QString &Name, const std::vector<TLine> &Lines)
{
    sqlite3 *db = Dm->Handle();
    kx::TKXStatement(db, "INSERT INTO DEF_FILTROS_CAB(ID_TABLE, NOMBRE, CREADA) VALUES (?, ?, 'now')")
        .Bind(1, TableId)
        .Bind(2, Name)
        .Exec();
    // This rowid is read right after the header insert and before any line insert, which would
    // change it.
    const auto id = int32_t(sqlite3_last_insert_rowid(db));
    kx::TKXStatement line(db, "INSERT INTO DEF_FILTROS_LIN(ID_FILTRO, ID_FIELD, ORDEN, TIPO, OPERADOR, VALOR)"
                              " VALUES (?, ?, 0, ?, ?, ?)");
    for (const auto &[field, tipo, op, value] : Lines) {
        // A name missing from Fields fails the test, and operator[] below then binds ID_FIELD 0.
        EXPECT_TRUE(Fields.count(field)) << field;
        line.Bind(1, id).Bind(2, Fields[field]).Bind(3, tipo).Bind(4, op).Bind(5, value).Exec();
    }
    return id;
}

} // namespace zt
