// The label properties dialog's Data page on SQLite tables: the quick filter built from the
// grid's current cell selecting exactly the expected records for text, note, real, integer
// and date columns (in any locale), conditions adding up and going, a filter that does not
// parse, the data link and the record counts, the page's filter and the print run, and the
// grid reading a large table as it scrolls.
#include "PropLabFixture.h"
#include "DialogEnds.h"

#include "MemoryDataset.h"

#include "core/KXFormat.h"
#include "data/KXDatasetFilter.h"
#include "dialogs/KXRecordModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <set>
#include <vector>

using namespace kx;
using namespace kx::designer;
using zt::DialogEnd;
using zt::Type;

namespace {

class PropLabData : public zt::PropLabTest {
protected:
    PropLabData()
    {
        lab.SetGridNotDrawFields(true); // the notes column shows in the grid
        Exec("CREATE TABLE PEOPLE(NAME VARCHAR(20), NOTE TEXT, PRICE REAL, QTY INTEGER, BORN DATE);"
             "INSERT INTO PEOPLE VALUES"
             " ('ACME', 'plain note', 3.5, 10, '2024-03-01'),"
             " ('O''Brien', 'it''s mine', 2.25, 20, '2024-03-02'),"
             " ('Zed', NULL, NULL, 30, NULL),"
             " ('acme', 'plain note', 3.5, 10, '2023-12-31'),"
             " ('Mia', 'x', -1.5, 10, '2024-03-01');");
        people = AddTable(QStringLiteral("PEOPLE"), QStringLiteral("People"));
    }

    int Column(const TFPropLab &Dlg, const QString &Title)
    {
        const TKXRecordModel &m = *Dlg.RecordModel();
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.headerData(c, Qt::Horizontal).toString() == Title)
                return c;
        ADD_FAILURE() << "no column " << Title.toStdString();
        return 0;
    }

    // The NAMEs of the records the grid shows.
    std::set<QString> Names(const TFPropLab &Dlg)
    {
        TKXRecordModel &m = *Dlg.RecordModel();
        m.FetchTo(INT_MAX);
        std::set<QString> names;
        const int c = Column(Dlg, QStringLiteral("NAME"));
        for (int r = 0; r < m.rowCount(); ++r)
            names.insert(m.Value(r, c).toString());
        return names;
    }

    // Clicks the cell of column Title in the row whose NAME is Name.
    void ClickCell(TFPropLab &Dlg, const QString &Name, const QString &Title)
    {
        TKXRecordModel &m = *Dlg.RecordModel();
        const int nameColumn = Column(Dlg, QStringLiteral("NAME"));
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.Value(r, nameColumn).toString() == Name) {
                const QModelIndex cell = m.index(r, Column(Dlg, Title));
                Dlg.dbgrdData->scrollTo(cell);
                QTest::mouseClick(Dlg.dbgrdData->viewport(), Qt::LeftButton, {},
                                  Dlg.dbgrdData->visualRect(cell).center());
                ASSERT_EQ(Dlg.dbgrdData->currentIndex(), cell);
                return;
            }
        FAIL() << "no row " << Name.toStdString();
    }

    // What a person does: a right click on the cell (which makes it current and brings up
    // the filter menu), then the entry.
    void Choose(TFPropLab &Dlg, const QString &Name, const QString &Title, QAction *Entry)
    {
        ClickCell(Dlg, Name, Title);
        const QPoint at = Dlg.dbgrdData->visualRect(Dlg.dbgrdData->currentIndex()).center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, Dlg.dbgrdData->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(Dlg.dbgrdData->viewport(), &menu);
        ASSERT_TRUE(Dlg.PopupMenu->isVisible());
        EXPECT_TRUE(Entry->isEnabled());
        Entry->trigger();
        Dlg.PopupMenu->hide();
    }

    // Opens the dialog on the Data page with the link on.
    void Open(TFPropLab &Dlg)
    {
        lab.SetLinkData(true);
        ASSERT_TRUE(lab.FindDataset(QStringLiteral("PEOPLE"), false, false));
        Dlg.Ini(&lab, 3);
        Dlg.open();
    }

    TKXSqliteDataSet *people = nullptr;
};

struct FilterCase {
    const char *Name;   // the row of the cell
    const char *Column; // the column of the cell
    const char *Entry;  // the menu entry: = <> < >
    std::set<QString> Expected;
};

QAction *Entry(const TFPropLab &Dlg, const std::string &Shown)
{
    if (Shown == "=") return Dlg.equality;
    if (Shown == "<>") return Dlg.inequality;
    if (Shown == "<") return Dlg.less;
    return Dlg.greater;
}

const FilterCase FilterCases[] = {
    {"ACME", "NAME", "=", {"ACME"}},                               // texts compare exactly: not "acme"
    {"O'Brien", "NAME", "=", {"O'Brien"}},                         // the quote doubled
    {"ACME", "NAME", "<>", {"O'Brien", "Zed", "acme", "Mia"}},
    {"ACME", "NOTE", "=", {"ACME", "acme"}},                       // a note is a text too
    {"O'Brien", "NOTE", "=", {"O'Brien"}},
    {"Zed", "NOTE", "=", {"Zed"}},                                 // null: IS NULL
    {"Zed", "NOTE", "<>", {"ACME", "O'Brien", "acme", "Mia"}},     // IS NOT NULL
    {"ACME", "PRICE", "=", {"ACME", "acme"}},
    {"O'Brien", "PRICE", "<", {"O'Brien", "Mia"}},                 // "<" filters with <=
    {"Mia", "PRICE", "=", {"Mia"}},                                // a negative number
    {"ACME", "PRICE", ">", {"ACME", "acme"}},                      // ">" filters with >=
    {"O'Brien", "QTY", ">", {"O'Brien", "Zed"}},
    {"Mia", "QTY", "=", {"ACME", "acme", "Mia"}},
    {"ACME", "BORN", "=", {"ACME", "Mia"}},
    {"ACME", "BORN", ">", {"ACME", "O'Brien", "Mia"}},
    {"acme", "BORN", "<", {"acme"}},
};

class PropLabFilterCases : public PropLabData, public ::testing::WithParamInterface<const char *> {};

TEST_P(PropLabFilterCases, EachQuickFilterSelectsExactlyItsRecords)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    for (const FilterCase &c : FilterCases) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Column + " " + c.Entry);
        TFPropLab dlg;
        Open(dlg);
        Choose(dlg, QString::fromUtf8(c.Name), QString::fromLatin1(c.Column), Entry(dlg, c.Entry));
        EXPECT_EQ(Names(dlg), c.Expected) << people->Filter().toStdString();
        EXPECT_TRUE(people->Filtered());
        EXPECT_EQ(dlg.LabFilter->text(), people->Filter());
        EXPECT_EQ(dlg.LabCount->text(), QString::number(int(c.Expected.size())));
        dlg.reject();
        EXPECT_TRUE(people->Filter().isEmpty());
    }
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join(" | ").toStdString();
    QLocale::setDefault(before);
}

// German writes 3,5; the filter's numbers are always written 3.5.
INSTANTIATE_TEST_SUITE_P(Locales, PropLabFilterCases, ::testing::Values("C", "de_DE"));

TEST_F(PropLabData, TheTermsAreWrittenForTheFilterReader)
{
    TFPropLab dlg;
    Open(dlg);
    struct Case {
        const char *Name, *Column, *Operator, *Term;
    } cases[] = {
        {"O'Brien", "NAME", "=", "([NAME] = 'O''Brien')"},
        {"O'Brien", "NOTE", "<>", "([NOTE] <> 'it''s mine')"},
        {"O'Brien", "PRICE", ">=", "([PRICE] >= 2.25)"},
        {"Zed", "QTY", "<=", "([QTY] <= 30)"},
        {"ACME", "BORN", "=", "([BORN] = '2024-03-01')"},
        {"Zed", "BORN", "=", "([BORN] IS NULL)"},
    };
    for (const Case &c : cases) {
        ClickCell(dlg, QString::fromUtf8(c.Name), QString::fromLatin1(c.Column));
        QVariant value = dlg.RecordModel()->Value(dlg.dbgrdData->currentIndex().row(), dlg.dbgrdData->currentIndex().column());
        const TKXField *f = dlg.RecordModel()->ColumnField(dlg.dbgrdData->currentIndex().column());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(TFPropLab::FilterTerm(*f, value, QString::fromLatin1(c.Operator)), c.Term);
    }
    dlg.reject();
}

// Every kind of value, written and read back by the filter itself: the term for "=" must
// select the value it was made from.
TEST(PropLabFilterTerm, EveryValueKindReadsBackAsItself)
{
    struct Case {
        TKXFieldType Type;
        QVariant Value;
        const char *Term;
    } cases[] = {
        {TKXFieldType::ftString, QStringLiteral("ACME"), "([F] = 'ACME')"},
        {TKXFieldType::ftWideString, QStringLiteral("O'Brien"), "([F] = 'O''Brien')"},
        {TKXFieldType::ftWideMemo, QStringLiteral("a 'b' c"), "([F] = 'a ''b'' c')"},
        {TKXFieldType::ftMemo, QStringLiteral("12"), "([F] = '12')"},
        {TKXFieldType::ftLargeint, QVariant(qlonglong(9007199254740993LL)), "([F] = 9007199254740993)"},
        {TKXFieldType::ftSmallint, QVariant(qlonglong(-7)), "([F] = -7)"},
        {TKXFieldType::ftFloat, QVariant(0.1), "([F] = 0.1)"},
        {TKXFieldType::ftCurrency, QVariant(1234567.25), "([F] = 1234567.25)"},
        {TKXFieldType::ftBCD, QVariant(-0.001), "([F] = -0.001)"},
        {TKXFieldType::ftBoolean, QVariant(true), "([F] = TRUE)"},
        {TKXFieldType::ftDate, QVariant(EncodeDateTime(2024, 2, 29)), "([F] = '2024-02-29')"},
        {TKXFieldType::ftDateTime, QVariant(EncodeDateTime(2024, 3, 1, 18, 5, 9)), "([F] = '2024-03-01 18:05:09')"},
        // A time of day with milliseconds has no quoted form the filter reads: its number.
        {TKXFieldType::ftDateTime, QVariant(EncodeDateTime(2024, 3, 1, 12, 0, 0, 500)), nullptr},
        {TKXFieldType::ftUnknown, QVariant(2.5), "([F] = 2.5)"},
    };
    for (const Case &c : cases) {
        MemoryDataset one(QStringLiteral("T"));
        TKXField &field = one.AddColumn(QStringLiteral("F"), c.Type);
        const QString term = TFPropLab::FilterTerm(field, c.Value, QStringLiteral("="));
        if (c.Term)
            EXPECT_EQ(term, c.Term);
        else
            EXPECT_FALSE(term.contains(QLatin1Char('\''))) << term.toStdString();
        const auto expr = TKXFilterExpression::Parse(
            term, [](const QString &Name) { return Name == QLatin1String("F") ? 0 : -1; },
            [&](int) { return IsDateTimeFieldType(c.Type); });
        EXPECT_TRUE(expr->Matches({c.Value})) << term.toStdString();
    }
    MemoryDataset blob(QStringLiteral("B"));
    EXPECT_TRUE(TFPropLab::FilterTerm(blob.AddColumn(QStringLiteral("P"), TKXFieldType::ftBlob), QByteArray("x"),
                                      QStringLiteral("="))
                    .isEmpty())
        << "binary data is not compared";
}

TEST_F(PropLabData, ConditionsAddUpAndDeleteRemovesThemAll)
{
    TFPropLab dlg;
    Open(dlg);
    dlg.PopupMenuPopup();
    EXPECT_FALSE(dlg.Execute->isEnabled()) << "nothing to run or delete without a filter";
    EXPECT_FALSE(dlg.Delete1->isEnabled());
    Choose(dlg, QStringLiteral("Mia"), QStringLiteral("QTY"), dlg.equality);
    Choose(dlg, QStringLiteral("ACME"), QStringLiteral("PRICE"), dlg.equality);
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join(" | ").toStdString();
    EXPECT_EQ(people->Filter(), "([QTY] = 10) AND ([PRICE] = 3.5)");
    EXPECT_EQ(Names(dlg), (std::set<QString>{"ACME", "acme"}));
    EXPECT_EQ(lab.PrintInfo()->NumLabs(), 2) << "the page shows what the records give";
    dlg.PopupMenuPopup();
    EXPECT_TRUE(dlg.Execute->isEnabled());
    EXPECT_TRUE(dlg.Execute->isChecked());
    dlg.Delete1->trigger();
    EXPECT_TRUE(people->Filter().isEmpty());
    EXPECT_FALSE(people->Filtered());
    EXPECT_EQ(Names(dlg).size(), 5u);
    EXPECT_EQ(dlg.LabCount->text(), "5");
    dlg.reject();
}

TEST_F(PropLabData, AFilterThatDoesNotParseIsAMessageAndThePreviousOneStays)
{
    QCoreApplication::processEvents(); // the open table ends its read when idle
    Exec("CREATE TABLE ODD(\"ODD]NAME\" VARCHAR(10), K INTEGER); INSERT INTO ODD VALUES ('a', 1), ('b', 2), ('c', 3);");
    TKXSqliteDataSet *odd = AddTable(QStringLiteral("ODD"), QStringLiteral("Odd"));
    odd->SetFilter(QStringLiteral("[K] >= 2"));
    odd->SetFiltered(true);
    lab.SetLinkData(true);
    ASSERT_TRUE(lab.FindDataset(QStringLiteral("ODD"), false, false));
    TFPropLab dlg;
    dlg.Ini(&lab, 3);
    dlg.open();
    ASSERT_EQ(dlg.RecordModel()->rowCount(), 2);
    dlg.dbgrdData->setCurrentIndex(dlg.RecordModel()->index(0, 0));
    dlg.PopupMenuPopup();
    dlg.equality->trigger();
    EXPECT_EQ(prompts.Errors().size(), 1);
    EXPECT_EQ(odd->Filter(), "[K] >= 2");
    EXPECT_TRUE(odd->Filtered());
    EXPECT_TRUE(odd->Active());
    EXPECT_EQ(dlg.RecordModel()->rowCount(), 2);
    EXPECT_EQ(dlg.LabCount->text(), "2");
    dlg.reject();
}

TEST_F(PropLabData, TheLinkDecidesWhichFieldsTheRecordsFill)
{
    lab.PrintInfo()->SetNumLabs(40);
    ASSERT_TRUE(lab.FindDataset(QStringLiteral("PEOPLE"), false, false));
    TFPropLab dlg;
    dlg.Ini(&lab, 3);
    dlg.open();
    EXPECT_TRUE(dlg.SpEdNuLabs->isEnabled());
    EXPECT_FALSE(dlg.SpinEdTo->isEnabled());
    EXPECT_EQ(dlg.LabCount->text(), "-") << "not counted while the link is off";
    EXPECT_EQ(dlg.CBFieldRepe->count(), 0);
    zt::Click(dlg.CheckData);
    EXPECT_TRUE(lab.LinkData());
    EXPECT_EQ(lab.PrintInfo()->NumLabs(), 5);
    EXPECT_EQ(dlg.SpEdNuLabs->text(), "5");
    EXPECT_FALSE(dlg.SpEdNuLabs->isEnabled());
    EXPECT_TRUE(dlg.SpinEdFrom->isEnabled());
    EXPECT_TRUE(dlg.SpinEdTo->isEnabled());
    EXPECT_EQ(dlg.LabCount->text(), "5");
    // The repetition field lists "None" and the fields.
    ASSERT_EQ(dlg.CBFieldRepe->count(), 6);
    EXPECT_EQ(dlg.CBFieldRepe->itemText(0), "None");
    EXPECT_EQ(dlg.CBFieldRepe->itemText(4), "QTY");
    dlg.CBFieldRepe->setCurrentIndex(4);
    EXPECT_EQ(lab.PrintInfo()->FieldRepetition(), "QTY");
    zt::Click(dlg.CheckData);
    EXPECT_FALSE(lab.LinkData());
    EXPECT_TRUE(dlg.SpEdNuLabs->isEnabled());
    EXPECT_EQ(dlg.CBFieldRepe->count(), 0);
    EXPECT_EQ(lab.PrintInfo()->FieldRepetition(), "QTY") << "left as it was";
    dlg.reject();
}

TEST_F(PropLabData, AStoredRepetitionFieldTheTableLacksIsCleared)
{
    lab.PrintInfo()->SetFieldRepetition(QStringLiteral("GONE"));
    TFPropLab dlg;
    Open(dlg);
    EXPECT_EQ(dlg.CBFieldRepe->currentIndex(), 0);
    EXPECT_TRUE(lab.PrintInfo()->FieldRepetition().isEmpty());
    dlg.reject();
    EXPECT_EQ(lab.PrintInfo()->FieldRepetition(), "GONE") << "Cancel puts it back";
}

// The page's filter is for looking through the records: whatever way the dialog ends, the
// dataset has its own filter again, and OK counts the labels on the records printed.
TEST_F(PropLabData, ThePagesFilterEndsWithTheDialogAndOkCountsAgain)
{
    people->SetFilter(QStringLiteral("[QTY] <= 20"));
    people->SetFiltered(true);
    for (const DialogEnd end : {DialogEnd::OkButton, DialogEnd::CancelButton}) {
        lab.PrintInfo()->SetNumLabs(1);
        lab.PrintInfo()->SetLastLab(4);
        TFPropLab dlg;
        Open(dlg);
        EXPECT_EQ(lab.PrintInfo()->NumLabs(), 4);
        Choose(dlg, QStringLiteral("ACME"), QStringLiteral("NAME"), dlg.equality);
        ASSERT_EQ(lab.PrintInfo()->NumLabs(), 1);
        Type(dlg.SpinEdTo, QStringLiteral("1"));
        zt::EndDialog(dlg, end);
        EXPECT_EQ(people->Filter(), "[QTY] <= 20");
        EXPECT_TRUE(people->Filtered());
        EXPECT_TRUE(people->Active());
        if (end == DialogEnd::OkButton) {
            EXPECT_EQ(lab.PrintInfo()->NumLabs(), 4) << "counted on the records the print run sees";
            EXPECT_EQ(lab.PrintInfo()->LastLab(), 1) << "the range chosen stays";
        } else {
            EXPECT_EQ(lab.PrintInfo()->NumLabs(), 1);
            EXPECT_EQ(lab.PrintInfo()->LastLab(), 4);
        }
    }
}

TEST_F(PropLabData, ADatasetDefinitionGivesTheGridItsCaptions)
{
    TKXDatasetItem &item = *lab.Datasets().Items(0);
    item.Fields().Add().SetName(QStringLiteral("QTY"));
    item.Fields().Items(0)->Caption = QStringLiteral("Quantity");
    item.Fields().Add().SetName(QStringLiteral("NAME"));
    item.Fields().Items(1)->Caption = QStringLiteral("Customer");
    TFPropLab dlg;
    Open(dlg);
    ASSERT_EQ(dlg.RecordModel()->columnCount(), 2);
    EXPECT_EQ(dlg.RecordModel()->headerData(0, Qt::Horizontal).toString(), "Quantity");
    EXPECT_EQ(dlg.RecordModel()->data(dlg.RecordModel()->index(1, 1)).toString(), "O'Brien");
    dlg.reject();
}

// A field the table's definition marks as a date keeps day numbers in a REAL column: the grid
// shows them as dates in the short date format, read by pages or record by record alike; a
// number there that is no date, a null and the other REAL columns show as they are.
TEST_F(PropLabData, DateFieldsShowAsShortDates)
{
    TKXFormatSettings settings;
    settings.ShortDateFormat = "dd/mm/yyyy";
    SetDefaultFormatSettings(settings);
    people->ReleaseRead(); // the open dataset's read would hold the write up
    Exec("CREATE TABLE ORDERS(NAME VARCHAR(20), ARRIVED REAL, PRICE REAL);"
         "INSERT INTO ORDERS VALUES ('a', 45352.75, 3.5), ('b', NULL, 2), ('c', 1e12, 1), ('d', 2, 0.25);");
    AddTable(QStringLiteral("ORDERS"), QStringLiteral("Orders"));
    TKXDatasetItem &item = *lab.Datasets().Items(1);
    for (const char *name : {"NAME", "ARRIVED", "PRICE"}) {
        TKXFieldItem &f = item.Fields().Add();
        f.SetName(QString::fromLatin1(name));
        f.Caption = QString::fromLatin1(name);
        f.FloatAsDateTime = QLatin1String(name) == QLatin1String("ARRIVED");
    }
    lab.SetLinkData(true);
    ASSERT_TRUE(lab.FindDataset(QStringLiteral("ORDERS"), false, false));
    TFPropLab dlg;
    dlg.Ini(&lab, 3);
    dlg.resize(700, 600);
    dlg.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.CBoxTables->currentText(), "Orders");
    const QStringList arrived = {"01/03/2024", "", "1000000000000", "01/01/1900"};
    const QStringList price = {"3.5", "2", "1", "0.25"};
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "record by record" : "by pages");
        TKXRecordModel &m = *dlg.RecordModel();
        EXPECT_EQ(m.Paged(), !filtered);
        m.FetchTo(INT_MAX);
        ASSERT_EQ(m.rowCount(), 4);
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(m.data(m.index(r, Column(dlg, "ARRIVED"))).toString(), arrived[r]) << r;
            EXPECT_EQ(m.data(m.index(r, Column(dlg, "PRICE"))).toString(), price[r]) << r;
        }
        // What the grid paints.
        const QModelIndex first = m.index(0, Column(dlg, "ARRIVED"));
        EXPECT_EQ(dlg.dbgrdData->model()->data(first).toString(), "01/03/2024");
        if (!filtered) {
            // A filter every record passes: the records are read one by one.
            lab.DataSet()->SetFilter(QStringLiteral("([PRICE] >= 0)"));
            dlg.ExecuteClick();
        }
    }
    SetDefaultFormatSettings(TKXFormatSettings());
    dlg.reject();
}

// ---------------------------------------------------------------------------------------
// A large table

class PropLabLarge : public zt::PropLabTest {
protected:
    PropLabLarge()
    {
        Exec("CREATE TABLE BIG(ID INTEGER, NAME VARCHAR(20));"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
             " INSERT INTO BIG SELECT i, 'Item ' || i FROM n;");
        big = AddTable(QStringLiteral("BIG"), QStringLiteral("Big"));
        lab.SetLinkData(true);
        EXPECT_TRUE(lab.FindDataset(QStringLiteral("BIG"), false, false));
    }
    TKXSqliteDataSet *big = nullptr;
};

TEST_F(PropLabLarge, TheNumberOfLabelsNeverCutsARecordCount)
{
    TFPropLab dlg;
    dlg.Ini(&lab, 1);
    dlg.open();
    EXPECT_EQ(lab.PrintInfo()->NumLabs(), 10000);
    EXPECT_EQ(dlg.SpEdNuLabs->text(), "10000");
    Type(dlg.SpinEdTo, QStringLiteral("10000"));
    EXPECT_EQ(lab.PrintInfo()->LastLab(), 10000) << "the last records stay in the run";
    Type(dlg.SpinEdTo, QStringLiteral("12000"));
    EXPECT_EQ(lab.PrintInfo()->LastLab(), 10000) << "but no further than the records go";
    EXPECT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted);
    EXPECT_EQ(lab.PrintInfo()->NumLabs(), 10000);
    EXPECT_EQ(lab.PrintInfo()->LastLab(), 10000);
}

// A table read by pages: every record is a row at once, and only the pages shown are held -
// also after a jump to the last record - over rowids with gaps. A filter reads record by
// record again.
TEST_F(PropLabLarge, TheGridHoldsOnlyThePagesItShows)
{
    big->ReleaseRead(); // the open dataset's read would hold the write up
    Exec("DELETE FROM BIG WHERE ID % 7 = 3;");
    std::vector<int> ids;
    for (int i = 1; i <= 10000; ++i)
        if (i % 7 != 3)
            ids.push_back(i);
    const int n = int(ids.size());
    const int most = TKXRecordModel::MaxPages * TKXRecordModel::BatchSize;
    TFPropLab dlg;
    dlg.Ini(&lab, 3);
    dlg.resize(700, 600);
    dlg.open();
    QCoreApplication::processEvents();
    TKXRecordModel &m = *dlg.RecordModel();
    ASSERT_TRUE(m.Paged());
    EXPECT_EQ(m.rowCount(), n);
    EXPECT_LE(m.HeldRows(), TKXRecordModel::BatchSize) << "one page for the first screen";

    // Someone else moves the cursor: pages do not walk it.
    big->First();
    QScrollBar *bar = dlg.dbgrdData->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    EXPECT_LE(m.HeldRows(), most);
    for (int r : {0, 255, 256, 257, 4000, n / 2, n - 257, n - 256, n - 2, n - 1, 1000, 511, 512}) {
        EXPECT_EQ(m.Value(r, 0).toLongLong(), ids[size_t(r)]) << "row " << r;
        EXPECT_EQ(m.data(m.index(r, 1)).toString(), QStringLiteral("Item %1").arg(ids[size_t(r)])) << "row " << r;
    }
    EXPECT_LE(m.HeldRows(), most) << "memory flat in the table's size";

    // The navigator: last is the last record, read from the end.
    QTest::mouseClick(dlg.NavFirst, Qt::LeftButton);
    QTest::mouseClick(dlg.NavLast, Qt::LeftButton);
    EXPECT_EQ(dlg.dbgrdData->currentIndex().row(), n - 1);
    EXPECT_EQ(m.data(m.index(n - 1, 1)).toString(), "Item 10000");
    EXPECT_LE(m.HeldRows(), most);
    QTest::mouseClick(dlg.NavPrior, Qt::LeftButton);
    EXPECT_EQ(dlg.dbgrdData->currentIndex().row(), n - 2);
    QTest::mouseClick(dlg.NavFirst, Qt::LeftButton);
    EXPECT_EQ(dlg.dbgrdData->currentIndex().row(), 0);
    QTest::mouseClick(dlg.NavNext, Qt::LeftButton);
    EXPECT_EQ(dlg.dbgrdData->currentIndex().row(), 1);
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), "Item 2");

    // A filter lets records through one by one: read in batches, as many as pass.
    big->SetFilter(QStringLiteral("ID >= 9995"));
    big->SetFiltered(true);
    m.Reload();
    EXPECT_FALSE(m.Paged());
    m.FetchTo(INT_MAX);
    EXPECT_EQ(m.rowCount(), 5); // 9999 is gone
    EXPECT_EQ(m.Value(4, 0).toLongLong(), 10000);
    big->SetFiltered(false);
    dlg.reject();
}

// A table that tells how often it was counted.
class CountedTable : public kx::TKXSqliteDataSet {
public:
    using TKXSqliteDataSet::TKXSqliteDataSet;
    int Counts = 0;

protected:
    int64_t DoRecordCount() override
    {
        ++Counts;
        return TKXSqliteDataSet::DoRecordCount();
    }
};

// Counting is what a large table costs: the page opens with one count for the grid's rows,
// the record count and the number of labels alike; the link switched off and on again counts
// nothing; a filter taken away counts once more.
TEST_F(PropLabLarge, OpeningThePageCountsTheTableOnce)
{
    auto *counted = new CountedTable(QStringLiteral("COUNTED"), &module);
    counted->SetDatabaseName(database);
    counted->SetTableName(QStringLiteral("BIG"));
    counted->Open();
    kx::TKXDatasetItem &item = lab.Datasets().Add();
    item.SetName(QStringLiteral("COUNTED"));
    item.SetBaseName(QStringLiteral("COUNTED"));
    item.Caption = QStringLiteral("Counted");
    ASSERT_TRUE(lab.FindDataset(QStringLiteral("COUNTED"), false, false));
    for (const int page : {1, 3}) {
        SCOPED_TRACE(page);
        counted->Counts = 0;
        TFPropLab dlg;
        dlg.Ini(&lab, page);
        dlg.resize(700, 600);
        dlg.open();
        QCoreApplication::processEvents();
        EXPECT_EQ(counted->Counts, 1);
        EXPECT_EQ(dlg.RecordModel()->rowCount(), 10000);
        EXPECT_EQ(dlg.LabCount->text(), "10000");
        EXPECT_EQ(lab.PrintInfo()->NumLabs(), 10000);
        if (page == 3) {
            zt::Click(dlg.CheckData);
            zt::Click(dlg.CheckData);
            ASSERT_TRUE(lab.LinkData());
            EXPECT_EQ(counted->Counts, 1);
            EXPECT_EQ(lab.PrintInfo()->NumLabs(), 10000);
            EXPECT_EQ(dlg.SpEdNuLabs->text(), "10000");

            // A filter counts what it lets through; taking it away counts the table again.
            counted->SetFilter(QStringLiteral("ID <= 10"));
            counted->SetFiltered(true);
            dlg.PopupMenuPopup();
            ASSERT_TRUE(dlg.Delete1->isEnabled());
            dlg.Delete1->trigger();
            EXPECT_EQ(counted->Counts, 2);
            EXPECT_EQ(dlg.LabCount->text(), "10000");
            EXPECT_EQ(dlg.RecordModel()->rowCount(), 10000);
        }
        dlg.reject();
    }
}

} // namespace
