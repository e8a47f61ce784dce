#include "data/KXDefFonts.h"

#include "data/KXDataModule.h"
#include "data/KXSqlite.h"

#include <QSet>

#include <algorithm>

namespace kx {

namespace {

// Font names compare without regard to case in every script (SQLite's NOCASE folds only
// ASCII letters).
QString Key(const QString &Name)
{
    return Name.toCaseFolded();
}

std::vector<TKXDefFont> Read(sqlite3 *Db)
{
    std::vector<TKXDefFont> fonts;
    TKXStatement q(Db, QStringLiteral("SELECT ID_FONT,NAME FROM DEF_FONTS ORDER BY NAME"));
    while (q.Step())
        fonts.push_back({q.Int(0), q.Text(1)});
    return fonts;
}

} // namespace

std::vector<TKXDefFont> ReadDefFonts(TDM &Dm)
{
    return Read(Dm.Handle());
}

bool HasDefFont(const std::vector<TKXDefFont> &Fonts, const QString &Name)
{
    const QString key = Key(Name);
    return std::any_of(Fonts.begin(), Fonts.end(), [&](const TKXDefFont &F) { return Key(F.Name) == key; });
}

int WriteDefFonts(TDM &Dm, const std::vector<TKXFontChoice> &Choice)
{
    sqlite3 *db = Dm.Handle();
    TKXTransaction transaction(db);
    // Read inside the transaction, so no other writer comes between reading and writing.
    std::vector<TKXDefFont> rows = Read(db);

    // A name is wanted when any of its spellings in the list is chosen.
    QSet<QString> wanted;
    for (const TKXFontChoice &c : Choice)
        if (c.Chosen && !c.Name.isEmpty())
            wanted.insert(Key(c.Name));

    TKXStatement add(db, QStringLiteral("INSERT INTO DEF_FONTS(NAME) VALUES (?)"));
    TKXStatement remove(db, QStringLiteral("DELETE FROM DEF_FONTS WHERE ID_FONT = ?"));
    int changes = 0;
    for (const TKXFontChoice &c : Choice) {
        if (c.Name.isEmpty())
            continue;
        const QString key = Key(c.Name);
        if (wanted.contains(key)) {
            if (HasDefFont(rows, c.Name))
                continue;
            add.Bind(1, c.Name).Exec();
            rows.push_back({0, c.Name});
            ++changes;
        } else {
            for (auto it = rows.begin(); it != rows.end();) {
                if (Key(it->Name) != key) {
                    ++it;
                    continue;
                }
                remove.Bind(1, int64_t(it->ID)).Exec();
                it = rows.erase(it);
                ++changes;
            }
        }
    }
    transaction.Commit();
    return changes;
}

} // namespace kx
