// The sheet set-up objects: defaults, clamps, the effect of each setter on the designer and
// the modified flag, Assign, the background picture and the printer metrics.
#include "core/KXError.h"
#include "FakeDesignerServices.h"
#include "CupsPdf.h"
#include "GuiApp.h"
#include "LabTestPrint.h"
#include "PictureFixtures.h"
#include "platform/KXPicture.h"
#include "platform/KXQtCanvas.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace kx;

namespace {

class Setup : public ::testing::Test {
protected:
    Setup() : ed(lab) {}
    // Empties the designer log and the modified flag, so each check sees only the effects of the
    // next call.
    void Clean()
    {
        ed.Reset();
        lab.SetModified(false);
    }
    TKXCustomLab lab;
    // Declared after lab, so lab is already constructed when the fake designer attaches to it.
    zt::FakeDesignerServices ed;
    // Shortcuts to the lab's parts, bound once when the fixture is constructed.
    TKXMeasure &m = *lab.Measure();
    TKXBackSurf &back = *lab.BackSurf();
    TKXPrintInfo &print = *lab.PrintInfo();
};

TEST_F(Setup, MeasureDefaults)
{
    // 7 rows and 3 columns of 60 x 35 mm labels on an A4 sheet.
    EXPECT_EQ(m.NuHor(), 7);
    EXPECT_EQ(m.NuVer(), 3);
    // Lengths are kept in hundredths of a millimetre, so 60 mm is 6000.
    EXPECT_EQ(m.WidthInternal(), 6000);
    EXPECT_EQ(m.HeightInternal(), 3500);
    EXPECT_EQ(m.PaperWidthInternal(), 21000);
    EXPECT_EQ(m.PaperHeightInternal(), 29700);
    EXPECT_EQ(m.MarLeftInternal(), 500);
    EXPECT_EQ(m.MarTopInternal(), 1000);
    EXPECT_EQ(m.DiHorInternal(), 400);
    EXPECT_EQ(m.DiVerInternal(), 400);
    EXPECT_EQ(m.PaperName(), "A4");
    EXPECT_EQ(m.LabelName(), "Mi etiqueta");
    EXPECT_EQ(m.LabelType(), TZantorType::ltRect);
}

TEST_F(Setup, MeasureClampsAndMarksModified)
{
    // Each case calls one millimetre setter and reads the internal value back. Sides run from 500
    // (5 mm) to 1000000 (10 m), and counts start at 1. Margins and gaps start at 0, so 2.5 mm
    // gives 250. An inner circle of 100 mm is cut to half the 500 width, which is 250.
    struct Case {
        const char *name;
        std::function<void()> set;
        std::function<int32_t()> get;
        int32_t expected;
    } cases[] = {
        {"Width 3 mm", [&] { m.SetWidth(3); }, [&] { return m.WidthInternal(); }, 500},
        {"Height 0", [&] { m.SetHeight(0); }, [&] { return m.HeightInternal(); }, 500},
        {"PaperHeight 0", [&] { m.SetPaperHeight(0); }, [&] { return m.PaperHeightInternal(); }, 500},
        {"PaperWidth 100 mm", [&] { m.SetPaperWidth(100); }, [&] { return m.PaperWidthInternal(); }, 10000},
        {"NuVer 0", [&] { m.SetNuVer(0); }, [&] { return m.NuVer(); }, 1},
        {"NuHor -3", [&] { m.SetNuHor(-3); }, [&] { return m.NuHor(); }, 1},
        {"MarLeft -2 mm", [&] { m.SetMarLeft(-2); }, [&] { return m.MarLeftInternal(); }, 0},
        {"MarTop 2.5 mm", [&] { m.SetMarTop(2.5f); }, [&] { return m.MarTopInternal(); }, 250},
        {"DiHor -1", [&] { m.SetDiHor(-1); }, [&] { return m.DiHorInternal(); }, 0},
        {"DiVer 1", [&] { m.SetDiVer(1); }, [&] { return m.DiVerInternal(); }, 100},
        {"InnerCircle beyond half the Width (500, set above)", [&] { m.SetInnerCircle(100); },
         [&] { return m.InnerCircleInternal(); }, 250},
        {"InnerCircle -1", [&] { m.SetInnerCircle(-1); }, [&] { return m.InnerCircleInternal(); }, 0},
        // Sides end at 10 m: what a printer feeds and the editor can still scale.
        {"Width 99999 mm", [&] { m.SetWidth(99999); }, [&] { return m.WidthInternal(); }, 1000000},
        {"Height 1e12 mm", [&] { m.SetHeight(1e12f); }, [&] { return m.HeightInternal(); }, 1000000},
        {"PaperWidth 999999 mm", [&] { m.SetPaperWidth(999999); }, [&] { return m.PaperWidthInternal(); }, 1000000},
        {"Label 1e9 x 20 mm", [&] { m.SetLabelSizeMM(1e9f, 20); }, [&] { return m.WidthInternal(); }, 1000000},
        {"Paper 30 x 1e30 mm", [&] { m.SetPaperSizeMM(30, 1e30f); }, [&] { return m.PaperHeightInternal(); }, 1000000},
    };
    // Cases run in order on the same measure, and Clean resets only the log and the flag. The
    // InnerCircle case therefore depends on the earlier Width 3 mm case having left the width at
    // 500.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        c.set();
        EXPECT_EQ(c.get(), c.expected);
        EXPECT_TRUE(lab.Modified());
    }
    // Unchanged counts and names: not modified.
    Clean();
    // Writing values equal to the current ones records no change.
    m.SetNuHor(1);
    m.SetPaperName("A4");
    EXPECT_FALSE(lab.Modified());
}

TEST_F(Setup, LabelSizeRefreshesTheEditor)
{
    Clean();
    m.SetWidth(80);
    // A width change recalculates the zoom and then refreshes the view, in that order.
    EXPECT_EQ(ed.Log, (zt::CallLog{"RecalcZoom(0)", "RefreshView(0,)"}));
    EXPECT_TRUE(back.FNeedPaint && ed.FPaintEle && ed.FPaintSel); // kind 0
    EXPECT_FALSE(ed.FZoomChanged);
    Clean();
    m.SetInnerCircle(5); // rectangular label: no repaint
    EXPECT_TRUE(ed.Log.empty());
}

TEST_F(Setup, LabelTypeKeepsTheCircleRuleAndFitsTheBackground)
{
    back.SetStyle(TKXBackStyle::biGradHor);
    Clean();
    // A circle takes its height from the width, 6000, and drops a gradient background, which
    // circles refuse.
    m.SetLabelType(TZantorType::ltCircle);
    EXPECT_EQ(m.HeightInternal(), 6000);
    EXPECT_EQ(back.Style(), TKXBackStyle::biNone);
    EXPECT_TRUE(ed.Has("RecalcZoom(0)"));
    EXPECT_TRUE(lab.Modified());
    // A circle keeps both sides equal, so setting either side sets the other.
    m.SetWidth(40);
    EXPECT_EQ(m.HeightInternal(), 4000);
    m.SetHeight(45);
    EXPECT_EQ(m.WidthInternal(), 4500);
    m.SetInnerCircle(10);
    back.SetStyle(TKXBackStyle::biQuarter);
    EXPECT_EQ(back.Style(), TKXBackStyle::biQuarter);

    Clean();
    m.SetLabelType(TZantorType::ltCircle); // unchanged: nothing
    EXPECT_TRUE(ed.Log.empty());
    EXPECT_FALSE(lab.Modified());

    // Returning to a rectangle clears the inner circle and also the quarter background, which
    // rectangles refuse.
    m.SetLabelType(TZantorType::ltRect);
    EXPECT_EQ(m.InnerCircleInternal(), 0);
    EXPECT_EQ(back.Style(), TKXBackStyle::biNone);
}

// Mended: the inner circle is a radius but was clamped to the width, a diameter, and never
// again when the label got smaller.
TEST_F(Setup, InnerCircleStaysWithinHalfTheWidth)
{
    m.SetLabelType(TZantorType::ltCircle);
    m.SetWidth(50);
    // A radius of 40 mm is more than half of 50 mm, so it is cut to 2500.
    m.SetInnerCircle(40);
    EXPECT_EQ(m.InnerCircleInternal(), 2500);
    const struct {
        const char *change;
        std::function<void()> set;
        int32_t inner;
    } cases[] = {
        {"Width 30 mm", [&] { m.SetWidth(30); }, 1500},
        {"Height 20 mm", [&] { m.SetHeight(20); }, 1000},
        {"size 16 mm", [&] { m.SetLabelSizeMM(16, 16); }, 800},
        {"Width 60 mm: kept", [&] { m.SetWidth(60); }, 800},
    };
    // Each shrink re-clamps the radius to half the new width. Width 30 gives 1500. Height 20 on a
    // circle also sets the width to 20, which gives 1000, and 16 mm gives 800. Growing again
    // leaves 800.
    for (const auto &c : cases) {
        c.set();
        EXPECT_EQ(m.InnerCircleInternal(), c.inner) << c.change;
    }
}

// Mended: the millimetre setters skipped the clamps and the circle rule.
TEST_F(Setup, SizesInMillimetres)
{
    m.SetLabelSizeMM(50.125f, 30); // 5012.5 rounds to the even 5012
    EXPECT_EQ(m.WidthInternal(), 5012);
    EXPECT_EQ(m.HeightInternal(), 3000);
    // Each side is clamped on its own to 5 mm.
    m.SetLabelSizeMM(2, -1);
    EXPECT_EQ(m.WidthInternal(), 500);
    EXPECT_EQ(m.HeightInternal(), 500);
    m.SetLabelType(TZantorType::ltCircle);
    // On a circle, the millimetre setter also makes the sides equal, taking the width.
    m.SetLabelSizeMM(40, 30);
    EXPECT_EQ(m.WidthInternal(), 4000);
    EXPECT_EQ(m.HeightInternal(), 4000);
    // A zero width is clamped to 500, and the height is kept.
    m.SetPaperSizeMM(0, 297);
    EXPECT_EQ(m.PaperWidthInternal(), 500);
    EXPECT_EQ(m.PaperHeightInternal(), 29700);
    Clean();
    m.SetPaperSizeMM(210, 297);
    EXPECT_TRUE(lab.Modified());
}

TEST_F(Setup, UnitsAffectTheLengthProperties)
{
    // In inches, 2 × 2540 = 5080 internal, and reading converts back by dividing by 2540.
    lab.SetUnits(TKXUnits::unINCH);
    m.SetWidth(2);
    EXPECT_EQ(m.WidthInternal(), 5080);
    EXPECT_FLOAT_EQ(m.PaperWidth(), 21000 / 2540.0f);
    // Frame lengths follow the units too: 0.1 in × 2540 = 254.
    lab.Frame()->SetDist2(0.1f);
    EXPECT_EQ(lab.Frame()->Dist2Internal(), 254);
}

// Mended: frame and title changes mark the document modified (label files store them).
TEST_F(Setup, FrameRepaintsAndTitleStores)
{
    TKXFrame &f = *lab.Frame();
    EXPECT_EQ(f.Style(), TKXFrameStyle::fsNone);
    EXPECT_EQ(f.Dist2Internal(), 100);
    EXPECT_EQ(f.PenWidthInternal(), 10);
    // Each frame setter repaints the elements, never the background, and marks the document
    // modified.
    const std::function<void()> changes[] = {
        [&] { f.SetStyle(TKXFrameStyle::fsOneLine); }, [&] { f.SetColor(0xFF); },
        [&] { f.SetDist1(1); }, [&] { f.SetDist2(2); }, [&] { f.SetRadio(3); }, [&] { f.SetPenWidth(0.3f); },
    };
    for (const auto &change : changes) {
        Clean();
        change();
        EXPECT_TRUE(ed.FPaintEle); // kind 2
        EXPECT_FALSE(back.FNeedPaint);
        EXPECT_TRUE(lab.Modified());
    }
    Clean();
    f.SetPenWidth(0.3f); // lengths repaint without an equality test, but nothing changed
    EXPECT_TRUE(ed.FPaintEle);
    EXPECT_FALSE(lab.Modified());

    TKXTitle &t = *lab.Title();
    EXPECT_EQ(t.Text(), "Title");
    EXPECT_EQ(t.FontName(), "Arial");
    EXPECT_FALSE(t.Print());
    Clean();
    // 12.5 mm is 1250 internal. Title changes mark the document modified but call nothing on the
    // designer.
    t.SetPositionX(12.5f);
    EXPECT_EQ(t.PositionInternal().x, 1250);
    EXPECT_TRUE(lab.Modified());
    EXPECT_TRUE(ed.Log.empty());

    // Assign copies the font, height, print flag and text, not the colour or position.
    TKXCustomLab other;
    TKXTitle &o = *other.Title();
    o.SetText("Batch");
    o.SetFontName("Courier");
    o.SetFontHeight(8);
    o.SetPrint(true);
    o.SetFontColor(0xFF);
    o.SetPositionY(30);
    t.Assign(o);
    EXPECT_EQ(t.Text(), "Batch");
    EXPECT_EQ(t.FontName(), "Courier");
    EXPECT_EQ(t.FontHeightInternal(), 800);
    EXPECT_TRUE(t.Print());
    EXPECT_EQ(t.FontColor(), clBlack);
    EXPECT_EQ(t.PositionInternal(), (TPoint{1250, 0}));
}

TEST_F(Setup, BackSurfaceStyleRules)
{
    // Each case sets the label type, resets the style to biNone, and then asks for a style.
    // Rectangles refuse the circle-only styles, circles refuse gradients, and biImage without a
    // picture falls back to biNone.
    struct Case {
        TZantorType label;
        TKXBackStyle asked, stored;
    } cases[] = {
        {TZantorType::ltRect, TKXBackStyle::biImage, TKXBackStyle::biNone}, // no picture file
        {TZantorType::ltRect, TKXBackStyle::biGradVer, TKXBackStyle::biGradVer},
        {TZantorType::ltRect, TKXBackStyle::biGraCircle, TKXBackStyle::biNone},
        {TZantorType::ltRect, TKXBackStyle::biHalf2, TKXBackStyle::biNone},
        {TZantorType::ltCircle, TKXBackStyle::biGradHor, TKXBackStyle::biNone},
        {TZantorType::ltCircle, TKXBackStyle::biHalf1, TKXBackStyle::biHalf1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.label)) + " " + std::string(EnumName(c.asked)));
        m.SetLabelType(c.label);
        back.SetStyle(TKXBackStyle::biNone);
        Clean();
        back.SetStyle(c.asked);
        EXPECT_EQ(back.Style(), c.stored);
        // A refused style equals the biNone set before it, so repaint and the modified flag are
        // checked only for accepted styles.
        if (c.stored != TKXBackStyle::biNone) {
            EXPECT_TRUE(back.FNeedPaint); // kind 1
            EXPECT_TRUE(lab.Modified());
        }
    }
    // While a label is read the stored style is taken as it stands.
    m.SetLabelType(TZantorType::ltRect);
    // While loading, the label-type rule is skipped, so a stored style is kept even when it does
    // not fit.
    lab.SetLoading(true);
    back.SetStyle(TKXBackStyle::biQuarter);
    EXPECT_EQ(back.Style(), TKXBackStyle::biQuarter);
}

TEST_F(Setup, BackSurfaceColoursAndGuides)
{
    Clean();
    // The background colour repaints only the background.
    back.SetColor(0xFF);
    EXPECT_TRUE(back.FNeedPaint);
    EXPECT_FALSE(ed.FPaintEle);
    EXPECT_TRUE(lab.Modified());
    Clean();
    back.SetAlignColor(0xFF00); // guides hidden: no repaint
    EXPECT_FALSE(ed.FPaintEle);
    EXPECT_TRUE(lab.Modified());
    Clean();
    // Showing the guides tells the designer and repaints the elements.
    back.SetShowAlign(true);
    EXPECT_TRUE(ed.Has("SetShowAlign(1)"));
    EXPECT_TRUE(ed.FPaintEle);
    EXPECT_TRUE(lab.Modified());
    Clean();
    back.SetAlignColor(0xFF0000);
    EXPECT_TRUE(ed.FPaintEle);

    // Guides are clamped to the label; mended: label files store them, so a change is a
    // modification.
    Clean();
    // 100 mm is beyond the 60 mm width, so it is cut to 6000. The designer receives the value in
    // millimetres, 60.
    back.SetAlignX(100);
    EXPECT_EQ(back.AlignXInternal(), 6000);
    EXPECT_TRUE(lab.Modified());
    EXPECT_EQ(ed.Log, (zt::CallLog{"PutAlignX(60,1)", "UpdateEditor(0)"}));
    EXPECT_TRUE(ed.FPaintEle);
    Clean();
    back.FChangingAlign = true;
    // -4 is clamped to 0, the value it already had, so modified stays false.
    back.SetAlignY(-4);
    EXPECT_EQ(back.AlignYInternal(), 0);
    EXPECT_FALSE(lab.Modified()); // it was 0 already
    EXPECT_EQ(ed.Log, (zt::CallLog{"UpdateEditor(0)"}));
    EXPECT_TRUE(ed.FPaintSel);

    Clean();
    // AlignChanged(2) turns guide drawing on, and 1 turns it off. Each call updates the editor.
    back.AlignChanged(2);
    EXPECT_TRUE(back.FDrawAlign);
    back.AlignChanged(1);
    EXPECT_FALSE(back.FDrawAlign);
    EXPECT_EQ(ed.Count("UpdateEditor(0)"), 2);
}

// Mended: showing the guides is stored with the label but marked it modified only with an
// editor linked (the guide positions always did).
TEST(SetupWithoutEditor, ShowAlignMarksTheLabelModified)
{
    TKXCustomLab lab;
    // No designer is attached here, so the modified flag has to change without one.
    lab.SetModified(false);
    lab.BackSurf()->SetShowAlign(true);
    EXPECT_TRUE(lab.Modified());
    lab.SetModified(false);
    lab.BackSurf()->SetShowAlign(true); // unchanged
    EXPECT_FALSE(lab.Modified());
}

// Needs a GUI application for image loading. Pictures go to a temporary directory that is removed
// along with the fixture.
class Picture : public Setup {
protected:
    void SetUp() override
    {
        zt::RequireGuiApp();
        ASSERT_TRUE(dir.isValid());
        lab.SetUIServices(&ui);
    }
    QString Path(const char *name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    zt::FakeUIServices ui;
};

TEST_F(Picture, LoadsAReadableFile)
{
    // A 4×3 PNG is written first so that SetFileImage has a readable file.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(Path("back.png")));
    Clean();
    back.SetFileImage(Path("back.png"));
    EXPECT_EQ(back.Image().size(), QSize(4, 3));
    EXPECT_TRUE(back.FNeedPaint);
    // Loading a picture updates the editor with an argument of 1 and repaints the background.
    EXPECT_TRUE(ed.Has("UpdateEditor(1)"));
    EXPECT_TRUE(lab.Modified());
    // biImage is accepted now that a picture is loaded.
    back.SetStyle(TKXBackStyle::biImage);
    EXPECT_EQ(back.Style(), TKXBackStyle::biImage);
    EXPECT_TRUE(ui.Messages.empty());
}

// A Windows metafile is read by the image element's picture loader and drawn as vectors
// over the label; one that does not convert is refused like any unreadable picture.
TEST_F(Picture, MetafilesAreReadAndDrawn)
{
    m.SetWidth(40);
    m.SetHeight(20);
    back.SetStyle(TKXBackStyle::biNone);
    back.SetPrint(true);
    const struct {
        const char *file;
        QByteArray bytes;
    } kinds[] = {{"back.emf", zt::TwoColourEmf()}, {"back.wmf", zt::TwoColourWmf()}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.file);
        // Each kind is written to its own file and loaded, and Vector then holds the vector
        // picture.
        ASSERT_TRUE(zt::WriteFile(Path(k.file), k.bytes));
        back.SetFileImage(Path(k.file));
        ASSERT_NE(back.Vector(), nullptr);
        EXPECT_TRUE(back.Vector()->IsVector());
        EXPECT_FALSE(back.ImageMissing());
        back.SetStyle(TKXBackStyle::biImage);
        EXPECT_EQ(back.Style(), TKXBackStyle::biImage);

        // 40 x 20 mm at 254 dots per inch: 400 x 200 pixels; red left, blue right.
        QImage img(400, 200, QImage::Format_RGB32);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        img.fill(Qt::white);
        {
            // Scoped so that the canvas is destroyed before the pixels are read.
            TKXQtCanvas canvas(&img);
            // Paints only the background, at the origin, in print mode.
            lab.PaintBackSurf(canvas, 0, 0, TKXDrawType::tdPrint, {});
        }
        EXPECT_EQ(QColor(img.pixel(100, 100)), QColor(Qt::red));
        EXPECT_EQ(QColor(img.pixel(300, 100)), QColor(Qt::blue));
        back.SetStyle(TKXBackStyle::biNone);
        // An empty name drops the vector picture.
        back.SetFileImage(QString());
        EXPECT_EQ(back.Vector(), nullptr);
    }
    EXPECT_TRUE(ui.Messages.empty());

    // 200 bytes of filler under a metafile name fail to convert. The call throws and clears both
    // the name and the vector.
    ASSERT_TRUE(zt::WriteFile(Path("broken.emf"), QByteArray(200, 'x')));
    EXPECT_THROW(back.SetFileImage(Path("broken.emf")), EKxError);
    EXPECT_EQ(back.FileImage(), "");
    EXPECT_EQ(back.Vector(), nullptr);
}

TEST_F(Picture, UnreadableFileRaisesInvalidImageAndForgetsTheName)
{
    {
        // The text is written under a PNG name, so the file exists but cannot be read as an image.
        QFile f(Path("broken.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    try {
        back.SetFileImage(Path("broken.png"));
        FAIL() << "no error";
    } catch (const EKxError &e) {
        EXPECT_EQ(std::string(e.what()), "INVALID IMAGE : " + Path("broken.png").toStdString());
    }
    EXPECT_EQ(back.FileImage(), "");
    EXPECT_TRUE(back.Image().isNull());
}

// Mended: a missing file used to be forgotten without a word.
TEST_F(Picture, MissingFileKeepsTheNameAndIsReported)
{
    // A missing file keeps its name and sets ImageMissing. One message is reported, and nothing is
    // thrown.
    back.SetFileImage(Path("gone.png"));
    EXPECT_EQ(back.FileImage(), Path("gone.png"));
    EXPECT_TRUE(back.ImageMissing());
    EXPECT_TRUE(back.Image().isNull());
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "IMAGE NOT FOUND : " + Path("gone.png"));
    EXPECT_TRUE(lab.Modified());
}

// Mended: the original shared one picture between the two back surfaces.
TEST_F(Picture, AssignCopiesThePicture)
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(Path("b.png")));
    back.SetFileImage(Path("b.png"));
    // Guide settings are made before Assign to check that they are copied as well.
    back.SetShowAlign(true);
    back.SetAlignX(12);
    {
        TKXCustomLab other;
        // Other gets its own copy of the picture, so clearing it there leaves back's pixels
        // intact.
        other.BackSurf()->Assign(back);
        EXPECT_EQ(other.BackSurf()->FileImage(), Path("b.png"));
        EXPECT_EQ(other.BackSurf()->Image().size(), QSize(2, 2));
        EXPECT_EQ(other.BackSurf()->AlignXInternal(), 1200);
        EXPECT_TRUE(other.BackSurf()->ShowAlign());
        other.BackSurf()->SetFileImage("");
        EXPECT_TRUE(other.BackSurf()->Image().isNull());
    }
    EXPECT_EQ(back.Image().pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(Setup, PrintRangeRules)
{
    EXPECT_EQ(print.LastLab(), 0);
    EXPECT_EQ(print.PrinterIndex(), -99);
    EXPECT_EQ(print.PaperSize(), 9);
    print.SetFirstLab(5);
    EXPECT_EQ(print.LastLab(), 5); // LastLab 0 is below FirstLab too
    // Setting LastLab below FirstLab pulls FirstLab down to 2.
    print.SetLastLab(2);
    EXPECT_EQ(print.FirstLab(), 2);
    print.SetLastLabZero();
    EXPECT_EQ(print.LastLab(), 0);
    // FirstLab has a floor of 1.
    print.SetFirstLab(0);
    EXPECT_EQ(print.FirstLab(), 1);

    // FirstRow is capped at the sheet's 7 rows (NuHor). FirstCol starts at 1 and keeps 3, which is
    // the NuVer default.
    print.SetFirstRow(9); // a 7-row sheet
    EXPECT_EQ(print.FirstRow(), 7);
    print.SetFirstCol(0);
    EXPECT_EQ(print.FirstCol(), 1);
    print.SetFirstCol(3);
    EXPECT_EQ(print.FirstCol(), 3);
    print.SetNumLabs(-4);
    EXPECT_EQ(print.NumLabs(), 1);
    Clean();
    // Repetition has a floor of 1.
    print.SetRepetition(0);
    EXPECT_EQ(print.Repetition(), 1);
    print.SetRepetition(3);
    EXPECT_TRUE(lab.Modified());
    EXPECT_TRUE(ed.Log.empty()); // no print setting notifies

    print.SetPrinterName("Office");
    print.SetFieldRepetition("QTY");
    print.SetCopies(2);
    print.PagesToPrint = 7;
    TKXCustomLab other;
    other.PrintInfo()->Assign(print);
    EXPECT_EQ(other.PrintInfo()->Repetition(), 3);
    EXPECT_EQ(other.PrintInfo()->FieldRepetition(), "QTY");
    EXPECT_EQ(other.PrintInfo()->Copies(), 2);
    EXPECT_EQ(other.PrintInfo()->FirstRow(), 7);
    EXPECT_EQ(other.PrintInfo()->PrinterName(), ""); // not the printer name
    EXPECT_EQ(other.PrintInfo()->PagesToPrint, 0);    // nor the run state
}

TEST_F(Setup, PrinterMetricsFromThePort)
{
    // The source is called on each read, and the lambda captures metrics by reference, so the
    // reset below changes later results.
    TKXPrinterMetrics metrics;
    metrics.DpiX = 600;
    metrics.DpiY = 300;
    metrics.OffsetXPx = 100; // 100 * 2540 / 600 = 423.3
    metrics.OffsetYPx = 59;  // 59 * 2540 / 300 = 499.53, halves up
    metrics.PageWidthPx = 4724; // 199.99 mm: 200 whole millimetres
    metrics.PageHeightPx = 3425; // 289.98 mm
    print.SetMetricsSource([&](const TKXPrintInfo &) { return metrics; });
    EXPECT_EQ(print.DpiH(), 600);
    EXPECT_EQ(print.DpiV(), 300);
    EXPECT_EQ(print.MarginLeft(), 423);
    EXPECT_EQ(print.MarginTop(), 500);
    EXPECT_EQ(print.Width(), 20000);
    EXPECT_EQ(print.Height(), 29000);
    // The right margin is paper width minus left margin minus printable width,
    // 21000-423-20000=577. The bottom is 29700-500-29000=200.
    EXPECT_EQ(print.MarginRight(), 21000 - 423 - 20000);
    EXPECT_EQ(print.MarginBottom(), 29700 - 500 - 29000);

    // No resolution (no printer): every conversion answers 0, no division by zero.
    metrics = {};
    metrics.OffsetXPx = 100;
    EXPECT_EQ(print.MarginLeft(), 0);
    EXPECT_EQ(print.Width(), 0);
}

TEST_F(Setup, PrinterMetricsOfAPrinterThatIsNotThereAreZero)
{
    zt::RequireGuiApp();
    // An unknown printer name gives zero metrics instead of an error.
    print.SetPrinterName("No such printer anywhere");
    print.SetPrinterIndex(-99);
    EXPECT_EQ(print.DpiH(), 0);
    EXPECT_EQ(print.MarginLeft(), 0);
    EXPECT_EQ(print.Width(), 0);
}

// Metrics of a real printer: the test queue, which the *Cups suites can count on (they run
// with it in place, never while it is being added or removed).
class SetupCups : public Setup {};

TEST_F(SetupCups, PrinterMetricsOfTheTestQueue)
{
    zt::RequireGuiApp();
    const QString queue = zt::CupsQueue;
    // Stops the test when the queue is absent, rather than checking zero metrics.
    ASSERT_TRUE(TKXPrinterPort::PrinterNames().contains(queue)) << "the test queue is not there";
    print.SetPrinterName(queue);
    EXPECT_GT(print.DpiH(), 0);
    EXPECT_GT(print.Width(), 0);
    EXPECT_GE(print.MarginLeft(), 0);
    // Only bounds are checked, because the actual values depend on how the queue is set up.
    EXPECT_LT(print.MarginLeft(), print.Width());
}

} // namespace
