// program.ini: every key read with its default, held to its range or refused; the printer
// found by name before index; recent paths clean and absolute; everything the program does
// not write kept byte for byte.
#include "core/KXIniFile.h"
#include "settings/KXOpcions.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

using namespace kx;

namespace {

// TRead bundles both outputs of one ReadProgramIni call, so each case can inspect options and
// window settings from a single parse.
struct TRead {
    TOpcions O;
    TKXWindowSettings W;
};

// PathBackupData is set before reading because a missing or refused UserBackupData falls back to
// it, which is why "/data/Data/Backup" is the expected default. The default limits give a 1280 by
// 800 screen and no printer queues, so PrinterIndex reads as -1 unless a test passes queues.
TRead Read(const std::string &Text, const TKXSettingsLimits &Limits = {QSize(1280, 800), {}})
{
    TKXIniFile ini;
    ini.LoadFromBytes(Text);
    TRead r;
    r.O.PathBackupData = QStringLiteral("/data/Data/Backup");
    ReadProgramIni(ini, Limits, r.O, r.W);
    return r;
}

// Empty text means every key is missing, so each field must come back as its default. The MRU list
// still has exactly 20 slots, all empty, so a caller can index any of them.
TEST(ProgramIni, NoFileReadsEveryDefault)
{
    const TRead r = Read("");
    EXPECT_EQ(r.O.LanguageFile, "zantor-en.ini");
    EXPECT_EQ(r.O.UserBackupData, "/data/Data/Backup");
    EXPECT_EQ(r.O.PrinterIndex, -1); // no printer at all: none chosen
    EXPECT_EQ(r.O.FontIndex, 0);
    EXPECT_EQ(r.O.FontHeight, 0.0f);
    // New texts start plain.
    EXPECT_FALSE(r.O.FontBold);
    EXPECT_FALSE(r.O.FontItalic);
    EXPECT_FALSE(r.O.FontUnderline);
    EXPECT_EQ(r.O.FontColor, 0u);
    EXPECT_EQ(r.O.SimbolCurrency, QStringLiteral("\u20AC"));
    EXPECT_EQ(r.O.DecimalsCurrency, 3);
    EXPECT_EQ(r.O.DecimalsFloat, 2);
    EXPECT_TRUE(r.O.ShowInfoHelp);
    EXPECT_FALSE(r.W.ShowObjectSize);
    EXPECT_EQ(r.W.ShowObjectColor, 0u);
    EXPECT_EQ(r.W.InspectWidth, 200);
    EXPECT_EQ(r.W.InspectSplit, 94);
    EXPECT_FALSE(r.W.RegExt);
    EXPECT_EQ(r.W.FormWidth, 900);
    EXPECT_EQ(r.W.FormHeight, 700);
    EXPECT_EQ(r.W.MRU, QStringList(20, QString()));
}

// Each case is one [options] line; the check reads the field it sets.
TEST(ProgramIni, OddValuesReadAsDefaultsOrHeldToTheirRange)
{
    // Field widens the value to int64_t so ints, bools, floats and colours share one comparison
    // and one expected column.
    struct Case {
        const char *Line;
        std::function<int64_t(const TRead &)> Field;
        int64_t Expected;
    } cases[] = {
        // key names in any letter case
        {"DECIMCURRENCY=5", [](const TRead &r) { return r.O.DecimalsCurrency; }, 5},
        {"FormWidth=1000", [](const TRead &r) { return r.W.FormWidth; }, 1000},
        {"formheight=600", [](const TRead &r) { return r.W.FormHeight; }, 600},
        // not numbers: the default
        {"decimfloat=two", [](const TRead &r) { return r.O.DecimalsFloat; }, 2},
        {"inspectwidth=12px", [](const TRead &r) { return r.W.InspectWidth; }, 200},
        {"fontbold=yes", [](const TRead &r) { return r.O.FontBold; }, 0},
        {"fontheight=big", [](const TRead &r) { return int64_t(r.O.FontHeight * 10); }, 0},
        {"fontindex=99999999999", [](const TRead &r) { return r.O.FontIndex; }, 0},
        // out of range: held to it
        {"decimcurrency=99", [](const TRead &r) { return r.O.DecimalsCurrency; }, 15},
        {"decimfloat=-3", [](const TRead &r) { return r.O.DecimalsFloat; }, 0},
        {"FormWidth=50000", [](const TRead &r) { return r.W.FormWidth; }, 1280},
        {"FormHeight=50000", [](const TRead &r) { return r.W.FormHeight; }, 800},
        {"FormWidth=-5", [](const TRead &r) { return r.W.FormWidth; }, 400},
        {"FormHeight=0", [](const TRead &r) { return r.W.FormHeight; }, 300},
        {"inspectwidth=5000", [](const TRead &r) { return r.W.InspectWidth; }, 700}, // 900 - 200
        {"inspectwidth=3", [](const TRead &r) { return r.W.InspectWidth; }, 160},
        {"inspectsplit=-40", [](const TRead &r) { return r.W.InspectSplit; }, 30},
        {"inspectsplit=900", [](const TRead &r) { return r.W.InspectSplit; }, 170}, // 200 - 30
        // colours outside $000000..$FFFFFF, sizes that are no size
        {"fontcolor=-16777201", [](const TRead &r) { return r.O.FontColor; }, 0},
        {"fontcolor=$FF0000", [](const TRead &r) { return r.O.FontColor; }, 0xFF0000},
        {"showobjectcolor=$80000005", [](const TRead &r) { return r.W.ShowObjectColor; }, 0},
        {"fontheight=-2", [](const TRead &r) { return int64_t(r.O.FontHeight * 10); }, 0},
        {"fontheight=1e30", [](const TRead &r) { return int64_t(r.O.FontHeight * 10); }, 0},
        // a decimal comma of an older file still reads
        {"fontheight=12,5", [](const TRead &r) { return int64_t(r.O.FontHeight * 10); }, 125},
        {"showinfo=0", [](const TRead &r) { return r.O.ShowInfoHelp; }, 0},
        {"regext=1", [](const TRead &r) { return r.W.RegExt; }, 1},
    };
    // Each line is read alone under an upper-case section header, while other tests use
    // "[options]", so section names match in any letter case. The out-of-range cases show the
    // bounds with a 1280 by 800 limit: the form holds to 400..1280 by 300..800, currency decimals
    // to 15 at most, and float decimals to 0 at least. The inspector width is at least 160. Floats
    // are compared times ten and truncated, so "12,5" reads as 125.
    for (const Case &c : cases) {
        const TRead r = Read(std::string("[OPTIONS]\n") + c.Line + "\n");
        // Streaming c.Line into the message names the failing case, since all cases run inside one
        // test.
        EXPECT_EQ(c.Field(r), c.Expected) << c.Line;
    }
}

// LanguageFile must be a bare file name: parent steps, absolute paths, backslash separators, ".."
// and an empty value all fall back to zantor-en.ini. UserBackupData must be absolute: empty and
// relative values fall back to PathBackupData. An absolute value is normalised, so
// "/mnt/copies/../safe/" reads as "/mnt/safe", with the dot-dot resolved and the trailing slash
// dropped.
TEST(ProgramIni, FolderAndLanguageNamesMustBeWhatTheyClaim)
{
    struct Case {
        const char *Line;
        QString Language;
        QString Backup;
    } cases[] = {
        {"language=zantor-es.ini", "zantor-es.ini", "/data/Data/Backup"},
        {"language=../../etc/passwd", "zantor-en.ini", "/data/Data/Backup"},
        {"language=/tmp/x.ini", "zantor-en.ini", "/data/Data/Backup"},
        {"language=sub\\x.ini", "zantor-en.ini", "/data/Data/Backup"},
        {"language=..", "zantor-en.ini", "/data/Data/Backup"},
        {"language=", "zantor-en.ini", "/data/Data/Backup"},
        {"UserBackupData=", "zantor-en.ini", "/data/Data/Backup"},
        {"UserBackupData=Backup", "zantor-en.ini", "/data/Data/Backup"},
        {"UserBackupData=/mnt/copies/../safe/", "zantor-en.ini", "/mnt/safe"},
    };
    for (const Case &c : cases) {
        const TRead r = Read(std::string("[options]\n") + c.Line + "\n");
        EXPECT_EQ(r.O.LanguageFile, c.Language) << c.Line;
        EXPECT_EQ(r.O.UserBackupData, c.Backup) << c.Line;
    }
}

// The stored name is looked up among the queues case-insensitively, and the result takes the
// queue's own spelling, so "labels" gives "Labels". Only when no queue has that name does the
// index choose, and it must lie inside the list; otherwise the result is -1 with an empty name. A
// non-number index reads as its default 0, and with no queues nothing is chosen.
TEST(ProgramIni, PrinterFoundByNameBeforeItsIndex)
{
    const QStringList queues{"Office", "Labels", "PDF"};
    struct Case {
        const char *Lines;
        QStringList Printers;
        int32_t Index;
        QString Name;
    } cases[] = {
        // a queue added before the chosen one moved its index: the name finds it
        {"printindex=0\nprintname=Labels\n", queues, 1, "Labels"},
        {"printindex=2\nprintname=labels\n", queues, 1, "Labels"},
        // the named queue is gone: the index is a hint
        {"printindex=2\nprintname=Gone\n", queues, 2, "PDF"},
        // an older file without a name
        {"printindex=1\n", queues, 1, "Labels"},
        {"printindex=7\n", queues, -1, ""},
        {"printindex=-4\n", queues, -1, ""},
        {"printindex=x\n", queues, 0, "Office"},
        {"printindex=0\nprintname=Labels\n", {}, -1, ""},
    };
    for (const Case &c : cases) {
        // An empty QSize is passed because only the printer list matters in these cases.
        const TRead r = Read(std::string("[options]\n") + c.Lines, {QSize(), c.Printers});
        EXPECT_EQ(r.O.PrinterIndex, c.Index) << c.Lines;
        EXPECT_EQ(r.O.PrinterName, c.Name) << c.Lines;
    }
}

// Relative and empty entries are dropped, and "." and ".." segments are resolved. A path that
// cleans to one already listed is kept once, at its first place. Survivors move up to fill the
// gaps, and keys beyond 19 are ignored. Comparison is case-sensitive, so "/labels/A.eti" stays
// beside "/labels/a.eti".
TEST(ProgramIni, RecentPathsReadCleanAbsoluteAndOnce)
{
    const TRead r = Read("[MRU]\n"
                         "0=/labels/a.eti\n"
                         "1=relative/b.eti\n"
                         "2=\n"
                         "3=/labels/sub/../a.eti\n"
                         "4=/labels/./c.eti\n"
                         "5=/labels/A.eti\n"
                         "19=/last.eti\n"
                         "20=/beyond.eti\n");
    QStringList expected{"/labels/a.eti", "/labels/c.eti", "/labels/A.eti", "/last.eti"};
    // The padding mirrors the 20 slots the reader always returns.
    while (expected.size() < 20)
        expected << QString();
    EXPECT_EQ(r.W.MRU, expected);
}

// Each field is set to a non-default value, written, and read back under limits that admit it. For
// example, width 1000 is below 1280, and printer index 1 lies within two queues.
TEST(ProgramIni, WrittenKeysReadBackAsWritten)
{
    TOpcions o;
    o.PathBackupData = QStringLiteral("/data/Data/Backup");
    o.UserBackupData = QStringLiteral("/mnt/copies");
    o.LanguageFile = QStringLiteral("zantor-es.ini");
    o.PrinterIndex = 1;
    o.PrinterName = QStringLiteral("Labels");
    o.FontIndex = 17;
    o.FontHeight = 0.1f; // not a short binary fraction: must come back as the same float
    o.FontBold = true;
    o.FontColor = 0x0080FF;
    o.SimbolCurrency = QStringLiteral("CHF");
    o.DecimalsCurrency = 4;
    o.DecimalsFloat = 6;
    o.ShowInfoHelp = false;
    TKXWindowSettings w;
    w.InspectWidth = 250;
    w.InspectSplit = 120;
    w.ShowObjectSize = true;
    w.ShowObjectColor = 0x00FF00;
    w.FormWidth = 1000;
    w.FormHeight = 600;
    w.MRU = QStringList{"/labels/b.eti", "/labels/a.eti"};

    // A German number format in the process must not turn "." into ",".
    const QLocale saved;
    // Both the Qt default locale and the C numeric locale are switched to German. Either
    // formatting path would then produce a comma, and the test still requires "fontheight=0.1".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    TKXIniFile ini;
    WriteProgramIni(ini, o, w);
    // Both locales are reset straight after writing, so the read-back and later tests parse with
    // the "C" numeric format.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);

    const std::string text = ini.ToBytes();
    EXPECT_NE(text.find("fontheight=0.1\n"), std::string::npos) << text;
    // w.RegExt stays false here, and the writer leaves the key out entirely rather than writing a
    // false value.
    EXPECT_EQ(text.find("regext"), std::string::npos) << "written only after registering";
    for (const char *key : {"printindex", "printname", "fontindex", "fontheight", "fontbold", "fontitalic",
                            "fontunderline", "fontcolor", "simcurrency", "decimcurrency", "decimfloat", "inspectwidth",
                            "inspectsplit", "language", "UserBackupData", "showobjectsize", "showinfo",
                            "showobjectcolor", "FormHeight", "FormWidth"})
        EXPECT_TRUE(ini.ValueExists("options", key)) << key;
    // All 20 MRU keys are written even though w.MRU holds two paths, so slots from a longer
    // earlier list end up holding empty values.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(ini.ValueExists("MRU", std::to_string(i))) << i;

    // The two queues let index 1 and the name "Labels" agree, so the printer resolves by name.
    TRead r = Read(text, {QSize(1280, 800), {"Office", "Labels"}});
    EXPECT_EQ(r.O.UserBackupData, o.UserBackupData);
    EXPECT_EQ(r.O.LanguageFile, o.LanguageFile);
    EXPECT_EQ(r.O.PrinterIndex, 1);
    EXPECT_EQ(r.O.PrinterName, o.PrinterName);
    EXPECT_EQ(r.O.FontIndex, 17);
    // Exact float equality holds only if the written text reads back to the same float as 0.1f.
    EXPECT_EQ(r.O.FontHeight, 0.1f);
    EXPECT_TRUE(r.O.FontBold);
    EXPECT_FALSE(r.O.FontItalic);
    EXPECT_EQ(r.O.FontColor, 0x0080FFu);
    EXPECT_EQ(r.O.SimbolCurrency, o.SimbolCurrency);
    EXPECT_EQ(r.O.DecimalsCurrency, 4);
    EXPECT_EQ(r.O.DecimalsFloat, 6);
    EXPECT_FALSE(r.O.ShowInfoHelp);
    EXPECT_EQ(r.W.InspectWidth, 250);
    EXPECT_EQ(r.W.InspectSplit, 120);
    EXPECT_TRUE(r.W.ShowObjectSize);
    EXPECT_EQ(r.W.ShowObjectColor, 0x00FF00u);
    EXPECT_EQ(r.W.FormWidth, 1000);
    EXPECT_EQ(r.W.FormHeight, 600);
    // Only the first three slots are checked: both paths in their written order, then an empty
    // slot.
    EXPECT_EQ(r.W.MRU.mid(0, 3), (QStringList{"/labels/b.eti", "/labels/a.eti", ""}));
}

// The colours at both ends of the range come back after a restart: white is no colour out
// of range, black no colour that is missing.
TEST(ProgramIni, WhiteAndBlackColoursComeBackAsWritten)
{
    // White, black and the value just below white each make a full write and read with fresh
    // settings.
    for (const TColor colour : {TColor(0xFFFFFF), TColor(0), TColor(0xFFFFFE)}) {
        TOpcions o;
        o.PathBackupData = QStringLiteral("/data/Data/Backup");
        o.FontColor = colour;
        TKXWindowSettings w;
        w.ShowObjectColor = colour;
        TKXIniFile ini;
        WriteProgramIni(ini, o, w);
        const TRead r = Read(ini.ToBytes());
        EXPECT_EQ(r.O.FontColor, colour) << std::hex << colour;
        EXPECT_EQ(r.W.ShowObjectColor, colour) << std::hex << colour;
    }
}

// The changed key DecimFloat keeps its place and capitalisation, but the spaces around "=" are
// dropped. The opening bytes, the comment, the unknown key with its inner spacing, regext=1
// (although w.RegExt is false), the other section and the CRLF endings all stay as they were.
TEST(ProgramIni, SavingKeepsWhatItDoesNotWriteByteForByte)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("program.ini"));
    const QByteArray before = "\xEF\xBB\xBF; settings of the label printer\r\n"
                              "[options]\r\n"
                              "DecimFloat = 5\r\n"
                              "myown=  spaced ; kept \r\n"
                              "regext=1\r\n"
                              "\r\n"
                              "[Printer Overrides]\r\n"
                              "Labels=tray 2, manual\r\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Closing the inner block closes the QFile, so the bytes are on disk before SaveProgramIni
        // opens the path.
        f.write(before);
    }
    TOpcions o;
    o.DecimalsFloat = 7;
    o.UserBackupData = QStringLiteral("/b");
    TKXWindowSettings w;
    SaveProgramIni(file, o, w);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    // The changed key keeps its spelling and place; the rest stays as it was.
    EXPECT_TRUE(after.startsWith("\xEF\xBB\xBF; settings of the label printer\r\n[options]\r\nDecimFloat=7\r\n"
                                 "myown=  spaced ; kept \r\nregext=1\r\n"))
        << after.constData();
    EXPECT_TRUE(after.contains("\r\n[Printer Overrides]\r\nLabels=tray 2, manual\r\n")) << after.constData();
    // CRLF endings never produce "\n\n", so its absence shows that no line written, added keys
    // included, ended in a bare LF beside another.
    EXPECT_FALSE(after.contains("\n\n")) << "line endings of the file kept";
}

// With the settings as read at the start, only what changed since is written: a key another
// instance changed meanwhile keeps its value, and the recent list puts this run's files
// before the file's own, each once, 20 at most.
TEST(ProgramIni, OnlyChangedKeysAreWrittenAndRecentListsMerge)
{
    // The read settings are the baseline: the writer compares o and w against it. decimfloat
    // changed from 2 to 6 and is written. decimcurrency was unchanged by this run, so it keeps the
    // 9 another instance stored.
    TKXIniFile ini;
    ini.LoadFromBytes("[options]\ndecimfloat=2\ndecimcurrency=3\n[MRU]\n0=/x/1.eti\n");
    TKXSettingsRead read;
    ReadProgramIni(ini, {}, read.Options, read.Window);
    TOpcions o = read.Options;
    TKXWindowSettings w = read.Window;
    o.DecimalsFloat = 6;
    // AddRecent records this run's file in w.MRU, and the merge below places it first.
    AddRecent(w, QStringLiteral("/mine/a.eti"));
    // Meanwhile another instance wrote its own change and recent files.
    ini.LoadFromBytes("[options]\ndecimfloat=2\ndecimcurrency=9\n[MRU]\n0=/other/b.eti\n1=/mine/a.eti\n2=/x/1.eti\n");
    WriteProgramIni(ini, o, w, &read);
    EXPECT_EQ(ini.ReadInteger("options", "decimfloat", -1), 6);
    EXPECT_EQ(ini.ReadInteger("options", "decimcurrency", -1), 9);
    // The merged list has this run's file first, then the file's own entries in order with the
    // duplicate "/mine/a.eti" dropped. Slots from 3 on are empty.
    EXPECT_EQ(ini.ReadString("MRU", "0", ""), "/mine/a.eti");
    EXPECT_EQ(ini.ReadString("MRU", "1", ""), "/other/b.eti");
    EXPECT_EQ(ini.ReadString("MRU", "2", ""), "/x/1.eti");
    EXPECT_EQ(ini.ReadString("MRU", "3", "?"), "");

    // 15 of this run's and 15 of the file's: this run's first, then the file's newest.
    QStringList opened, stored;
    for (int i = 0; i < 15; ++i) {
        opened << QStringLiteral("/a/%1.eti").arg(i);
        stored << QStringLiteral("/b/%1.eti").arg(i);
    }
    // MergeRecent takes every opened path first, then stored ones until MRUCount is reached. That
    // is 15 + 5 = 20, so stored entries 5 to 14 are dropped.
    const QStringList merged = MergeRecent(opened, stored);
    ASSERT_EQ(merged.size(), MRUCount);
    EXPECT_EQ(merged.mid(0, 15), opened);
    EXPECT_EQ(merged.mid(15), stored.mid(0, 5));
}

// A file one byte over TKXIniFile::MaxFileSize cannot be loaded, so SaveProgramIni throws instead
// of writing defaults over it. The size check shows the file was left as it was.
TEST(ProgramIni, AFileThatCannotBeReadIsNotOverwritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("program.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(int(TKXIniFile::MaxFileSize) + 1, 'x'));
    f.close();
    EXPECT_THROW(SaveProgramIni(file, TOpcions(), TKXWindowSettings()), std::exception);
    EXPECT_EQ(QFileInfo(file).size(), qint64(TKXIniFile::MaxFileSize) + 1);
}

} // namespace
