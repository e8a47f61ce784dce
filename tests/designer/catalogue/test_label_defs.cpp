// The label-stock catalogue: its line syntax and numbers; the file read in UTF-8, UTF-8 with
// a byte-order mark, UTF-16 LE and BE and Windows-1252 and written back with only the edited
// line changed, untouched lines byte for byte; stale temporary files of its writer removed;
// short and out-of-range lines; Add, Delete, the units and paper boxes; "Assign to
// current" over units, papers and shapes; the diagram's highlight; where the file is read
// from and written to, and the failures said.
#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "catalogue/KXLabelDefs.h"
#include "catalogue/KXLabelDefsFile.h"
#include "core/KXError.h"
#include "catalogue/KXPaperSizes.h"
#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "dialogs/KXModal.h"
#include "document/KXSetup.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kx;
using namespace kx::designer;
using F = TKXLabelDefsFile;

// Lets googletest print QString values as quoted text in failure messages, since it has no printer
// of its own for QString.
inline void PrintTo(const QString &S, std::ostream *Out) { *Out << '"' << S.toStdString() << '"'; }

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadAll(const QString &File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &File, const QByteArray &Bytes)
{
    QFile f(File);
    // An ASSERT in a void helper ends only this helper, not the calling test, so the caller goes
    // on even when the file could not be written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

// A list that is a pipe, a folder or larger than any list of stocks is refused unread.
TEST(LabelDefsFileRead, OnlyRegularFilesOfAListsSize)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pipe = tmp.filePath(QStringLiteral("pipe.dls"));
    // A named pipe would block a reader that waits for data, so Read must refuse it by its type
    // rather than by trying to read it.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString big = tmp.filePath(QStringLiteral("big.dls"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file past the limit gives a sparse file, so the refusal can only come from
        // the reported size and not from reading the contents.
        ASSERT_TRUE(f.resize(TKXLabelDefsFile::MaxFileSize + 1)); // sparse: nothing to read
    }
    // The pipe, the oversized file and the temporary folder itself must each throw EKxError.
    for (const QString &path : {pipe, big, tmp.path()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(TKXLabelDefsFile::Read(path), EKxError);
    }
    const QString small = tmp.filePath(QStringLiteral("small.dls"));
    // One CRLF-ended line must come back as a single line with the terminator removed.
    WriteAll(small, "A4|0|A4|0\r\n");
    EXPECT_EQ(TKXLabelDefsFile::Read(small).Lines, QStringList{QStringLiteral("A4|0|A4|0")});
}

// The rows below fix the splitting rules: carets quote a field, a doubled caret inside quotes is
// one literal caret, and unquoted spaces also split fields ("  two words|3" gives three fields and
// the leading blanks are dropped). Empty fields between or after pipes are kept, an unclosed quote
// runs to the end of the line, and an empty line gives no fields at all.
TEST(LabelDefsLine, FieldsAndNumbers)
{
    const struct {
        const char *Line;
        QStringList Fields;
    } split[] = {
        {"A4|0|A4|0", {"A4", "0", "A4", "0"}},
        {"^My label^|1|^A4^", {"My label", "1", "A4"}},
        {"^a ^^ b^|x", {"a ^ b", "x"}},
        {"  two words|3", {"two", "words", "3"}},
        {"a||b|", {"a", "", "b", ""}},
        {"^unclosed", {"unclosed"}},
        {"", {}},
    };
    for (const auto &c : split)
        EXPECT_EQ(F::SplitLine(QString::fromUtf8(c.Line)), c.Fields) << c.Line;
    // Fields holding a space, a pipe or a caret are quoted and any caret inside them is doubled;
    // "plain" and the empty last field stay bare.
    EXPECT_EQ(F::JoinFields({"My label", "a|b", "x^y", "plain", ""}), QStringLiteral("^My label^|^a|b^|^x^^y^|plain|"));
    // The second argument lists indexes that are quoted even when their text has nothing that
    // needs quoting, here fields 0 and 2.
    EXPECT_EQ(F::JoinFields({"Name", "1", "A4"}, {0, 2}), QStringLiteral("^Name^|1|^A4^"));

    // Numbers are written with a comma. Shortest drops trailing zeros and TwoDecimals always keeps
    // two places, so 12.345 gives "12,345" and "12,35". Negative zero is written without a sign,
    // and large values get no digit grouping.
    const struct {
        double Value;
        const char *Shortest, *Two;
    } numbers[] = {
        {52.5, "52,5", "52,50"}, {210, "210", "210,00"}, {0.1, "0,1", "0,10"}, {1250, "1250", "1250,00"},
        {12.345, "12,345", "12,35"}, {0, "0", "0,00"}, {-0.0, "0", "0,00"}, {1234567.25, "1234567,25", "1234567,25"},
    };
    for (const auto &n : numbers) {
        EXPECT_EQ(F::Shortest(n.Value), QLatin1String(n.Shortest)) << n.Value;
        EXPECT_EQ(F::TwoDecimals(n.Value), QLatin1String(n.Two)) << n.Value;
    }
    // ParseFloat takes either a comma or a dot and gives 0 for text that is not a number.
    EXPECT_DOUBLE_EQ(F::ParseFloat("12,5"), 12.5);
    EXPECT_DOUBLE_EQ(F::ParseFloat("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(F::ParseFloat("abc"), 0);
    // ParseInt gives 1 for anything that is not a whole number, "2,5" included.
    EXPECT_EQ(F::ParseInt("7"), 7);
    EXPECT_EQ(F::ParseInt("x"), 1);
    EXPECT_EQ(F::ParseInt("2,5"), 1);
}

// A catalogue of two stocks, a short line and one with units 7, in an encoding.
const QString StockA = QStringLiteral("^Étiqueta café^|0|A4|0|210|297|70|37|0|0|0|0,5|3|8");
const QString StockB = QStringLiteral("Second|0|A4|0|210,00|297,00|63,5|38,1|2,5|0|7,21|15,15|3|7");
const QString Short = QStringLiteral("Broken|0|A4|0|210");
const QString BadUnits = QStringLiteral("Odd|7|A4|0|210|297|70|37|0|0|0|0|3|8");

// Builds the file bytes through the catalogue's own writer, so the expected bytes follow its
// encoding and its line terminators.
QByteArray Encoded(const QStringList &Lines, TKXTextEncoding Encoding)
{
    F file;
    file.Encoding = Encoding;
    for (const QString &l : Lines)
        file.Append(l);
    return file.Encode();
}

struct LabelDefsTest : ::testing::Test {
    void SetUp() override
    {
        // Each test gets two empty folders: one for the person's catalogue and one for the
        // catalogue shipped with the program.
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        user = tmp.filePath(QStringLiteral("data/labels.dls"));
        QDir().mkpath(tmp.filePath(QStringLiteral("data")));
        seed = tmp.filePath(QStringLiteral("program/labels.dls"));
        QDir().mkpath(tmp.filePath(QStringLiteral("program")));
        // The seed path is static state of the dialog class, so TearDown clears it again and later
        // tests cannot see a folder that no longer exists.
        TFLabelDefs::SetSeedFile(seed);
        lab.NewLabel();
        // Points the label at the person's catalogue; the file itself is written by each test as
        // it needs it.
        lab.SetLabelDefs(user);
    }
    void TearDown() override { TFLabelDefs::SetSeedFile(QString()); }

    // Ini reads the catalogue as the dialog opens, so the test must write the file before calling
    // this.
    std::unique_ptr<TFLabelDefs> Open()
    {
        auto dlg = std::make_unique<TFLabelDefs>();
        dlg->Ini(lab);
        return dlg;
    }
    // A negative field selects the stock's top-level row; otherwise it selects that field's child
    // row. A null item means the row or field does not exist.
    static void Select(TFLabelDefs &D, int Row, int Field = -1)
    {
        QTreeWidgetItem *item = Field < 0 ? D.StockNode(Row) : D.FieldNode(Row, Field);
        ASSERT_NE(item, nullptr);
        D.TV->setCurrentItem(item);
    }

    QTemporaryDir tmp;
    QString user, seed;
    TKXLab lab;
};

TEST_F(LabelDefsTest, EditedLineAloneChangesInEveryEncoding)
{
    const struct {
        TKXTextEncoding Encoding;
        const char *Name;
    } encodings[] = {
        {TKXTextEncoding::Utf8, "UTF-8"},
        {TKXTextEncoding::Utf8Bom, "UTF-8 with BOM"},
        {TKXTextEncoding::Utf16LE, "UTF-16 LE"},
        {TKXTextEncoding::Utf16BE, "UTF-16 BE"},
        {TKXTextEncoding::Ansi, "Windows-1252"},
    };
    for (const auto &e : encodings) {
        SCOPED_TRACE(e.Name);
        // Four lines: two usable stocks, the short line and the one with bad units.
        const QByteArray before = Encoded({StockA, Short, StockB, BadUnits}, e.Encoding);
        // The fixture really is in that encoding.
        if (e.Encoding == TKXTextEncoding::Ansi)
            ASSERT_TRUE(before.contains("\xC9tiqueta caf\xE9"));
        if (e.Encoding == TKXTextEncoding::Utf8)
            ASSERT_TRUE(before.startsWith("^\xC3\x89tiqueta"));
        if (e.Encoding == TKXTextEncoding::Utf16BE) {
            ASSERT_TRUE(before.startsWith(QByteArray("\xFE\xFF\0^\0\xC9\0t", 8)));
        }
        // Before each encoding is tried, the person's file is replaced with that encoding's bytes.
        WriteAll(user, before);
        {
            auto dlg = Open();
            ASSERT_EQ(dlg->TV->topLevelItemCount(), 4);
            EXPECT_EQ(dlg->StockNode(0)->text(0), QStringLiteral("Étiqueta café"));
            EXPECT_EQ(dlg->EdLabName->text(), QStringLiteral("Étiqueta café"));
            // The short line is shown as unusable and offers nothing to edit.
            EXPECT_TRUE(dlg->StockNode(1)->text(0).startsWith(dlg->UnusableText));
            EXPECT_EQ(dlg->StockNode(1)->childCount(), 0);
            Select(*dlg, 1);
            EXPECT_FALSE(dlg->SpEdFloatWidth->isEnabled());
            Select(*dlg, 2, sfWidth);
            // Setting the width spin box writes "52,5" into field 6 at once and updates the size
            // column of the stock row.
            dlg->SpEdFloatWidth->SetValue(52.5);
            EXPECT_EQ(dlg->FieldNode(2, sfWidth)->text(0), QStringLiteral("52,5"));
            EXPECT_EQ(dlg->StockNode(2)->text(3), QStringLiteral("52,5 x 38,1"));
            // Rejecting the dialog still writes the change, as the read-back below shows.
            dlg->reject();
        }
        // Only the third line differs from the original bytes; the other three lines, the
        // bad-units line included, must match exactly.
        const QByteArray expected =
            Encoded({StockA, Short, QStringLiteral("Second|0|A4|0|210,00|297,00|52,5|38,1|2,5|0|7,21|15,15|3|7"), BadUnits},
                    e.Encoding);
        EXPECT_EQ(ReadAll(user), expected);
    }
}

// Lines nobody edited go back as the bytes they were, even bytes that are no character of
// the file's encoding: a stray Windows-1252 byte in a UTF-8 file, the odd last byte of a
// UTF-16 file.
TEST_F(LabelDefsTest, UntouchedLinesGoBackByteForByte)
{
    const QString stray = QStringLiteral("^Caf_ stock^|0|A4|0|210|297|70|37|0|0|0|0,5|3|8");
    const QString edited = QStringLiteral("Second|0|A4|0|210,00|297,00|52,5|38,1|2,5|0|7,21|15,15|3|7");
    const struct {
        const char *Name;
        TKXTextEncoding Encoding;
        QByteArray From, To, Tail;
    } cases[] = {
        {"UTF-8 with BOM, a Windows-1252 byte", TKXTextEncoding::Utf8Bom, "Caf_", "Caf\xE9", {}},
        {"UTF-8 with BOM, a cut sequence", TKXTextEncoding::Utf8Bom, "Caf_", "Caf\xC3", {}},
        {"UTF-16 LE, an odd last byte", TKXTextEncoding::Utf16LE, {}, {}, QByteArray("\x41", 1)},
        {"UTF-16 BE, an odd last byte", TKXTextEncoding::Utf16BE, {}, {}, QByteArray("\x41", 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Encodes the lines, then puts raw bytes in place of the "Caf_" placeholder and appends
        // the tail byte, so the file holds bytes that do not decode in its own encoding.
        auto bytes = [&](const QStringList &Lines) {
            QByteArray out = Encoded(Lines, c.Encoding);
            if (!c.From.isEmpty())
                out.replace(c.From, c.To);
            return out + c.Tail;
        };
        // Only the middle line is edited, so the first line with the raw bytes and the short last
        // line must be written back exactly as read.
        const QByteArray before = bytes({stray, StockB, Short});
        WriteAll(user, before);
        {
            auto dlg = Open();
            ASSERT_EQ(dlg->TV->topLevelItemCount(), 3);
            Select(*dlg, 1, sfWidth);
            dlg->SpEdFloatWidth->SetValue(52.5);
            dlg->reject();
        }
        // The expected file goes through the same byte changes, so any re-encoding of an untouched
        // line would show up as a difference.
        EXPECT_EQ(ReadAll(user), bytes({stray, edited, Short}));
    }
}

// What a write of the list cut short left beside it goes when the list is opened, once
// it is old enough; a young one may be another instance's write, and other names are not
// the writer's.
TEST_F(LabelDefsTest, StaleTemporariesOfTheListAreRemoved)
{
    // The catalogue itself exists and holds one stock, so opening it is a plain read next to the
    // leftover files.
    WriteAll(user, Encoded({StockA}, TKXTextEncoding::Utf8));
    const QString folder = QFileInfo(user).path();
    // One hour in the past stands in for "old enough"; the files that are not made old keep the
    // current time.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // As the cases show, only a leftover named after the catalogue with a dot in front and a
    // six-character alphanumeric suffix is removed, and only if it is old. A five-character
    // suffix, a hyphen in the suffix, a name without the dot and another catalogue's name are all
    // kept.
    const struct {
        const char *Name;
        bool Old, Removed;
    } cases[] = {
        {".labels.dls.aB3xY9", true, true},
        {".labels.dls.Qw7eR2", false, false},
        {".labels.dls.aB3xY", true, false},
        {".labels.dls.aB3x-9", true, false},
        {"labels.dls.backup", true, false},
        {".other.dls.aB3xY9", true, false},
    };
    for (const auto &c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.Name);
        WriteAll(path, "x");
        if (c.Old) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    {
        auto dlg = Open();
        dlg->reject();
    }
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(c.Name)), !c.Removed) << c.Name;
    // The cleanup leaves the catalogue itself byte for byte.
    EXPECT_EQ(ReadAll(user), Encoded({StockA}, TKXTextEncoding::Utf8));
}

// Nothing changed: nothing written, not even a file made from the shipped list.
TEST_F(LabelDefsTest, WrittenToTheUserFileOnlyWhenChanged)
{
    // Only the seed exists, so the dialog reads from the seed.
    WriteAll(seed, Encoded({StockA, StockB}, TKXTextEncoding::Utf8));
    const QByteArray seedBytes = ReadAll(seed);
    {
        auto dlg = Open();
        EXPECT_EQ(dlg->SourcePath(), seed);
        // Selecting rows, child rows included, counts as no change, so no user file may appear.
        Select(*dlg, 1);
        Select(*dlg, 0, sfDiHor);
        dlg->reject();
    }
    EXPECT_FALSE(QFileInfo::exists(user));
    {
        auto dlg = Open();
        Select(*dlg, 1);
        // Only field 1 changes to "1". The numbers are not converted to the new units and keep
        // their written form, such as "210,00".
        dlg->cBoxUnits->setCurrentIndex(1); // only the units field changes
        dlg->reject();
    }
    // The edit is written to the person's path; the seed stays byte for byte.
    EXPECT_EQ(ReadAll(seed), seedBytes);
    EXPECT_EQ(ReadAll(user),
              Encoded({StockA, QStringLiteral("Second|1|A4|0|210,00|297,00|63,5|38,1|2,5|0|7,21|15,15|3|7")},
                      TKXTextEncoding::Utf8));
    // From now on the person's file is read.
    auto dlg = Open();
    // Once the user file exists, it is the one read.
    EXPECT_EQ(dlg->SourcePath(), user);
}

TEST_F(LabelDefsTest, AddAppendsTheLabelSheetAndDeleteAsksFirst)
{
    WriteAll(user, Encoded({StockA, StockB, BadUnits}, TKXTextEncoding::Utf8));
    // Add builds the new stock from the label's current sheet: here a user paper of 1250 x 300 mm
    // with labels of 60 x 35 mm.
    lab.Measure()->SetPaperName(QStringLiteral("KxUser"));
    lab.Measure()->SetPaperSizeMM(1250, 300);
    lab.Measure()->SetLabelSizeMM(60, 35);
    {
        auto dlg = Open();
        Select(*dlg, 1, sfDiVer);
        // The new stock goes at the end and is selected, whatever row or field was selected
        // before.
        QTest::mouseClick(dlg->ButAddDef, Qt::LeftButton);
        ASSERT_EQ(dlg->TV->topLevelItemCount(), 4);
        EXPECT_EQ(dlg->CurrentRow(), 3);
        EXPECT_EQ(dlg->EdLabName->text(), QStringLiteral("New label"));
        dlg->reject();
    }
    const QStringList lines = QString::fromUtf8(ReadAll(user)).split(QStringLiteral("\r\n"));
    // Four lines, each ending in CRLF, so splitting on CRLF leaves an empty fifth part.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{StockA, StockB, BadUnits}));
    // The name and the paper are quoted, and the sizes taken from the measure are written with two
    // decimals.
    EXPECT_EQ(lines[3], QStringLiteral("^New label^|0|^KxUser^|0|1250,00|300,00|60,00|35,00|4,00|4,00|5,00|10,00|3|7"));

    // Delete the second of three stocks (a child row selected), then select the others.
    WriteAll(user, Encoded({StockA, StockB, BadUnits}, TKXTextEncoding::Utf8));
    {
        auto dlg = Open();
        zt::TKXScriptedPrompts prompts;
        // A field row is selected, yet Delete acts on the whole stock that owns it.
        Select(*dlg, 1, sfMarTop);
        prompts.AnswerMessage(idNo);
        // The first prompt is answered No, so the list keeps all three stocks.
        QTest::mouseClick(dlg->ButDeleteDef, Qt::LeftButton);
        EXPECT_EQ(dlg->TV->topLevelItemCount(), 3);
        prompts.AnswerMessage(idYes);
        QTest::mouseClick(dlg->ButDeleteDef, Qt::LeftButton);
        EXPECT_EQ(prompts.Calls()[0].Text, QStringLiteral("Remove label definition from list?"));
        ASSERT_EQ(dlg->TV->topLevelItemCount(), 2);
        // Selecting rows after the removal exercises the rows that moved up.
        Select(*dlg, 0);
        Select(*dlg, 1);
        Select(*dlg, 0);
        dlg->reject();
    }
    // Only the deleted stock's line is missing from the written file.
    EXPECT_EQ(ReadAll(user), Encoded({StockA, BadUnits}, TKXTextEncoding::Utf8));
}

// The sheet's own size is typed for the user paper and for a name the table lacks; a
// table paper sets it in the stock's units.
TEST_F(LabelDefsTest, PaperBoxAndPaperEditors)
{
    // Row 0 uses table paper A4, row 1 the user paper, row 2 a paper name that is not in the
    // table, and row 3 is A4 with units 1 (inches).
    WriteAll(user, Encoded({StockB, QStringLiteral("Roll|0|KxUser|0|100|150|100|150|0|0|0|0|1|1"),
                            QStringLiteral("Mine|0|Custom|0|100|150|100|150|0|0|0|0|1|1"),
                            QStringLiteral("Inches|1|A4|0|8|11|4|1|0|0|0|0|2|10")},
                           TKXTextEncoding::Utf8));
    auto dlg = Open();
    const struct {
        int Row;
        int PaperIndex;
        bool Editable;
    } cases[] = {{0, 0, false}, {1, PaperUserRow, true}, {2, -1, true}, {3, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Row);
        Select(*dlg, c.Row);
        EXPECT_EQ(dlg->CBoxPaperName->currentIndex(), c.PaperIndex);
        EXPECT_EQ(dlg->SpEdFloatPaWidth->isEnabled(), c.Editable);
        EXPECT_EQ(dlg->SpEdFloatPaHeight->isEnabled(), c.Editable);
    }
    // Letter chosen for the stock in inches: 8,5 x 11.
    dlg->CBoxPaperName->setCurrentIndex(PaperSizeRow("Letter"));
    // The four fields from the paper name on are the name, field 3 and the two sheet sizes. Letter
    // is written in the stock's inches as "8,5" and "11".
    EXPECT_EQ(dlg->ParseList().mid(sfPaperName, 4), (QStringList{"Letter", "0", "8,5", "11"}));
    // The user paper keeps the numbers and opens the editors.
    dlg->CBoxPaperName->setCurrentIndex(PaperUserRow);
    // Switching to the user paper keeps the sizes the previous paper left.
    EXPECT_EQ(dlg->ParseList().mid(sfPaperName, 4), (QStringList{"KxUser", "0", "8,5", "11"}));
    EXPECT_TRUE(dlg->SpEdFloatPaWidth->isEnabled());
    dlg->SpEdFloatPaWidth->SetValue(9);
    // The typed 9 is stored in the shortest form, so no decimals are added.
    EXPECT_EQ(dlg->ParseList()[sfPaperWidth], QStringLiteral("9"));
    dlg->reject();
}

// "Assign to current": units x paper x shape, checked on the label's measure.
TEST_F(LabelDefsTest, AssignToCurrentSetsTheLabelsSheet)
{
    // Each line is assigned to a fresh label in millimetres. The sheet's dimensions are then read
    // back from the label's measure in hundredths of a millimetre: units 1 multiply by 25.4 and
    // units 2 by 10. For example, line B's width of 2,625 inches becomes 66.675 mm, which is 6668.
    const struct {
        const char *Line;
        TKXUnits Units;
        const char *Paper;
        int PaperCode;
        int PaperW, PaperH; // hundredths of a millimetre
        TZantorType Type;
        int W, H, DiHor, MarTop, NuVer, NuHor;
    } cases[] = {
        {"A|0|A4|0|1|1|70|37|2,5|0|0|0,5|3|8", TKXUnits::unMM, "A4", 9, 21000, 29700, TZantorType::ltRect, 7000, 3700, 250, 50, 3, 8},
        {"B|1|Letter|0|1|1|2,625|1|0,125|0|0,1875|0,5|3|10", TKXUnits::unINCH, "Letter", 1, 21590, 27940,
         TZantorType::ltRect, 6668, 2540, 318, 1270, 3, 10},
        {"C|2|A5|1|1|1|4|4|0,5|0,5|1|1|3|4", TKXUnits::unCM, "A5", 11, 14800, 21000, TZantorType::ltCircle, 4000, 4000, 500,
         1000, 3, 4},
        {"D|0|KxUser|0|100|150|100|150|0|0|0|0|1|1", TKXUnits::unMM, "KxUser", 256, 10000, 15000, TZantorType::ltRect,
         10000, 15000, 0, 0, 1, 1},
        {"E|1|KxUser|1|4|6|2|2|0|0|0|0|2|3", TKXUnits::unINCH, "KxUser", 256, 10160, 15240, TZantorType::ltCircle, 5080,
         5080, 0, 0, 2, 3},
        {"F|2|User|0|10|15|5|3|0|0|0|0|2|5", TKXUnits::unCM, "User", 256, 10000, 15000, TZantorType::ltRect, 5000, 3000, 0,
         0, 2, 5},
    };
    QStringList lines;
    for (const auto &c : cases)
        lines << QString::fromUtf8(c.Line);
    WriteAll(user, Encoded(lines, TKXTextEncoding::Utf8));
    auto dlg = Open();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.Line);
        // The label is reset before each case, so a result cannot come from the previous
        // assignment.
        lab.NewLabel();
        lab.SetUnits(TKXUnits::unMM);
        Select(*dlg, i, sfNuHor);
        QTest::mouseClick(dlg->ButSetCurrent, Qt::LeftButton);
        const TKXMeasure &m = *lab.Measure();
        EXPECT_EQ(lab.Units(), c.Units);
        EXPECT_EQ(m.PaperName(), QLatin1String(c.Paper));
        EXPECT_EQ(lab.PrintInfo()->PaperSize(), c.PaperCode);
        EXPECT_NEAR(m.PaperWidthInternal(), c.PaperW, 1);
        EXPECT_NEAR(m.PaperHeightInternal(), c.PaperH, 1);
        EXPECT_EQ(m.LabelType(), c.Type);
        EXPECT_NEAR(m.WidthInternal(), c.W, 1);
        EXPECT_NEAR(m.HeightInternal(), c.H, 1);
        EXPECT_NEAR(m.DiHorInternal(), c.DiHor, 1);
        EXPECT_NEAR(m.MarTopInternal(), c.MarTop, 1);
        EXPECT_EQ(m.NuVer(), c.NuVer);
        EXPECT_EQ(m.NuHor(), c.NuHor);
    }
    dlg->reject();
    // Assigning changes the label, not the catalogue.
    EXPECT_EQ(ReadAll(user), Encoded(lines, TKXTextEncoding::Utf8));
}

// Units or counts out of range are refused with the reason; the label stays as it was.
TEST_F(LabelDefsTest, AssignRefusesOutOfRangeStocks)
{
    // The three stocks are refused for units 7, a count of 0 and a count of 51, so the allowed
    // counts run from 1 to 50.
    WriteAll(user, Encoded({BadUnits, QStringLiteral("Zero|0|A4|0|210|297|70|37|0|0|0|0|0|8"),
                            QStringLiteral("Many|0|A4|0|210|297|70|37|0|0|0|0|3|51")},
                           TKXTextEncoding::Utf8));
    auto dlg = Open();
    // A label width of 50 mm, so the checks below can show that a refused assignment leaves the
    // measure as it was.
    lab.Measure()->SetLabelSizeMM(50, 20);
    zt::TKXScriptedPrompts prompts;
    const char *reasons[] = {"units \"7\"", "count \"0\"", "count \"51\""};
    for (int i = 0; i < 3; ++i) {
        Select(*dlg, i);
        QTest::mouseClick(dlg->ButSetCurrent, Qt::LeftButton);
        ASSERT_EQ(prompts.Errors().size(), i + 1);
        // Each refusal adds exactly one error message, which names the bad value in quotes.
        EXPECT_TRUE(prompts.Errors()[i].contains(QLatin1String(reasons[i]))) << qPrintable(prompts.Errors()[i]);
        EXPECT_EQ(lab.Measure()->WidthInternal(), 5000);
        EXPECT_EQ(lab.Units(), TKXUnits::unMM);
    }
    // A units box with no entry for units 7.
    Select(*dlg, 0);
    // The units box shows no entry for a units value it does not list.
    EXPECT_EQ(dlg->cBoxUnits->currentIndex(), -1);
    dlg->reject();
}

TEST_F(LabelDefsTest, DiagramHighlightsTheEditedMeasure)
{
    WriteAll(user, Encoded({StockA}, TKXTextEncoding::Utf8));
    auto dlg = Open();
    // Each measure field has a letter in the diagram and a point that must turn red on its line.
    // The stock row, the paper name and NuVer have no letter, so the diagram must hold no red
    // pixel at all.
    const struct {
        int Field; // -1 the stock row
        char Letter;
        QPoint OnLine;
    } cases[] = {
        {sfDiHor, 'F', {110, 142}}, {sfDiVer, 'E', {165, 109}}, {sfPaperWidth, 'A', {60, 199}},
        {sfMarLeft, 'G', {3, 30}},  {-1, 0, {}},                {sfPaperName, 0, {}}, {sfNuVer, 0, {}},
    };
    const QColor red(255, 0, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Field);
        Select(*dlg, 0, c.Field);
        EXPECT_EQ(dlg->HighlightedLetter(), c.Letter);
        // Every pixel is counted, so a stray highlight anywhere in the image fails the cases
        // without a letter.
        int reds = 0;
        const QImage &img = dlg->Diagram();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                reds += img.pixelColor(x, y) == red;
        if (c.Letter)
            EXPECT_EQ(img.pixelColor(c.OnLine), red);
        else
            EXPECT_EQ(reds, 0);
    }
    dlg->reject();
}

// An in-place count that is no whole number from 1 to 50 is refused and put back.
TEST_F(LabelDefsTest, InPlaceEditsOfNameAndCounts)
{
    WriteAll(user, Encoded({StockB}, TKXTextEncoding::Utf8));
    auto dlg = Open();
    zt::TKXScriptedPrompts prompts;
    Select(*dlg, 0, sfNuHor);
    // Setting a child row's text acts as an in-place edit; "abc" is refused with one error and the
    // row shows "7" again.
    dlg->FieldNode(0, sfNuHor)->setText(0, QStringLiteral("abc"));
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_EQ(dlg->FieldNode(0, sfNuHor)->text(0), QStringLiteral("7"));
    dlg->FieldNode(0, sfNuHor)->setText(0, QStringLiteral("9"));
    // An accepted count is passed on to the matching spin box.
    EXPECT_EQ(dlg->SpinEdNuHor->AsInteger(), 9);
    // Renaming the stock row updates the name editor as well.
    dlg->StockNode(0)->setText(0, QStringLiteral("My stock"));
    EXPECT_EQ(dlg->EdLabName->text(), QStringLiteral("My stock"));
    dlg->reject();
    // Because of the space the new name is written quoted, and only the name and the last count
    // differ from the original line.
    EXPECT_EQ(ReadAll(user),
              Encoded({QStringLiteral("^My stock^|0|A4|0|210,00|297,00|63,5|38,1|2,5|0|7,21|15,15|3|9")}, TKXTextEncoding::Utf8));
}

TEST_F(LabelDefsTest, FailuresAreSaidAndAnUnreadableListIsNeverOverwritten)
{
    // The user's list is a folder: not readable, and never replaced.
    QDir().mkpath(user);
    WriteAll(seed, Encoded({StockA}, TKXTextEncoding::Utf8));
    {
        zt::TKXScriptedPrompts prompts;
        auto dlg = Open();
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].startsWith(QStringLiteral("The label list could not be read")));
        EXPECT_EQ(dlg->TV->topLevelItemCount(), 0);
        // With nothing read, Add does nothing, and closing adds no second error.
        QTest::mouseClick(dlg->ButAddDef, Qt::LeftButton);
        dlg->reject();
        EXPECT_EQ(prompts.Errors().size(), 1);
    }
    // The folder is never replaced by a written file.
    EXPECT_TRUE(QFileInfo(user).isDir());
    // A place that cannot be written: said when closing.
    const QString blocked = tmp.filePath(QStringLiteral("file"));
    WriteAll(blocked, "x");
    // The parent of this path is a regular file, so no file can be created there.
    lab.SetLabelDefs(blocked + QStringLiteral("/labels.dls"));
    zt::TKXScriptedPrompts prompts;
    auto dlg = Open();
    // The user file cannot exist, so the seed is read, and the failure only shows when the change
    // is written on closing.
    EXPECT_EQ(dlg->SourcePath(), seed);
    QTest::mouseClick(dlg->ButAddDef, Qt::LeftButton);
    dlg->reject();
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].contains(QStringLiteral("labels.dls")));
    // No data folder at all: the shipped list is shown, and changes are said to be lost.
    lab.SetLabelDefs(QString());
    auto none = Open();
    EXPECT_EQ(none->SourcePath(), seed);
    QTest::mouseClick(none->ButAddDef, Qt::LeftButton);
    none->reject();
    ASSERT_EQ(prompts.Errors().size(), 2);
    EXPECT_TRUE(prompts.Errors()[1].contains(QStringLiteral("no data folder")));
    EXPECT_EQ(ReadAll(seed), Encoded({StockA}, TKXTextEncoding::Utf8));
}

// The label's own command: the dialog run modally, a stock assigned, the list kept.
TEST_F(LabelDefsTest, ShowLabelsListRunsTheDialog)
{
    WriteAll(user, Encoded({StockA, StockB}, TKXTextEncoding::Utf8));
    int runs = 0;
    // The modal scope receives the dialog instead of running it, and the value the callback
    // returns becomes the dialog's result.
    TKXModalScope scope([&](QDialog &D) {
        auto *dlg = dynamic_cast<TFLabelDefs *>(&D);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        ++runs;
        // Row 1 is StockB, so assigning it gives the label a width of 63,5 mm (6350 hundredths)
        // and 7 as NuHor.
        Select(*dlg, 1);
        QTest::mouseClick(dlg->ButSetCurrent, Qt::LeftButton);
        dlg->EdLabName->setFocus();
        // Typing X at the end of the name is a change, so it is written although the dialog is
        // rejected.
        QTest::keyClicks(dlg->EdLabName, QStringLiteral("X"));
        return int(QDialog::Rejected); // ended without done(): still written
    });
    lab.ShowLabelsList();
    EXPECT_EQ(runs, 1);
    EXPECT_NEAR(lab.Measure()->WidthInternal(), 6350, 1);
    EXPECT_EQ(lab.Measure()->NuHor(), 7);
    // A CRLF before the renamed line shows it is still the second line of the file.
    EXPECT_TRUE(QString::fromUtf8(ReadAll(user)).contains(QStringLiteral("\r\nSecondX|0|A4")));
}

// The catalogue shipped with the program: every line a usable stock whose labels fit on
// its sheet.
TEST(LabelDefsShipped, EveryStockFitsItsSheet)
{
    // The shipped catalogue is found relative to the test data folder.
    const F file = F::Read(QDir::cleanPath(QStringLiteral(ZANTOR_TEST_DATA "/../../resources/catalogue/labels.dls")));
    ASSERT_GE(file.Lines.size(), 24);
    for (const QString &line : file.Lines) {
        SCOPED_TRACE(line.toStdString());
        const QStringList f = F::SplitLine(line);
        ASSERT_TRUE(TFLabelDefs::Usable(f));
        EXPECT_TRUE(StockProblem(f).isEmpty()) << qPrintable(StockProblem(f));
        // The right edge of the last label is the left margin plus NuVer widths plus NuVer minus
        // one DiHor gaps; the bottom edge is worked out the same way from the height, NuHor and
        // DiVer. Both edges may exceed the sheet by at most 0.01.
        const double right = F::ParseFloat(f[sfMarLeft]) + f[sfNuVer].toInt() * F::ParseFloat(f[sfWidth]) +
                             (f[sfNuVer].toInt() - 1) * F::ParseFloat(f[sfDiHor]);
        const double bottom = F::ParseFloat(f[sfMarTop]) + f[sfNuHor].toInt() * F::ParseFloat(f[sfHeight]) +
                              (f[sfNuHor].toInt() - 1) * F::ParseFloat(f[sfDiVer]);
        EXPECT_LE(right, F::ParseFloat(f[sfPaperWidth]) + 0.01);
        EXPECT_LE(bottom, F::ParseFloat(f[sfPaperHeight]) + 0.01);
        const int paper = PaperSizeRow(f[sfPaperName].toStdString());
        ASSERT_GE(paper, 0);
        // A table paper's size in the line must match the table within 0.5 mm: units 1 are taken
        // as 25.4 mm, units 2 as 10 mm and any other value as 1 mm.
        if (paper != PaperUserRow) {
            const double unit = f[sfUnits] == QLatin1String("1") ? 25.4 : f[sfUnits] == QLatin1String("2") ? 10 : 1;
            EXPECT_NEAR(F::ParseFloat(f[sfPaperWidth]) * unit, PaperSizeTable[size_t(paper)].Width, 0.5);
            EXPECT_NEAR(F::ParseFloat(f[sfPaperHeight]) * unit, PaperSizeTable[size_t(paper)].Height, 0.5);
        }
    }
}

} // namespace
