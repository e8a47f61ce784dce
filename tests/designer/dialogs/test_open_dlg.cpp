// The label open dialog driven over a folder with the mouse: which files it lists, the
// panel's name, size and version for current and old files and for each unit, a text file
// and other files that are no labels, files too large to preview, a German locale, and what
// Execute answers for Open and for Cancel.
#include "EditorFixture.h"
#include "LabelFileComposer.h"

#include "core/KXFormat.h"
#include "dialogs/KXModal.h"
#include "dialogs/KXOpenDlg.h"
#include "document/KXBaseLab.h"
#include "elements/KXShapes.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kx;
using namespace kx::designer;

namespace {

void WriteAll(const QString &File, const QByteArray &Bytes)
{
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

struct OpenDialogTest : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path();
        MakeLabel(QStringLiteral("current.eti"), QStringLiteral("Current"), TKXUnits::unMM, 1);
        MakeLabel(QStringLiteral("inches.eti"), QStringLiteral("Inches"), TKXUnits::unINCH, 1);
        MakeLabel(QStringLiteral("centimetres.eti"), QStringLiteral("Centimetres"), TKXUnits::unCM, 1);
        MakeLabel(QStringLiteral("UPPER.ETI"), QStringLiteral("Upper"), TKXUnits::unMM, 1);
        MakeLabel(QStringLiteral("big.eti"), QStringLiteral("Big"), TKXUnits::unMM, 300);
        zt::ComposedLabel old;
        old.Version = 18;
        old.Width = 600; // tenths of a millimetre in this version
        old.Height = 350;
        old.LabelName = u"Old";
        const zt::Bytes bytes = zt::ComposeLabel(old);
        WriteAll(Path("old.eti"), QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
        WriteAll(Path("text.eti"), "This is a shopping list, not a label.\n");
        WriteAll(Path("notes.txt"), "not listed\n");
        ASSERT_EQ(::mkfifo(qPrintable(Path("pipe.eti")), 0600), 0);
        QDir().mkpath(Path("folder.eti"));
    }

    QString Path(const char *Name) const { return dir + QLatin1Char('/') + QLatin1String(Name); }

    // A 60 x 35 mm label with Count rectangles.
    void MakeLabel(const QString &Name, const QString &LabelName, TKXUnits Units, int Count)
    {
        TKXCustomLab lab;
        lab.NewLabel();
        lab.Measure()->SetLabelSizeMM(60, 35);
        lab.Measure()->SetLabelName(LabelName);
        lab.SetUnits(Units);
        for (int i = 0; i < Count; ++i) {
            auto *r = lab.NewElement<TKXRect>();
            r->SetP1(300 + i * 10, 300);
            r->SetP2(3000 + i * 10, 2500);
        }
        lab.SaveLabel(dir + QLatin1Char('/') + Name);
    }

    // Opens the dialog on the folder and waits until its list shows the folder's files.
    void Open(TKXBaseOpenDialog &Dialog)
    {
        Dialog.setDirectory(dir);
        Dialog.resize(900, 500);
        Dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Listed(Dialog).isEmpty(); }, 5000));
    }
    static QFileSystemModel *Model(TKXBaseOpenDialog &Dialog) { return Dialog.findChild<QFileSystemModel *>(); }
    // The file view shown (the list or the detail view, by the dialog's view mode).
    static QAbstractItemView *List(TKXBaseOpenDialog &Dialog)
    {
        const char *name = Dialog.viewMode() == QFileDialog::Detail ? "treeView" : "listView";
        return Dialog.findChild<QAbstractItemView *>(QLatin1String(name));
    }
    // The names the list shows, in order.
    static QStringList Listed(TKXBaseOpenDialog &Dialog)
    {
        QStringList names;
        QAbstractItemView *view = List(Dialog);
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
        return names;
    }
    // Highlights File with a click on its row.
    void Click(TKXBaseOpenDialog &Dialog, const QString &File)
    {
        QAbstractItemView *view = List(Dialog);
        const QModelIndex index = Model(Dialog)->index(File);
        ASSERT_TRUE(index.isValid()) << qPrintable(File);
        view->scrollTo(index);
        const QRect cell = view->visualRect(index);
        ASSERT_FALSE(cell.isEmpty()) << qPrintable(File);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(8, cell.height() / 2));
        ASSERT_EQ(view->currentIndex(), index) << qPrintable(File);
    }
    struct Panel {
        QString Name, Size, Version;
        bool Picture;
        bool operator==(const Panel &) const = default;
    };
    static Panel Shown(TKXBaseOpenDialog &Dialog)
    {
        return {Dialog.NameText(), Dialog.SizeText(), Dialog.VersionText(), Dialog.HasPicture()};
    }

    QTemporaryDir tmp;
    QString dir;
};

void PrintTo(const OpenDialogTest::Panel &P, std::ostream *Out)
{
    *Out << '{' << qPrintable(P.Name) << " | " << qPrintable(P.Size) << " | " << qPrintable(P.Version) << " | "
         << (P.Picture ? "picture" : "no picture") << '}';
}

const OpenDialogTest::Panel Invalid{QStringLiteral("invalid file"), QStringLiteral("0 x 0"), QStringLiteral("0"), false};

TEST_F(OpenDialogTest, ListsLabelFilesInAnyLetterCaseBesideAPanel)
{
    TKXOpenDialog dialog;
    Open(dialog);
    QStringList listed = Listed(dialog);
    listed.sort();
    // A pipe is no file to list.
    EXPECT_EQ(listed, (QStringList{"UPPER.ETI", "big.eti", "centimetres.eti", "current.eti", "folder.eti",
                                   "inches.eti", "old.eti", "text.eti"}));
    EXPECT_TRUE(List(dialog)->isVisible());
    // The panel sits right of the dialog's file list, as tall as the dialog's controls.
    auto *panel = dialog.findChild<QWidget *>(QStringLiteral("PreviewPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GE(panel->geometry().left(), List(dialog)->mapTo(&dialog, QPoint(List(dialog)->width(), 0)).x());
    EXPECT_GT(panel->height(), dialog.height() / 2);
    // Nothing highlighted yet.
    EXPECT_EQ(Shown(dialog), Invalid);
}

// Each file highlighted in turn; an invalid one after a label takes the label's picture away.
TEST_F(OpenDialogTest, PanelShowsEachHighlightedFile)
{
    TKXOpenDialog dialog;
    dialog.SetMaxPreviewSize(QFileInfo(Path("big.eti")).size() - 1);
    ASSERT_LT(QFileInfo(Path("current.eti")).size(), dialog.MaxPreviewSize());
    Open(dialog);
    const struct {
        const char *File;
        Panel Expected;
    } cases[] = {
        {"current.eti", {"Current", " (60.00 x 35.00) mm", " Version: 2.81", true}},
        {"text.eti", Invalid},
        {"old.eti", {"Old", " (60.00 x 35.00) mm", " Version: 1.80", true}},
        {"big.eti", Invalid}, // a label, but larger than the limit: not read
        {"inches.eti", {"Inches", " (2.36 x 1.38) inch", " Version: 2.81", true}},
        {"centimetres.eti", {"Centimetres", " (6.00 x 3.50) cm", " Version: 2.81", true}},
        {"folder.eti", Invalid},
        {"UPPER.ETI", {"Upper", " (60.00 x 35.00) mm", " Version: 2.81", true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        Click(dialog, Path(c.File));
        EXPECT_EQ(Shown(dialog), c.Expected);
    }
    // A pipe named like a label, should it be highlighted (it is not listed): reading it
    // would wait for a writer.
    Click(dialog, Path("inches.eti"));
    dialog.DoSelectionChange(Path("pipe.eti"));
    EXPECT_EQ(Shown(dialog), Invalid);

    // The picture is the label's: dark rectangle edges on the white label.
    dialog.SetMaxPreviewSize(TKXBaseOpenDialog::DefaultMaxPreviewSize);
    Click(dialog, Path("big.eti"));
    EXPECT_EQ(Shown(dialog), (Panel{"Big", " (60.00 x 35.00) mm", " Version: 2.81", true}));
    EXPECT_EQ(dialog.Label().ElementCount(), 300);
    const QImage picture = dialog.findChild<QWidget *>(QStringLiteral("PreviewImage"))->grab().toImage();
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 64;
    EXPECT_GT(dark, 50);
}

TEST_F(OpenDialogTest, NumbersKeepThePointUnderAGermanLocale)
{
    const QLocale before;
    const TKXFormatSettings settingsBefore = DefaultFormatSettings();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TKXFormatSettings comma = settingsBefore;
    comma.DecimalSeparator = ",";
    comma.ThousandSeparator = ".";
    SetDefaultFormatSettings(comma);
    {
        TKXOpenDialog dialog;
        Open(dialog);
        Click(dialog, Path("inches.eti"));
        EXPECT_EQ(Shown(dialog), (Panel{"Inches", " (2.36 x 1.38) inch", " Version: 2.81", true}));
        Click(dialog, Path("old.eti"));
        EXPECT_EQ(dialog.VersionText(), " Version: 1.80");
        // The process-wide settings are the caller's, untouched.
        EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, ",");
    }
    SetDefaultFormatSettings(settingsBefore);
    QLocale::setDefault(before);
}

TEST_F(OpenDialogTest, VersionLineDividesByAThousandOrByTen)
{
    const struct {
        int32_t Version;
        const char *Text;
    } cases[] = {{2811, " Version: 2.81"}, {2800, " Version: 2.80"}, {1000, " Version: 1.00"},
                 {999, " Version: 99.90"}, {20, " Version: 2.00"},  {18, " Version: 1.80"}};
    for (const auto &c : cases)
        EXPECT_EQ(TKXBaseOpenDialog::VersionLine(c.Version), QLatin1String(c.Text)) << c.Version;
}

// Execute through an installed runner: the chosen file's path on Open (button or double
// click), nothing on Cancel or Escape, also after an earlier choice.
TEST_F(OpenDialogTest, ExecuteAnswersTheChosenPathAndCancelNothing)
{
    TKXOpenDialog dialog;
    enum class End { OpenButton, DoubleClick, CancelButton, Escape };
    auto run = [&](const char *File, End Ending) {
        TKXModalScope scope([&](QDialog &) {
            Open(dialog);
            Click(dialog, Path(File));
            auto *buttons = dialog.findChild<QDialogButtonBox *>();
            switch (Ending) {
            case End::OpenButton: QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton); break;
            case End::CancelButton: QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton); break;
            case End::Escape: QTest::keyClick(List(dialog), Qt::Key_Escape); break;
            case End::DoubleClick: {
                QAbstractItemView *view = List(dialog);
                const QRect cell = view->visualRect(view->currentIndex());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(8, cell.height() / 2));
                break;
            }
            }
            return dialog.isVisible() ? -1 : dialog.result();
        });
        return dialog.Execute();
    };
    EXPECT_TRUE(run("current.eti", End::OpenButton));
    EXPECT_EQ(dialog.FileName(), Path("current.eti"));
    EXPECT_FALSE(run("old.eti", End::CancelButton));
    EXPECT_TRUE(dialog.FileName().isEmpty());
    EXPECT_TRUE(run("UPPER.ETI", End::DoubleClick));
    EXPECT_EQ(dialog.FileName(), Path("UPPER.ETI"));
    EXPECT_FALSE(run("inches.eti", End::Escape));
    EXPECT_TRUE(dialog.FileName().isEmpty());
}

} // namespace
