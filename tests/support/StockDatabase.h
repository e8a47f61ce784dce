// A label-data database of the test's own in a temporary folder: the data module connected
// to it, the table STOCK (NAME text, QTY integer, SOLD yes/no) with five records, an empty
// table OTHER, and saved filters written as the filter forms write them.
#pragma once

#include "data/KXDataModule.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace zt {

struct StockDatabase {
    StockDatabase();

    // The records of STOCK, in order: Apple 3 sold, Banana 12, Cherry 7 sold, Damson 20 sold,
    // Elder 9.
    static const QStringList Names;

    // A saved filter of table TableId: one line (field, connector to the next line 0 AND /
    // 1 OR, operator 0 = 1 > 2 < 3 >= 4 <= 5 <>, value) per condition; answers its ID_FILTRO.
    using TLine = std::tuple<const char *, int, int, QString>;
    int32_t Filter(int32_t TableId, const QString &Name, const std::vector<TLine> &Lines);

    QTemporaryDir Dir;
    std::unique_ptr<kx::TDM> Dm;
    int32_t Stock = 0;                 // ID_TABLE of STOCK
    int32_t Other = 0;                 // ... of OTHER
    std::map<QString, int32_t> Fields; // ID_FIELD by NAME (STOCK's and OTHER's)
};

} // namespace zt
