// The print commands without a printer run: the printer entries found by name, copies, no
// printer at all, and the saved filter on a real SQLite file - chosen, applied for one run,
// refused when it belongs to another table, is gone or does not build, dropped when the
// label changes. Printing through the queue is in test_print_commands_cups.cpp.
#include "RibbonWindow.h"
#include "ScriptedPrompts.h"
#include "StockDatabase.h"

#include "component/KXLab.h"
#include "data/KXSqlite.h"
#include "preview/KXPreviewWindow.h"
#include "ribbon/KXRibbon.h"
#include "settings/KXOpcions.h"

#include <QActionGroup>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kx;

namespace {

// Walks the dataset from First to Eof and collects each row's NAME, so the list follows the
// dataset's current order and filter. An empty dataset gives an empty list. The cursor is left at
// Eof.
QStringList NamesOf(TKXDataSet &Ds)
{
    QStringList out;
    for (Ds.First(); !Ds.Eof(); Ds.Next())
        out << Ds.FieldByName("NAME").AsString();
    return out;
}

// Opcions() is global, so each test starts from default options and leaves defaults behind.
// Without this, a printer name, index or copies count set by one test would reach the next.
class PrintCommands : public ::testing::Test {
protected:
    void SetUp() override { Opcions() = TOpcions(); }
    void TearDown() override { Opcions() = TOpcions(); }
};

TEST_F(PrintCommands, PrinterEntriesAreFoundByName)
{
    const QStringList queues = {"Office", "Labels", "Pdf"};
    // Each case stores a printer name and index, then gives the entry that must end up checked and
    // bold: 0, 1 or 2 within the three queues, or -1 for none.
    const struct {
        const char *what;
        QString storedName;
        int storedIndex;
        int chosen; // -1: none
    } cases[] = {
        {"by name, in other letter case", "labels", 0, 1},
        {"the name wins over the index", "Pdf", 0, 2},
        {"a name that is gone chooses none", "Gone", 1, -1},
        {"no name: the index", "", 2, 2},
        {"no name, an index outside the list", "", 7, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The loop shares the global options, so they are reset here. Otherwise a name written
        // back by the previous case would decide this one.
        Opcions() = TOpcions();
        Opcions().PrinterName = c.storedName;
        Opcions().PrinterIndex = c.storedIndex;
        // A new window for each case, so that Start builds the printer entries from this case's
        // stored name and index.
        zt::RibbonWindow w(nullptr, false);
        // The lambda replaces the printer lookup, so the menu holds exactly these three names
        // whatever queues the machine has.
        w.Commands->PrinterNames = [&] { return queues; };
        w.Commands->Start();
        const std::vector<QAction *> entries = w.Commands->PrinterActions();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(w.Ribbon->PrinterMenu()->actions().size(), 3);
        int checked = 0, bold = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i]->text(), queues[int(i)]);
            checked += entries[i]->isChecked();
            bold += entries[i]->font().bold();
            // Checked and bold must agree on the same single entry. For example, in the case
            // "labels" with index 0, chosen is 1, so only "Labels" is checked and bold.
            EXPECT_EQ(entries[i]->isChecked(), int(i) == c.chosen);
            EXPECT_EQ(entries[i]->font().bold(), int(i) == c.chosen);
        }
        EXPECT_LE(checked, 1);
        EXPECT_EQ(w.Ribbon->PrinterBox()->text(), c.chosen >= 0 ? queues[c.chosen] : QString());
        // Only a found entry rewrites the stored name, in the queue's own spelling: "labels"
        // becomes "Labels". When nothing is chosen, the stored name is not asserted.
        if (c.chosen >= 0) {
            EXPECT_EQ(Opcions().PrinterName, queues[c.chosen]);
        }
    }
}

TEST_F(PrintCommands, ChoosingAnEntryMarksOnlyThatOne)
{
    Opcions().PrinterName = "Office";
    zt::RibbonWindow w(nullptr, false);
    w.Commands->PrinterNames = [] { return QStringList{"Office", "Labels", "Pdf"}; };
    w.Commands->Start();
    const auto entries = w.Commands->PrinterActions();
    // Triggering entry 2 stores both its index 2 and its name "Pdf".
    entries[2]->trigger();
    EXPECT_EQ(Opcions().PrinterIndex, 2);
    EXPECT_EQ(Opcions().PrinterName, "Pdf");
    EXPECT_EQ(w.Ribbon->PrinterBox()->text(), "Pdf");
    // Switching to entry 1 and then counting over all entries shows that "Pdf" lost both its check
    // and its bold font.
    entries[1]->trigger();
    int bold = 0, checked = 0;
    for (QAction *a : entries) {
        bold += a->font().bold();
        checked += a->isChecked();
    }
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(entries[1]->font().bold());
    // The chosen entry again changes nothing and stays chosen.
    entries[1]->trigger();
    EXPECT_TRUE(entries[1]->isChecked());
    EXPECT_EQ(Opcions().PrinterName, "Labels");

    // The copies box writes to the options as soon as its value changes. 20000 comes back as
    // 10000, the highest value the test expects to be accepted.
    w.Ribbon->CopiesBox()->setValue(12);
    EXPECT_EQ(Opcions().Copies, 12);
    w.Ribbon->CopiesBox()->setValue(20000);
    EXPECT_EQ(Opcions().Copies, 10000);
}

// The printer box's list as a person types into it: the letters highlight a queue by its
// name, Return chooses it and closes the list; Return with nothing highlighted only closes it.
TEST_F(PrintCommands, TypingAQueueNameAndReturnChoosesItAndClosesTheList)
{
    zt::RibbonWindow w(nullptr, false);
    w.Commands->PrinterNames = [] { return QStringList{"Office", "Labels", "Lab B", "Pdf"}; };
    w.Commands->Start();
    w.Window->show();
    w.Ribbon->Pages()->setCurrentWidget(w.Ribbon->Page("RPrint"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.Window.get()));
    QMenu *list = w.Ribbon->PrinterMenu();
    auto openAndType = [&](const QString &Keys) {
        bool typed = false, closed = false;
        // mouseClick on the box does not return until the menu closes, so the keys are sent from a
        // zero-delay timer that fires inside the menu's own event loop.
        QTimer::singleShot(0, list, [&] {
            typed = list->isVisible();
            QTest::keyClicks(list, Keys);
            QTest::keyClick(list, Qt::Key_Return);
            closed = !list->isVisible();
            list->close(); // so that a list left open fails the test instead of waiting
        });
        QTest::mouseClick(w.Ribbon->PrinterBox(), Qt::LeftButton); // runs the list until it closes
        EXPECT_TRUE(typed) << "the list was open";
        EXPECT_TRUE(closed) << Keys.toStdString();
        EXPECT_FALSE(list->isVisible());
    };
    // The trailing space in "lab " makes the match "Lab B" and not "Labels", which has no space
    // after "Lab".
    openAndType("lab ");
    EXPECT_EQ(Opcions().PrinterName, "Lab B");
    EXPECT_EQ(w.Ribbon->PrinterBox()->text(), "Lab B");
    // The capitals in "OF" still find "Office", so matching ignores letter case.
    openAndType("OF");
    EXPECT_EQ(Opcions().PrinterName, "Office");
    // Empty keys and "zz" highlight no entry. Return then only closes the list, and the printer
    // stays "Office".
    openAndType("");
    openAndType("zz");
    EXPECT_EQ(Opcions().PrinterName, "Office");
}

TEST_F(PrintCommands, NoPrinterAtAllIsAMessage)
{
    zt::StockDatabase db;
    zt::RibbonWindow w(db.Dm.get(), false);
    // An empty list means no printer entries at all. The label is still bound to STOCK below, so
    // Print gets as far as its printer check.
    w.Commands->PrinterNames = [] { return QStringList(); };
    ASSERT_TRUE(db.Dm->OpenData(*w.Lab));
    w.Lab->SetLinkData(true);
    ASSERT_TRUE(w.Lab->FindDataset("STOCK", false, false));
    w.Commands->Start();
    EXPECT_TRUE(w.Commands->PrinterActions().empty());
    EXPECT_TRUE(w.Ribbon->PrinterBox()->text().isEmpty());
    // A filter is chosen first. The checks after the error then show that Print stopped before any
    // filter reached the dataset.
    w.Commands->SelectFilter(db.Filter(db.Stock, "Sold", {{"SOLD", 0, 0, "1"}}));
    {
        zt::TKXScriptedPrompts prompts;
        w.A("Print")->trigger();
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].startsWith("No printer is installed"));
        EXPECT_FALSE(w.Lab->DataSet()->Filtered());
        EXPECT_TRUE(w.Lab->DataSet()->Filter().isEmpty());
    }
    // The preview needs none: it shows the filtered run on the label's own paper.
    w.Lab->Printer().SelectPdfFile({}); // the label's port has no printer either
    int shown = 0;
    int32_t pages = 0;
    bool filtered = false;
    // The callback reads pages and the filter flag at the moment the preview is shown, which is
    // while the run's filter is applied.
    w.Lab->OnShowPreview = [&](designer::TKxPrw &) {
        ++shown;
        pages = w.Lab->TotalPages();
        filtered = w.Lab->DataSet()->Filtered();
    };
    zt::TKXScriptedPrompts prompts;
    w.A("Preview")->trigger();
    prompts.ExpectMessages(0);
    EXPECT_EQ(shown, 1);
    EXPECT_GE(pages, 1);
    EXPECT_TRUE(filtered) << "the saved filter holds for the preview's run";
    // Once the preview has been shown, the filter is taken off the dataset again.
    EXPECT_FALSE(w.Lab->DataSet()->Filtered());
}

class SavedFilter : public PrintCommands {
protected:
    void SetUp() override
    {
        PrintCommands::SetUp();
        w = std::make_unique<zt::RibbonWindow>(db.Dm.get(), false);
        // A printer by name, so the commands go as far as the filter; no queue is called so.
        w->Commands->PrinterNames = [] { return QStringList{"Nowhere"}; };
        ASSERT_TRUE(db.Dm->OpenData(*w->Lab));
        w->Lab->SetLinkData(true);
        ASSERT_TRUE(w->Lab->FindDataset("STOCK", false, false));
        w->Commands->Start();
        ds = w->Lab->DataSet();
        ASSERT_NE(ds, nullptr);
    }
    // Checks the flag, the filter text and that every row comes back in StockDatabase::Names
    // order. Checking the flag alone would miss a filter string left behind.
    void ExpectUnfiltered()
    {
        EXPECT_FALSE(ds->Filtered());
        EXPECT_TRUE(ds->Filter().isEmpty());
        EXPECT_EQ(NamesOf(*ds), zt::StockDatabase::Names);
    }

    // Members are destroyed in reverse order, so the window w goes before the database db it was
    // built on.
    zt::StockDatabase db;
    std::unique_ptr<zt::RibbonWindow> w;
    TKXDataSet *ds = nullptr;
};

TEST_F(SavedFilter, ChosenThroughTheChooserAndAppliedForOneRun)
{
    const int32_t id = db.Filter(db.Stock, "Sold, over five", {{"QTY", 0, 1, "5"}, {"SOLD", 0, 0, "1"}});
    int32_t offeredTable = -1, offeredFilter = -1;
    // Stands in for the filter dialog. It receives the label's table and the current filter id, 0
    // when none is chosen, writes the choice into Filter and returns true for OK.
    w->Commands->FilterChooser = [&](int32_t Table, int32_t &Filter) {
        offeredTable = Table;
        offeredFilter = Filter;
        Filter = id;
        return true;
    };
    // LastLab is set beforehand, so the 0 after choosing shows that a new filter clears the range.
    w->Lab->PrintInfo()->SetLastLab(3);
    w->A("SelFiltro")->trigger();
    EXPECT_EQ(offeredTable, db.Stock);
    EXPECT_EQ(offeredFilter, 0);
    EXPECT_EQ(w->Commands->FCurFilter, id);
    EXPECT_EQ(w->Commands->FCurFilterName, "Sold, over five");
    EXPECT_EQ(w->Lab->PrintInfo()->LastLab(), 0); // to the end of the data

    // true applies the saved filter for a run and false removes it. Between the two, NamesOf sees
    // only the matching rows.
    w->Commands->ApplyCurrentFilter(true);
    EXPECT_TRUE(ds->Filtered());
    EXPECT_EQ(NamesOf(*ds), (QStringList{"Cherry", "Damson"}));
    w->Commands->ApplyCurrentFilter(false);
    ExpectUnfiltered();

    // The chooser cancelled, or the same filter again: nothing changes.
    w->Lab->PrintInfo()->SetLastLab(2);
    // A cancelled chooser writes 999 and returns false. The written id is ignored and the earlier
    // filter stays.
    w->Commands->FilterChooser = [](int32_t, int32_t &Filter) {
        Filter = 999;
        return false;
    };
    w->A("SelFiltro")->trigger();
    EXPECT_EQ(w->Commands->FCurFilter, id);
    // Returning true without touching Filter hands back the same id. LastLab staying 2 shows that
    // choosing the same filter again does not reset the range.
    w->Commands->FilterChooser = [](int32_t, int32_t &) { return true; };
    w->A("SelFiltro")->trigger();
    EXPECT_EQ(w->Lab->PrintInfo()->LastLab(), 2);

    // Another label on the editor: no filter.
    w->Commands->LabelReplaced();
    // Replacing the label forgets the filter and its name, falling back to the "Not filtered"
    // text.
    EXPECT_EQ(w->Commands->FCurFilter, 0);
    EXPECT_EQ(w->Commands->FCurFilterName, "Not filtered");
}

TEST_F(SavedFilter, RefusedFiltersPrintNothingAndLeaveTheDataUnfiltered)
{
    const struct {
        const char *what;
        std::function<int32_t()> make;
        const char *message;
        // Each case builds a filter id with make and expects one error containing message. dropped
        // says whether the window forgets the filter after that error or keeps it for later runs.
        bool dropped; // the window forgets the filter
    } cases[] = {
        {"of another table", [&] { return db.Filter(db.Other, "Codes", {{"CODE", 0, 0, "A"}}); },
         "belongs to another table", true},
        {"that does not build", [&] { return db.Filter(db.Stock, "Pictures", {{"PHOTO", 0, 0, "x"}}); },
         "cannot be applied", false},
        {"that is gone",
         [&] {
             const int32_t id = db.Filter(db.Stock, "Soon gone", {{"QTY", 0, 1, "5"}});
             // Deleting the header row directly in SQLite leaves the id pointing at nothing, as if
             // the filter had been removed elsewhere.
             TKXStatement(db.Dm->Handle(), "DELETE FROM DEF_FILTROS_CAB WHERE ID_FILTRO = ?").Bind(1, id).Exec();
             return id;
         },
         "no longer exists", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the filter left by the previous case, whether it was kept or dropped.
        w->Commands->ResetFilter();
        const int32_t id = c.make();
        w->Commands->FCurFilter = id; // chosen while it was still fine
        w->Commands->FCurFilterName = "chosen";
        // Both commands must refuse with one error each and leave the table whole. A filter that
        // is kept refuses again on the second command.
        for (const char *action : {"Print", "Preview"}) {
            zt::TKXScriptedPrompts prompts;
            w->A(action)->trigger();
            // Exactly one error per command; a second message would mean the refusal was reported
            // twice or something else failed.
            ASSERT_EQ(prompts.Errors().size(), 1) << action;
            EXPECT_TRUE(prompts.Errors()[0].contains(c.message)) << prompts.Errors()[0].toStdString();
            ExpectUnfiltered();
            if (c.dropped) {
                EXPECT_EQ(w->Commands->FCurFilter, 0);
                EXPECT_EQ(w->Commands->FCurFilterName, "Not filtered");
                break; // gone: the second command simply prints everything
            }
            EXPECT_EQ(w->Commands->FCurFilter, id);
        }
    }
}

TEST_F(SavedFilter, AFilterOfAnotherTableIsDroppedWhenTheLabelIsBoundElsewhere)
{
    const int32_t id = db.Filter(db.Stock, "Sold", {{"SOLD", 0, 0, "1"}});
    w->Commands->SelectFilter(id);
    // The first status bar update keeps the filter, since the label is still bound to STOCK.
    w->Commands->UpdateStatusBar();
    EXPECT_EQ(w->Commands->FCurFilter, id); // still STOCK
    ASSERT_TRUE(w->Lab->FindDataset("OTHER", false, false));
    w->Commands->UpdateStatusBar(); // as after the label's data page
    // After the label is bound to OTHER, the same update finds that the filter belongs to another
    // table and drops it.
    EXPECT_EQ(w->Commands->FCurFilter, 0);
    EXPECT_EQ(w->Commands->FCurFilterName, "Not filtered");
}

} // namespace
