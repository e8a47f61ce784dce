// The program options dialog over a real database file: the stored font choice shown and
// written back in one transaction (rows added and deleted ignoring letter case, nothing
// written when the list was not touched, nothing half written when the database refuses),
// the formats and the backup folder handed back on OK only, and the options command.
#include "DialogEnds.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "controls/KXSpinEditFloat.h"
#include "data/KXDataModule.h"
#include "data/KXSqlite.h"
#include "dialogs/KXModal.h"
#include "settings/KXOpcions.h"
#include "windows/KXOpProgram.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kx;
using zt::DialogEnd;

namespace {

// The screen's fonts as the tests give them (unsorted, as the system lists them).
const QStringList Screen = {"Verdana", "Arial", "DejaVu Sans", "Courier New", "Liberation Serif"};

// A connection of the test's own to the database file.
class Peer {
public:
    explicit Peer(const QString &File) { EXPECT_EQ(sqlite3_open(File.toUtf8().constData(), &FDb), SQLITE_OK); }
    ~Peer() { sqlite3_close(FDb); }
    void Exec(const char *Sql)
    {
        char *err = nullptr;
        EXPECT_EQ(sqlite3_exec(FDb, Sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << Sql;
        sqlite3_free(err);
    }
    // DEF_FONTS as "ID NAME" rows in key order: a row deleted and added again shows.
    QStringList Fonts()
    {
        QStringList rows;
        TKXStatement q(FDb, QStringLiteral("SELECT ID_FONT, NAME FROM DEF_FONTS ORDER BY ID_FONT"));
        while (q.Step())
            rows << QStringLiteral("%1 %2").arg(q.Int(0)).arg(q.Text(1));
        return rows;
    }

private:
    sqlite3 *FDb = nullptr;
};

class OpProgram : public ::testing::Test {
protected:
    OpProgram()
    {
        zt::RequireWidgetApp();
        EXPECT_TRUE(dir.isValid());
        file = dir.filePath("Data/zantor_data.db");
        EXPECT_TRUE(QDir().mkpath(dir.filePath("Data/Backup")));
        EXPECT_TRUE(QDir().mkpath(dir.filePath("Copies")));
        dm.SetDatabaseFile(file);
        EXPECT_TRUE(dm.ConectaDatosSqlite()) << dm.LastError().toStdString();
        Peer p(file);
        // Arial; DejaVu Sans stored in another letter case; a font this screen lacks.
        p.Exec("DELETE FROM DEF_FONTS;"
               "INSERT INTO DEF_FONTS(ID_FONT, NAME) VALUES (10, 'Arial'), (11, 'dejavu sans'), (12, 'Gone Font')");
        opening = p.Fonts();

        options.PathBackupData = dir.filePath("Data/Backup");
        options.UserBackupData = dir.filePath("Copies");
        options.SimbolCurrency = QStringLiteral("$");
        options.DecimalsCurrency = 2;
        options.DecimalsFloat = 4;
    }

    QStringList Fonts() { return Peer(file).Fonts(); }

    static QListWidgetItem *Item(TFOpProgram &Dlg, const QString &Name)
    {
        const auto found = Dlg.CkListFonts->findItems(Name, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << Name.toStdString();
        return found.value(0);
    }
    static QStringList Checked(TFOpProgram &Dlg)
    {
        QStringList names;
        for (int i = 0; i < Dlg.CkListFonts->count(); ++i)
            if (Dlg.CkListFonts->item(i)->checkState() == Qt::Checked)
                names << Dlg.CkListFonts->item(i)->text();
        return names;
    }
    // Toggles a font's check box as a person does with the keyboard.
    static void Toggle(TFOpProgram &Dlg, const QString &Name)
    {
        Dlg.PageControl->setCurrentWidget(Dlg.TabFonts);
        Dlg.CkListFonts->setFocus();
        Dlg.CkListFonts->setCurrentItem(Item(Dlg, Name));
        QTest::keyClick(Dlg.CkListFonts, Qt::Key_Space);
    }
    static void TypeInto(QLineEdit *Field, const QString &Text)
    {
        Field->setFocus();
        QTest::keyClick(Field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Field, Qt::Key_Delete);
        for (const QChar ch : Text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(Field, char(ch.unicode()));
            else // a key of a keyboard layout that has it, as its text
                QTest::sendKeyEvent(QTest::Click, Field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    zt::TKXScriptedPrompts prompts;
    QTemporaryDir dir;
    QString file;
    TDM dm{QString()};
    TOpcions options;
    QStringList opening; // DEF_FONTS as the test made it
};

} // namespace

TEST_F(OpProgram, OpensWithTheStoredChoiceTheOptionsAndTheTexts)
{
    TFOpProgram dlg(Screen, dm, options);
    QStringList listed;
    for (int i = 0; i < dlg.CkListFonts->count(); ++i)
        listed << dlg.CkListFonts->item(i)->text();
    EXPECT_EQ(listed, QStringList({"Arial", "Courier New", "DejaVu Sans", "Liberation Serif", "Verdana"}));
    // "dejavu sans" is stored: the list's DejaVu Sans is ticked.
    EXPECT_EQ(Checked(dlg), QStringList({"Arial", "DejaVu Sans"}));
    EXPECT_TRUE(dlg.FontsRead());
    EXPECT_FALSE(dlg.ChangeFont());
    EXPECT_TRUE(dlg.LabFontsError->isHidden());

    EXPECT_EQ(dlg.EdSymCurrency->text(), "$");
    EXPECT_EQ(dlg.EdSymCurrency->maxLength(), 4);
    EXPECT_EQ(dlg.SEDecimCurrency->text(), "2");
    EXPECT_EQ(dlg.SEDecimNum->text(), "4");
    EXPECT_EQ(dlg.ButDirBackup->text(), dir.filePath("Copies"));

    EXPECT_EQ(dlg.windowTitle(), "PROGRAM OPTIONS");
    EXPECT_EQ(dlg.PageControl->tabText(0), "Formats");
    EXPECT_EQ(dlg.PageControl->tabText(1), "Selected Fonts");
    EXPECT_EQ(dlg.PageControl->tabText(2), "Database");
    EXPECT_EQ(dlg.LabSymCurrency->text(), "CURRENCY SYMBOL");
    EXPECT_EQ(dlg.LabDecimCurrency->text(), "CURRENCY DECIMALS");
    EXPECT_EQ(dlg.LabDecimNum->text(), "NUMBER DECIMALS");
    EXPECT_EQ(dlg.LabBackupDir->text(), "Backup Directory");
    // Opening wrote nothing.
    EXPECT_EQ(Fonts(), opening);
}

TEST(OpProgramFonts, ScreenFamiliesWithoutTheirFoundries)
{
    EXPECT_EQ(TFOpProgram::FontFamilies({"C059 [urw]", "Arial", "C059 [UKWN]", "Fixed [Misc]", "Fixed [Sony]",
                                         "Odd [Name] Sans"}),
              QStringList({"C059", "Arial", "Fixed", "Odd [Name] Sans"}));
}

// The stored backup folder is shown and kept whenever it is a full path, also when it is not
// there at the moment (a disk not plugged in): OK for any other change keeps it.
TEST_F(OpProgram, StoredBackupFolderIsShownAndKeptWheneverItIsAFullPath)
{
    const QString gone = dir.filePath("Removed");
    ASSERT_TRUE(QDir().mkpath(gone));
    ASSERT_TRUE(QDir(gone).removeRecursively());
    const struct {
        QString Stored;
        QString Shown;
    } cases[] = {
        {dir.filePath("Copies"), dir.filePath("Copies")},
        {dir.filePath("Copies") + "/", dir.filePath("Copies")},
        {gone, gone},                                        // unplugged: still the user's
        {QStringLiteral("/media/usb-disk/backups"), QStringLiteral("/media/usb-disk/backups")},
        {QString(), dir.filePath("Data/Backup")},
        {QStringLiteral("."), dir.filePath("Data/Backup")},  // relative: no folder of ours
    };
    for (const auto &c : cases) {
        options.UserBackupData = c.Stored;
        TFOpProgram dlg(Screen, dm, options);
        EXPECT_EQ(dlg.ButDirBackup->text(), c.Shown) << c.Stored.toStdString();
        EXPECT_EQ(dlg.BackupDir(), c.Shown) << c.Stored.toStdString();
    }

    // Another option changed and OK: the folder that is not there stays the stored one.
    options.UserBackupData = gone;
    TFOpProgram dlg(Screen, dm, options);
    dlg.open();
    dlg.PageControl->setCurrentWidget(dlg.TabFormats);
    TypeInto(dlg.EdSymCurrency, QStringLiteral("EUR"));
    EXPECT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), int(QDialog::Accepted));
    EXPECT_EQ(dlg.SymCurrency(), "EUR");
    EXPECT_EQ(dlg.BackupDir(), gone);
    prompts.ExpectMessages(0);
}

TEST_F(OpProgram, OkWritesTheToggledChoice)
{
    const struct {
        QStringList Toggles;
        QStringList Rows;
        const char *Why;
    } cases[] = {
        {{"Arial"}, {"11 dejavu sans", "12 Gone Font"}, "unticking a stored font deletes its row"},
        {{"DejaVu Sans"}, {"10 Arial", "12 Gone Font"}, "the row is found ignoring case"},
        {{"Verdana", "Courier New"}, {"10 Arial", "11 dejavu sans", "12 Gone Font", "13 Courier New", "14 Verdana"},
         "ticked fonts are added in list order"},
        {{"DejaVu Sans", "DejaVu Sans"}, {"10 Arial", "11 dejavu sans", "12 Gone Font"},
         "ticked again: stored in another case, so nothing is added"},
        {{"Arial", "Verdana", "Arial"}, {"10 Arial", "11 dejavu sans", "12 Gone Font", "13 Verdana"},
         "only the final state counts"},
    };
    for (const auto &c : cases) {
        Peer(file).Exec("DELETE FROM DEF_FONTS; DELETE FROM sqlite_sequence WHERE name = 'DEF_FONTS';"
                        "INSERT INTO DEF_FONTS(ID_FONT, NAME) VALUES (10, 'Arial'), (11, 'dejavu sans'),"
                        " (12, 'Gone Font')");
        TFOpProgram dlg(Screen, dm, options);
        dlg.open();
        for (const QString &name : c.Toggles)
            Toggle(dlg, name);
        EXPECT_TRUE(dlg.ChangeFont()) << c.Why;
        ASSERT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted) << c.Why;
        EXPECT_EQ(Fonts(), c.Rows) << c.Why;
        EXPECT_TRUE(dlg.ChangeFont()) << c.Why;
    }
    prompts.ExpectMessages(0);
}

TEST_F(OpProgram, OkWithoutTouchingTheListWritesNothing)
{
    // Any write to the table would fail loudly.
    Peer(file).Exec("CREATE TRIGGER no_add BEFORE INSERT ON DEF_FONTS BEGIN SELECT RAISE(ABORT, 'written'); END;"
                    "CREATE TRIGGER no_del BEFORE DELETE ON DEF_FONTS BEGIN SELECT RAISE(ABORT, 'written'); END;");
    TFOpProgram dlg(Screen, dm, options);
    dlg.open();
    TypeInto(dlg.EdSymCurrency, QStringLiteral("EUR"));
    // Moving through the list and its pages toggles nothing.
    dlg.PageControl->setCurrentWidget(dlg.TabFonts);
    dlg.CkListFonts->setFocus();
    QTest::keyClick(dlg.CkListFonts, Qt::Key_Down);
    QTest::keyClick(dlg.CkListFonts, Qt::Key_Down);
    ASSERT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted);
    EXPECT_FALSE(dlg.ChangeFont());
    EXPECT_EQ(dlg.SymCurrency(), "EUR");
    EXPECT_EQ(Fonts(), opening);
    prompts.ExpectMessages(0);
}

TEST_F(OpProgram, DatabaseErrorIsShownTheDialogStaysAndNothingIsHalfWritten)
{
    Peer(file).Exec("CREATE TRIGGER refuse BEFORE INSERT ON DEF_FONTS BEGIN SELECT RAISE(ABORT, 'fonts are locked');"
                    " END;");
    TFOpProgram dlg(Screen, dm, options);
    dlg.open();
    // In list order Arial's row is deleted first, then adding Verdana fails.
    Toggle(dlg, "Arial");
    Toggle(dlg, "Verdana");
    TypeInto(dlg.EdSymCurrency, QStringLiteral("GBP"));
    EXPECT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), -1);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].contains("fonts are locked")) << prompts.Errors()[0].toStdString();
    EXPECT_EQ(Fonts(), opening) << "the deletion went back with the failed addition";
    EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.TabFonts);
    EXPECT_EQ(Checked(dlg), QStringList({"DejaVu Sans", "Verdana"})) << "the choice stays on screen";
    EXPECT_EQ(dlg.SymCurrency(), "$") << "no result taken from a refused OK";

    // The cause gone, the same OK goes through.
    Peer(file).Exec("DROP TRIGGER refuse");
    ASSERT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted);
    EXPECT_EQ(Fonts(), QStringList({"11 dejavu sans", "12 Gone Font", "13 Verdana"}));
    EXPECT_EQ(dlg.SymCurrency(), "GBP");
    EXPECT_EQ(prompts.Errors().size(), 1);
}

class OpProgramLeft : public OpProgram, public ::testing::WithParamInterface<DialogEnd> {};

TEST_P(OpProgramLeft, WithoutOkNothingIsWrittenAndTheOpeningValuesShowAgain)
{
    TFOpProgram dlg(Screen, dm, options);
    dlg.open();
    Toggle(dlg, "Arial");
    Toggle(dlg, "Courier New");
    TypeInto(dlg.EdSymCurrency, QStringLiteral("CHF"));
    TypeInto(dlg.SEDecimNum, QStringLiteral("7"));
    TypeInto(dlg.ButDirBackup, dir.filePath("Data"));
    dlg.ButDirBackup->setFocus();
    EXPECT_EQ(zt::EndDialog(dlg, GetParam()), QDialog::Rejected);
    EXPECT_EQ(Fonts(), opening);
    EXPECT_FALSE(dlg.ChangeFont());
    EXPECT_EQ(dlg.SymCurrency(), "$");
    EXPECT_EQ(dlg.DecimNum(), 4);
    EXPECT_EQ(dlg.BackupDir(), dir.filePath("Copies"));
    EXPECT_EQ(Checked(dlg), QStringList({"Arial", "DejaVu Sans"}));
    EXPECT_EQ(dlg.EdSymCurrency->text(), "$");
    EXPECT_EQ(dlg.SEDecimNum->text(), "4");
    EXPECT_EQ(dlg.ButDirBackup->text(), dir.filePath("Copies"));
    prompts.ExpectMessages(0);
}

INSTANTIATE_TEST_SUITE_P(, OpProgramLeft,
                         ::testing::Values(DialogEnd::CancelButton, DialogEnd::EscapeKey, DialogEnd::CloseBox));

TEST_F(OpProgram, FormatsAreHeldToTheirLimits)
{
    const struct {
        const char *Symbol, *DecimCur, *DecimNum;
        const char *WantSymbol;
        int16_t WantCur, WantNum;
    } cases[] = {
        {"EURO€", "99", "-3", "EURO", 15, 0},
        {"", "0", "15", "", 0, 15},
        {"€", "", "6", "€", 2, 6}, // an emptied field keeps its count
    };
    for (const auto &c : cases) {
        TFOpProgram dlg(Screen, dm, options);
        dlg.open();
        TypeInto(dlg.EdSymCurrency, QString::fromUtf8(c.Symbol));
        TypeInto(dlg.SEDecimCurrency, c.DecimCur);
        TypeInto(dlg.SEDecimNum, c.DecimNum);
        dlg.EdSymCurrency->setFocus();
        ASSERT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted) << c.Symbol;
        EXPECT_EQ(dlg.SymCurrency(), QString::fromUtf8(c.WantSymbol));
        EXPECT_EQ(dlg.DecimCurrency(), c.WantCur) << c.DecimCur;
        EXPECT_EQ(dlg.DecimNum(), c.WantNum) << c.DecimNum;
    }
    // Stored counts outside the range are shown within it.
    options.DecimalsCurrency = 40;
    options.DecimalsFloat = -2;
    TFOpProgram dlg(Screen, dm, options);
    EXPECT_EQ(dlg.DecimCurrency(), 15);
    EXPECT_EQ(dlg.DecimNum(), 0);
}

TEST_F(OpProgram, BackupFolderByBrowsingOrTyping)
{
    TFOpProgram dlg(Screen, dm, options);
    dlg.open();
    dlg.PageControl->setCurrentWidget(dlg.TabDatabase);

    // A cancelled chooser changes nothing; the chooser starts at the field's folder.
    prompts.AnswerFolder(std::nullopt);
    QTest::mouseClick(dlg.ButBrowseBackup, Qt::LeftButton);
    EXPECT_EQ(dlg.ButDirBackup->text(), dir.filePath("Copies"));
    prompts.AnswerFolder(dir.filePath("Data/"));
    QTest::mouseClick(dlg.ButBrowseBackup, Qt::LeftButton);
    EXPECT_EQ(dlg.ButDirBackup->text(), dir.filePath("Data"));
    ASSERT_EQ(prompts.Count(zt::TPromptKind::ChooseFolder), 2);
    EXPECT_EQ(prompts.Calls()[0].Text, dir.filePath("Copies"));
    EXPECT_EQ(prompts.Calls()[0].Caption, "Backup Directory");

    // A relative folder is refused on the database page.
    dlg.PageControl->setCurrentWidget(dlg.TabFormats);
    TypeInto(dlg.ButDirBackup, QStringLiteral("backups"));
    EXPECT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), -1);
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].contains("backups"));
    EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.TabDatabase);

    // A folder that does not exist yet is taken as typed (the backup command makes it).
    TypeInto(dlg.ButDirBackup, dir.filePath("New/Copies/"));
    ASSERT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted);
    EXPECT_EQ(dlg.BackupDir(), dir.filePath("New/Copies"));

    // Emptied, the field gives the default folder.
    TFOpProgram again(Screen, dm, options);
    again.open();
    TypeInto(again.ButDirBackup, QString());
    ASSERT_EQ(zt::EndDialog(again, DialogEnd::EnterKey), QDialog::Accepted);
    EXPECT_EQ(again.BackupDir(), dir.filePath("Data/Backup"));
}

TEST_F(OpProgram, UnreadableFontListIsOutOfReachAndOkLeavesTheTableAlone)
{
    Peer(file).Exec("ALTER TABLE DEF_FONTS RENAME TO OLD_FONTS");
    TFOpProgram dlg(Screen, dm, options);
    EXPECT_FALSE(dlg.FontsRead());
    EXPECT_FALSE(dlg.CkListFonts->isEnabled());
    EXPECT_FALSE(dlg.LabFontsError->isHidden());
    EXPECT_TRUE(dlg.LabFontsError->text().contains("DEF_FONTS")) << dlg.LabFontsError->text().toStdString();
    EXPECT_TRUE(Checked(dlg).isEmpty());
    dlg.open();
    // Even a toggle made in code writes nothing: there is no stored choice to compare with.
    Item(dlg, "Verdana")->setCheckState(Qt::Checked);
    TypeInto(dlg.EdSymCurrency, QStringLiteral("kr"));
    ASSERT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted);
    EXPECT_EQ(dlg.SymCurrency(), "kr");
    Peer(file).Exec("ALTER TABLE OLD_FONTS RENAME TO DEF_FONTS");
    EXPECT_EQ(Fonts(), opening);
    prompts.ExpectMessages(0);
}

TEST_F(OpProgram, OptionsCommandStoresTheValuesOnOkOnly)
{
    // The command lists the screen's fonts: those the set-up installs.
    const TOpcions before = options;
    bool changed = true;
    for (DialogEnd end : {DialogEnd::CancelButton, DialogEnd::EscapeKey, DialogEnd::CloseBox}) {
        kx::designer::TKXModalScope scope([&](QDialog &D) {
            auto &dlg = dynamic_cast<TFOpProgram &>(D);
            dlg.open();
            Toggle(dlg, "Liberation Mono");
            TypeInto(dlg.EdSymCurrency, QStringLiteral("USD"));
            return zt::EndDialog(dlg, end);
        });
        EXPECT_FALSE(ConfOptionsExecute(nullptr, dm, options, changed)) << end;
        EXPECT_FALSE(changed) << end;
        EXPECT_EQ(options.SimbolCurrency, before.SimbolCurrency) << end;
        EXPECT_EQ(Fonts(), opening) << end;
    }

    // OK with the list untouched: the formats are stored, the font box needs no reload.
    {
        kx::designer::TKXModalScope scope([&](QDialog &D) {
            auto &dlg = dynamic_cast<TFOpProgram &>(D);
            dlg.open();
            TypeInto(dlg.SEDecimCurrency, QStringLiteral("3"));
            return zt::EndDialog(dlg, DialogEnd::OkButton);
        });
        EXPECT_TRUE(ConfOptionsExecute(nullptr, dm, options, changed));
        EXPECT_FALSE(changed);
        EXPECT_EQ(options.DecimalsCurrency, 3);
        EXPECT_EQ(Fonts(), opening);
    }

    // OK after a toggle: every option stored and the font box told to reload.
    prompts.AnswerFolder(dir.filePath("Data"));
    {
        kx::designer::TKXModalScope scope([&](QDialog &D) {
            auto &dlg = dynamic_cast<TFOpProgram &>(D);
            dlg.open();
            EXPECT_TRUE(dlg.CkListFonts->findItems("[", Qt::MatchContains).isEmpty()) << "foundries shown";
            Toggle(dlg, "DejaVu Sans");
            TypeInto(dlg.EdSymCurrency, QStringLiteral("USD"));
            TypeInto(dlg.SEDecimNum, QStringLiteral("1"));
            QTest::mouseClick(dlg.ButBrowseBackup, Qt::LeftButton);
            return zt::EndDialog(dlg, DialogEnd::OkButton);
        });
        EXPECT_TRUE(ConfOptionsExecute(nullptr, dm, options, changed));
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(options.SimbolCurrency, "USD");
    EXPECT_EQ(options.DecimalsCurrency, 3);
    EXPECT_EQ(options.DecimalsFloat, 1);
    EXPECT_EQ(options.UserBackupData, dir.filePath("Data"));
    EXPECT_EQ(options.PathBackupData, before.PathBackupData);
    EXPECT_EQ(Fonts(), QStringList({"10 Arial", "12 Gone Font"}));
}
