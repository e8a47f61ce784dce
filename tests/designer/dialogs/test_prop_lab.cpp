// The label properties dialog on a real label and editor: the page Ini opens, the Sizes page
// (orientation, the paper list, continuous paper, the sheet picture and its clicks), the
// background page's picture path and styles, OK and its data check, and every end but OK
// giving back a label that saves to the very same bytes.
#include "PropLabFixture.h"
#include "DialogEnds.h"
#include "PictureFixtures.h"

#include "catalogue/KXPaperSizes.h"
#include "dialogs/KXModal.h"
#include "dialogs/KXPropEditor.h"
#include "dialogs/KXRecordModel.h"
#include "elements/KXText.h"
#include "platform/KXPicture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <functional>

using namespace kx;
using namespace kx::designer;
using zt::DialogEnd;
using zt::Type;

namespace {

// Gives the shared label-and-editor fixture the name these tests run under; PaperClicks and
// PropLabLeft build on it.
class PropLab : public zt::PropLabTest {};

// Shows the page that holds Field, so that it can take the focus.
void PageOf(TFPropLab &Dialog, QWidget *Field)
{
    // Only a page that contains Field becomes current. If no page does, the current page stays as
    // it was. If several do, the last one found wins.
    for (int i = 0; i < Dialog.PageMain->count(); ++i)
        if (Dialog.PageMain->widget(i)->isAncestorOf(Field))
            Dialog.PageMain->setCurrentIndex(i);
}

TEST_F(PropLab, IniOpensThePageAskedAndTheSizesPageForAnyOther)
{
    // Page is the index handed to Ini, Access the label's data access type, Shown the tab index
    // the dialog is expected to show, and DataTab whether tab 3 (Data) is expected to be visible.
    struct Case {
        int Page;
        TKXDataAccessType Access;
        int Shown;
        bool DataTab;
    } cases[] = {
        {0, TKXDataAccessType::daDataSet, 0, true},  {1, TKXDataAccessType::daDataSet, 1, true},
        {2, TKXDataAccessType::daDataSet, 2, true},  {3, TKXDataAccessType::daDataSet, 3, true},
        {7, TKXDataAccessType::daDataSet, 0, true},  {-1, TKXDataAccessType::daDataSet, 0, true},
        {3, TKXDataAccessType::daNone, 0, false}, // no data access: no Data tab to open
    };
    // Each case sets the access type on the fixture's label before building a fresh dialog, so Ini
    // sees it. Pages 7 and -1 lie outside the four tabs and are expected to land on 0. With
    // daNone, page 3 is asked but the Data tab is hidden, so 0 is expected too.
    for (const Case &c : cases) {
        lab.SetDataAccessType(c.Access);
        TFPropLab dlg;
        dlg.Ini(&lab, c.Page);
        EXPECT_EQ(dlg.PageMain->currentIndex(), c.Shown) << "page " << c.Page;
        EXPECT_EQ(dlg.PageMain->isTabVisible(3), c.DataTab) << "page " << c.Page;
        dlg.reject();
    }
}

// The arrow keys step a length field by 0.01 in millimetres and by 0.05 in centimetres and
// inches; the frame's pen width by 0.1 in each.
TEST_F(PropLab, ArrowKeysStepLengthsByTheUnitsStep)
{
    // Step is the expected change from one Up key in a length field. It is long double because the
    // field's Value() is compared against it.
    const struct {
        TKXUnits Units;
        const char *Name;
        long double Step;
    } cases[] = {
        {TKXUnits::unMM, "mm", 0.01L},
        {TKXUnits::unCM, "cm", 0.05L},
        {TKXUnits::unINCH, "inch", 0.05L},
    };
    for (const auto &c : cases) {
        lab.SetUnits(c.Units);
        TFPropLab dlg;
        dlg.Ini(&lab, 0);
        dlg.show();
        // Two lengths and the frame's pen width. The pen width is checked against 0.1 in every
        // unit, not against the unit's step.
        for (TKxSpinEditFloat *field : {dlg.SpEdFloatWidth, dlg.SpEdFloatLeftMar, dlg.SpEdFloatPenWidth}) {
            field->setFocus();
            const long double before = field->Value();
            QTest::keyClick(field, Qt::Key_Up);
            const long double step = field == dlg.SpEdFloatPenWidth ? 0.1L : c.Step;
            // The difference is compared with a 1e-9 tolerance because an exact test would fail on
            // floating-point error, e.g. 0.05 read back as 0.0500000001.
            EXPECT_NEAR(double(field->Value() - before), double(step), 1e-9) << c.Name;
        }
        dlg.reject();
    }
}

TEST_F(PropLab, ShowPropRunsTheDialogOnThePageAsked)
{
    // Registering the dialog is what lets ShowProp build a TFPropLab, which the runner below
    // receives instead of a real modal loop.
    RegisterLabelPropertiesDialog();
    std::vector<int> pages;
    {
        // The runner stands in for each modal run. It records the page shown and checks the label
        // passed in. It types 9 into the repetition field, which the label takes at once, then
        // rejects.
        TKXModalScope runner([&](QDialog &Dialog) {
            auto &dlg = dynamic_cast<TFPropLab &>(Dialog);
            pages.push_back(dlg.PageMain->currentIndex());
            EXPECT_EQ(dlg.Lab(), &lab);
            Type(dlg.SpEdRepe, QStringLiteral("9")); // changed, then cancelled
            EXPECT_EQ(lab.PrintInfo()->Repetition(), 9);
            dlg.reject();
            return int(QDialog::Rejected);
        });
        // One ShowProp call per page, so the runner is expected to run four times.
        for (int page : {0, 1, 2, 3})
            lab.ShowProp(page);
    }
    // Clears the registration so that later tests do not get the properties dialog from ShowProp.
    TKXLab::SetLabelPropertiesDialog(nullptr);
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3}));
    // Repetition is back at 1 after four cancelled runs, so each rejection undid the value typed
    // into the field.
    EXPECT_EQ(lab.PrintInfo()->Repetition(), 1);
}

TEST_F(PropLab, OpeningAndClosingWithoutChangesLeavesTheLabelUnmodified)
{
    // Non-default paper and orientation, so that filling the controls from them has something to
    // write back if it wrongly did.
    lab.Measure()->SetPaperName(QStringLiteral("Letter"));
    lab.PrintInfo()->SetOrientation(TPrinterOrientation::poLandscape);
    // Cleared before the snapshot so that any write made by Ini or OK shows up as Modified.
    lab.SetModified(false);
    const QByteArray before = Saved();
    {
        TFPropLab dlg;
        dlg.Ini(&lab, 0);
        EXPECT_FALSE(lab.Modified()) << "filling the controls writes nothing";
        EXPECT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted);
    }
    EXPECT_FALSE(lab.Modified());
    EXPECT_EQ(Saved(), before);
}

// The fixture's label is 60 x 35 mm. In landscape, the width field shows the measure's height (35)
// and the height field shows its width (60).
TEST_F(PropLab, LandscapeShowsTheSidesSwappedAndTheRadioButtonsSwapThem)
{
    lab.PrintInfo()->SetOrientation(TPrinterOrientation::poLandscape);
    TFPropLab dlg;
    dlg.Ini(&lab, 0);
    dlg.open();
    EXPECT_TRUE(dlg.RaBuHor->isChecked());
    EXPECT_EQ(dlg.SpEdFloatWidth->text(), "35.00");
    EXPECT_EQ(dlg.SpEdFloatHeight->text(), "60.00");

    // In landscape the width field is the measure's height.
    Type(dlg.SpEdFloatWidth, QStringLiteral("40"));
    // 40 mm typed into the width field lands in the height as 4000. The internal unit is a
    // hundredth of a millimetre, as 60 mm = 6000 on the next line shows.
    EXPECT_EQ(lab.Measure()->HeightInternal(), 4000);
    EXPECT_EQ(lab.Measure()->WidthInternal(), 6000);

    // Switching to portrait changes only the display. The stored 40 x 60 mm now reads 60 wide and
    // 40 high.
    zt::Click(dlg.RaBuVer);
    EXPECT_EQ(lab.PrintInfo()->Orientation(), TPrinterOrientation::poPortrait);
    EXPECT_TRUE(dlg.RaBuVer->isChecked());
    EXPECT_FALSE(dlg.RaBuHor->isChecked());
    EXPECT_EQ(dlg.SpEdFloatWidth->text(), "60.00");
    EXPECT_EQ(dlg.SpEdFloatHeight->text(), "40.00");
    EXPECT_EQ(lab.Measure()->HeightInternal(), 4000) << "the orientation only changes what the fields show";
    dlg.reject();
}

TEST_F(PropLab, PaperListSetsTheSheetAndOnlyTheUserPaperIsTyped)
{
    // Centimetres are used so the paper fields' display units differ from the internal hundredths
    // of a millimetre.
    lab.SetUnits(TKXUnits::unCM);
    TFPropLab dlg;
    dlg.Ini(&lab, 0);
    dlg.open();
    EXPECT_EQ(dlg.CBoxPaperName->currentIndex(), 0) << "A4";
    EXPECT_FALSE(dlg.SpEdFloatPaWidth->isEnabled());

    // Legal is 215.9 x 355.6 mm, stored as 21590 x 35560 and shown as 21.59 cm. Its paper code is
    // expected to be 5, and the size fields stay disabled for a table paper.
    dlg.CBoxPaperName->setCurrentIndex(PaperSizeRow("Legal"));
    const TKXMeasure &m = *lab.Measure();
    EXPECT_EQ(m.PaperWidthInternal(), 21590);
    EXPECT_EQ(m.PaperHeightInternal(), 35560);
    EXPECT_EQ(m.PaperName(), "Legal");
    EXPECT_EQ(lab.PrintInfo()->PaperSize(), 5);
    EXPECT_EQ(dlg.SpEdFloatPaWidth->text(), "21.59") << "shown in the label's units";
    EXPECT_FALSE(dlg.SpEdFloatPaHeight->isEnabled());

    // The user row stores the name KxUser and code 256, and it is the only row that enables the
    // size fields.
    dlg.CBoxPaperName->setCurrentIndex(PaperUserRow);
    EXPECT_EQ(m.PaperName(), "KxUser");
    EXPECT_EQ(lab.PrintInfo()->PaperSize(), 256);
    ASSERT_TRUE(dlg.SpEdFloatPaWidth->isEnabled());
    // 10.5 cm is 105 mm, stored as 10500.
    Type(dlg.SpEdFloatPaWidth, QStringLiteral("10.5"));
    EXPECT_EQ(m.PaperWidthInternal(), 10500);
    dlg.reject();
}

TEST_F(PropLab, AStoredPaperNameOutsideTheTableIsTheUsersPaper)
{
    // A name missing from the paper table is expected to select the user row without overwriting
    // the stored name or marking the label modified.
    lab.Measure()->SetPaperName(QStringLiteral("Envelope #10"));
    lab.SetModified(false);
    TFPropLab dlg;
    dlg.Ini(&lab, 0);
    EXPECT_EQ(dlg.CBoxPaperName->currentIndex(), PaperUserRow);
    EXPECT_TRUE(dlg.SpEdFloatPaWidth->isEnabled()) << "the sheet's size can still be typed";
    EXPECT_TRUE(dlg.SpEdFloatPaHeight->isEnabled());
    EXPECT_EQ(lab.Measure()->PaperName(), "Envelope #10") << "the stored name stays until a paper is chosen";
    EXPECT_FALSE(lab.Modified());
    dlg.reject();
}

TEST_F(PropLab, TranslatedPaperNamesAreShownAndTheKeyIsStored)
{
    // The [dialogs] section maps keys to shown texts. It translates the KxEnDL paper and the
    // window title but has no entry for KxEnC5.
    const QString ini = dir.filePath(QStringLiteral("lang.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[dialogs]\nKxEnDL=Sobre DL\nKxLabPro=Propiedades\n");
    f.close();
    lab.SetIniTranslate(ini);
    lab.Measure()->SetPaperName(QStringLiteral("KxEnDL"));
    TFPropLab dlg;
    dlg.Ini(&lab, 0);
    EXPECT_EQ(dlg.windowTitle(), "Propiedades");
    // The stored key picks the row, while the combo shows the translated text.
    EXPECT_EQ(dlg.CBoxPaperName->currentIndex(), PaperSizeRow("KxEnDL"));
    EXPECT_EQ(dlg.CBoxPaperName->currentText(), "Sobre DL");
    EXPECT_EQ(dlg.CBoxPaperName->itemText(PaperSizeRow("KxEnC5")), "KxEnC5") << "a key the file lacks";
    EXPECT_EQ(dlg.CBoxPaperName->itemText(0), "A4");
    // Moving away and back makes the selection change fire, so the label stores the key KxEnDL,
    // not the shown text Sobre DL.
    dlg.CBoxPaperName->setCurrentIndex(0);
    dlg.CBoxPaperName->setCurrentIndex(PaperSizeRow("KxEnDL"));
    EXPECT_EQ(lab.Measure()->PaperName(), "KxEnDL");
    dlg.reject();
}

TEST_F(PropLab, ContinuousPaperMakesTheSheetOneLabel)
{
    // PaperW and PaperH are the sheet size expected once continuous paper is ticked. The sheet
    // becomes the 60 x 35 mm label, swapped to 35 x 60 in landscape.
    struct Case {
        TPrinterOrientation Orient;
        int32_t PaperW, PaperH;
    } cases[] = {{TPrinterOrientation::poPortrait, 6000, 3500}, {TPrinterOrientation::poLandscape, 3500, 6000}};
    for (const Case &c : cases) {
        lab.PrintInfo()->SetOrientation(c.Orient);
        TFPropLab dlg;
        dlg.Ini(&lab, 0);
        dlg.open();
        zt::Click(dlg.CbPaperContinous);
        const TKXMeasure &m = *lab.Measure();
        EXPECT_TRUE(lab.PrintInfo()->ContinousPaper());
        // Margins and gaps all zero, one cell each way: the sheet holds exactly one label.
        EXPECT_EQ(m.DiHorInternal() + m.DiVerInternal() + m.MarLeftInternal() + m.MarTopInternal(), 0);
        EXPECT_EQ(m.NuHor(), 1);
        EXPECT_EQ(m.NuVer(), 1);
        EXPECT_EQ(m.PaperWidthInternal(), c.PaperW);
        EXPECT_EQ(m.PaperHeightInternal(), c.PaperH);
        EXPECT_EQ(dlg.SpinEdNuHor->text(), "1");
        EXPECT_EQ(dlg.SpEdFloatLeftMar->text(), "0.00");
        EXPECT_EQ(dlg.CBoxPaperName->currentIndex(), PaperUserRow);
        // The combo shows the user row, but the stored paper name and code are left as they were.
        EXPECT_EQ(m.PaperName(), "A4") << "the stored name and code stay";
        EXPECT_FALSE(dlg.GpBoxDist->isEnabled());
        EXPECT_FALSE(dlg.CBoxPaperName->isEnabled());
        // On continuous paper the sheet follows the label.
        Type(dlg.SpEdFloatHeight, QStringLiteral("20"));
        EXPECT_EQ(m.PaperHeightInternal(), 2000);
        // Unticking leaves the values as they are and enables the groups again.
        zt::Click(dlg.CbPaperContinous);
        EXPECT_FALSE(lab.PrintInfo()->ContinousPaper());
        EXPECT_EQ(m.NuHor(), 1);
        EXPECT_TRUE(dlg.GpBoxDist->isEnabled());
        EXPECT_TRUE(dlg.CBoxPaperName->isEnabled());
        dlg.reject();
    }
}

TEST_F(PropLab, ThePaperPictureKeepsTheSheetsProportions)
{
    // W and H are the paper in millimetres. PicW and PicH are the expected picture size, which
    // fits a 192 x 276 pixel box.
    struct Case {
        float W, H; // mm
        TPrinterOrientation Orient;
        int PicW, PicH;
    } cases[] = {
        {69, 100, TPrinterOrientation::poPortrait, 190, 276},    // aspect 0.69: as high as it gets
        {70, 100, TPrinterOrientation::poPortrait, 192, 274},    // aspect 0.7: as wide as it gets
        {210, 297, TPrinterOrientation::poPortrait, 192, 272},
        {210, 297, TPrinterOrientation::poLandscape, 192, 136},  // the sheet turned
        {431.8f, 279.4f, TPrinterOrientation::poPortrait, 192, 124},
        {5, 1000, TPrinterOrientation::poPortrait, 1, 276},      // a strip: never narrower than a pixel
    };
    // Worked numbers: 69 x 100 is height-bound, 276 x 0.69 = 190.4, so 190. 70 x 100 is
    // width-bound, 192 / 0.7 = 274.3, so 274. A4 gives 192 x 297 / 210 = 271.5, so 272. Turned, it
    // gives 192 x 210 / 297 = 135.8, so 136.
    for (const Case &c : cases) {
        lab.Measure()->SetPaperSizeMM(c.W, c.H);
        lab.PrintInfo()->SetOrientation(c.Orient);
        TFPropLab dlg;
        dlg.Ini(&lab, 0);
        EXPECT_EQ(dlg.PaintBoxPaper->width(), c.PicW) << c.W << " x " << c.H;
        EXPECT_EQ(dlg.PaintBoxPaper->height(), c.PicH) << c.W << " x " << c.H;
        dlg.reject();
    }
}

// A sheet whose geometry maps to whole pixels: 200 x 276 mm paper shown 192 x 265 (0.96 px
// per mm), 3 columns and 4 rows of 40 x 50 mm labels with 10 mm margins and 10 mm gaps.
class PaperClicks : public PropLab {
protected:
    // Columns are 40 mm labels plus 10 mm gaps, a 50 mm pitch. Rows are 50 mm plus 10 mm, a 60 mm
    // pitch. Both start after a 10 mm margin. At 0.96 px per mm, 200 x 276 mm gives 192 x 264.96,
    // so 265 pixels.
    PaperClicks()
    {
        TKXMeasure &m = *lab.Measure();
        m.SetPaperSizeMM(200, 276);
        m.SetLabelSizeMM(40, 50);
        m.SetMarLeft(10);
        m.SetMarTop(10);
        m.SetDiHor(10);
        m.SetDiVer(10);
        m.SetNuVer(3);
        m.SetNuHor(4);
    }
    // The middle of cell (row, column), 1-based, in the picture's pixels.
    static QPoint Middle(int Row, int Col) { return {int((10 + (Col - 1) * 50 + 20) * 0.96), int((10 + (Row - 1) * 60 + 25) * 0.96)}; }
};

// Each click is expected to set the print's first row and column to the cell under the pointer.
// For example, Middle(2, 3) is ((10 + 100 + 20) x 0.96, (10 + 60 + 25) x 0.96), truncated to (124,
// 91).
TEST_F(PaperClicks, AClickPicksTheCellUnderThePointer)
{
    TFPropLab dlg;
    dlg.Ini(&lab, 0);
    dlg.open();
    ASSERT_EQ(dlg.PaintBoxPaper->size(), QSize(192, 265));
    struct Case {
        QPoint At;
        int Row, Col;
    } cases[] = {
        {Middle(2, 3), 2, 3},
        {Middle(4, 1), 4, 1},
        {{1, 1}, 1, 1},     // in the margin, left of and above the first label
        {{191, 264}, 4, 3}, // beyond the last: the last column and row
        {Middle(1, 2), 1, 2},
    };
    // Cases run in order on one dialog, so each click replaces the cell the previous click chose.
    for (const Case &c : cases) {
        QTest::mouseClick(dlg.PaintBoxPaper, Qt::LeftButton, {}, c.At);
        EXPECT_EQ(lab.PrintInfo()->FirstRow(), c.Row) << c.At.x() << "," << c.At.y();
        EXPECT_EQ(lab.PrintInfo()->FirstCol(), c.Col) << c.At.x() << "," << c.At.y();
    }
    // Any button picks; the picture shows the first label in aqua, the others white.
    QTest::mouseClick(dlg.PaintBoxPaper, Qt::RightButton, {}, Middle(3, 2));
    EXPECT_EQ(lab.PrintInfo()->FirstRow(), 3);
    // A reference to the live bitmap, read right after the click has redrawn it.
    const QImage &pic = dlg.PaintBoxPaper->Bitmap();
    EXPECT_EQ(zt::Rgb(pic, Middle(3, 2).x(), Middle(3, 2).y()), 0x00FFFFu);
    EXPECT_EQ(zt::Rgb(pic, Middle(1, 1).x(), Middle(1, 1).y()), 0xFFFFFFu);
    // Pixel (3, 3) is about 3 mm in, inside the 10 mm margin, so it shows the sheet, not a label.
    EXPECT_EQ(zt::Rgb(pic, 3, 3), 0xFFFF96u) << "the sheet is pale yellow";

    // The Printing page shows the cell the picture chose.
    dlg.PageMain->setCurrentIndex(1);
    EXPECT_EQ(dlg.SpEdFirstRow->text(), "3");
    EXPECT_EQ(dlg.SpEdFirstCol->text(), "2");
    dlg.reject();
}

TEST_F(PaperClicks, ACellPitchBelowOnePixelIgnoresTheClick)
{
    // 5 mm labels without gaps on a sheet 100 m high: a row is a hundredth of a pixel.
    TKXMeasure &m = *lab.Measure();
    // The whole sheet is 100 m wide, so one pixel spans about 520 mm and a 5 mm pitch is about
    // 0.01 px. The click is expected to leave the first row at 2 and the first column at 1.
    m.SetPaperSizeMM(100000, 100000);
    m.SetLabelSizeMM(5, 5);
    m.SetDiHor(0);
    m.SetDiVer(0);
    lab.PrintInfo()->SetFirstRow(2);
    TFPropLab dlg;
    dlg.Ini(&lab, 0);
    dlg.open();
    QTest::mouseClick(dlg.PaintBoxPaper, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(lab.PrintInfo()->FirstRow(), 2);
    EXPECT_EQ(lab.PrintInfo()->FirstCol(), 1);
    dlg.reject();
}

TEST_F(PaperClicks, ShowMarginsDrawsThePrintableArea)
{
    TFPropLab dlg;
    // Opens on page 1, where the margin check box lives. The paper picture is still drawn.
    dlg.Ini(&lab, 1);
    dlg.open();
    // Copied because Bitmap returns a reference to the image that the next redraw overwrites.
    // Without the copy, before and after would be the same image.
    const QImage before = dlg.PaintBoxPaper->Bitmap().copy();
    zt::Click(dlg.CheckShow);
    EXPECT_TRUE(lab.ShowMargins());
    // The printer's 5 mm offset is 4.8 pixels: a dotted red line along x = 5 (in the margin).
    const QImage &after = dlg.PaintBoxPaper->Bitmap();
    int red = 0;
    // The 5 mm printer offset is 4.8 pixels, so column 5 is checked across the top 9 rows. Those
    // rows lie in the 10 mm (9.6 px) margin, where no label is drawn.
    for (int y = 0; y < 9; ++y)
        red += zt::Rgb(after, 5, y) == 0xFF0000u;
    EXPECT_GT(red, 0);
    EXPECT_NE(after, before);
    dlg.reject();
    // Rejecting is expected to restore ShowMargins to false, although the check box had set it on
    // the label at once.
    EXPECT_FALSE(lab.ShowMargins()) << "Cancel puts it back: the label file keeps it";
}

TEST_F(PropLab, CircleMakesTheSidesEqualAndEnablesTheInnerRadius)
{
    TFPropLab dlg;
    dlg.Ini(&lab, 0);
    dlg.open();
    EXPECT_FALSE(dlg.SpEdFloatInnerRadio->isEnabled());
    // A circle takes the width for both sides: 60 mm, stored as 6000. 10 mm typed into the inner
    // radius field is stored as 1000.
    zt::Click(dlg.RaBuCircle);
    EXPECT_EQ(lab.Measure()->LabelType(), TZantorType::ltCircle);
    EXPECT_EQ(lab.Measure()->HeightInternal(), 6000);
    EXPECT_EQ(dlg.SpEdFloatHeight->text(), "60.00");
    EXPECT_TRUE(dlg.SpEdFloatInnerRadio->isEnabled());
    Type(dlg.SpEdFloatInnerRadio, QStringLiteral("10"));
    EXPECT_EQ(lab.Measure()->InnerCircleInternal(), 1000);
    zt::Click(dlg.RaBuRect);
    EXPECT_EQ(lab.Measure()->LabelType(), TZantorType::ltRect);
    EXPECT_FALSE(dlg.SpEdFloatInnerRadio->isEnabled());
    dlg.reject();
}

// ---------------------------------------------------------------------------------------
// Background and frame

QString WritePicture(const QTemporaryDir &Dir, const char *Name, QColor Colour)
{
    // An 8 x 8 picture of one colour, so any of its pixels can be compared with the colour
    // written.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Colour);
    const QString file = Dir.filePath(QLatin1String(Name));
    // EXPECT, not ASSERT: gtest's ASSERT macros can only be used in functions that return void.
    EXPECT_TRUE(img.save(file, "PNG"));
    return file;
}

TEST_F(PropLab, ThePicturePathIsTakenWhenEditingEnds)
{
    const QString red = WritePicture(dir, "red.png", Qt::red);
    // A file with a picture's extension but text content, used to check the image refusal path.
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    TFPropLab dlg;
    dlg.Ini(&lab, 2);
    dlg.open();
    // Makes the dialog the active window so the typed keys and Return reach the path edit.
    QApplication::setActiveWindow(&dlg);

    // Typed letter by letter, a path names a folder on the way: nothing is taken.
    Type(dlg.EditImage, QStringLiteral("/usr"));
    EXPECT_TRUE(lab.BackSurf()->FileImage().isEmpty());
    EXPECT_TRUE(prompts.Errors().isEmpty());
    // Enter on a path that is no file says so and changes nothing.
    QTest::keyClick(dlg.EditImage, Qt::Key_Return);
    EXPECT_EQ(prompts.Errors(), QStringList{"IMAGE NOT FOUND : /usr"});
    EXPECT_TRUE(lab.BackSurf()->FileImage().isEmpty());

    Type(dlg.EditImage, red);
    QTest::keyClick(dlg.EditImage, Qt::Key_Return);
    EXPECT_EQ(lab.BackSurf()->FileImage(), red);
    EXPECT_EQ(lab.BackSurf()->Image().pixelColor(0, 0), QColor(Qt::red));

    // A file that is no picture: the background refuses it and holds no file.
    Type(dlg.EditImage, broken);
    QTest::keyClick(dlg.EditImage, Qt::Key_Return);
    EXPECT_EQ(prompts.Errors().last(), "INVALID IMAGE : " + broken);
    EXPECT_TRUE(lab.BackSurf()->FileImage().isEmpty());
    // After a refused picture, both the background's file and the edit are expected to be empty.
    EXPECT_TRUE(dlg.EditImage->text().isEmpty());

    // The chooser offers PNG and sets the path at once.
    prompts.AnswerOpen(red);
    QTest::mouseClick(dlg.BitBtnImage, Qt::LeftButton);
    EXPECT_EQ(lab.BackSurf()->FileImage(), red);
    EXPECT_EQ(dlg.EditImage->text(), red);
    const zt::TPromptCall &open = prompts.Calls().back();
    ASSERT_EQ(open.Kind, zt::TPromptKind::OpenFile);
    EXPECT_TRUE(open.Filters.front().Patterns.contains("*.png"));
    dlg.reject();
}

// The chooser offers Windows metafiles, which the background reads as the image element does.
TEST_F(PropLab, TheChooserOffersAndTheBackgroundReadsMetafiles)
{
    const QString emf = dir.filePath(QStringLiteral("back.emf"));
    // zt::TwoColourEmf supplies the metafile's bytes, and the background is expected to hold a
    // vector picture for it.
    ASSERT_TRUE(zt::WriteFile(emf, zt::TwoColourEmf()));
    TFPropLab dlg;
    dlg.Ini(&lab, 2);
    dlg.open();
    prompts.AnswerOpen(emf);
    QTest::mouseClick(dlg.BitBtnImage, Qt::LeftButton);
    const zt::TPromptCall &open = prompts.Calls().back();
    ASSERT_EQ(open.Kind, zt::TPromptKind::OpenFile);
    EXPECT_TRUE(open.Filters.front().Patterns.contains("*.emf"));
    EXPECT_TRUE(open.Filters.front().Patterns.contains("*.wmf"));
    EXPECT_TRUE(prompts.Errors().isEmpty());
    EXPECT_EQ(lab.BackSurf()->FileImage(), emf);
    ASSERT_NE(lab.BackSurf()->Vector(), nullptr);
    EXPECT_TRUE(lab.BackSurf()->Vector()->IsVector());
    dlg.reject();
}

TEST_F(PropLab, BackgroundStylesTheLabelCannotShowFallBackToNone)
{
    const QString red = WritePicture(dir, "red.png", Qt::red);
    TFPropLab dlg;
    dlg.Ini(&lab, 2);
    dlg.open();
    // Chosen is the style picked in the combo. Kept is the style the background is expected to end
    // up with, which the combo is expected to show as well.
    struct Case {
        TKXBackStyle Chosen, Kept;
    } rectangle[] = {
        {TKXBackStyle::biGraCircle, TKXBackStyle::biNone}, // circular on a rectangle
        {TKXBackStyle::biImage, TKXBackStyle::biNone},     // no picture yet
        {TKXBackStyle::biGradVer, TKXBackStyle::biGradVer},
    };
    // Ord gives each style's row in the combo. A refused style is expected to snap both the
    // background and the combo back to biNone.
    for (const Case &c : rectangle) {
        dlg.ComBoxBackStyle->setCurrentIndex(Ord(c.Chosen));
        EXPECT_EQ(lab.BackSurf()->Style(), c.Kept) << int(Ord(c.Chosen));
        EXPECT_EQ(dlg.ComBoxBackStyle->currentIndex(), Ord(c.Kept));
    }
    // Once a picture is set, the image style is accepted.
    prompts.AnswerOpen(red);
    QTest::mouseClick(dlg.BitBtnImage, Qt::LeftButton);
    dlg.ComBoxBackStyle->setCurrentIndex(Ord(TKXBackStyle::biImage));
    EXPECT_EQ(lab.BackSurf()->Style(), TKXBackStyle::biImage);

    // On a circle the straight gradients are refused.
    dlg.PageMain->setCurrentIndex(0);
    // The circle radio is on page 0, so that page is shown before the click and page 2 again
    // afterwards.
    zt::Click(dlg.RaBuCircle);
    dlg.PageMain->setCurrentIndex(2);
    dlg.ComBoxBackStyle->setCurrentIndex(Ord(TKXBackStyle::biGradHor));
    EXPECT_EQ(lab.BackSurf()->Style(), TKXBackStyle::biNone);
    EXPECT_EQ(dlg.ComBoxBackStyle->currentIndex(), 0);
    dlg.reject();
}

TEST_F(PropLab, AColourIsTakenOnlyWhenChosen)
{
    lab.Frame()->SetColor(0x0000FF);
    TFPropLab dlg;
    dlg.Ini(&lab, 2);
    dlg.open();
    // nullopt stands for a cancelled colour chooser: the frame and its swatch both keep blue.
    prompts.AnswerColor(std::nullopt);
    QTest::mousePress(dlg.ShCoFrame, Qt::LeftButton);
    EXPECT_EQ(lab.Frame()->Color(), 0x0000FFu);
    EXPECT_EQ(dlg.ShCoFrame->Color(), 0x0000FFu);
    prompts.AnswerColor(0x123456);
    // A right-button press on the end-colour swatch also opens the chooser, and the answered
    // colour is stored as the background's ToColor.
    QTest::mousePress(dlg.ShCoBackTo, Qt::RightButton);
    EXPECT_EQ(lab.BackSurf()->ToColor(), 0x123456u);
    dlg.reject();
}

// ---------------------------------------------------------------------------------------
// Every end but OK

// The ways a dialog ends without OK: the three a person has, and its owner destroying it.
enum class LeftBy { CancelButton, EscapeKey, CloseBox, Destroyed };

// Each instance runs the same test once for one LeftBy value.
class PropLabLeft : public PropLab, public ::testing::WithParamInterface<LeftBy> {};

void PrintTo(LeftBy End, std::ostream *Out)
{
    // Indexed by int(End), so the order must match the enum's declaration order.
    static const char *const names[] = {"CancelButton", "EscapeKey", "CloseBox", "Destroyed"};
    *Out << names[int(End)];
}

std::string LeftByName(const ::testing::TestParamInfo<LeftBy> &Info)
{
    // Reuses PrintTo, so each instance is named after its ending, e.g. CancelButton.
    return ::testing::PrintToString(Info.param);
}

// Changes on every page, through the controls.
void ChangeEveryPage(TFPropLab &Dlg, zt::TKXScriptedPrompts &Prompts, const QString &Picture)
{
    // Every change goes through a control on the page that holds it, so each page's own handlers
    // write into the label.
    Dlg.PageMain->setCurrentIndex(0);
    Type(Dlg.SpEdFloatWidth, QStringLiteral("45.5"));
    Type(Dlg.SpEdFloatLeftMar, QStringLiteral("3"));
    Dlg.CBoxPaperName->setCurrentIndex(PaperSizeRow("Letter"));
    zt::Click(Dlg.RaBuHor);
    zt::Click(Dlg.RaBuCircle);
    // A click on the sheet picture changes the first row and column.
    QTest::mouseClick(Dlg.PaintBoxPaper, Qt::LeftButton, {}, QPoint(150, 100));
    zt::Click(Dlg.CbPaperContinous);

    Dlg.PageMain->setCurrentIndex(1);
    Type(Dlg.SpEdRepe, QStringLiteral("4"));
    zt::Click(Dlg.CheckShow);
    // Queued answers are consumed by the next prompt. Lot names the new counter, and idYes
    // confirms the deletion below.
    Prompts.AnswerText(QStringLiteral("Lot"));
    QTest::mouseClick(Dlg.ButAddCounter, Qt::LeftButton);
    // Row 0 is Serial, which a text element is bound to, so deleting it also unbinds that element.
    Dlg.ListBoxCounters->setCurrentRow(0); // "Serial", shown by a text element
    Prompts.AnswerMessage(idYes);
    QTest::mouseClick(Dlg.ButDeleteCounter, Qt::LeftButton);

    Dlg.PageMain->setCurrentIndex(2);
    Dlg.ComBoxStyle->setCurrentIndex(2);
    Type(Dlg.SpEdFloatPenWidth, QStringLiteral("1.5"));
    Prompts.AnswerColor(0x00FF00);
    QTest::mousePress(Dlg.ShCoFrame, Qt::LeftButton);
    Prompts.AnswerOpen(Picture);
    QTest::mouseClick(Dlg.BitBtnImage, Qt::LeftButton);
    zt::Click(Dlg.CkBoxBackPrint);

    Dlg.PageMain->setCurrentIndex(3);
    // Row 1 selects table B. The test later expects B to be the label's dataset and to carry a
    // filter after the equality action.
    Dlg.CBoxTables->setCurrentIndex(1);
    zt::Click(Dlg.CheckData);
    Dlg.dbgrdData->setCurrentIndex(Dlg.RecordModel()->index(0, 0));
    Dlg.equality->trigger();
}

TEST_P(PropLabLeft, AfterChangesOnEveryPageTheLabelSavesAsBefore)
{
    // A label with a background picture, a counter shown by an element, and two tables.
    const QString blue = WritePicture(dir, "blue.png", Qt::blue);
    // green.png replaces blue.png through the chooser, so the picture loaded meanwhile must be
    // undone with the name.
    const QString green = WritePicture(dir, "green.png", Qt::green);
    lab.BackSurf()->SetFileImage(blue);
    TKXCounter *serial = lab.NewCounter();
    serial->Name = QStringLiteral("Serial");
    auto *text = lab.NewElement<TKXText>();
    text->SetData(true);
    text->SetFieldName(QStringLiteral("Serial"));
    ASSERT_TRUE(text->IsCounter());
    // Table A holds two rows and B three. A is made the current dataset before the snapshot, so
    // switching to B is a change.
    Exec("CREATE TABLE A(NAME VARCHAR(10)); INSERT INTO A VALUES ('a1'), ('a2');"
         "CREATE TABLE B(CODE VARCHAR(10)); INSERT INTO B VALUES ('b1'), ('b2'), ('b3');");
    AddTable(QStringLiteral("A"), QStringLiteral("Table A"));
    TKXDataSet *b = AddTable(QStringLiteral("B"), QStringLiteral("Table B"));
    ASSERT_TRUE(lab.FindDataset(QStringLiteral("A"), false, false));
    lab.SetModified(false);
    // The snapshot is taken after SetModified(false), so it is compared with a label that is
    // unmodified at the end.
    const QByteArray before = Saved();
    const QImage picture = lab.BackSurf()->Image().copy();
    const int undo = lab.UndoCount();

    {
        TFPropLab dlg;
        dlg.Ini(&lab, 0);
        dlg.open();
        ChangeEveryPage(dlg, prompts, green);
        // Every page did change the label.
        ASSERT_EQ(lab.Measure()->LabelType(), TZantorType::ltCircle);
        ASSERT_EQ(lab.PrintInfo()->Repetition(), 4);
        ASSERT_EQ(lab.CounterCount(), 1);
        ASSERT_EQ(lab.GetCounter(1)->Name, "Lot");
        ASSERT_FALSE(text->Data()) << "the deleted counter unbound the element";
        ASSERT_EQ(lab.BackSurf()->FileImage(), green);
        ASSERT_EQ(lab.DataSet(), b);
        ASSERT_TRUE(lab.LinkData());
        ASSERT_FALSE(b->Filter().isEmpty());
        ASSERT_NE(Saved(), before);

        // Indexed by int(GetParam()), so the first three LeftBy values must keep the order of
        // these ends. Destroyed ends nothing here: the dialog is destroyed when the block closes.
        const DialogEnd ends[] = {DialogEnd::CancelButton, DialogEnd::EscapeKey, DialogEnd::CloseBox};
        if (GetParam() != LeftBy::Destroyed) {
            EXPECT_EQ(zt::EndDialog(dlg, ends[int(GetParam())]), QDialog::Rejected);
        }
    }
    // Whichever way the dialog left, the label saves to the same bytes and its picture, counter
    // binding, filter, undo count and modified flag are as before.
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(lab.BackSurf()->Image(), picture) << "the picture loaded meanwhile is gone with the name";
    EXPECT_TRUE(text->Data());
    EXPECT_TRUE(text->IsCounter());
    EXPECT_TRUE(b->Filter().isEmpty()) << "the filter set on the page is gone";
    EXPECT_FALSE(b->Filtered());
    EXPECT_EQ(lab.UndoCount(), undo);
    EXPECT_FALSE(lab.Modified());
}

INSTANTIATE_TEST_SUITE_P(Ends, PropLabLeft,
                         ::testing::Values(LeftBy::CancelButton, LeftBy::EscapeKey, LeftBy::CloseBox,
                                           LeftBy::Destroyed),
                         LeftByName);

// ---------------------------------------------------------------------------------------
// OK

TEST_F(PropLab, OkKeepsTheChangesAndTheUnboundElementsAreOneUndoStep)
{
    // A counter with a bound text element, so deleting the counter unbinds the element on OK.
    TKXCounter *serial = lab.NewCounter();
    serial->Name = QStringLiteral("Serial");
    auto *text = lab.NewElement<TKXText>();
    text->SetData(true);
    text->SetFieldName(QStringLiteral("Serial"));
    lab.SetModified(false);
    const int undo = lab.UndoCount();
    TFPropLab dlg;
    dlg.Ini(&lab, 1);
    dlg.open();
    Type(dlg.EdLabName, QStringLiteral("Boxes"));
    prompts.AnswerMessage(idYes);
    QTest::mouseClick(dlg.ButDeleteCounter, Qt::LeftButton);
    EXPECT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted);
    EXPECT_EQ(lab.Measure()->LabelName(), "Boxes");
    EXPECT_EQ(lab.CounterCount(), 0);
    EXPECT_FALSE(text->Data());
    EXPECT_TRUE(lab.Modified());
    // The name change and the unbinding together are expected to add exactly one undo step.
    ASSERT_EQ(lab.UndoCount(), undo + 1);
    lab.UndoRedo(TKXURAction::urUndo);
    // Index 1 is the element looked up after the undo, to check that it is bound to data again.
    auto *undone = dynamic_cast<TKXData *>(lab.GetElement(1));
    ASSERT_NE(undone, nullptr);
    EXPECT_TRUE(undone->Data()) << "undo binds the element again";
}

TEST_F(PropLab, OkWithTheLinkOnAndNoDatasetComparesWithTheEmptyName)
{
    // The link is on but no dataset is set. OK is expected to pass with no error prompt.
    lab.SetLinkData(true);
    lab.SetModified(false);
    TFPropLab dlg;
    dlg.Ini(&lab, 3);
    EXPECT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted);
    EXPECT_TRUE(prompts.Errors().isEmpty());
}

TEST_F(PropLab, ADataCheckThatFailsKeepsTheDialogOpen)
{
    // A has a NAME column and B has only CODE, so a text element bound to NAME is valid only while
    // A is chosen.
    Exec("CREATE TABLE A(NAME VARCHAR(10)); INSERT INTO A VALUES ('a1');"
         "CREATE TABLE B(CODE VARCHAR(10)); INSERT INTO B VALUES ('b1');");
    AddTable(QStringLiteral("A"), QStringLiteral("Table A"));
    AddTable(QStringLiteral("B"), QStringLiteral("Table B"));
    ASSERT_TRUE(lab.FindDataset(QStringLiteral("A"), false, false));
    lab.SetLinkData(true);
    auto *text = lab.NewElement<TKXText>();
    text->SetData(true);
    text->SetFieldName(QStringLiteral("NAME"));
    TFPropLab dlg;
    dlg.Ini(&lab, 3);
    dlg.open();
    dlg.CBoxTables->setCurrentIndex(1); // table B has no NAME
    // Per its stream message, -1 from EndDialog means OK was refused and the dialog stayed open.
    // Exactly one error naming the field is expected.
    EXPECT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), -1) << "still open";
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors().front().contains("INVALID FIELD NAME :NAME")) << prompts.Errors().front().toStdString();
    // Back on a table that has the field, OK goes through.
    dlg.CBoxTables->setCurrentIndex(0);
    EXPECT_EQ(zt::EndDialog(dlg, DialogEnd::OkButton), QDialog::Accepted);
}

} // namespace

// Every number field is held to its range from the first key: the label never sees a
// half-typed number beyond it, even while the field keeps the focus.
TEST_F(PropLab, TypedNumbersAreHeldToTheFieldsRangeWhileTyping)
{
    // One dialog serves all cases, so the values typed in earlier cases stay in place for the
    // later ones.
    TFPropLab dlg;
    dlg.Ini(&lab, 0);
    dlg.open();
    // Got reads back the value each field writes through its own getter, returned as double. This
    // lets counts, internal lengths, pen width and repetition share one table.
    struct Case {
        const char *Field;
        QString Typed;
        std::function<double()> Got;
        double Expected;
    } cases[] = {
        {"SpinEdNuVer", "999", [&] { return lab.Measure()->NuVer(); }, 50},
        {"SpinEdNuHor", "999999", [&] { return lab.Measure()->NuHor(); }, 50},
        {"SpinEdNuHor", "0", [&] { return lab.Measure()->NuHor(); }, 1},
        {"SpEdFloatWidth", "99999", [&] { return lab.Measure()->WidthInternal(); }, TKXMeasure::MaxSide},
        {"SpEdFloatHeight", "999999", [&] { return lab.Measure()->HeightInternal(); }, TKXMeasure::MaxSide},
        {"SpEdFloatDiHor", "70", [&] { return lab.Measure()->DiHorInternal(); }, 5000},
        {"SpEdFloatLeftMar", "1000", [&] { return lab.Measure()->MarLeftInternal(); }, 10000},
        {"SpEdFloatPenWidth", "900", [&] { return lab.Frame()->PenWidth(); }, 200},
        {"SpEdRepe", "70000", [&] { return lab.PrintInfo()->Repetition(); }, 3000},
        {"SpEdFirstCol", "0", [&] { return lab.PrintInfo()->FirstCol(); }, 1},
    };
    // Worked limits: 70 mm of gap is held to 5000 (50 mm), 1000 mm of margin to 10000 (100 mm),
    // and 0 in a count or first-column field to 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Field);
        auto *edit = dlg.findChild<TKxSpinEditFloat *>(QLatin1String(c.Field));
        ASSERT_NE(edit, nullptr);
        // Shows the field's page first, because Type needs the field able to take the focus.
        PageOf(dlg, edit);
        Type(edit, c.Typed);
        EXPECT_EQ(c.Got(), c.Expected);
    }
    // The paper picture drew 50 x 50 cells at most, and is still the sheet's size.
    EXPECT_EQ(dlg.PaintBoxPaper->Bitmap().size(), dlg.PaintBoxPaper->size());
    dlg.reject();
}

// A label read with more cells than the picture has pixels (a file of another program) opens
// at once: the picture draws no more cells than fit, and the first ones stay where they are.
TEST_F(PropLab, ThePaperPictureDrawsNoMoreCellsThanItHasPixels)
{
    TKXMeasure &m = *lab.Measure();
    m.SetPaperSizeMM(210, 297);
    m.SetLabelSizeMM(5, 5);
    m.SetMarLeft(10);
    m.SetMarTop(10);
    m.SetDiHor(0);
    m.SetDiVer(0);
    // A million cells each way, far more than the picture has pixels. The test expects the dialog
    // to open and draw.
    m.SetNuHor(1000000);
    m.SetNuVer(1000000);
    TFPropLab dlg;
    dlg.Ini(&lab, 0);
    dlg.open();
    const QImage &pic = dlg.PaintBoxPaper->Bitmap();
    // A4 at 192 / 210 = 0.914 px per mm. The second cell spans 15 to 20 mm, about 13.7 to 18.3 px,
    // so pixel 16 lies inside it. Pixel 3 is about 3.3 mm, in the 10 mm margin.
    ASSERT_EQ(pic.size(), QSize(192, 272));
    // The second cell's inside (15 .. 20 mm, 0.914 px a mm) is white, the sheet's corner yellow.
    EXPECT_EQ(zt::Rgb(pic, 16, 16), 0xFFFFFFu);
    EXPECT_EQ(zt::Rgb(pic, 3, 3), 0xFFFF96u);
    dlg.reject();
}
