// Defining data from end to end on the program's window, with the XDG folders in a temporary
// folder and the cups-pdf test queue: "Define data" makes a table with three fields and a
// saved filter whose two conditions are set in the filter editor; "Select Filter" chooses
// it; "Print" prints a barcode of each record. The queue's page holds exactly the records
// the filter selects, in order.
#include "SavedEnvironment.h"
#include "CupsPdf.h"
#include "DialogEnds.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"
#include "SymbolDecode.h"

#include "component/KXLab.h"
#include "data/KXDataModule.h"
#include "data/KXSqlite.h"
#include "dialogs/KXEdName.h"
#include "dialogs/KXModal.h"
#include "elements/KXBarCode.h"
#include "ribbon/KXMainCommands.h"
#include "ribbon/KXRibbon.h"
#include "window/KXMainWindow.h"
#include "windows/datadef/KXAddData.h"
#include "windows/datadef/KXAddField.h"
#include "windows/datadef/KXEdFiltro.h"
#include "windows/datadef/KXSelFiltro.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>

using namespace kx;
using zt::DialogEnd;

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

struct DataDefCups : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_FALSE(zt::CupsQueue.isEmpty()) << "the test queue's set-up has not run";
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(tmp.filePath("program/Languages"));
        zt::UseTemporaryFolders(tmp.path());
    }
    void TearDown() override
    {
        window.reset();
        dm.reset();
    }

    QTemporaryDir tmp;
    // Put back when the test ends, after TearDown.
    zt::SavedEnvironment saved{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"};
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFMain> window;
};

TEST_F(DataDefCups, DefineFilterChooseAndPrintTheFilteredRecords)
{
    dm = std::make_unique<TDM>();
    window = std::make_unique<TFMain>(dm.get(), TKXStartOptions{{}, tmp.filePath("program")});
    TFMain &w = *window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    zt::TKXScriptedPrompts prompts;
    for (QAction *a : w.Commands().PrinterActions())
        if (a->text() == zt::CupsQueue)
            a->trigger();
    ASSERT_EQ(w.Ribbon().PrinterBox()->text(), zt::CupsQueue);

    // Each dialog the commands open, in turn.
    std::deque<std::function<int(QDialog &)>> dialogs;
    designer::TKXModalScope modal([&](QDialog &D) {
        if (dialogs.empty()) {
            ADD_FAILURE() << "unexpected dialog " << D.objectName().toStdString();
            return int(QDialog::Rejected);
        }
        auto next = std::move(dialogs.front());
        dialogs.pop_front();
        return next(D);
    });
    auto name = [&](const char *Text) {
        dialogs.push_back([Text](QDialog &D) {
            auto &dlg = dynamic_cast<designer::TFEdName &>(D);
            dlg.EdName->selectAll();
            QTest::keyClicks(dlg.EdName, Text);
            return zt::EndDialog(D, DialogEnd::OkButton);
        });
    };
    auto field = [&](const char *Text, int Entry) {
        dialogs.push_back([Text, Entry](QDialog &D) {
            auto &dlg = dynamic_cast<TFAddField &>(D);
            dlg.EdFieldName->selectAll();
            QTest::keyClicks(dlg.EdFieldName, Text);
            dlg.CBoxFieldType->setCurrentIndex(Entry);
            dlg.SESize->setValue(20);
            return zt::EndDialog(D, DialogEnd::OkButton);
        });
    };

    // Define data: PARCELS (CODE text, QTY integer, SENT yes/no) and the filter "Big unsent".
    dialogs.push_back([&](QDialog &D) {
        auto &form = dynamic_cast<TFAddData &>(D);
        name("Parcels");
        QTest::mouseClick(form.butAddTable, Qt::LeftButton);
        field("Code", 0);
        QTest::mouseClick(form.ButAddCamp, Qt::LeftButton);
        field("Qty", 1);
        QTest::mouseClick(form.ButAddCamp, Qt::LeftButton);
        field("Sent", 7);
        QTest::mouseClick(form.ButAddCamp, Qt::LeftButton);
        name("Big unsent");
        QTest::mouseClick(form.ButAddFiltro, Qt::LeftButton);
        // The filter editor: QTY > 5 AND SENT = No.
        const auto found = form.TVData->findItems("Big unsent", Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1);
        form.TVData->setCurrentItem(found.value(0));
        dialogs.push_back([](QDialog &E) {
            auto &ed = dynamic_cast<TFEdFiltro &>(E);
            QTest::mouseClick(ed.ButAddFiltro, Qt::LeftButton);
            QTest::mouseClick(ed.ButAddFiltro, Qt::LeftButton);
            ed.Row(0).Field->setCurrentIndex(ed.Row(0).Field->findText("QTY"));
            ed.Row(0).Opera->setCurrentIndex(ed.Row(0).Opera->findText(">"));
            ed.Row(0).Valor->selectAll();
            QTest::keyClicks(ed.Row(0).Valor, "5");
            ed.Row(1).Field->setCurrentIndex(ed.Row(1).Field->findText("SENT"));
            ed.Row(1).Bool->setCurrentIndex(ed.Row(1).Bool->findText("No"));
            QTest::mouseClick(ed.ButAcept, Qt::LeftButton);
            return ed.result();
        });
        QTest::mouseClick(form.ButEdFiltro, Qt::LeftButton);
        // Records, as the data entry would write them.
        TKXStatement insert(dm->Handle(), "INSERT INTO PARCELS(CODE, QTY, SENT) VALUES (?, ?, ?)");
        const std::tuple<const char *, int, int> rows[] = {{"P-101", 3, 0}, {"P-102", 9, 0}, {"P-103", 12, 1},
                                                           {"P-104", 7, 0}, {"P-105", 6, 1}, {"P-106", 20, 0}};
        for (const auto &[code, qty, sent] : rows)
            insert.Bind(1, code).Bind(2, qty).Bind(3, sent).Exec();
        return zt::EndDialog(D, DialogEnd::CloseBox);
    });
    w.Action("DataDef")->trigger();
    ASSERT_TRUE(dialogs.empty());
    ASSERT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();

    // The label: one column of five 80 x 40 mm labels, a barcode of each record's code.
    designer::TKXLab &lab = w.KXLab();
    lab.SetLinkData(true);
    ASSERT_TRUE(lab.FindDataset("PARCELS", false, false));
    TKXMeasure &m = *lab.Measure();
    m.SetLabelSizeMM(80, 40);
    m.SetNuVer(1);
    m.SetNuHor(5);
    m.SetMarLeft(10);
    m.SetMarTop(10);
    m.SetDiHor(0);
    m.SetDiVer(0);
    auto *bar = lab.NewElement<TKXBarCode>();
    bar->SetP1(500, 1000);
    bar->SetCodeType(TKXBar::CODE128B);
    bar->SetBarWidth(0.4f);
    bar->SetData(true);
    bar->SetFieldName("CODE");
    bar->SetShowNumber(false);

    // Select Filter: the saved filter.
    dialogs.push_back([](QDialog &D) {
        auto &c = dynamic_cast<TFSelFiltro &>(D);
        c.CBoxFilters->setCurrentIndex(c.CBoxFilters->findText("Big unsent"));
        return zt::EndDialog(D, DialogEnd::OkButton);
    });
    w.Commands().UpdateStatusBar(); // as after the label's data page bound it
    w.Action("SelFiltro")->trigger();
    EXPECT_TRUE(dialogs.empty());
    ASSERT_EQ(w.Commands().FCurFilterName, "Big unsent");

    const QString folder = zt::CupsOutputFolder();
    QDir().mkpath(folder);
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    w.Action("Print")->trigger();
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
    const QString pdf = zt::WaitForPdf(folder, since, 90000);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF appeared in " << folder.toStdString();
    const zt::GreyImage page = zt::RenderPdfPage(pdf, 1, tmp.filePath("page"));
    ASSERT_GT(page.height, 0);
    zt::DecodeOptions opt;
    opt.formats = "Code128";
    opt.pure = false;
    QStringList read;
    for (int i = 0; i < 5; ++i) {
        const zt::Decoded d = zt::Decode(Band(page, 100 + i * 400, 400), opt);
        read << (d.ok ? QString::fromStdString(d.text) : QStringLiteral("-"));
    }
    // Over five and not sent: P-102, P-104, P-106; the other places stay empty.
    EXPECT_EQ(read, QStringList({"P-102", "P-104", "P-106", "-", "-"}));
    if (!HasFailure())
        QFile::remove(pdf);
}

} // namespace
