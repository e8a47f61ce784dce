// The data entry window over a real database file, driven through its widgets: records
// typed in and posted, a record deleted with the Delete key after a question that counts its
// linked rows (the Delete key in an editor edits the text), the linked page limited to the
// current record, the filter and table lists, the post before closing, the field blocks'
// layout and the picture files a record takes or refuses. What was written is read back
// through the sqlite3 shell.
#include "EditorFixture.h"
#include "PictureFixtures.h"
#include "ScriptedPrompts.h"
#include "SqlitePeer.h"

#include "data/KXDataModule.h"
#include "data/KXTableModel.h"
#include "dialogs/KXModal.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"
#include "windows/dataentry/KXFillData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>

using namespace kx;
using Nav = TFFillData::TNavButton;

namespace {

// The sqlite3 shell's answer to Sql, one line per row, columns separated by '|'.
QString Shell(const QString &File, const QString &Sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {File, Sql});
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class FillData : public ::testing::Test {
protected:
    FillData()
    {
        zt::RequireWidgetApp();
        EXPECT_TRUE(dir.isValid());
        file = dir.filePath("zantor_data.db");
        dm.SetDatabaseFile(file);
        EXPECT_TRUE(dm.ConectaDatosSqlite()) << dm.LastError().toStdString();
        items = dm.CreateTableSqlite("Items");
        dm.AddFieldSqlite(items, "Name", 0, 20);
        dm.AddFieldSqlite(items, "Qty", 1, 0);
        dm.AddFieldSqlite(items, "Made", 2, 0);
        dm.AddFieldSqlite(items, "Notes", 3, 0);
        dm.AddFieldSqlite(items, "Price", 4, 2);
        dm.AddFieldSqlite(items, "Photo", 5, 0);
        dm.AddFieldSqlite(items, "Cost", 6, 0);
        dm.AddFieldSqlite(items, "Done", 7, 0);
        lines = dm.CreateTableSqlite("Lines", items);
        dm.AddFieldSqlite(lines, "Text", 0, 20);
        Opcions().DecimalsFloat = 0;
        Opcions().DecimalsCurrency = 3;
        Opcions().SimbolCurrency = QString::fromUtf8("€");
    }
    void Sql(const QString &Statement) { Shell(file, Statement); }
    QLineEdit *Line(TFFillData &F, const char *Name, bool Detail = false)
    {
        auto *e = dynamic_cast<QLineEdit *>(F.Editor(Detail, Name));
        EXPECT_NE(e, nullptr) << Name;
        return e;
    }
    void Type(QWidget *W, const QString &Text)
    {
        if (auto *e = dynamic_cast<QLineEdit *>(W))
            e->selectAll();
        QTest::keyClicks(W, Text);
    }
    void Click(TFFillData &F, Nav B) { QTest::mouseClick(F.NavButton(B), Qt::LeftButton); }

    QTemporaryDir dir;
    QString file;
    TDM dm{QString()};
    int32_t items = 0, lines = 0;
};

TEST_F(FillData, LaysOutOneBlockPerFieldKind)
{
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    EXPECT_EQ(f.PageControl->tabText(0), "ITEMS");
    EXPECT_TRUE(f.PageControl->isTabVisible(1));
    EXPECT_EQ(f.PageControl->tabText(1), "LINES");
    EXPECT_EQ(f.Images(), QStringList{"PHOTO"});
    EXPECT_TRUE(f.HasDateTime);
    // A text editor is as wide as its size needs and takes no more characters.
    EXPECT_EQ(Line(f, "NAME")->width(), 148);
    EXPECT_EQ(Line(f, "NAME")->maxLength(), 20);
    EXPECT_NE(dynamic_cast<TKXDateTimeBox *>(f.Editor(false, "MADE")), nullptr);
    EXPECT_NE(dynamic_cast<QPlainTextEdit *>(f.Editor(false, "NOTES")), nullptr);
    EXPECT_NE(dynamic_cast<TKXPictureBox *>(f.Editor(false, "PHOTO")), nullptr);
    EXPECT_EQ(dynamic_cast<QCheckBox *>(f.Editor(false, "DONE"))->text(), "DONE");
    // Notes and pictures are not in the grid.
    EXPECT_TRUE(f.DBGridData->isColumnHidden(3));
    EXPECT_TRUE(f.DBGridData->isColumnHidden(5));
    EXPECT_FALSE(f.DBGridData->isColumnHidden(7));

    // Seven text blocks fill a column; the eighth starts the next at x 344. Sizes 50 and 3
    // give editors 330 and 22 wide.
    const int32_t wide = dm.CreateTableSqlite("Wide");
    for (int i = 1; i <= 8; ++i)
        dm.AddFieldSqlite(wide, QStringLiteral("F%1").arg(i), 0, i == 1 ? 50 : 3);
    TFFillData g(dm, nullptr);
    g.CBoxTables->setCurrentIndex(g.CBoxTables->findText("WIDE"));
    EXPECT_EQ(Line(g, "F1")->geometry(), QRect(8, 27, 330, 23));
    EXPECT_EQ(Line(g, "F2")->width(), 22);
    EXPECT_EQ(Line(g, "F7")->x(), 8);
    EXPECT_EQ(Line(g, "F8")->pos(), QPoint(344, 27));
    EXPECT_FALSE(g.PageControl->isTabVisible(1));
}

TEST_F(FillData, TypedRecordsArePostedAndReadBackByTheShell)
{
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    EXPECT_EQ(f.CurrentRow(), -1);
    EXPECT_FALSE(f.Editor(false, "NAME")->isEnabled()); // no record to type into

    QTest::keyClick(f.DBGridData, Qt::Key_Insert);
    ASSERT_EQ(f.Model()->State(), TKXTableModel::TState::Insert);
    Type(Line(f, "NAME"), "Widget 'A'");
    Type(Line(f, "QTY"), "12");
    Type(Line(f, "PRICE"), "12.5");
    Type(Line(f, "COST"), "3.1416");
    QTest::keyClicks(f.Editor(false, "NOTES"), "two");
    QTest::keyClick(f.Editor(false, "NOTES"), Qt::Key_Return);
    QTest::keyClicks(f.Editor(false, "NOTES"), "lines");
    QTest::mouseClick(f.Editor(false, "DONE"), Qt::LeftButton, {}, QPoint(5, 8));
    auto *made = dynamic_cast<TKXDateTimeBox *>(f.Editor(false, "MADE"));
    EXPECT_FALSE(made->IsEmpty()); // a new record starts now
    EXPECT_TRUE(made->Time->isEnabled()); // though the table had no record before
    made->Date->setDate(QDate(2024, 3, 4));
    made->Time->setTime(QTime(9, 15));
    Click(f, Nav::nbPost);
    EXPECT_EQ(f.Model()->State(), TKXTableModel::TState::Browse);
    EXPECT_EQ(Shell(file, "SELECT NAME, QTY, PRICE, COST, NOTES, DONE, date(MADE + 2415018.5) || ' ' || time(MADE + 2415018.5)"
                          " FROM ITEMS"),
              "Widget 'A'|12|12.5|3.1416|two\nlines|1|2024-03-04 09:15:00");
    // The grid shows the program's decimals; the editor what is stored.
    EXPECT_EQ(f.Model()->data(f.Model()->index(0, 4)).toString(), "13");
    EXPECT_EQ(f.Model()->data(f.Model()->index(0, 6)).toString(), QString::fromUtf8("3.142 €"));
    EXPECT_EQ(Line(f, "PRICE")->text(), QLocale().toString(12.5));

    // A second record through the navigator; moving away posts it.
    Click(f, Nav::nbInsert);
    Type(Line(f, "NAME"), "Second");
    QTest::mouseClick(made->ButClear, Qt::LeftButton);
    Click(f, Nav::nbFirst);
    EXPECT_EQ(Shell(file, "SELECT NAME || ':' || ifnull(MADE, 'empty') FROM ITEMS ORDER BY ID_TABLE").split('\n'),
              (QStringList{"Widget 'A':45355.3854166667", "Second:empty"}));
    EXPECT_EQ(f.CurrentRow(), 0);
    EXPECT_TRUE(f.HayCambio());

    // Edit, then Cancel puts the stored value back.
    Type(Line(f, "NAME"), "Changed");
    Click(f, Nav::nbCancel);
    EXPECT_EQ(Line(f, "NAME")->text(), "Widget 'A'");
    Click(f, Nav::nbLast);
    EXPECT_EQ(Line(f, "NAME")->text(), "Second");
}

TEST_F(FillData, DeleteAsksCountsLinkedRowsAndTakesThemInOneGo)
{
    Sql("INSERT INTO ITEMS(ID_TABLE, NAME) VALUES (1, 'one'), (2, 'two');"
        "INSERT INTO LINES(ID_PARENT, TEXT) VALUES (1, 'a'), (1, 'b'), (2, 'c')");
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    ASSERT_EQ(f.CurrentRow(), 0);

    // In an editor the Delete key edits the text.
    QLineEdit *name = Line(f, "NAME");
    name->setFocus();
    name->setCursorPosition(0);
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(name->text(), "ne");
    EXPECT_EQ(prompts.Count(zt::TPromptKind::Message), 0);
    Click(f, Nav::nbCancel);

    // From the grid it asks, naming the linked rows; No keeps everything.
    prompts.AnswerMessage(idNo);
    QTest::keyClick(f.DBGridData, Qt::Key_Delete);
    ASSERT_EQ(prompts.Count(zt::TPromptKind::Message), 1);
    EXPECT_EQ(prompts.Calls().back().Text, "Delete record: one ?\nLinked records deleted with it: 2");
    EXPECT_EQ(Shell(file, "SELECT COUNT(*) FROM ITEMS"), "2");

    prompts.AnswerMessage(idYes);
    QTest::keyClick(f.DBGridData, Qt::Key_Delete);
    EXPECT_EQ(Shell(file, "SELECT NAME FROM ITEMS"), "two");
    EXPECT_EQ(Shell(file, "SELECT group_concat(TEXT) FROM LINES"), "c");
    EXPECT_EQ(f.CurrentRow(), 0);
    EXPECT_EQ(Line(f, "NAME")->text(), "two");
}

TEST_F(FillData, LinkedPageShowsAndExtendsTheCurrentRecordsRows)
{
    // A new linked row gets no date: the current date is the main table's default only.
    dm.AddFieldSqlite(lines, "Shipped", 2, 0);
    Sql("INSERT INTO ITEMS(ID_TABLE, NAME) VALUES (1, 'one'), (2, 'two');"
        "INSERT INTO LINES(ID_PARENT, TEXT) VALUES (1, 'a'), (1, 'b'), (2, 'c')");
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    f.PageControl->setCurrentIndex(1);
    ASSERT_EQ(f.Model(true)->rowCount(), 2);
    EXPECT_EQ(Line(f, "TEXT", true)->text(), "a");

    f.PageControl->setCurrentIndex(0);
    Click(f, Nav::nbNext);
    f.PageControl->setCurrentIndex(1);
    ASSERT_EQ(f.Model(true)->rowCount(), 1);
    EXPECT_EQ(Line(f, "TEXT", true)->text(), "c");
    // A new row takes the current record's key as its parent. The window sees the Insert
    // key before the editor that has the focus.
    QTest::keyClick(Line(f, "TEXT", true), Qt::Key_Insert);
    ASSERT_EQ(f.Model(true)->State(), TKXTableModel::TState::Insert);
    Type(Line(f, "TEXT", true), "d");
    EXPECT_TRUE(dynamic_cast<TKXDateTimeBox *>(f.Editor(true, "SHIPPED"))->IsEmpty());
    f.PageControl->setCurrentIndex(0); // a page change posts
    EXPECT_EQ(Shell(file, "SELECT ID_PARENT || TEXT || ifnull(SHIPPED, '-') FROM LINES ORDER BY ID_TABLE").split('\n'),
              (QStringList{"1a-", "1b-", "2c-", "2d-"}));
}

TEST_F(FillData, FilterAndTableListsChangeWhatIsShown)
{
    Sql("INSERT INTO ITEMS(NAME, QTY) VALUES ('a', 1), ('b', 5), ('c', 5);"
        "INSERT INTO DEF_FILTROS_CAB(ID_TABLE, NOMBRE, CREADA) VALUES (" + QString::number(items) + ", 'Five', 'now');"
        "INSERT INTO DEF_FILTROS_LIN(ID_FILTRO, ID_FIELD, TIPO, OPERADOR, VALOR)"
        " SELECT last_insert_rowid(), ID_FIELD, 0, 0, '5' FROM DEF_FIELDS WHERE NAME = 'QTY';"
        "INSERT INTO DEF_FILTROS_CAB(ID_TABLE, NOMBRE, CREADA) VALUES (" + QString::number(items) + ", 'Bad', 'now');"
        "INSERT INTO DEF_FILTROS_LIN(ID_FILTRO, ID_FIELD, TIPO, OPERADOR, VALOR)"
        " SELECT last_insert_rowid(), ID_FIELD, 0, 0, 'x' FROM DEF_FIELDS WHERE NAME = 'PHOTO'");
    const int32_t other = dm.CreateTableSqlite("Other");
    dm.AddFieldSqlite(other, "Code", 0, 5);
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    f.CBoxTables->setCurrentIndex(f.CBoxTables->findText("ITEMS"));
    ASSERT_EQ(f.CBoxFilters->count(), 3);
    EXPECT_EQ(f.CBoxFilters->itemText(0), "Not filtered");
    // A filter that cannot be applied says why and the list shows the one in force.
    f.CBoxFilters->setCurrentIndex(2);
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].contains("images cannot be compared")) << prompts.Errors()[0].toStdString();
    EXPECT_EQ(f.CBoxFilters->currentIndex(), 0);
    EXPECT_EQ(f.Model()->rowCount(), 3);
    f.CBoxFilters->setCurrentIndex(1);
    EXPECT_EQ(f.Model()->rowCount(), 2);
    EXPECT_EQ(Line(f, "NAME")->text(), "b");
    EXPECT_TRUE(f.CBoxFilters->styleSheet().contains("lime"));

    f.CBoxTables->setCurrentIndex(f.CBoxTables->findText("OTHER"));
    EXPECT_EQ(f.CBoxFilters->currentIndex(), 0);
    EXPECT_EQ(f.CBoxFilters->count(), 1);
    EXPECT_TRUE(f.CBoxFilters->styleSheet().isEmpty());
    EXPECT_EQ(f.PageControl->tabText(0), "OTHER");
    f.CBoxTables->setCurrentIndex(f.CBoxTables->findText("ITEMS"));
    EXPECT_EQ(f.Model()->rowCount(), 3); // unfiltered again

    // A title click sorts; the current record stays current.
    Click(f, Nav::nbLast);
    QTest::mouseClick(f.DBGridData->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(f.DBGridData->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(f.Model()->SortColumn(), 1);
    EXPECT_EQ(Line(f, "NAME")->text(), "c");
    EXPECT_EQ(f.CurrentRow(), 2);
}

TEST_F(FillData, ClosingPostsAndAFailedPostKeepsTheWindowOpen)
{
    Sql("INSERT INTO ITEMS(NAME, QTY, PRICE) VALUES ('a', 1, 12.5)");
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    Type(Line(f, "QTY"), "12x");
    QTest::mouseClick(f.ButClose, Qt::LeftButton);
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].contains("not a whole number")) << prompts.Errors()[0].toStdString();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Shell(file, "SELECT QTY FROM ITEMS"), "1");

    Type(Line(f, "QTY"), "7");
    QTest::mouseClick(f.ButClose, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The price was shown at its stored precision and comes back unrounded.
    EXPECT_EQ(Shell(file, "SELECT QTY || ' ' || PRICE FROM ITEMS"), "7 12.5");
}

TEST_F(FillData, PictureFilesAreCheckedBeforeTheyAreStored)
{
    Sql("INSERT INTO ITEMS(NAME) VALUES ('a')");
    const QImage image = zt::TwoColourImage(40, 30);
    // Qt writes no GIF: a one-pixel GIF with a comment block, as a GIF writer makes it.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f904010000000021fe03616263"
                                               "002c00000000010001000002024401003b");
    const QByteArray badWmf =
        zt::TwoColourWmfWith(QByteArray::fromHex("0b000000" "4201" "0300" "0000" "00000000" "0000000000000000"));
    const struct {
        const char *File;
        QByteArray Bytes;
        bool Stored;
    } cases[] = {
        {"a.png", zt::Encode(image, "PNG"), true},   {"a.jpg", zt::Encode(image, "JPG"), true},
        {"a.bmp", zt::Encode(image, "BMP"), true},   {"a.gif", gif, true},
        {"a.ico", zt::Encode(image, "ICO"), true},   {"a.emf", zt::TwoColourEmf(), true},
        {"a.wmf", zt::TwoColourWmf(), true},         {"a.tif", zt::Encode(image, "TIFF"), false},
        {"bad.wmf", badWmf, false},                  {"text.png", QByteArray(100, 'x'), false},
    };
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    auto *box = dynamic_cast<TKXPictureBox *>(f.Editor(false, "PHOTO"));
    QByteArray kept;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        const QString path = dir.filePath(c.File);
        ASSERT_TRUE(zt::WriteFile(path, c.Bytes));
        prompts.AnswerOpen(path);
        prompts.ClearCalls();
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_LT(t.elapsed(), 15000);
        if (c.Stored) {
            EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join(' ').toStdString();
            kept = c.Bytes;
            EXPECT_TRUE(box->HasPicture());
        } else {
            ASSERT_EQ(prompts.Errors().size(), 1);
            EXPECT_TRUE(prompts.Errors()[0].startsWith("The file is not a picture")) << prompts.Errors()[0].toStdString();
        }
        EXPECT_EQ(Shell(file, "SELECT hex(PHOTO) FROM ITEMS"), QString::fromLatin1(kept.toHex().toUpper()));
    }

    // Over the cap: refused before it is read.
    const QString big = dir.filePath("big.png");
    {
        QFile out(big);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(zt::Encode(image, "PNG"));
        ASSERT_TRUE(out.resize(TFFillData::MaxPictureBytes + 1));
    }
    prompts.AnswerOpen(big);
    prompts.ClearCalls();
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].contains("larger than 20 MB"));
    EXPECT_EQ(Shell(file, "SELECT hex(PHOTO) FROM ITEMS"), QString::fromLatin1(kept.toHex().toUpper()));
}

// The table shown first is the one the label is bound to (by its caption, ignoring case);
// a binding that names no table, or none, shows the first.
TEST_F(FillData, OpensTheTableTheLabelIsBoundTo)
{
    const int32_t other = dm.CreateTableSqlite("Other");
    dm.AddFieldSqlite(other, "Code", 0, 5);
    zt::TKXScriptedPrompts prompts;
    zt::EditorOnLabel ed;
    ASSERT_TRUE(dm.OpenData(*ed.Lab));
    const struct {
        const char *Bound; // null: the label is not bound
        const char *Shown;
    } cases[] = {{"OTHER", "OTHER"}, {"ITEMS", "ITEMS"}, {nullptr, "ITEMS"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Bound ? c.Bound : "unbound");
        ed.Lab->SetLinkData(c.Bound != nullptr);
        if (c.Bound)
            ASSERT_TRUE(ed.Lab->FindDataset(c.Bound, false, false));
        TFFillData f(dm, ed.Lab.get());
        EXPECT_EQ(f.CBoxTables->currentText(), c.Shown);
        EXPECT_EQ(f.PageControl->tabText(0), c.Shown);
        EXPECT_FALSE(f.HayCambio());
    }
}

TEST_F(FillData, NoTablesSaysSoAndTheCommandReportsNoChange)
{
    QTemporaryDir other;
    TDM empty(other.filePath("zantor_data.db"));
    ASSERT_TRUE(empty.ConectaDatosSqlite());
    zt::TKXScriptedPrompts prompts;
    zt::EditorOnLabel ed;
    designer::TKXModalScope modal([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_FALSE(DataFillExecute(nullptr, empty, *ed.Lab));
    EXPECT_EQ(prompts.Errors(), QStringList{"NO TABLES DEFINED. YOU NEED ADD ALMOST ONE."});

    // With a table, the label bound to it and a record typed: HayCambio, and the label's
    // data checked again (its range counts the new record).
    Sql("INSERT INTO ITEMS(NAME) VALUES ('a'), ('b')");
    ASSERT_TRUE(dm.OpenData(*ed.Lab));
    ed.Lab->SetLinkData(true);
    ed.Lab->SetDatasetName("ITEMS");
    ASSERT_TRUE(ed.Lab->FindDataset("ITEMS", false, false));
    ASSERT_TRUE(ed.Lab->ValidateData(true, false, true));
    ASSERT_EQ(ed.Lab->PrintInfo()->LastLab(), 2);
    designer::TKXModalScope typing([&](QDialog &D) {
        auto &f = dynamic_cast<TFFillData &>(D);
        f.show();
        f.NavClick(Nav::nbInsert);
        Type(Line(f, "NAME"), "new");
        QTest::mouseClick(f.ButClose, Qt::LeftButton);
        return f.result();
    });
    EXPECT_TRUE(DataFillExecute(nullptr, dm, *ed.Lab));
    EXPECT_EQ(Shell(file, "SELECT group_concat(NAME) FROM ITEMS"), "a,b,new");
    EXPECT_EQ(ed.Lab->PrintInfo()->LastLab(), 3);
}

// The local time zone for a test's lifetime.
class TZone {
public:
    explicit TZone(const char *Zone) : FOld(qgetenv("TZ")), FHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", Zone);
        tzset();
    }
    ~TZone()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray FOld;
    bool FHad;
};

// Mended: moving through records wrote back what the editors showed, so values an editor
// cannot show as stored were changed by looking at them. Only what a person changes is
// written, whatever the record holds.
TEST_F(FillData, ShowingARecordWritesNothingAndAnEditWritesOnlyItsField)
{
    const TZone berlin("Europe/Berlin");
    const struct {
        const char *Name;   // the record, by its name
        const char *Values; // its other columns as SQL: MADE, NOTES, DONE
        QDateTime Shown;    // what the date box shows, when the case is about it
    } cases[] = {
        {"yes/no never set", "NULL, NULL, NULL", {}},
        {"a text longer than the twenty characters of its field", "NULL, NULL, 1", {}},
        {"in the gap of the clocks going forward", "julianday('2024-03-31 02:30') - 2415018.5, NULL, 0",
         QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)},
        {"milliseconds", "julianday('2024-03-04 09:15:30.250') - 2415018.5, NULL, 0",
         QDateTime(QDate(2024, 3, 4), QTime(9, 15, 30, 250), Qt::UTC)},
        {"CR LF", "NULL, 'one' || char(13, 10) || 'two', 0", {}},
    };
    zt::SqlitePeer peer(file);
    for (const auto &c : cases)
        peer.Exec(QStringLiteral("INSERT INTO ITEMS(NAME, QTY, MADE, NOTES, DONE) VALUES ('%1', 1, %2)").arg(c.Name, c.Values));
    // Every stored value exactly, the quantity apart.
    const QString query = "SELECT quote(NAME) || quote(printf('%.17g', MADE)) || quote(NOTES) || quote(DONE)"
                          " FROM ITEMS ORDER BY ID_TABLE";
    const QStringList stored = peer.Column(query);
    ASSERT_EQ(stored.size(), int(std::size(cases)));

    zt::TKXScriptedPrompts prompts;
    {
        TFFillData f(dm, nullptr);
        f.show();
        auto *made = dynamic_cast<TKXDateTimeBox *>(f.Editor(false, "MADE"));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].Name);
            ASSERT_EQ(f.CurrentRow(), int(i));
            if (cases[i].Shown.isValid()) {
                ASSERT_FALSE(made->IsEmpty());
                EXPECT_EQ(made->Date->date(), cases[i].Shown.date());
                EXPECT_EQ(made->Time->time().toString(), cases[i].Shown.time().toString());
            }
            Click(f, Nav::nbNext);
        }
        Click(f, Nav::nbFirst);
        Click(f, Nav::nbLast);
        QTest::mouseClick(f.ButClose, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(peer.Column(query), stored);
        EXPECT_EQ(peer.Column("SELECT DISTINCT QTY FROM ITEMS"), QStringList{"1"});
    }
    // A change of one field writes that field alone.
    TFFillData f(dm, nullptr);
    f.show();
    for (size_t i = 0; i < std::size(cases); ++i) {
        Type(Line(f, "QTY"), QString::number(i + 10));
        Click(f, i + 1 < std::size(cases) ? Nav::nbNext : Nav::nbPost);
    }
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
    EXPECT_EQ(peer.Column(query), stored);
    EXPECT_EQ(peer.Column("SELECT group_concat(QTY) FROM ITEMS"), QStringList{"10,11,12,13,14"});
}

// Mended: a yes/no cell of the grid took clicks, and the change was posted later.
TEST_F(FillData, GridCellsAreReadOnly)
{
    Sql("INSERT INTO ITEMS(NAME, DONE) VALUES ('a', 0), ('b', 1)");
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    QTableView *grid = f.DBGridData;
    for (int row : {0, 1}) {
        const QModelIndex cell = f.Model()->index(row, 7);
        // Where the grid's style puts the cell's check box.
        QStyleOptionViewItem option;
        option.initFrom(grid->viewport());
        option.rect = grid->visualRect(cell);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        option.displayAlignment = Qt::AlignCenter;
        option.widget = grid;
        const QRect check = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
        ASSERT_TRUE(option.rect.contains(check.center()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, check.center());
    }
    QTest::mouseClick(f.ButClose, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Shell(file, "SELECT group_concat(DONE) FROM ITEMS"), "0,1");
}

// Mended: the record at the asked record's row number was deleted, whatever had moved into it.
TEST_F(FillData, DeleteTakesTheRecordItAskedAboutOrNothing)
{
    Sql("INSERT INTO ITEMS(ID_TABLE, NAME) VALUES (1, 'item 1'), (2, 'item 2'), (3, 'item 3'), (4, 'item 4'),"
        " (5, 'item 5'), (6, 'item 6');"
        "INSERT INTO LINES(ID_PARENT, TEXT) VALUES (5, 'of 5'), (6, 'of 6')");
    zt::SqlitePeer peer(file);
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    for (int i = 0; i < 4; ++i)
        Click(f, Nav::nbNext);
    ASSERT_EQ(Line(f, "NAME")->text(), "item 5");
    const struct {
        const char *Asked;
        const char *Meanwhile; // another instance, while the question is up
        const char *Error;     // shown; null: none
        const char *Items, *Lines;
    } cases[] = {
        {"item 5", "DELETE FROM ITEMS WHERE ID_TABLE = 1", nullptr, "item 2,item 3,item 4,item 6", "of 6"},
        {"item 6", "DELETE FROM ITEMS WHERE ID_TABLE = 6", "The record was deleted by another program.",
         "item 2,item 3,item 4", "of 6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Asked);
        prompts.ClearCalls();
        prompts.OnAsk = [&](const zt::TPromptCall &) { peer.Exec(c.Meanwhile); };
        prompts.AnswerMessage(idYes);
        Click(f, Nav::nbEdit); // a pending edit, which the delete drops
        Type(Line(f, "NAME"), "pending");
        Click(f, Nav::nbDelete);
        prompts.OnAsk = nullptr;
        ASSERT_EQ(prompts.Count(zt::TPromptKind::Message), 1);
        EXPECT_TRUE(prompts.Calls()[0].Text.startsWith(QStringLiteral("Delete record: %1 ?").arg(c.Asked)))
            << prompts.Calls()[0].Text.toStdString();
        EXPECT_EQ(prompts.Errors(), c.Error ? QStringList{c.Error} : QStringList());
        EXPECT_EQ(peer.Column("SELECT group_concat(NAME) FROM ITEMS"), QStringList{c.Items});
        EXPECT_EQ(peer.Column("SELECT group_concat(TEXT) FROM LINES"), QStringList{c.Lines});
    }
    EXPECT_EQ(f.Model()->rowCount(), 3);
}

// Mended: a record read while another program held the database showed empty editors, and
// the next move wrote them over the record.
TEST_F(FillData, ARecordALockKeptFromBeingReadIsNeitherShownNorWritten)
{
    // The last record is on a page the window has not read yet.
    Sql("WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < 450)"
        " INSERT INTO ITEMS(NAME, QTY, DONE) SELECT 'n' || v, v, v % 2 FROM s");
    zt::SqlitePeer peer(file);
    const QString all = "SELECT group_concat(ID_TABLE || quote(NAME) || quote(QTY) || quote(DONE)) FROM ITEMS";
    const QStringList stored = peer.Column(all);
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    sqlite3_busy_timeout(dm.Handle(), 100);
    peer.Exec("BEGIN EXCLUSIVE");
    Click(f, Nav::nbLast);
    EXPECT_EQ(prompts.Errors(), QStringList{Msgs().KXEDatabaseLocked});
    EXPECT_EQ(f.CurrentRow(), 0); // the record shown stays
    EXPECT_EQ(Line(f, "NAME")->text(), "n1");
    peer.Exec("ROLLBACK");
    Click(f, Nav::nbLast);
    EXPECT_EQ(f.CurrentRow(), 449);
    EXPECT_EQ(Line(f, "NAME")->text(), "n450");
    Click(f, Nav::nbFirst);
    QTest::mouseClick(f.ButClose, Qt::LeftButton);
    EXPECT_EQ(peer.Column(all), stored);
    EXPECT_EQ(prompts.Errors().size(), 1);
}

// Mended: a refresh while another program held the database showed an empty table, and it
// stayed empty after the lock ended.
TEST_F(FillData, ACountALockStoppedIsNoEmptyTable)
{
    Sql("INSERT INTO ITEMS(NAME) VALUES ('a'), ('b'), ('c')");
    zt::SqlitePeer peer(file);
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    sqlite3_busy_timeout(dm.Handle(), 100);
    peer.Exec("BEGIN EXCLUSIVE");
    Click(f, Nav::nbRefresh);
    EXPECT_EQ(prompts.Errors(), QStringList{Msgs().KXEDatabaseLocked});
    EXPECT_EQ(f.Model()->rowCount(), 3);
    EXPECT_FALSE(Line(f, "NAME")->isEnabled()); // no record it could not read is bound
    peer.Exec("INSERT INTO ITEMS(NAME) VALUES ('d'); COMMIT");
    Click(f, Nav::nbLast);
    EXPECT_EQ(f.Model()->rowCount(), 4);
    EXPECT_EQ(f.CurrentRow(), 3);
    EXPECT_EQ(Line(f, "NAME")->text(), "d");
    EXPECT_EQ(prompts.Errors().size(), 1);
}

// Mended: an update or a new linked row that found its record deleted by another instance
// reported success, and the typed values were lost.
TEST_F(FillData, AWriteThatFindsItsRecordGoneKeepsTheEditPending)
{
    Sql("INSERT INTO ITEMS(ID_TABLE, NAME) VALUES (1, 'one'), (2, 'two')");
    zt::SqlitePeer peer(file);
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    Type(Line(f, "NAME"), "typed");
    peer.Exec("DELETE FROM ITEMS WHERE ID_TABLE = 1");
    Click(f, Nav::nbPost);
    EXPECT_EQ(prompts.Errors(), QStringList{Msgs().KXERecordGone});
    EXPECT_EQ(f.Model()->State(), TKXTableModel::TState::Edit);
    EXPECT_EQ(Line(f, "NAME")->text(), "typed");
    Click(f, Nav::nbCancel);
    ASSERT_EQ(Line(f, "NAME")->text(), "two");

    prompts.ClearCalls();
    f.PageControl->setCurrentIndex(1);
    Click(f, Nav::nbInsert);
    ASSERT_EQ(f.Model(true)->State(), TKXTableModel::TState::Insert);
    Type(Line(f, "TEXT", true), "line");
    peer.Exec("DELETE FROM ITEMS WHERE ID_TABLE = 2");
    Click(f, Nav::nbPost);
    EXPECT_EQ(prompts.Errors(), QStringList{Msgs().KXERecordGone});
    EXPECT_EQ(f.Model(true)->State(), TKXTableModel::TState::Insert);
    EXPECT_EQ(peer.Column("SELECT COUNT(*) FROM LINES"), QStringList{"0"});
    Click(f, Nav::nbCancel);
}

// Each picture field shows its own picture, not the first field's.
TEST_F(FillData, EachPictureFieldShowsItsOwnPicture)
{
    const int32_t pics = dm.CreateTableSqlite("Pics");
    dm.AddFieldSqlite(pics, "Front", 5, 0);
    dm.AddFieldSqlite(pics, "Back", 5, 0);
    QImage red(16, 16, QImage::Format_RGB32), blue(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    Sql(QStringLiteral("INSERT INTO PICS(FRONT, BACK) VALUES (X'%1', X'%2')")
            .arg(QString::fromLatin1(zt::Encode(red, "PNG").toHex()), QString::fromLatin1(zt::Encode(blue, "PNG").toHex())));
    zt::TKXScriptedPrompts prompts;
    TFFillData f(dm, nullptr);
    f.show();
    f.CBoxTables->setCurrentIndex(f.CBoxTables->findText("PICS"));
    ASSERT_EQ(f.CurrentRow(), 0);
    for (const auto &[field, colour] : {std::pair{"FRONT", QColor(Qt::red)}, std::pair{"BACK", QColor(Qt::blue)}}) {
        auto *box = dynamic_cast<TKXPictureBox *>(f.Editor(false, field));
        ASSERT_TRUE(box && box->HasPicture()) << field;
        const QImage shown = box->pixmap().toImage();
        EXPECT_EQ(shown.pixelColor(shown.rect().center()), colour) << field;
    }
}

} // namespace
