// Printing from the ribbon through the cups-pdf test queue: a label bound to a five-record
// SQLite table with a saved two-condition filter prints exactly the matching records, the
// table is unfiltered afterwards (also after a failing run), the preview sees the same
// records, and the printer dialog's choice and copies reach the ribbon.
#include "CupsPdf.h"
#include "DialogEnds.h"
#include "RibbonWindow.h"
#include "ScriptedPrompts.h"
#include "StockDatabase.h"
#include "SymbolDecode.h"

#include "dialogs/KXModal.h"
#include "dialogs/KXSelPrinter.h"
#include "controls/KXSpinEditFloat.h"
#include "elements/KXBarCode.h"
#include "elements/KXText.h"
#include "platform/KXPrinterPort.h"
#include "settings/KXOpcions.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>


using namespace kx;

namespace {

zt::GreyImage Band(const zt::GreyImage &Page, int Y, int H)
{
    zt::GreyImage out;
    out.width = Page.width;
    out.height = H;
    out.pixels.assign(size_t(out.width) * size_t(H), 255);
    for (int y = 0; y < H && Y + y < Page.height; ++y)
        std::copy_n(Page.pixels.begin() + ptrdiff_t(Y + y) * Page.width, Page.width,
                    out.pixels.begin() + ptrdiff_t(y) * out.width);
    return out;
}

class RibbonPrintCups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(zt::CupsQueue.isEmpty()) << "the test queue's set-up has not run";
        Opcions() = TOpcions();
        Opcions().PrinterName = zt::CupsQueue;
        w = std::make_unique<zt::RibbonWindow>(db.Dm.get(), false);
        ASSERT_TRUE(db.Dm->OpenData(*w->Lab));
        w->Lab->SetLinkData(true);
        ASSERT_TRUE(w->Lab->FindDataset("STOCK", false, false));
        // One column of 80 x 40 mm labels, 10 mm in from the sheet's corner.
        TKXMeasure &m = *w->Lab->Measure();
        m.SetLabelName("Stock");
        m.SetLabelSizeMM(80, 40);
        m.SetNuVer(1);
        m.SetNuHor(5);
        m.SetMarLeft(10);
        m.SetMarTop(10);
        m.SetDiHor(0);
        m.SetDiVer(0);
        auto *name = w->Lab->NewElement<TKXText>();
        name->SetP1(500, 500);
        name->SetData(true);
        name->SetFieldName("NAME");
        auto *bar = w->Lab->NewElement<TKXBarCode>();
        bar->SetP1(500, 1500);
        bar->SetCodeType(TKXBar::CODE128B);
        bar->SetBarWidth(0.4f);
        bar->SetData(true);
        bar->SetFieldName("NAME");
        bar->SetShowNumber(false); // the text element is the label's only text
        w->Commands->Start();
        ds = w->Lab->DataSet();
        ASSERT_NE(ds, nullptr);
        folder = zt::CupsOutputFolder();
        QDir().mkpath(folder);
    }
    void TearDown() override { Opcions() = TOpcions(); }

    // The records of the dataset as it stands.
    QStringList Names()
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName("NAME").AsString();
        return out;
    }

    // The barcodes of the first five label places of page 1 of Pdf, "-" where none reads.
    QStringList ReadLabels(const QString &Pdf)
    {
        const zt::GreyImage page = zt::RenderPdfPage(Pdf, 1, dir.filePath("page"));
        EXPECT_GT(page.height, 0);
        QStringList read;
        zt::DecodeOptions opt;
        opt.formats = "Code128";
        opt.pure = false;
        for (int i = 0; i < 5; ++i) {
            const zt::Decoded d = zt::Decode(Band(page, 100 + i * 400, 400), opt);
            read << (d.ok ? QString::fromStdString(d.text) : QStringLiteral("-"));
        }
        return read;
    }

    zt::StockDatabase db;
    QTemporaryDir dir;
    std::unique_ptr<zt::RibbonWindow> w;
    TKXDataSet *ds = nullptr;
    QString folder;
};

TEST_F(RibbonPrintCups, ASavedFilterPrintsExactlyItsRecords)
{
    // The queue is the chosen printer, found by its name.
    EXPECT_EQ(w->Ribbon->PrinterBox()->text(), zt::CupsQueue);
    // Over five and sold: Cherry (7) and Damson (20); Banana (12) and Elder (9) are unsold.
    const int32_t id = db.Filter(db.Stock, "Sold over five", {{"QTY", 0, 1, "5"}, {"SOLD", 0, 0, "1"}});
    w->Commands->FilterChooser = [id](int32_t, int32_t &Filter) {
        Filter = id;
        return true;
    };
    w->A("SelFiltro")->trigger();
    ASSERT_EQ(w->Commands->FCurFilter, id);

    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    {
        zt::TKXScriptedPrompts prompts; // no question, no error
        w->A("Print")->trigger();
        EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join("\n").toStdString();
    }
    // The table is whole again as soon as the run is over.
    EXPECT_FALSE(ds->Filtered());
    EXPECT_TRUE(ds->Filter().isEmpty());
    EXPECT_EQ(Names(), zt::StockDatabase::Names);

    QString why;
    const QString pdf = zt::WaitForPdf(folder, since, 90000, &why);
    ASSERT_FALSE(pdf.isEmpty()) << why.toStdString();
    EXPECT_EQ(ReadLabels(pdf), (QStringList{"Cherry", "Damson", "-", "-", "-"}));
    // The queue's PostScript path re-encodes the fonts, so pdftotext gives one stand-in
    // glyph per letter (the first of a run may be lost): two labels give two lines,
    // "Cherry" with its double r.
    const QString text = zt::RunTool("pdftotext", {pdf, "-"});
    QStringList lines;
    for (const QString &l : text.split('\n'))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    ASSERT_EQ(lines.size(), 2) << text.toStdString();
    EXPECT_GE(lines[0].size(), 5);
    EXPECT_LE(lines[0].size(), 6);
    EXPECT_TRUE(lines[0].right(3).at(0) == lines[0].right(3).at(1)) << lines[0].toStdString(); // the "rr"
    if (!HasFailure())
        QFile::remove(pdf);
}

TEST_F(RibbonPrintCups, AFailingRunLeavesTheTableUnfiltered)
{
    const int32_t id = db.Filter(db.Stock, "Sold", {{"SOLD", 0, 0, "1"}});
    w->Commands->SelectFilter(id);
    // A text fed by a counter that cannot count: the run stops when it prepares the
    // counters, after the filter was applied.
    TKXCounter *counter = w->Lab->NewCounter();
    counter->Name = "Box";
    counter->Step = 0;
    auto *broken = w->Lab->NewElement<TKXText>();
    broken->SetP1(500, 3000);
    broken->SetData(true);
    broken->SetFieldName("Box");
    {
        zt::TKXScriptedPrompts prompts;
        w->A("Print")->trigger();
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].contains("INVALID COUNTER STEP")) << prompts.Errors()[0].toStdString();
    }
    EXPECT_FALSE(ds->Filtered());
    EXPECT_TRUE(ds->Filter().isEmpty());
    EXPECT_EQ(Names(), zt::StockDatabase::Names);
    EXPECT_EQ(w->Commands->FCurFilter, id); // the person's choice stays for the next run
}

TEST_F(RibbonPrintCups, ThePreviewSeesTheFilteredRecords)
{
    const int32_t id = db.Filter(db.Stock, "Unsold", {{"SOLD", 1, 0, "0"}, {"QTY", 0, 2, "5"}});
    w->Commands->SelectFilter(id);
    QStringList seen;
    int pages = -1;
    w->Lab->OnShowPreview = [&](designer::TKxPrw &) {
        seen = Names();
        pages = w->Lab->TotalPages();
    };
    w->A("Preview")->trigger();
    w->Lab->OnShowPreview = nullptr;
    // Unsold, or fewer than five: Apple, Banana, Elder.
    EXPECT_EQ(seen, (QStringList{"Apple", "Banana", "Elder"}));
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(Names(), zt::StockDatabase::Names);
}

// A saved filter that selects no record: a message naming it, no job on the queue, and no
// preview of empty pages.
TEST_F(RibbonPrintCups, AFilterThatSelectsNoRecordPrintsNothing)
{
    const int32_t id = db.Filter(db.Stock, "Huge stock", {{"QTY", 0, 1, "1000"}});
    w->Commands->SelectFilter(id);
    const QStringList jobs = zt::QueueJobs(zt::CupsQueue);
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    {
        zt::TKXScriptedPrompts prompts;
        w->A("Print")->trigger();
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].contains("\"Huge stock\" selects no record")) << prompts.Errors()[0].toStdString();
    }
    bool shown = false;
    w->Lab->OnShowPreview = [&](designer::TKxPrw &) { shown = true; };
    {
        zt::TKXScriptedPrompts prompts;
        w->A("Preview")->trigger();
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].contains("\"Huge stock\" selects no record")) << prompts.Errors()[0].toStdString();
    }
    w->Lab->OnShowPreview = nullptr;
    EXPECT_FALSE(shown);
    EXPECT_TRUE(w->Lab->PreviewPages().empty());
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(Names(), zt::StockDatabase::Names);
    EXPECT_EQ(zt::QueueJobs(zt::CupsQueue), jobs) << "a job reached the queue";
    EXPECT_TRUE(zt::WaitForPdf(folder, since, 3000).isEmpty()) << "a page was printed";
}

TEST_F(RibbonPrintCups, ThePrinterDialogsChoiceAndCopiesReachTheRibbon)
{
    // Start from no printer chosen.
    for (QAction *a : w->Commands->PrinterActions())
        a->setChecked(false);
    Opcions().PrinterName.clear();
    Opcions().PrinterIndex = -1;
    designer::TKXModalScope modal([](QDialog &d) {
        auto &dlg = dynamic_cast<designer::TFSelPrinter &>(d);
        dlg.CBSPrinters->setCurrentIndex(dlg.CBSPrinters->findText(zt::CupsQueue));
        dlg.SESCopies->SetAsInteger(3);
        return zt::EndDialog(d, zt::DialogEnd::OkButton);
    });
    w->A("SelPrinter")->trigger();
    EXPECT_EQ(Opcions().Copies, 3);
    EXPECT_EQ(w->Ribbon->CopiesBox()->value(), 3);
    EXPECT_EQ(Opcions().PrinterName, zt::CupsQueue);
    EXPECT_EQ(w->Ribbon->PrinterBox()->text(), zt::CupsQueue);
    int chosen = 0;
    for (QAction *a : w->Commands->PrinterActions())
        if (a->isChecked()) {
            ++chosen;
            EXPECT_EQ(a->text(), zt::CupsQueue);
            EXPECT_TRUE(a->font().bold());
        }
    EXPECT_EQ(chosen, 1);
    // The label keeps its own number of copies; the ribbon's are for the run.
    EXPECT_EQ(w->Lab->PrintInfo()->Copies(), 1);
}

} // namespace
