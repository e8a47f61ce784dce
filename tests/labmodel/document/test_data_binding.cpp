// Data binding of the label document over the in-memory dataset: finding datasets, field
// texts by field type, validation, the caption maps of the catalogue and the lists.
#include "core/KXError.h"
#include "document/KXBaseLab.h"
#include "elements/KXText.h"
#include "FakeDesignerServices.h"
#include "MemoryDataset.h"
#include "stream/KXStream.h"

#include <gtest/gtest.h>

#include <QObject>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace kx;
using enum kx::TKXFieldType;

namespace {

// A data module holding the test datasets.
class Binding : public ::testing::Test {
protected:
    TKXCustomLab lab;
    QObject module;

    // Creates a dataset whose QObject parent is Owner, or module when Owner is null. The parent
    // deletes it, so the returned pointer is for use only and must never be deleted by the caller
    // while a parent still holds it.
    MemoryDataset *AddDataset(const QString &Name, QObject *Owner = nullptr)
    {
        return new MemoryDataset(Name, Owner ? Owner : &module);
    }

    // Points the lab at module and turns linking on. Tests that resolve captions or read field
    // texts call this first, because an unlinked lab maps no captions, as the end of
    // CaptionsToNamesAndBack shows.
    void Link()
    {
        lab.SetDataMod(&module);
        lab.SetLinkData(true);
    }

    // Adds a text element bound to data and gives it Caption through SetFieldName. The Maps tests
    // show that this stores the mapped field name in BoundName, while FieldName and Text keep the
    // caption.
    TKXText *BoundText(const QString &Caption)
    {
        auto *t = lab.NewElement<TKXText>();
        t->SetData(true);
        t->SetFieldName(Caption);
        return t;
    }
};

// ---------------------------------------------------------------------------------------
// Finding datasets

TEST_F(Binding, FindDatasetInTheDataModuleIgnoringCase)
{
    // Two datasets in the module. The lookup below asks for a different case, which shows that
    // dataset names match ignoring case.
    MemoryDataset *orders = AddDataset("Orders");
    AddDataset("Lines");
    std::vector<std::string> assigned;
    // Records each master assignment and also checks that the sender is the lab itself, not the
    // dataset.
    lab.OnAssignedDataSet = [&](TObject *Sender, const AnsiString &Name) {
        EXPECT_EQ(Sender, &lab);
        assigned.push_back(Name);
    };
    // Only the data module is set here, with linking left off, and FindDataset still searches the
    // module.
    lab.SetDataMod(&module);
    // An empty name finds nothing, and the handler is not called.
    EXPECT_FALSE(lab.FindDataset("", false, false));
    EXPECT_TRUE(lab.FindDataset("ORDERS", false, false));
    EXPECT_EQ(lab.DataSet(), orders);
    EXPECT_EQ(lab.DatasetName(), "Orders");
    EXPECT_EQ(assigned, std::vector<std::string>{"Orders"});
    // A third argument of true binds the detail slot and leaves DataSet on orders.
    EXPECT_TRUE(lab.FindDataset("lines", false, true));
    EXPECT_EQ(lab.Detail()->Name(), "Lines");
    EXPECT_EQ(lab.DetailName(), "Lines");
    EXPECT_EQ(assigned.size(), 1u); // binding a detail raises no event

    // With a data module set, no other module is searched.
    QObject other;
    other.setObjectName("Other");
    AddDataset("Stock", &other);
    // Other is passed as an application module, yet the data module set above is the only place
    // searched.
    lab.SetApplicationModules({&other});
    EXPECT_FALSE(lab.FindDataset("Stock", false, false));
    EXPECT_EQ(lab.DataSet(), orders);

    // A destroyed dataset is forgotten.
    delete orders;
    // Deleting through the test's own pointer makes DataSet read null afterwards, so callers of
    // DataSet must handle null once a bound dataset can be destroyed.
    EXPECT_EQ(lab.DataSet(), nullptr);
}

TEST_F(Binding, ApplicationModulesTheLastMatchWins)
{
    // Both modules hold a dataset named Orders, in different case, so the order given to
    // SetApplicationModules decides which one is bound.
    QObject a, b;
    a.setObjectName("ModA");
    b.setObjectName("ModB");
    AddDataset("Orders", &a);
    MemoryDataset *inB = AddDataset("orders", &b);
    lab.SetApplicationModules({&a, &b});
    // A plain name matches in both modules ignoring case, and the one in b, listed later, is kept.
    EXPECT_TRUE(lab.FindDataset("Orders", false, false));
    EXPECT_EQ(lab.DataSet(), inB);
    // A second argument of true takes a qualified Module.Name. The module part matches ModA
    // ignoring case, which binds the dataset in a rather than the later one in b.
    EXPECT_TRUE(lab.FindDataset("moda.orders", true, false));
    EXPECT_EQ(lab.DataSet()->parent(), &a);
    EXPECT_FALSE(lab.FindDataset("Orders", true, false)); // dot: the module's name is part of it
    // Clearing the dataset also clears the stored name.
    lab.SetDataSet(nullptr);
    EXPECT_TRUE(lab.DatasetName().isEmpty());
}

// ---------------------------------------------------------------------------------------
// Field texts

TEST_F(Binding, GetFieldTextByFieldType)
{
    // In each case, a column of the given type holds value, is read with format and the date flag,
    // and must give text. For example, -3 with "0;(0)" takes the negative section and gives (3),
    // and 0.125 with "0.00" rounds to 0.13.
    const struct {
        TKXFieldType type;
        QVariant value;
        const char *format;
        bool asDate;
        const char *text;
    } cases[] = {
        {ftInteger, 42, "0000", false, "0042"},
        {ftSmallint, -3, "0;(0)", false, "(3)"},
        {ftWord, 7, "", false, "7"},
        // 64-bit values keep every digit (a 32-bit or double conversion would not).
        {ftLargeint, qint64(9007199254740993LL), "#,##0", false, "9,007,199,254,740,993"},
        {ftLargeint, qint64(std::numeric_limits<int64_t>::max()), "0", false, "9223372036854775807"},
        {ftFloat, 3.14159, "0.00", false, "3.14"},
        {ftFloat, 0.1, "", false, "0.1"},
        {ftBCD, 12.5, "0.0", false, "12.5"},
        {ftCurrency, 3.5, "0.00", false, "3.50"},
        {ftDate, 45352.0, "yyyy-mm-dd", false, "2024-03-01"},
        {ftDate, 45352.0, "", false, "3/1/2024"},
        {ftTime, 0.75, "hh:nn", false, "18:00"},
        {ftDateTime, 45352.5, "dd/mm/yyyy hh:nn", false, "01/03/2024 12:00"},
        {ftFloat, 45352.25, "yyyy-mm-dd hh:nn", true, "2024-03-01 06:00"},
        {ftString, "Tea", "0000", false, "Tea"},
        {ftBoolean, true, "0", false, "True"},
        // Every integer, float and date-time type is formatted as its family (the SQLite
        // mapping gives auto-increments, bytes, singles and time stamps; their formats
        // used to be ignored).
        {ftAutoInc, 1, "00000", false, "00001"},
        {ftLongWord, qint64(4000000000LL), "#,##0", false, "4,000,000,000"},
        {ftShortint, -7, "00", false, "-07"},
        {ftByte, 200, "0000", false, "0200"},
        {ftSingle, 2.5, "0.000", false, "2.500"},
        {ftExtended, 1234.5, "#,##0.0", false, "1,234.5"},
        {ftFMTBcd, 0.125, "0.00", false, "0.13"},
        {ftTimeStamp, 45352.75, "dd/mm/yyyy", false, "01/03/2024"},
        {ftOraTimeStamp, 45352.75, "hh:nn", false, "18:00"},
        {ftGuid, "{0042}", "0000", false, "{0042}"}, // not a number: its value as text
        {ftInteger, QVariant(), "0000", false, ""},
        {ftString, QVariant(), "", false, ""},
    };
    // One row only: column i holds case i's value, so every case is read from its own column.
    MemoryDataset *ds = AddDataset("Data");
    QVariantList row;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Columns are named C0, C1 and so on, in upper case, while the lookup below uses lower
        // case.
        ds->AddColumn(QString("C%1").arg(i), cases[i].type);
        row << cases[i].value;
    }
    ds->AddRow(row);
    ds->Open();
    Link();
    // Binding by name after Link, so every GetFieldText below reads this dataset's single row.
    ASSERT_TRUE(lab.FindDataset("Data", false, false));
    for (size_t i = 0; i < std::size(cases); ++i) {
        QString text = "stale";
        // The lower-case name reaches the upper-case column, so field lookup ignores case. Text
        // starts as "stale", which shows that null values overwrite it with an empty string
        // instead of leaving it.
        lab.GetFieldText(QString("c%1").arg(i), cases[i].format, cases[i].asDate, text);
        EXPECT_EQ(text.toStdString(), cases[i].text) << EnumName(cases[i].type) << " " << cases[i].format;
    }
    QString text;
    // An unknown field name throws EKxError and does not return an empty text.
    EXPECT_THROW(lab.GetFieldText("NOPE", "", false, text), EKxError);
}

// ---------------------------------------------------------------------------------------
// Validation

TEST_F(Binding, ValidateDataFitsThePrintRangeToTheRecords)
{
    // Each case builds a dataset of records rows, sets the print range, and states the range
    // ValidateData leaves. A LastLab of 0 runs to the end, so 120 records give LastLab 120 and
    // NumLabs 120-3+1=118. A LastLab of 50 stays 50 with 48 labels unless fullRange widens it to
    // 120. A LastLab of 200 is cut to 120, and with no records all three values become 1.
    const struct {
        int32_t lastLab, firstLab, records;
        bool fullRange;
        int32_t wantLast, wantFirst, wantNum;
    } cases[] = {
        {0, 3, 120, false, 120, 3, 118},
        {50, 3, 120, false, 50, 3, 48},
        {50, 3, 120, true, 120, 3, 118},
        {200, 1, 120, false, 120, 1, 120},
        {0, 3, 0, false, 1, 1, 1},
    };
    for (const auto &c : cases) {
        // A fresh document and owner on each pass keep one case's range and rows out of the next.
        // Owner deletes its dataset when the pass ends.
        TKXCustomLab doc;
        QObject owner;
        auto *ds = new MemoryDataset("Rows", &owner);
        ds->AddColumn("N", ftInteger);
        for (int i = 0; i < c.records; ++i)
            ds->AddRow({i});
        ds->Open();
        doc.SetDataMod(&owner);
        doc.SetLinkData(true);
        // The lower-case name still finds the dataset named Rows.
        doc.SetDatasetName("rows");
        TKXPrintInfo &pi = *doc.PrintInfo();
        pi.SetFirstLab(c.firstLab);
        // The open-ended range is set through its own setter. PrintRangeRules shows that FirstLab
        // and LastLab otherwise pull each other into order.
        if (c.lastLab == 0)
            pi.SetLastLabZero();
        else
            pi.SetLastLab(c.lastLab);
        // Succeeds in every case, because the dataset is open and no element is bound to a field.
        EXPECT_TRUE(doc.ValidateData(true, false, c.fullRange));
        EXPECT_EQ(pi.LastLab(), c.wantLast) << c.lastLab << " " << c.records;
        EXPECT_EQ(pi.FirstLab(), c.wantFirst) << c.lastLab << " " << c.records;
        EXPECT_EQ(pi.NumLabs(), c.wantNum) << c.lastLab << " " << c.records;
    }
}

// Every missing field is reported, and no binding is switched off (a save after a failed
// validation used to drop them).
TEST_F(Binding, ValidateDataReportsEveryMissingFieldAndKeepsBindings)
{
    // The dataset has one column, NAME. Two of the three texts below name fields it lacks.
    MemoryDataset *ds = AddDataset("Customers");
    ds->AddColumn("NAME", ftString, 20);
    ds->Open();
    Link();
    lab.SetDatasetName("Customers");
    ASSERT_TRUE(lab.FindDataset("Customers", false, false));
    TKXText *gone1 = BoundText("PHONE");
    TKXText *good = BoundText("NAME");
    TKXText *gone2 = BoundText("EMAIL");
    // Cleared here so that the final check shows validation itself leaves the modified flag alone.
    lab.SetModified(false);
    try {
        // Missing fields raise a single EKxError that joins every problem with a newline, instead
        // of stopping at the first.
        lab.ValidateData(false, true, false);
        ADD_FAILURE() << "missing fields accepted";
    } catch (const EKxError &e) {
        // Elements are checked from the last to the first.
        EXPECT_STREQ(e.what(), "INVALID FIELD NAME :EMAIL\nINVALID FIELD NAME :PHONE");
    }
    // The problems remain readable after the throw, in the same last-to-first order.
    EXPECT_EQ(lab.ValidationProblems(), (QStringList{"INVALID FIELD NAME :EMAIL", "INVALID FIELD NAME :PHONE"}));
    // All three texts stay bound, the two broken ones included, so saving after this keeps their
    // field names.
    for (TKXText *t : {gone1, good, gone2})
        EXPECT_TRUE(t->Data()) << t->BoundName().toStdString();
    EXPECT_FALSE(lab.Modified());
}

TEST_F(Binding, ValidateDataLinksCountersAndDropsEmptyBindings)
{
    // The fake designer records calls made to it, so Inspect requests can be counted.
    zt::FakeDesignerServices editor(lab);
    MemoryDataset *ds = AddDataset("Customers");
    ds->AddColumn("NAME", ftString, 20);
    ds->Open();
    Link();
    lab.SetDatasetName("CUSTOMERS");
    // Made before any counter exists, so the text is treated as a field. ValidateData later
    // relinks it to the counter named Serial, matching ignoring case.
    TKXText *serial = BoundText("serial"); // stored before the counter existed: a field
    ASSERT_FALSE(serial->IsCounter());
    lab.NewCounter()->Name = "Serial";
    TKXText *empty = lab.NewElement<TKXText>();
    empty->SetData(true); // bound to nothing
    // The log is emptied so that only calls made by ValidateData are counted.
    editor.Reset();
    // Passes, although no column is named serial, because the text now resolves to the counter.
    // The binding with no name is dropped, not reported.
    EXPECT_TRUE(lab.ValidateData(false, true, false));
    EXPECT_TRUE(serial->IsCounter());
    EXPECT_TRUE(serial->Data());
    EXPECT_FALSE(empty->Data());
    // Changing bindings during validation makes it call the designer's Inspect at least once.
    EXPECT_GE(editor.Count("Inspect"), 1);
}

TEST_F(Binding, ValidateDataOpeningFilteringAndMissingDataset)
{
    MemoryDataset *ds = AddDataset("Customers");
    ds->AddColumn("NAME", ftString, 20);
    ds->AddRow({"Ann"});
    ds->AddRow({"Bob"});
    // The filter is set while the dataset is still closed; the lab opens the dataset below because
    // OpenCloseData is on.
    ds->SetFilter("NAME = 'Bob'");
    Link();
    lab.SetOpenCloseData(true);
    lab.SetDatasetName("Customers");
    EXPECT_TRUE(lab.ValidateData(true, true, false));
    EXPECT_TRUE(ds->Active());
    EXPECT_TRUE(ds->Filtered());
    // The fitted range counts only filtered records: of two rows, one passes.
    EXPECT_EQ(lab.PrintInfo()->LastLab(), 1); // one record passes the filter

    ds->Close();
    // FailOpen makes the next Open fail, which drives the open-failure path.
    ds->FailOpen = true;
    try {
        // The dataset was closed above, and OpenCloseData is still on, so validation tries to open
        // it and throws even with the other flags false.
        lab.ValidateData(false, false, false);
        ADD_FAILURE() << "open failure not reported";
    } catch (const EKxError &e) {
        // The message says why (the source's own text follows).
        EXPECT_STREQ(e.what(), "CAN'T OPEN DATASET : cannot open Customers");
    }
    // The binding survives the failed open.
    EXPECT_EQ(lab.DataSet(), ds);

    // A stored dataset that is not there: false and listed while binding only; an error
    // when the binding is checked (before printing), never a silent unbound run.
    TKXCustomLab other;
    other.SetDataMod(&module);
    other.SetLinkData(true);
    other.SetDatasetName("Suppliers");
    // A missing stored dataset with the first two flags false gives false and lists the problem
    // instead of throwing.
    EXPECT_FALSE(other.ValidateData(false, false, false));
    EXPECT_EQ(other.ValidationProblems(), QStringList{"DATASET NOT FOUND :Suppliers"});
    try {
        other.ValidateData(true, true, false);
        ADD_FAILURE() << "missing dataset accepted";
    } catch (const EKxError &e) {
        EXPECT_STREQ(e.what(), "DATASET NOT FOUND :Suppliers");
    }
    // Unlinked, the stored name is never looked up: the result is false, and no problem is listed.
    other.SetLinkData(false);
    EXPECT_FALSE(other.ValidateData(false, true, false));
    EXPECT_TRUE(other.ValidationProblems().isEmpty());
}

// Mended: a closed dataset (OpenCloseData off) was asked for its record count, so a label
// bound to it could not even be opened. What needs the records waits until it is open.
TEST_F(Binding, ValidateDataLeavesAClosedDatasetAlone)
{
    // Never opened, with OpenCloseData left off, so the dataset stays closed through the first
    // validation.
    MemoryDataset *ds = AddDataset("Customers");
    ds->AddColumn("NAME", ftString, 20);
    ds->AddRow({"Ann"});
    Link();
    lab.SetDatasetName("Customers");
    BoundText("NAME");
    BoundText("GONE"); // looked at only once the dataset is open
    // A range that one record would change, set to show that it is left as is while the dataset is
    // closed.
    lab.PrintInfo()->SetLastLab(7);
    // Passes while closed, because neither the range nor the GONE binding is checked yet.
    EXPECT_TRUE(lab.ValidateData(true, true, true));
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(lab.PrintInfo()->LastLab(), 7);
    ds->Open();
    // Once the dataset is open, GONE is checked and throws. The range has already been fitted to
    // the one record by then, as the next check shows.
    EXPECT_THROW(lab.ValidateData(true, true, true), EKxError);
    EXPECT_EQ(lab.PrintInfo()->LastLab(), 1);
}

// Mended: a dataset of the application's data modules, stored by its plain name, was
// searched as "Module.Name" and never found again.
TEST_F(Binding, ValidateDataRebindsAnApplicationModulesDatasetByItsName)
{
    // The module is given only as an application module, and no data module is set, so these are
    // the only places searched.
    QObject dm;
    dm.setObjectName("DM");
    MemoryDataset *items = AddDataset("Items", &dm);
    lab.SetApplicationModules({&dm});
    lab.SetLinkData(true);
    // Stored by its plain name, and ValidateData finds it inside DM.
    lab.SetDatasetName("Items");
    EXPECT_TRUE(lab.ValidateData(false, true, false));
    EXPECT_EQ(lab.DataSet(), items);
    lab.SetDataSet(nullptr);
    lab.SetDatasetName("DM.Items"); // a qualified name finds it with its module
    EXPECT_TRUE(lab.ValidateData(false, true, false));
    EXPECT_EQ(lab.DataSet(), items);
}

// ---------------------------------------------------------------------------------------
// Catalogue and caption maps

TEST(Catalogue, ItemsNamesCaptionsAndCopies)
{
    // BaseName keeps what follows the last dot, the whole name when there is none, and empty for
    // empty. DetailBaseName applies the same rule to the detail name.
    const struct {
        const char *name, *base;
    } names[] = {{"DM.Customers", "Customers"}, {"Customers", "Customers"}, {"a.b.c", "c"}, {"", ""}};
    for (const auto &n : names) {
        TKXDatasetItem item;
        item.SetName(n.name);
        EXPECT_EQ(item.BaseName(), n.base) << n.name;
        item.SetDetailDataset(n.name);
        EXPECT_EQ(item.DetailBaseName(), n.base) << n.name;
    }
    TKXFieldItem f;
    f.SetName("PRICE");
    // Setting a name fills an empty caption with that name.
    EXPECT_EQ(f.Caption, "PRICE");
    f.Caption = "Price";
    f.SetName("COST");
    // A caption already set is kept when the name changes.
    EXPECT_EQ(f.Caption, "Price");

    TKXDatasets source;
    TKXDatasetItem &item = source.Add();
    item.SetName("DM.Orders");
    item.Caption = "Orders";
    item.Fields().Add().SetName("ID");
    item.SetDetailDataset("DM.Lines");
    item.DetailFields().Add().SetName("ITEM");
    item.ExtFileType = TKXExtFileType::efCsv;
    TKXCustomLab lab;
    // SetDatasets copies the items, so the later change to item's caption never reaches the lab.
    lab.SetDatasets(source);
    item.Caption = "changed later";
    ASSERT_EQ(lab.Datasets().Count(), 1);
    const TKXDatasetItem &copy = *lab.Datasets().Items(0);
    EXPECT_EQ(copy.Caption, "Orders");
    EXPECT_EQ(copy.BaseName(), "Orders");
    EXPECT_EQ(copy.DetailBaseName(), "Lines");
    EXPECT_EQ(copy.Fields().Items(0)->Name(), "ID");
    EXPECT_EQ(copy.DetailFields().Items(0)->Name(), "ITEM");
    EXPECT_EQ(copy.ExtFileType, TKXExtFileType::efNone); // not copied

    TKXAliasItem alias;
    alias.AliasName = "DBDEMOS";
    alias.Tables().Add().SetTableName("animals.dbf");
    // A table item reports its parent alias's name and takes its table name as its caption.
    EXPECT_EQ(alias.Tables().Items(0)->Alias(), "DBDEMOS");
    EXPECT_EQ(alias.Tables().Items(0)->Caption, "animals.dbf");
}

TEST(Catalogue, FieldRecordAndExternalItemFirst)
{
    TKXFieldItem f;
    f.SetName(QString::fromUtf8("Año"));
    f.Caption = "Year";
    f.FloatAsDateTime = true;
    // A negative field type survives the round trip unchanged.
    f.FieldType = -2;
    TKXStreamWriter w;
    f.SaveToStream(w);
    TKXStreamReader r(w.Bytes());
    TKXFieldItem back;
    back.LoadFromStream(r);
    // AtEnd confirms that LoadFromStream reads exactly what SaveToStream wrote, no more and no
    // less.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.Name(), QString::fromUtf8("Año"));
    EXPECT_EQ(back.Caption, "Year");
    EXPECT_TRUE(back.FloatAsDateTime);
    EXPECT_EQ(back.FieldType, -2);

    TKXCustomLab lab;
    for (const char *n : {"A", "B", "Ext"})
        lab.Datasets().Add().SetName(n);
    // Ext, added last, moves to index 0, and A shifts to index 1.
    lab.PutExtDataAsFirstDataSet();
    EXPECT_EQ(lab.Datasets().Items(0)->Name(), "Ext");
    EXPECT_EQ(lab.Datasets().Items(1)->Name(), "A");
}

// Shared setup for the caption tests. It adds two datasets to the module and one catalogue item
// that gives their fields captions. It binds master and detail and adds one counter.
class Maps : public Binding {
protected:
    // Set in SetUp; the pointers belong to module, which deletes the datasets.
    MemoryDataset *customers = nullptr;
    MemoryDataset *lines = nullptr;

    void SetUp() override
    {
        customers = AddDataset("Customers");
        customers->AddColumn("PRICE", ftFloat);
        // A float column that the catalogue below marks FloatAsDateTime.
        customers->AddColumn("BORN", ftFloat);
        customers->AddColumn("PHOTO", ftBlob);
        customers->AddColumn("FLAG", ftBoolean);
        customers->AddColumn("NOTE", ftMemo);
        // The display label used once the catalogue has no field items; FieldListsAndFilters shows
        // it replacing PRICE.
        customers->Fields(0).SetDisplayLabel("Unit price");
        lines = AddDataset("Lines");
        lines->AddColumn("ITEM", ftString, 10);
        TKXDatasetItem &item = lab.Datasets().Add();
        // The catalogue name carries a DM prefix, while the module has no such name. Items are
        // matched by base name, as GetDatasetIndex shows with another prefix.
        item.SetName("DM.Customers");
        item.Caption = "Our customers";
        item.SetDetailDataset("DM.Lines");
        TKXFieldItem &price = item.Fields().Add();
        price.SetName("PRICE");
        price.Caption = "Price";
        TKXFieldItem &born = item.Fields().Add();
        born.SetName("BORN");
        born.Caption = "Born";
        born.FloatAsDateTime = true;
        TKXFieldItem &photo = item.Fields().Add();
        photo.SetName("PHOTO");
        photo.Caption = "Photo";
        TKXFieldItem &line = item.DetailFields().Add();
        line.SetName("ITEM");
        line.Caption = "Article";
        Link();
        ASSERT_TRUE(lab.FindDataset("Customers", false, false));
        ASSERT_TRUE(lab.FindDataset("Lines", false, true));
        // Counter named Serial; the caption maps match it ignoring case.
        lab.NewCounter()->Name = "Serial";
    }

    // Calls CaptionToFieldName with both flags preset to true and the name preset to "stale", so
    // any value the call clears shows. The optional pointers hand the flags back.
    std::string ToName(const QString &Caption, bool *AsDate = nullptr, bool *IsCounter = nullptr)
    {
        bool d = true, c = true;
        QString name = "stale";
        lab.CaptionToFieldName(Caption, d, name, c);
        if (AsDate)
            *AsDate = d;
        if (IsCounter)
            *IsCounter = c;
        return name.toStdString();
    }

    // Maps a field name back to its caption. IsCounter decides whether the counter list or the
    // field items are searched.
    std::string ToCaption(const QString &Name, bool IsCounter = false, bool *AsDate = nullptr)
    {
        bool d = true;
        const QString caption = lab.FieldNameToCaption(Name, d, IsCounter);
        if (AsDate)
            *AsDate = d;
        return caption.toStdString();
    }
};

TEST_F(Maps, CaptionsToNamesAndBack)
{
    bool asDate = false, isCounter = false;
    EXPECT_EQ(ToName("Born", &asDate, &isCounter), "BORN");
    EXPECT_TRUE(asDate);
    EXPECT_FALSE(isCounter);
    EXPECT_EQ(ToName("Price"), "PRICE");
    EXPECT_EQ(ToName("price"), "");  // captions match exactly
    // A counter name matches ignoring case, comes back as it was asked for, and sets isCounter.
    EXPECT_EQ(ToName("SERIAL", &asDate, &isCounter), "SERIAL");
    EXPECT_TRUE(isCounter);
    EXPECT_EQ(ToCaption("born", false, &asDate), "Born"); // names ignore case
    EXPECT_TRUE(asDate);
    // NOTE has no field item in the catalogue, so its caption is "-".
    EXPECT_EQ(ToCaption("NOTE"), "-");
    EXPECT_EQ(ToCaption("Serial", true), "Serial");
    EXPECT_TRUE(lab.IsFloatAsDateTime("Born"));
    EXPECT_FALSE(lab.IsFloatAsDateTime("PRICE"));

    bool d = false;
    QString name;
    lab.DetailCaptionToFieldName("Article", d, name);
    EXPECT_EQ(name, "ITEM");
    EXPECT_EQ(lab.DetailFieldNameToCaption("item", d), "Article");
    EXPECT_EQ(lab.DetailFieldNameToCaption("nope", d), "-");

    // A bound text shows the caption and stores the name.
    TKXText *t = BoundText("Born");
    // The caption Born is stored as the field name BORN, and the date flag is copied from the
    // catalogue. Text and FieldName keep showing the caption.
    EXPECT_EQ(t->BoundName(), "BORN");
    EXPECT_TRUE(t->FloatAsDateTime());
    EXPECT_EQ(t->Text(), "Born");
    EXPECT_EQ(t->FieldName(), "Born");

    // The catalogue item without field items: names are captions; the data set's labels.
    lab.Datasets().Items(0)->Fields().Clear();
    // An item without field items passes names through unchanged, in both directions.
    EXPECT_EQ(ToName("Anything"), "Anything");
    EXPECT_EQ(ToCaption("whatever"), "whatever");
    // No catalogue at all: the same.
    lab.Datasets().Clear();
    EXPECT_EQ(ToName("Price"), "Price");
    // With no catalogue, the detail caption is the detail dataset's field name as it is spelled
    // there.
    EXPECT_EQ(lab.DetailFieldNameToCaption("item", d), "ITEM");
    EXPECT_EQ(lab.DetailFieldNameToCaption("", d), "");
    // Unlinked: no captions.
    lab.SetLinkData(false);
    EXPECT_EQ(ToCaption("PRICE"), "-");
    EXPECT_FALSE(lab.IsFloatAsDateTime("Born"));
}

TEST_F(Maps, AccessTypes)
{
    zt::FakeDesignerServices editor(lab);
    zt::FakeUIServices ui;
    lab.SetUIServices(&ui);
    lab.SetDataAccessType(TKXDataAccessType::daBDEAlias);
    // This access type is refused: the document falls back to daNone, and one message goes to the
    // UI.
    EXPECT_EQ(lab.DataAccessType(), TKXDataAccessType::daNone);
    EXPECT_EQ(ui.Messages, std::vector<QString>{"64-bit Platform don't let BDE"});
    // Under daNone no captions map, and the field list below holds only the counter.
    EXPECT_EQ(ToName("Price"), "");
    EXPECT_EQ(ToCaption("PRICE"), "-");
    QStringList fields;
    lab.GetDataFields(fields, true, false, false, false);
    EXPECT_EQ(fields, QStringList{"Serial"});
    lab.SetDataAccessType(TKXDataAccessType::daDataSet);
    EXPECT_EQ(ToName("Price"), "PRICE");
}

TEST_F(Maps, FieldListsAndFilters)
{
    // Each case gives the GetDataFields result first from the catalogue's captions, then, with the
    // field items cleared, from the dataset's own fields and labels. removeBlob drops PHOTO, and
    // onlyBlob keeps it alone. Counters are appended last. With onlyBool, only FLAG passes from
    // the dataset, and the catalogue has no boolean item.
    const struct {
        bool addCounters, onlyBlob, onlyBool, removeBlob;
        QStringList catalogue; // field items' captions
        QStringList own;       // the dataset's own fields
    } cases[] = {
        {false, false, false, false, {"Price", "Born", "Photo"}, {"Unit price", "BORN", "PHOTO", "FLAG", "NOTE"}},
        {true, false, false, false, {"Price", "Born", "Photo", "Serial"}, {"Unit price", "BORN", "PHOTO", "FLAG", "NOTE", "Serial"}},
        {false, true, false, false, {"Photo"}, {"PHOTO"}},
        {false, false, false, true, {"Price", "Born"}, {"Unit price", "BORN", "FLAG", "NOTE"}},
        {false, true, true, false, {}, {"FLAG"}}, // OnlyBool replaces OnlyBlob
    };
    for (const auto &c : cases) {
        // Starts non-empty, which shows that the list is replaced, not appended to.
        QStringList list{"old"};
        lab.GetDataFields(list, c.addCounters, c.onlyBlob, c.onlyBool, c.removeBlob);
        EXPECT_EQ(list, c.catalogue);
    }
    lab.Datasets().Items(0)->Fields().Clear();
    for (const auto &c : cases) {
        QStringList list;
        lab.GetDataFields(list, c.addCounters, c.onlyBlob, c.onlyBool, c.removeBlob);
        EXPECT_EQ(list, c.own);
    }
    QStringList detail;
    lab.GetDetailFields(detail);
    EXPECT_EQ(detail, QStringList{"Article"});
    lab.Datasets().Items(0)->DetailFields().Clear();
    // Detail is not emptied between calls and still ends with one name, so GetDetailFields
    // replaces the list.
    lab.GetDetailFields(detail);
    EXPECT_EQ(detail, QStringList{"ITEM"}); // the detail dataset's own labels
}

TEST_F(Maps, DatasetListsAndGrid)
{
    // Matched on base name ignoring case, and the prefix before the dot is not compared.
    EXPECT_EQ(lab.GetDatasetIndex("Module.customers"), 0);
    EXPECT_EQ(lab.GetDatasetIndex("Orders"), -1);
    // Preset to 7, which shows the index is written on a hit and on a miss alike: 0 and then -1.
    int idx = 7;
    // The caption match ignores case, and the result is the base name of the item's dataset.
    EXPECT_EQ(lab.GetTableName("OUR CUSTOMERS", idx), "Customers");
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(lab.GetTableName("Nobody", idx), "");
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(lab.GetActiveDatasetCaption(), "Our customers");
    QStringList list;
    // Returns the active item's index and fills the list with the catalogue's captions.
    EXPECT_EQ(lab.GetDatasets(list), 0);
    EXPECT_EQ(list, QStringList{"Our customers"});

    // Not bound yet: the first item binds master and detail.
    TKXCustomLab fresh;
    fresh.SetDataMod(&module);
    fresh.SetDatasets(lab.Datasets());
    QStringList names;
    EXPECT_EQ(fresh.GetDatasets(names), 0);
    EXPECT_EQ(fresh.DataSet(), customers);
    EXPECT_EQ(fresh.Detail(), lines);

    // A fake grid that logs each call, so the call order and the column arguments can be compared.
    struct Grid : TKXDataGrid {
        std::vector<std::string> log;
        void BeginUpdate() override { log.push_back("begin"); }
        void EndUpdate() override { log.push_back("end"); }
        void ClearColumns() override { log.push_back("clear"); }
        void AddColumn(TKXField &F, const QString &Title, TAlignment A, bool AsDate) override
        {
            log.push_back(F.FieldName().toStdString() + ":" + Title.toStdString() +
                          (A == TAlignment::taCenter ? " centred" : "") + (AsDate ? " date" : ""));
        }
    } grid;
    lab.FillDBGrid(grid, 0);
    // By default the blob PHOTO is left out. Each column is centred, and BORN is flagged as a
    // date.
    EXPECT_EQ(grid.log, (std::vector<std::string>{"begin", "clear", "PRICE:Price centred", "BORN:Born centred date", "end"}));
    grid.log.clear();
    lab.SetGridNotDrawFields(true);
    lab.FillDBGrid(grid, 0);
    // Begin, clear, all three catalogue columns, and end.
    EXPECT_EQ(grid.log.size(), 6u); // the blob column too
    grid.log.clear();
    // An index of -1 clears the columns and adds none.
    lab.FillDBGrid(grid, -1);
    EXPECT_EQ(grid.log, (std::vector<std::string>{"begin", "clear", "end"}));
}

} // namespace
