// The thumbnail browser over a folder of label files written by the program's own save
// (every element kind, the three units, a circular label) beside a damaged file, a file that
// is no label, a hidden one, a folder and a 70 MB file: which cells it shows and in what
// order, reading in slices from the event loop, the cache, the keys and the mouse, scrolling
// to the selection, the layout setters and the picture's fit.
#include "EditorFixture.h"

#include "browser/KXFilePreview.h"
#include "document/KXBaseLab.h"
#include "elements/KXBarCode.h"
#include "elements/KXImage.h"
#include "elements/KXLayout.h"
#include "elements/KXMatrixCodes.h"
#include "elements/KXParagraph.h"
#include "elements/KXPdf417.h"
#include "elements/KXPolyText.h"
#include "elements/KXShapes.h"
#include "elements/KXSymbol.h"
#include "elements/KXTable.h"
#include "elements/KXText.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kx;
using namespace kx::designer;

namespace {

void WriteAll(const QString &File, const QByteArray &Bytes)
{
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

QByteArray ReadAll(const QString &File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A label of WidthMM x HeightMM named Name, in Units; Every: one element of each kind.
void SaveLabel(const QString &File, const QString &Name, TKXUnits Units, float WidthMM, float HeightMM,
               bool Every = false, TZantorType Type = TZantorType::ltRect)
{
    TKXCustomLab lab;
    lab.NewLabel();
    lab.Measure()->SetLabelType(Type);
    lab.Measure()->SetLabelSizeMM(WidthMM, HeightMM);
    lab.Measure()->SetLabelName(Name);
    lab.SetUnits(Units);
    auto *r = lab.NewElement<TKXRect>();
    r->SetP1(200, 200);
    r->SetP2(2000, 1500);
    if (Every) {
        lab.NewElement<TKXLine>();
        lab.NewElement<TKXText>()->SetText(QStringLiteral("Text"));
        lab.NewElement<TKXBarCode>();
        lab.NewElement<TKXSymbol>();
        lab.NewElement<TKXAddText>();
        lab.NewElement<TKXImage>();
        lab.NewElement<TKXParagraph>();
        lab.NewElement<TKXTable>();
        lab.NewElement<TKXAskText>();
        lab.NewElement<TKXPolyText>();
        lab.NewElement<TKXLayout>();
        lab.NewElement<TKXPdf417>();
        lab.NewElement<TKXDataMatrix>();
        lab.NewElement<TKXQRCode>();
    }
    lab.SaveLabel(File);
}

struct FilePreviewTest : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        TKXBaseFilePreview::ClearCache();
    }
    QString Path(const QString &Name) const { return tmp.path() + QLatin1Char('/') + Name; }

    // The mixed folder.
    void MakeMixedFolder()
    {
        SaveLabel(Path("every.eti"), QStringLiteral("Every kind"), TKXUnits::unMM, 60, 35, true);
        SaveLabel(Path("Inches.ETI"), QStringLiteral("Inches"), TKXUnits::unINCH, 60, 35);
        SaveLabel(Path("circle.eti"), QStringLiteral("Round"), TKXUnits::unCM, 40, 40, false, TZantorType::ltCircle);
        const QByteArray good = ReadAll(Path("every.eti"));
        ASSERT_GT(good.size(), 100);
        WriteAll(Path("damaged.eti"), good.left(good.size() / 3));
        WriteAll(Path("text.eti"), "A shopping list, not a label.\n");
        WriteAll(Path("notes.txt"), "not a label file name\n");
        SaveLabel(Path(".hidden.eti"), QStringLiteral("Hidden"), TKXUnits::unMM, 60, 35);
        QDir().mkpath(Path("folder.eti"));
        // A real label, padded past the size limit: it must be left out unread.
        SaveLabel(Path("huge.eti"), QStringLiteral("Huge"), TKXUnits::unMM, 60, 35);
        QFile huge(Path("huge.eti"));
        ASSERT_TRUE(huge.resize(qint64(70) * 1024 * 1024));
    }
    // Count labels "Label 1".. in files "l01.eti"..
    void MakeLabels(int Count)
    {
        for (int i = 1; i <= Count; ++i)
            SaveLabel(Path(QStringLiteral("l%1.eti").arg(i, 2, 10, QLatin1Char('0'))), QStringLiteral("Label %1").arg(i),
                      TKXUnits::unMM, 60, 35);
    }

    static QStringList Names(const TKXBaseFilePreview &P)
    {
        QStringList out;
        for (int i = 0; i < P.Count(); ++i)
            out << P.Info(i).Name;
        return out;
    }

    QTemporaryDir tmp;
};

TEST_F(FilePreviewTest, ShowsTheFolderLabelsSortedAndLeavesTheRestOut)
{
    MakeMixedFolder();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TKXFilePreview preview;
    int selects = 0;
    preview.OnSelect = [&] { ++selects; };
    preview.resize(400, 300);
    preview.SetCurrentPath(tmp.path());
    // Listed at once, read later: every candidate has a placeholder cell.
    EXPECT_EQ(selects, 1);
    EXPECT_TRUE(preview.Loading());
    EXPECT_EQ(preview.Count(), 5); // circle, damaged, every, Inches, text (huge is too large)
    preview.FinishLoading();
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(Names(preview), (QStringList{"Round", "Every kind", "Inches"}));
    const struct {
        const char *File;
        const char *Measure;
    } expected[] = {
        {"circle.eti", " (4.00 x 4.00) cm"},
        {"every.eti", " (60.00 x 35.00) mm"},
        {"Inches.ETI", " (2.36 x 1.38) inch"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].File);
        EXPECT_EQ(preview.Info(i).FileName, Path(expected[i].File));
        EXPECT_EQ(preview.Info(i).IdLab, i);
        EXPECT_EQ(preview.Info(i).Measure, QLatin1String(expected[i].Measure));
        EXPECT_TRUE(preview.Info(i).Loaded);
        EXPECT_FALSE(preview.Info(i).Picture.isNull());
    }
    EXPECT_EQ(preview.Selected(), 0);
    EXPECT_EQ(preview.FileName(), Path("circle.eti"));

    // The picture is the label's: the every-kind label's rectangle edges are dark.
    const QImage &picture = preview.Info(1).Picture;
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10);
    // The window shows the cells: a red frame round the selected one.
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const QImage shown = preview.viewport()->grab().toImage();
    const QRect cell = preview.CellRect(0);
    EXPECT_EQ(shown.pixelColor(cell.left() - 1, cell.center().y()), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(preview.CellRect(1).left() - 1, cell.center().y()), QColor(0x80, 0x80, 0x80));
}

// A file the reader refuses leaves the grid when it has been tried; when it was the
// selected one, the next file is selected and reported.
TEST_F(FilePreviewTest, ReadsInSlicesFromTheEventLoopAndDropsWhatIsNoLabel)
{
    MakeLabels(12);
    WriteAll(Path("a_broken.eti"), "not a label");
    TKXFilePreview preview;
    preview.resize(300, 120);
    QStringList selected;
    preview.OnSelect = [&] { selected << preview.FileName(); };
    bool loaded = false;
    preview.OnLoaded = [&] { loaded = true; };
    preview.SetSliceMs(0); // one file per turn of the event loop
    preview.SetCurrentPath(tmp.path());
    EXPECT_EQ(preview.Count(), 13);
    EXPECT_EQ(preview.Pending(), 13);
    QCoreApplication::processEvents();
    EXPECT_GT(preview.Pending(), 0);
    EXPECT_LT(preview.Pending(), 13);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview.Loading(); }, 10000));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(preview.Count(), 12);
    EXPECT_EQ(selected, (QStringList{Path("a_broken.eti"), Path("l01.eti")}));
    EXPECT_EQ(preview.Info(11).Name, QStringLiteral("Label 12"));
}

// A second browser on the same folder draws from the cache at once; a file changed since is
// read again.
TEST_F(FilePreviewTest, CacheServesUnchangedFilesOnly)
{
    MakeLabels(4);
    {
        TKXFilePreview first;
        first.SetCurrentPath(tmp.path());
        first.FinishLoading();
    }
    EXPECT_GT(TKXBaseFilePreview::CacheBytes(), 0);
    QTest::qWait(20); // a later modification time for the changed file
    SaveLabel(Path("l02.eti"), QStringLiteral("Changed"), TKXUnits::unMM, 80, 30);
    TKXFilePreview second;
    second.SetCurrentPath(tmp.path());
    EXPECT_EQ(second.Pending(), 1);
    EXPECT_TRUE(second.Info(0).Loaded);
    EXPECT_EQ(second.Info(0).Name, QStringLiteral("Label 1"));
    EXPECT_FALSE(second.Info(1).Loaded);
    second.FinishLoading();
    EXPECT_EQ(second.Info(1).Name, QStringLiteral("Changed"));
    // Another cell size is another picture.
    second.SetImageWidth(120);
    EXPECT_EQ(second.Pending(), 4);
}

TEST_F(FilePreviewTest, KeysMoveTheSelectionThroughTheGrid)
{
    MakeLabels(5);
    TKXFilePreview preview;
    preview.resize(400, 300);
    preview.SetCols(3);
    EXPECT_EQ(preview.Rows(), 0);
    preview.SetCurrentPath(tmp.path());
    preview.FinishLoading();
    ASSERT_EQ(preview.Count(), 5);
    EXPECT_EQ(preview.ColCount(), 3);
    EXPECT_EQ(preview.RowCount(), 2);
    const struct {
        int From;
        Qt::Key Key;
        int To;
    } cases[] = {
        {1, Qt::Key_Down, 4},     {3, Qt::Key_Down, 4},     {4, Qt::Key_Down, 4},      {0, Qt::Key_Up, 0},
        {2, Qt::Key_Up, 2},       {4, Qt::Key_Up, 1},       {3, Qt::Key_Up, 0},        {0, Qt::Key_Left, 0},
        {3, Qt::Key_Left, 2},     {4, Qt::Key_Right, 4},    {2, Qt::Key_Right, 3},     {2, Qt::Key_PageDown, 3},
        {3, Qt::Key_PageUp, 2},   {2, Qt::Key_A, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " key " << c.Key);
        preview.SetSelected(c.From);
        ASSERT_EQ(preview.Selected(), c.From);
        QTest::keyClick(&preview, c.Key);
        EXPECT_EQ(preview.Selected(), c.To);
        EXPECT_EQ(preview.CurrentRow(), c.To / 3);
    }
    // One row of five.
    preview.SetRows(1);
    EXPECT_EQ(preview.Cols(), 0);
    EXPECT_EQ(preview.ColCount(), 5);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(preview.CellRect(i).top(), preview.CellRect(0).top());
        EXPECT_EQ(preview.CellRect(i).left(), preview.CellRect(i - 1).left() + preview.ImageWidth() + preview.Gap());
    }
    // A count of 0 or less never leaves both counts set (cells out of reach) nor both 0.
    preview.SetRows(0);
    EXPECT_EQ(preview.Rows(), 1);
    EXPECT_EQ(preview.Cols(), 0);
    preview.SetCols(3);
    preview.SetRows(-1);
    EXPECT_EQ(preview.Rows(), 0);
    EXPECT_EQ(preview.Cols(), 3);
    EXPECT_EQ(preview.RowCount(), 2);
    preview.SetCols(0); // with Rows 0: one column
    EXPECT_EQ(preview.Cols(), 1);
    EXPECT_EQ(preview.Rows(), 0);
}

TEST_F(FilePreviewTest, EmptyGridAnswersNothingAndKeysDoNothing)
{
    TKXFilePreview preview;
    int selects = 0;
    preview.OnSelect = [&] { ++selects; };
    preview.SetCurrentPath(Path("missing"));
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(preview.Count(), 0);
    EXPECT_EQ(preview.Selected(), -1);
    EXPECT_TRUE(preview.FileName().isEmpty());
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageDown})
        QTest::keyClick(&preview, key);
    preview.SetSelected(2);
    EXPECT_EQ(preview.Selected(), -1);
    EXPECT_EQ(selects, 1);
    // The same folder again lists nothing anew; Update does.
    preview.SetCurrentPath(Path("missing"));
    EXPECT_EQ(selects, 1);
    preview.Update();
    EXPECT_EQ(selects, 2);
}

TEST_F(FilePreviewTest, SelectionScrollsIntoViewAndTheMouseSelects)
{
    MakeLabels(30);
    TKXFilePreview preview;
    preview.SetCols(3);
    preview.resize(240, 160);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.SetCurrentPath(tmp.path());
    preview.FinishLoading();
    const QRect view = preview.viewport()->rect();
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(&preview, Qt::Key_Down);
    EXPECT_EQ(preview.Selected(), 27);
    EXPECT_GT(preview.FirstRow(), 0);
    EXPECT_TRUE(view.contains(preview.CellRect(27))) << preview.FirstRow();
    EXPECT_EQ(preview.verticalScrollBar()->value(), preview.FirstRow());
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(&preview, Qt::Key_Up);
    EXPECT_EQ(preview.Selected(), 0);
    EXPECT_EQ(preview.FirstRow(), 0);

    // A click on the second cell selects it and takes the focus.
    preview.clearFocus();
    int selects = 0;
    preview.OnSelect = [&] { ++selects; };
    QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, preview.CellRect(1).center());
    EXPECT_EQ(preview.Selected(), 1);
    EXPECT_EQ(selects, 1);
    EXPECT_TRUE(preview.hasFocus());
    // Between cells: nothing.
    QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(preview.Selected(), 1);
    // The scroll bar moves the grid.
    preview.verticalScrollBar()->setValue(3);
    EXPECT_EQ(preview.FirstRow(), 3);
    EXPECT_EQ(preview.CellRect(9).top(), preview.Gap());
}

// A label three times wider than its cell's picture area is drawn full width, centred down.
TEST_F(FilePreviewTest, PictureKeepsTheLabelProportions)
{
    TKXFilePreview preview;
    preview.SetImageWidth(120);
    preview.SetImageHeight(100);
    preview.SetCurrentPath(tmp.path());
    const QSize area = preview.PictureArea(-1).size(); // none yet
    EXPECT_TRUE(area.isEmpty());
    SaveLabel(Path("wide.eti"), QStringLiteral("Wide"), TKXUnits::unMM, 300, 10);
    SaveLabel(Path("tall.eti"), QStringLiteral("Tall"), TKXUnits::unMM, 10, 300);
    preview.Update();
    preview.FinishLoading();
    ASSERT_EQ(preview.Count(), 2);
    const QRect cell0 = preview.CellRect(0);
    const QRect tall = preview.PictureArea(0), wide = preview.PictureArea(1);
    const QRect cell1 = preview.CellRect(1);
    // Full width of the area (the cell less 4 pixels each side), centred down in it.
    EXPECT_EQ(wide.width(), cell1.width() - 8);
    EXPECT_LT(wide.height(), wide.width() / 20);
    EXPECT_GT(wide.top(), cell1.top() + 20);
    // Full height, centred across.
    EXPECT_EQ(tall.top(), cell0.top() + 4);
    EXPECT_LT(tall.width(), tall.height() / 20 + 2);
    EXPECT_NEAR(tall.center().x(), cell0.center().x(), 1);
}

} // namespace
