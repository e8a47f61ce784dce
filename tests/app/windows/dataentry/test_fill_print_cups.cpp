// From the data entry window to paper: a table made in the database, three records typed in
// the window through its widgets, a label whose text and QR Code are bound to the field,
// printed into a PDF file and through the cups-pdf test queue. The PDF's text holds the
// three records; every label of the queue's pages, rendered with pdftoppm, reads back its
// record with zxing.
#include "CupsPdf.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"
#include "SymbolDecode.h"

#include "data/KXDataModule.h"
#include "dialogs/KXModal.h"
#include "document/KXBaseLab.h"
#include "elements/KXMatrixCodes.h"
#include "elements/KXText.h"
#include "windows/dataentry/KXFillData.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kx;

namespace {

zt::GreyImage Crop(const QImage &Page, QRect R)
{
    const QImage part = Page.copy(R).convertToFormat(QImage::Format_Grayscale8);
    zt::GreyImage g;
    g.width = part.width();
    g.height = part.height();
    for (int y = 0; y < g.height; ++y) {
        const uchar *row = part.constScanLine(y);
        g.pixels.insert(g.pixels.end(), row, row + g.width);
    }
    return g;
}

TEST(FillPrintCups, RecordsTypedInTheWindowArePrinted)
{
    zt::RequireWidgetApp();
    ASSERT_FALSE(QPrinterInfo::printerInfo(zt::CupsQueue).isNull()) << "the test queue is not there";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDM dm(dir.filePath("zantor_data.db"));
    ASSERT_TRUE(dm.ConectaDatosSqlite()) << dm.LastError().toStdString();
    const int32_t table = dm.CreateTableSqlite("Parcels");
    dm.AddFieldSqlite(table, "Ref", 0, 20);

    zt::TKXScriptedPrompts prompts;
    TKXCustomLab lab;
    ASSERT_TRUE(dm.OpenData(lab));
    const QStringList records = {"PARCEL-1037", "PARCEL-2074", "PARCEL-3111"};
    designer::TKXModalScope typing([&](QDialog &D) {
        auto &f = dynamic_cast<TFFillData &>(D);
        f.show();
        for (const QString &r : records) {
            QTest::keyClick(f.DBGridData, Qt::Key_Insert);
            auto *ref = dynamic_cast<QLineEdit *>(f.Editor(false, "REF"));
            EXPECT_NE(ref, nullptr);
            if (!ref)
                break;
            QTest::keyClicks(ref, r);
        }
        QTest::mouseClick(f.ButClose, Qt::LeftButton);
        return f.result();
    });
    ASSERT_TRUE(DataFillExecute(nullptr, dm, lab));
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();

    TKXMeasure &m = *lab.Measure();
    m.SetLabelName("FillRun");
    m.SetLabelSizeMM(60, 40);
    m.SetNuVer(3); // columns
    m.SetNuHor(1);
    m.SetMarLeft(10);
    m.SetMarTop(10);
    m.SetDiHor(5);
    m.SetDiVer(5);
    lab.SetLinkData(true);
    lab.SetOpenCloseData(true);
    lab.SetDatasetName("PARCELS");
    ASSERT_TRUE(lab.FindDataset("PARCELS", false, false));
    auto *text = lab.NewElement<TKXText>();
    text->SetP1(300, 300);
    text->SetData(true);
    text->SetFieldName("REF");
    auto *qr = lab.NewElement<TKXQRCode>();
    qr->SetP1(3000, 3700);
    qr->SetAngle(90);
    qr->SetBarWidth(0.8f);
    qr->SetData(true);
    qr->SetFieldName("REF");
    ASSERT_TRUE(lab.ValidateData(true, true, true));
    EXPECT_EQ(lab.PrintInfo()->LastLab(), 3);

    // Into a PDF file: its text is the three records.
    const QString direct = dir.filePath("direct.pdf");
    lab.Printer().SelectPdfFile(direct);
    lab.PrintLabels(-1, TKXPrintKind::pkDriver);
    const QString plain = zt::RunTool("pdftotext", {"-layout", direct, "-"});
    for (const QString &r : records)
        EXPECT_TRUE(plain.contains(r)) << plain.toStdString();

    // Through the queue: each label's symbol reads back its record.
    lab.PrintInfo()->SetPrinterName(zt::CupsQueue);
    const QString folder = zt::CupsOutputFolder();
    QDir().mkpath(folder);
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    lab.PrintLabels(-1, TKXPrintKind::pkDriver);
    const QString pdf = zt::WaitForPdf(folder, since, 90000);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF appeared in " << folder.toStdString();
    const QString prefix = dir.filePath("page");
    zt::RunTool("pdftoppm", {"-r", "254", "-gray", "-png", pdf, prefix});
    const QStringList pages = QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 1);
    const QImage page(dir.filePath(pages[0]));
    ASSERT_FALSE(page.isNull());
    const double px = 10.0; // pixels per millimetre at 254 dpi
    QStringList read;
    for (int col = 0; col < 3; ++col) {
        zt::DecodeOptions o;
        o.formats = "QRCode";
        o.pure = false; // the symbol is somewhere on the label
        const zt::Decoded d = zt::Decode(Crop(page, QRect(int((10 + col * 65) * px), int(10 * px), int(60 * px), int(40 * px))), o);
        read << (d.ok ? QString::fromStdString(d.text) : QStringLiteral("<unread>"));
    }
    EXPECT_EQ(read, records);
    if (!HasFailure())
        QFile::remove(pdf);
    else
        page.save("/tmp/fill_print_page.png");
}

} // namespace
