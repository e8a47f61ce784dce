// The define-data window over a real database file, driven by clicks: after every command
// the tables in the file, their columns and the catalogue are what the tree shows; its
// refusals, its questions, a database held by another program, the field dialog's kinds, and
// the ribbon's "Define data" command reloading the label's tables.
#include "SqlitePeer.h"
#include "DialogEnds.h"
#include "EditorFixture.h"
#include "RibbonWindow.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "data/KXDataModule.h"
#include "data/KXSqlite.h"
#include "dialogs/KXEdName.h"
#include "dialogs/KXModal.h"
#include "settings/KXMessages.h"
#include "windows/datadef/KXAddData.h"
#include "windows/datadef/KXAddField.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>

using namespace kx;
using zt::DialogEnd;

namespace {

// Reaches the test's database file through zt::SqlitePeer, apart from the window's TDM, so the
// checks can read the file directly and hold a write lock that the window's commands must run
// into.
struct Peer : zt::SqlitePeer {
    explicit Peer(const QString &File) : SqlitePeer(File, QString()) {}
};

// The dialogs the window opens, answered in turn.
class Dialogs {
public:
    // The modal scope hands every dialog opened while this object lives to Next. FScope is
    // declared after FQueue, so the queue is built before any dialog can reach Next and is
    // destroyed after the scope.
    Dialogs() : FScope([this](QDialog &D) { return Next(D); }) {}
    // A handler still queued here means the window opened fewer dialogs than the test planned; the
    // count left over is reported as a failure.
    ~Dialogs() { EXPECT_TRUE(FQueue.empty()) << FQueue.size() << " dialogs were not opened"; }

    // The name prompt: Text typed, then OK (or Cancel when Text is null).
    void Name(const char *Text)
    {
        // Only the pointer is captured, so Text must outlive the dialog; callers pass string
        // literals or nullptr, and nullptr ends the prompt with Cancel.
        FQueue.push_back([Text](QDialog &D) {
            auto &dlg = dynamic_cast<designer::TFEdName &>(D);
            if (!Text)
                return zt::EndDialog(D, DialogEnd::CancelButton);
            // The whole proposed name is selected first so the typed keys replace it instead of
            // being appended to it.
            dlg.EdName->selectAll();
            QTest::keyClicks(dlg.EdName, QString::fromUtf8(Text));
            return zt::EndDialog(D, DialogEnd::OkButton);
        });
    }
    // The field dialog: a name, the Entry-th kind of its list and a size.
    void Field(const char *Text, int Entry, int Size = 50, QStringList *Kinds = nullptr)
    {
        // Everything is captured by value. Kinds, when given, receives every entry of the kind
        // list as this dialog offers it, before a choice is made.
        FQueue.push_back([=](QDialog &D) {
            auto &dlg = dynamic_cast<TFAddField &>(D);
            if (Kinds)
                for (int i = 0; i < dlg.CBoxFieldType->count(); ++i)
                    *Kinds << dlg.CBoxFieldType->itemText(i);
            dlg.EdFieldName->selectAll();
            QTest::keyClicks(dlg.EdFieldName, QString::fromUtf8(Text));
            // Entry indexes the list this dialog shows, so one index can mean different kinds: 3
            // is DECIMAL NUMBER in a linked table's list of five but NOTE in a main table's list
            // of eight.
            dlg.CBoxFieldType->setCurrentIndex(Entry);
            dlg.SESize->setValue(Size);
            return zt::EndDialog(D, DialogEnd::OkButton);
        });
    }
    // Queues any handler; the int it returns is taken as the dialog's result.
    void Any(std::function<int(QDialog &)> Handler) { FQueue.push_back(std::move(Handler)); }

private:
    // Answers dialogs in the order they were queued. An unplanned dialog fails the test and is
    // answered with Rejected.
    int Next(QDialog &D)
    {
        if (FQueue.empty()) {
            ADD_FAILURE() << "unexpected dialog " << D.objectName().toStdString();
            return QDialog::Rejected;
        }
        // The handler is moved out and popped before it runs, so a handler that queues further
        // dialogs from inside, as the ribbon test's does, pushes them onto a queue that no longer
        // holds itself.
        auto handler = std::move(FQueue.front());
        FQueue.pop_front();
        return handler(D);
    }
    std::deque<std::function<int(QDialog &)>> FQueue;
    designer::TKXModalScope FScope;
};

// Each test gets its own temporary directory with a fresh database file and a connected TDM. The
// scripted prompts are declared first, so they exist before the data module and are destroyed
// after it.
class DataDefinition : public ::testing::Test {
protected:
    DataDefinition()
    {
        zt::RequireWidgetApp();
        // Fatal assertions cannot be used in a constructor, so failures here are recorded and the
        // test body still runs.
        EXPECT_TRUE(dir.isValid());
        file = dir.filePath("zantor_data.db");
        dm = std::make_unique<TDM>(file);
        EXPECT_TRUE(dm->ConectaDatosSqlite()) << dm->LastError().toStdString();
    }

    std::unique_ptr<TFAddData> Open()
    {
        // The window is shown so that QTest clicks reach visible widgets; the caller owns it.
        auto form = std::make_unique<TFAddData>(*dm);
        form->show();
        return form;
    }

    static void Click(QAbstractButton *Button)
    {
        // A click on a disabled button does nothing, so the check reports it here rather than as a
        // wrong tree later.
        EXPECT_TRUE(Button->isEnabled()) << Button->objectName().toStdString();
        QTest::mouseClick(Button, Qt::LeftButton);
    }

    // Clicks the entry whose text is Text (the first, in tree order).
    static QTreeWidgetItem *Pick(TFAddData &Form, const QString &Text)
    {
        // MatchRecursive also finds fields and filters nested under tables; MatchExactly keeps "L"
        // from matching "LINES".
        const auto found = Form.TVData->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_FALSE(found.isEmpty()) << Text.toStdString();
        if (found.isEmpty())
            return nullptr;
        // The item is scrolled into view first, since visualItemRect of an item outside the
        // viewport is no point that can be clicked.
        Form.TVData->scrollToItem(found[0]);
        QTest::mouseClick(Form.TVData->viewport(), Qt::LeftButton, {},
                          Form.TVData->visualItemRect(found[0]).center());
        // Confirms the click really selected the item, so a missed click shows up at the Pick
        // itself.
        EXPECT_EQ(Form.TVData->currentItem(), found[0]);
        return found[0];
    }

    // The tree as indented lines: "table", "  field", "  = filter".
    static QStringList Tree(TFAddData &Form)
    {
        QStringList out;
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *Item, int Depth) {
            const TNodeData *d = TFAddData::NodeData(Item);
            // Level 4 nodes get the "= " mark. For example a filter "Big ones" at depth 1 becomes
            // "  = Big ones", and PRICE under LINES under its table becomes "    PRICE".
            out << QString(Depth * 2, ' ') + (d->Level == 4 ? "= " : "") + Item->text(0);
            for (int i = 0; i < Item->childCount(); ++i)
                walk(Item->child(i), Depth + 1);
        };
        for (int i = 0; i < Form.TVData->topLevelItemCount(); ++i)
            walk(Form.TVData->topLevelItem(i), 0);
        return out;
    }

    // The same picture built from the file: the catalogue's tables with their linked table
    // first, fields and filters in key order; checking on the way that each catalogue table
    // is in the file with exactly its catalogue's columns, and that the file has no other.
    QStringList FromFile()
    {
        Peer p(file);
        QStringList out, tables;
        auto fields = [&](const QString &Id, const QString &Name, const QString &First, int Depth) {
            // Every data table starts with ID_TABLE, and a linked table has ID_PARENT after it;
            // catalogue fields follow in ID_FIELD order.
            QStringList columns = {"ID_TABLE"};
            if (First == "linked")
                columns << "ID_PARENT";
            for (const QString &row :
                 p.Rows("SELECT NAME, USR_NAME FROM DEF_FIELDS WHERE ID_TABLE = " + Id + " ORDER BY ID_FIELD")) {
                // Rows joins the columns of a row with '|': the first part is the column name
                // expected in the file, and the rest is USR_NAME, the text the tree shows.
                columns << row.section('|', 0, 0);
                out << QString(Depth * 2, ' ') + row.section('|', 1);
            }
            // The file's real columns, in their order, must equal those built from the catalogue.
            EXPECT_EQ(p.Rows("SELECT name FROM pragma_table_info('" + Name + "')"), columns) << Name.toStdString();
            tables << Name;
        };
        // ID_PARENT = 0 selects the main tables; each one's linked tables are listed before its
        // own fields, as the tree places LINES before NAME.
        for (const QString &main : p.Rows("SELECT ID_TABLE, NAME, USR_NAME FROM DEF_TABLES WHERE ID_PARENT = 0"
                                          " ORDER BY ID_TABLE")) {
            const QString id = main.section('|', 0, 0);
            out << main.section('|', 2);
            for (const QString &linked :
                 p.Rows("SELECT ID_TABLE, NAME, USR_NAME FROM DEF_TABLES WHERE ID_PARENT = " + id)) {
                out << "  " + linked.section('|', 2);
                fields(linked.section('|', 0, 0), linked.section('|', 1, 1), "linked", 2);
            }
            fields(id, main.section('|', 1, 1), "main", 1);
            for (const QString &f : p.Rows("SELECT NOMBRE FROM DEF_FILTROS_CAB WHERE ID_TABLE = " + id +
                                           " ORDER BY ID_FILTRO"))
                out << "  = " + f;
        }
        // Sorted to match sqlite_master ordered by name. The escaped underscore is a literal
        // character rather than a LIKE wildcard, so only DEF_ catalogue tables and SQLite's own
        // tables are left out, and a data table missing from the catalogue makes the lists differ.
        tables.sort();
        EXPECT_EQ(p.Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'DEF\\_%' ESCAPE '\\'"
                         " AND name NOT LIKE 'sqlite%' ORDER BY name"),
                  tables);
        return out;
    }

    zt::TKXScriptedPrompts prompts;
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<TDM> dm;
};

} // namespace

// The steps run in order, each on the state the previous ones left. After each one, the window's
// tree, the file and a second window over the same data must all show the expected picture.
TEST_F(DataDefinition, TheTreeIsTheFileAfterEveryCommand)
{
    auto form = Open();
    EXPECT_EQ(Tree(*form), QStringList());
    EXPECT_FALSE(form->ButAddCamp->isEnabled());
    Dialogs dialogs;
    const struct {
        const char *what;
        std::function<void()> command;
        QStringList tree;
    } steps[] = {
        {"add table", [&] {
             // Names are stored in upper case, as "Clientes 2018" becomes CLIENTES 2018, while
             // filter names such as "Big ones" keep their case.
             dialogs.Name("Clientes 2018");
             Click(form->butAddTable);
         },
         {"CLIENTES 2018"}},
        {"add linked table", [&] {
             dialogs.Name("Lines");
             Click(form->butAddLinkTable);
         },
         {"CLIENTES 2018", "  LINES"}},
        {"add a text field to the main table (the linked table is selected)", [&] {
             Pick(*form, "CLIENTES 2018");
             dialogs.Field("Name", 0, 30);
             Click(form->ButAddCamp);
         },
         {"CLIENTES 2018", "  LINES", "  NAME"}},
        {"add an integer field", [&] {
             dialogs.Field("Qty", 1);
             Click(form->ButAddCamp);
         },
         {"CLIENTES 2018", "  LINES", "  NAME", "  QTY"}},
        {"add a decimal field to the linked table", [&] {
             Pick(*form, "LINES");
             dialogs.Field("Price", 3); // the fourth kind a linked table offers
             Click(form->ButAddCamp);
         },
         {"CLIENTES 2018", "  LINES", "    PRICE", "  NAME", "  QTY"}},
        {"add filter", [&] {
             Pick(*form, "CLIENTES 2018");
             dialogs.Name("Big ones");
             Click(form->ButAddFiltro);
         },
         {"CLIENTES 2018", "  LINES", "    PRICE", "  NAME", "  QTY", "  = Big ones"}},
        {"add a field with the filter selected: it goes to the filter's table, before the filter", [&] {
             Pick(*form, "Big ones");
             dialogs.Field("Stamp", 2);
             Click(form->ButAddCamp);
         },
         {"CLIENTES 2018", "  LINES", "    PRICE", "  NAME", "  QTY", "  STAMP", "  = Big ones"}},
        {"add a second table and its field", [&] {
             // No Pick is needed before the field is added: the expected tree shows that CODE
             // lands under the newly added table B.
             dialogs.Name("b");
             Click(form->butAddTable);
             dialogs.Field("Code", 0, 5);
             Click(form->ButAddCamp);
         },
         {"CLIENTES 2018", "  LINES", "    PRICE", "  NAME", "  QTY", "  STAMP", "  = Big ones", "B", "  CODE"}},
        {"delete field", [&] {
             Pick(*form, "NAME");
             // The confirmation question is answered before the click that raises it.
             prompts.AnswerMessage(idYes);
             Click(form->ButDeleteCamp);
         },
         {"CLIENTES 2018", "  LINES", "    PRICE", "  QTY", "  STAMP", "  = Big ones", "B", "  CODE"}},
        {"delete a linked table's field", [&] {
             Pick(*form, "PRICE");
             prompts.AnswerMessage(idYes);
             Click(form->ButDeleteCamp);
         },
         {"CLIENTES 2018", "  LINES", "  QTY", "  STAMP", "  = Big ones", "B", "  CODE"}},
        {"delete filter", [&] {
             Pick(*form, "Big ones");
             prompts.AnswerMessage(idYes);
             Click(form->ButDeleteFiltro);
         },
         {"CLIENTES 2018", "  LINES", "  QTY", "  STAMP", "B", "  CODE"}},
        {"delete linked table", [&] {
             Pick(*form, "LINES");
             prompts.AnswerMessage(idYes);
             Click(form->ButDelTable);
         },
         {"CLIENTES 2018", "  QTY", "  STAMP", "B", "  CODE"}},
        {"delete main table", [&] {
             Pick(*form, "CLIENTES 2018");
             prompts.AnswerMessage(idYes);
             Click(form->ButDelTable);
         },
         {"B", "  CODE"}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.command();
        EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
        EXPECT_EQ(Tree(*form), step.tree);
        EXPECT_EQ(FromFile(), step.tree);
        // The tree read again is the same.
        TFAddData again(*dm);
        EXPECT_EQ(Tree(again), step.tree);
    }
    EXPECT_TRUE(form->DataChanged());
    Peer p(file);
    // After every delete only B remains. Its text field was given size 5, and that size is stored
    // in DECIM, so the single field row reads "0|5".
    EXPECT_EQ(p.Rows("SELECT NAME, USR_NAME FROM DEF_TABLES"), QStringList({"B|B"}));
    EXPECT_EQ(p.Rows("SELECT TYPE, DECIM FROM DEF_FIELDS"), QStringList({"0|5"}));
}

TEST_F(DataDefinition, ButtonsFollowTheSelection)
{
    // The catalogue is built through TDM before the window opens, so the window starts from
    // existing data.
    const int32_t a = dm->CreateTableSqlite("A");
    dm->AddFieldSqlite(a, "F", 0, 10);
    dm->AddFilterSqlite(a, "Flt");
    const int32_t l = dm->CreateTableSqlite("L", a);
    dm->AddFieldSqlite(l, "G", 1, 0);
    // B is created only so the tree has a main table without a linked table; the id is unused.
    const int32_t b = dm->CreateTableSqlite("B");
    (void)b;
    auto form = Open();
    EXPECT_EQ(Tree(*form), QStringList({"A", "  L", "    G", "  F", "  = Flt", "B"}));
    // Buttons: add linked table, delete table, add field, delete field, add filter, edit
    // filter, delete filter.
    const struct {
        const char *entry;
        // One digit per button, in the order of the loop's list, with '1' meaning enabled. For
        // example, A reads "0110100": it can be deleted and can get fields and filters, but gets
        // no second linked table.
        const char *enabled;
    } cases[] = {
        {"A", "0110100"}, // has its linked table
        {"B", "1110100"}, {"L", "0110000"}, {"F", "0011000"}, {"G", "0011000"}, {"Flt", "0010011"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        Pick(*form, c.entry);
        QString got;
        for (QAbstractButton *bt : {form->butAddLinkTable, form->ButDelTable, form->ButAddCamp, form->ButDeleteCamp,
                                    form->ButAddFiltro, form->ButEdFiltro, form->ButDeleteFiltro})
            got += bt->isEnabled() ? '1' : '0';
        EXPECT_EQ(got, c.enabled);
        EXPECT_TRUE(form->butAddTable->isEnabled());
        EXPECT_TRUE(form->ButClose->isEnabled());
    }
    // Selecting entries alone does not mark the data as changed.
    EXPECT_FALSE(form->DataChanged());
}

// The name prompt as a person meets it: shown over the window, the keys typed wherever the
// keyboard focus is, then Return. The table is called what was typed, not the proposed name.
TEST_F(DataDefinition, TheNameTypedIntoTheShownPromptNamesTheTable)
{
    auto form = Open();
    Dialogs dialogs;
    for (const char *typed : {"Products", "Lines"})
        dialogs.Any([typed](QDialog &D) {
            D.show();
            // Activation is requested and waited for so that focusWidget reports the prompt's
            // focused widget and not the window underneath.
            QApplication::setActiveWindow(&D);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&D));
            QWidget *focus = QApplication::focusWidget();
            EXPECT_NE(focus, nullptr);
            if (!focus)
                return int(QDialog::Rejected);
            QTest::keyClicks(focus, QString::fromLatin1(typed));
            QTest::keyClick(focus, Qt::Key_Return);
            EXPECT_FALSE(D.isVisible()) << "Return did not end the prompt";
            // The prompt's own result after Return is passed on, so the window sees whatever the
            // dialog decided.
            return D.result();
        });
    Click(form->butAddTable);
    // PRODUCTS is selected so that the linked table is created under it.
    Pick(*form, "PRODUCTS");
    Click(form->butAddLinkTable);
    EXPECT_EQ(prompts.Errors(), QStringList());
    EXPECT_EQ(Tree(*form), (QStringList{"PRODUCTS", "  LINES"}));
    EXPECT_EQ(FromFile(), Tree(*form));
}

TEST_F(DataDefinition, RefusalsSayWhyAndChangeNothing)
{
    auto form = Open();
    Dialogs dialogs;
    dialogs.Name("Stock");
    Click(form->butAddTable);
    dialogs.Field("Price", 4);
    Click(form->ButAddCamp);
    dialogs.Name("Cheap");
    Pick(*form, "STOCK");
    Click(form->ButAddFiltro);
    const QStringList tree = Tree(*form);
    // The setup's prompts are cleared so that each case's list holds only its own errors.
    prompts.ClearCalls();

    const struct {
        const char *what;
        std::function<void()> command;
        QStringList errors;
    } cases[] = {
        {"the same table name while the window is open", [&] {
             dialogs.Name("stock");
             Click(form->butAddTable);
         },
         {"stock: TABLE NAME ALREADY EXISTS", "ERROR CREATING NEW TABLE"}},
        {"a name that cleans to the same", [&] {
             dialogs.Name("S-T-O-C-K");
             Click(form->butAddTable);
         },
         {"ERROR CREATING NEW TABLE\nA table named 'STOCK' exists already"}},
        {"a name with nothing left", [&] {
             dialogs.Name("--");
             Click(form->butAddTable);
         },
         {"ERROR CREATING NEW TABLE\nThe table name '--' cannot be used: the name is empty"}},
        {"a field name in another case", [&] {
             Pick(*form, "STOCK");
             dialogs.Field("price", 0);
             Click(form->ButAddCamp);
         },
         {"FIELD NAME ALREADY EXISTS"}},
        {"a filter name twice", [&] {
             Pick(*form, "STOCK");
             dialogs.Name("CHEAP");
             Click(form->ButAddFiltro);
         },
         {"FILTER ALREADY EXISTS", "ERROR ADDING NEW FILTER"}},
        {"cancelled name", [&] {
             dialogs.Name(nullptr);
             Click(form->butAddTable);
         },
         {}},
        {"a question answered No", [&] {
             Pick(*form, "PRICE");
             prompts.AnswerMessage(idNo);
             Click(form->ButDeleteCamp);
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The file is read fresh for each case; a refusal must leave both the file and the tree
        // exactly as they were.
        const QStringList before = FromFile();
        c.command();
        EXPECT_EQ(prompts.Errors(), c.errors);
        EXPECT_EQ(FromFile(), before);
        EXPECT_EQ(Tree(*form), tree);
        prompts.ClearCalls();
    }
}

TEST_F(DataDefinition, DeletingAFieldNamesTheFiltersThatLoseAConditionAndDropsThem)
{
    const int32_t t = dm->CreateTableSqlite("Stock");
    const int32_t qty = dm->AddFieldSqlite(t, "Qty", 1, 0);
    const int32_t name = dm->AddFieldSqlite(t, "Name", 0, 10);
    const int32_t both = dm->AddFilterSqlite(t, "Both");
    const int32_t big = dm->AddFilterSqlite(t, "Big");
    TDM::TKXFilterLine q, n;
    // Both filters use the Qty condition, while "Both" also has one on Name.
    q.New = n.New = true;
    q.IdField = qty, q.Operador = 1, q.Valor = "5";
    n.IdField = name, n.Valor = "x";
    dm->WriteFilterLines(both, {q, n});
    dm->WriteFilterLines(big, {q});
    auto form = Open();
    Pick(*form, "QTY");
    prompts.AnswerMessage(idYes);
    Click(form->ButDeleteCamp);
    // Only one message appears: the question, which names every filter that loses a condition, in
    // the order the filters were created.
    ASSERT_EQ(prompts.Count(zt::TPromptKind::Message), 1);
    EXPECT_EQ(prompts.Calls()[0].Text, "Delete field: QTY\nIts conditions are removed from the filters: Both, Big");
    // "Both" keeps its other condition; "Big" is left with none.
    EXPECT_EQ(dm->GetTxtFilter(both), " ([NAME] = 'x' )");
    EXPECT_EQ(dm->GetTxtFilter(big), "");
    // The selection moves to the table's first field.
    EXPECT_EQ(form->TVData->currentItem()->text(0), "NAME");
}

TEST_F(DataDefinition, AnotherProgramWritingMakesACommandFailWhole)
{
    const int32_t t = dm->CreateTableSqlite("Stock");
    dm->AddFieldSqlite(t, "Qty", 1, 0);
    dm->AddFilterSqlite(t, "Any");
    auto form = Open();
    const QStringList tree = Tree(*form);
    const QStringList before = FromFile();
    Peer p(file);
    // The peer's BEGIN IMMEDIATE holds the file's write lock until the ROLLBACK, so every delete
    // below must fail.
    p.Exec("BEGIN IMMEDIATE");
    const struct {
        const char *entry;
        QAbstractButton *button;
        const char *message;
    } cases[] = {
        {"STOCK", form->ButDelTable, "Error deleting table:  STOCK\n"},
        {"QTY", form->ButDeleteCamp, "Error deleting field: QTY\n"},
        {"Any", form->ButDeleteFiltro, "ERROR DELETING FILTER:  Any\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        prompts.ClearCalls();
        Pick(*form, c.entry);
        prompts.AnswerMessage(idYes);
        Click(c.button);
        // Each command raises exactly the question and one error. The tree must stay unchanged,
        // and after the rollback the file must equal its earlier state, so no part of a command is
        // written.
        prompts.ExpectMessages(2); // the question and one error
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].startsWith(c.message)) << prompts.Errors()[0].toStdString();
        EXPECT_TRUE(prompts.Errors()[0].contains("locked")) << prompts.Errors()[0].toStdString();
        EXPECT_EQ(Tree(*form), tree);
    }
    p.Exec("ROLLBACK");
    EXPECT_EQ(FromFile(), before);
    EXPECT_FALSE(form->DataChanged());
}

TEST_F(DataDefinition, TheFieldDialogOffersTheKindsOfItsTable)
{
    TFAddField main;
    // With Iniciar(1) the dialog offers the eight main-table kinds, and the size box is enabled
    // for TEXT but disabled for DECIMAL NUMBER.
    main.Iniciar(1);
    QStringList kinds;
    for (int i = 0; i < main.CBoxFieldType->count(); ++i)
        kinds << main.CBoxFieldType->itemText(i);
    EXPECT_EQ(kinds, QStringList({"TEXT", "INTEGER NUMBER", "DATE - TIME", "NOTE", "DECIMAL NUMBER", "IMAGE",
                                  "CURRENCY", "YES/NO"}));
    EXPECT_TRUE(main.SESize->isEnabled());
    EXPECT_EQ(main.SESize->minimum(), 1);
    EXPECT_EQ(main.SESize->maximum(), 255);
    main.CBoxFieldType->setCurrentIndex(4);
    EXPECT_FALSE(main.SESize->isEnabled());
    main.CBoxFieldType->setCurrentIndex(0);
    EXPECT_TRUE(main.SESize->isEnabled());
    EXPECT_EQ(main.EdFieldName->text(), "NEW FIELD");

    // A linked table's kinds, each stored as its own kind with its column type.
    const int32_t m = dm->CreateTableSqlite("M");
    dm->CreateTableSqlite("L", m);
    auto form = Open();
    Dialogs dialogs;
    QStringList linkedKinds;
    const char *names[] = {"T", "I", "D", "R", "C"};
    for (int entry = 0; entry < 5; ++entry) {
        Pick(*form, "L");
        // The kind list is collected only from the first dialog; every field goes to L, and each
        // entry is used once.
        dialogs.Field(names[entry], entry, 12, entry == 0 ? &linkedKinds : nullptr);
        Click(form->ButAddCamp);
    }
    EXPECT_EQ(linkedKinds, QStringList({"TEXT", "INTEGER NUMBER", "DATE - TIME", "DECIMAL NUMBER", "CURRENCY"}));
    Peer p(file);
    // The stored TYPE is not the list index: DECIMAL NUMBER, entry 3, is stored as 4, and
    // CURRENCY, entry 4, as 6. DECIM keeps the size 12 only for the text and decimal fields.
    EXPECT_EQ(p.Rows("SELECT NAME, TYPE, DECIM FROM DEF_FIELDS ORDER BY ID_FIELD"),
              QStringList({"T|0|12", "I|1|0", "D|2|0", "R|4|12", "C|6|0"}));
    // In the file the text field becomes VARCHAR(12), the integer becomes INTEGER, and date,
    // decimal and currency all become REAL.
    EXPECT_EQ(p.Rows("SELECT name, type FROM pragma_table_info('L')"),
              QStringList({"ID_TABLE|INTEGER", "ID_PARENT|INTEGER", "T|VARCHAR(12)", "I|INTEGER", "D|REAL",
                           "R|REAL", "C|REAL"}));
}

TEST_F(DataDefinition, TheRibbonCommandReloadsTheLabelsTables)
{
    zt::RibbonWindow w(dm.get());
    // The label is bound to the data module before the command runs, and it starts with no
    // datasets.
    ASSERT_TRUE(dm->OpenData(*w.Lab));
    EXPECT_TRUE(w.A("DataDef")->isEnabled());
    EXPECT_FALSE(w.A("DataDef")->toolTip().contains("not available"));
    EXPECT_EQ(w.Lab->Datasets().Count(), 0);
    Dialogs dialogs;
    // The handler drives the define-data window while it is modal, queuing its name and field
    // dialogs behind itself, and then closes it with the close box.
    dialogs.Any([&](QDialog &D) {
        auto &form = dynamic_cast<TFAddData &>(D);
        dialogs.Name("Parts");
        Click(form.butAddTable);
        dialogs.Field("Code", 0, 8);
        Click(form.ButAddCamp);
        return zt::EndDialog(D, DialogEnd::CloseBox);
    });
    w.A("DataDef")->trigger();
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
    // The new table is a dataset of the label, open.
    ASSERT_EQ(w.Lab->Datasets().Count(), 1);
    EXPECT_EQ(w.Lab->Datasets().Items(0)->Name(), "PARTS");
    ASSERT_EQ(dm->Tables().size(), 1u);
    EXPECT_TRUE(dm->Tables()[0]->Active());

    // Nothing changed: the catalogue is not loaded again, the tables open again.
    TKXDataTable *before = dm->Tables()[0];
    // This check runs inside the handler because the table is closed only while the window is
    // open.
    dialogs.Any([&](QDialog &D) {
        EXPECT_FALSE(dm->Tables()[0]->Active()); // closed while the window is open
        return zt::EndDialog(D, DialogEnd::CloseBox);
    });
    w.A("DataDef")->trigger();
    ASSERT_EQ(dm->Tables().size(), 1u);
    // The same table object after a run with no changes shows that the catalogue was not loaded
    // again.
    EXPECT_EQ(dm->Tables()[0], before);
    EXPECT_TRUE(before->Active());
}
