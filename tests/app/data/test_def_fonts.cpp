// The font choice in DEF_FONTS on a real database file: rows found ignoring letter case in
// every script, a name listed in two spellings, rows of fonts the list lacks kept.
#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "data/KXDefFonts.h"
#include "data/KXSqlite.h"

#include "ScriptedPrompts.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kx;

namespace {

QStringList Names(TDM &Dm)
{
    QStringList names;
    for (const TKXDefFont &f : ReadDefFonts(Dm))
        names << f.Name;
    return names;
}

} // namespace

TEST(DefFonts, WriteFollowsTheListIgnoringCase)
{
    zt::TKXScriptedPrompts prompts;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDM dm(dir.filePath("fonts.db"));
    ASSERT_TRUE(dm.ConectaDatosSqlite());

    const struct {
        QStringList Stored;
        std::vector<TKXFontChoice> Choice;
        QStringList After; // ordered by name
        int Changes;
        const char *Why;
    } cases[] = {
        {{"Ärial Ünicode"}, {{"ärial ünicode", true}}, {"Ärial Ünicode"}, 0,
         "stored in another case beyond ASCII: nothing added"},
        {{"Ärial Ünicode", "Other"}, {{"ÄRIAL ÜNICODE", false}}, {"Other"}, 1,
         "unchosen in another case beyond ASCII: deleted"},
        {{"Noto Sans"}, {{"Noto Sans", false}, {"NOTO SANS", true}}, {"Noto Sans"}, 0,
         "a name listed twice is kept when either spelling is chosen"},
        {{}, {{"Noto Sans", true}, {"NOTO SANS", true}}, {"Noto Sans"}, 1, "and added once"},
        {{"Kept"}, {{"", true}, {"New", true}}, {"Kept", "New"}, 1, "empty names and unlisted rows left alone"},
    };
    for (const auto &c : cases) {
        {
            TKXTransaction t(dm.Handle());
            ExecSql(dm.Handle(), QStringLiteral("DELETE FROM DEF_FONTS"));
            TKXStatement add(dm.Handle(), QStringLiteral("INSERT INTO DEF_FONTS(NAME) VALUES (?)"));
            for (const QString &name : c.Stored)
                add.Bind(1, name).Exec();
            t.Commit();
        }
        EXPECT_EQ(WriteDefFonts(dm, c.Choice), c.Changes) << c.Why;
        EXPECT_EQ(Names(dm), c.After) << c.Why;
    }
}

TEST(DefFonts, UnopenableDatabaseIsAnError)
{
    zt::TKXScriptedPrompts prompts;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder where the file should be: the module cannot open it.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("fonts.db")));
    TDM dm(dir.filePath("fonts.db"));
    EXPECT_THROW(ReadDefFonts(dm), EKxError);
    EXPECT_THROW(WriteDefFonts(dm, {{"Arial", true}}), EKxError);
}
