// The main window on the offscreen platform: its start in XDG folders of a temporary folder,
// the settings written at the close, the save question at the close under each answer, the
// Delete key by where the focus is, the recent files and the label named on the command line.
#include "SavedEnvironment.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"
#include "SqlitePeer.h"
#include "component/KXLab.h"
#include "core/KXIniFile.h"
#include "data/KXDataModule.h"
#include "data/KXDatabaseCopy.h"
#include "editor/KXEditor.h"
#include "elements/KXImage.h"
#include "elements/KXShapes.h"
#include "inspector/KXInspectorComponent.h"
#include "settings/KXFileType.h"
#include "surface/KXBackLab.h"
#include "window/KXMainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace kx;

namespace {

QByteArray ReadAll(const QString &File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &File, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(File).absolutePath());
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

struct MainWindowTest : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        home = tmp.filePath(QStringLiteral("home"));
        dataHome = tmp.filePath(QStringLiteral("xdg-data"));
        cwd = tmp.filePath(QStringLiteral("cwd"));
        program = tmp.filePath(QStringLiteral("program"));
        labels = tmp.filePath(QStringLiteral("labels"));
        for (const QString &d : {home, cwd, program + QStringLiteral("/Languages"), labels})
            QDir().mkpath(d);
        setenv("HOME", qPrintable(home), 1);
        setenv("XDG_DATA_HOME", qPrintable(dataHome), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(tmp.filePath(QStringLiteral("xdg-config"))), 1);
        unsetenv("ZANTOR_DATA");
        oldCwd = QDir::currentPath();
        ASSERT_EQ(::chdir(qPrintable(cwd)), 0);
    }
    void TearDown() override
    {
        window.reset();
        dm.reset();
        EXPECT_TRUE(QDir(cwd).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << "in the current folder";
        EXPECT_EQ(::chdir(qPrintable(oldCwd)), 0);
    }

    QString Root() const { return dataHome + QStringLiteral("/zantor"); }
    QString Ini() const { return Root() + QStringLiteral("/Data/program.ini"); }

    TFMain &Start(const QStringList &Arguments = {})
    {
        window.reset();
        dm.reset();
        dm = std::make_unique<TDM>();
        window = std::make_unique<TFMain>(dm.get(), TKXStartOptions{Arguments, program});
        return *window;
    }
    void Show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    TKXIniFile Settings() const
    {
        TKXIniFile ini;
        ini.Load(QFile::encodeName(Ini()).toStdString());
        return ini;
    }
    // A label file with one rectangle, written by a label of its own.
    QString MakeLabel(const QString &Name)
    {
        designer::TKXLab lab;
        lab.NewLabel();
        auto *r = lab.NewElement<TKXRect>();
        r->SetP1(500, 500);
        r->SetP2(2500, 1500);
        const QString path = labels + QLatin1Char('/') + Name;
        lab.SaveLabel(path);
        return path;
    }
    TKXRect *AddRect()
    {
        auto *r = window->KXLab().NewElement<TKXRect>();
        r->SetP1(500, 500);
        r->SetP2(2500, 1500);
        window->KXLab().SetModified(true);
        return r;
    }

    QTemporaryDir tmp;
    QString home, dataHome, cwd, oldCwd, program, labels;
    // Put back when the test ends, after TearDown.
    zt::SavedEnvironment saved{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"};
    zt::TKXScriptedPrompts prompts;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFMain> window;
};

TEST_F(MainWindowTest, FirstStartMakesItsFoldersUnderTheDataFolderAndWritesEveryKeyAtTheClose)
{
    WriteAll(program + QStringLiteral("/Languages/zantor-en.ini"), "[inspector]\nKXIColor=Colour\n");
    TFMain &w = Start();
    const TOpcions &o = w.Options();
    EXPECT_EQ(o.PathData, Root() + QStringLiteral("/Data/"));
    EXPECT_EQ(o.PathLabels, Root() + QStringLiteral("/Labels/"));
    EXPECT_EQ(o.PathImages, Root() + QStringLiteral("/Images/"));
    EXPECT_EQ(o.PathTemplates, Root() + QStringLiteral("/Templates/"));
    EXPECT_EQ(o.UserBackupData, Root() + QStringLiteral("/Data/Backup"));
    EXPECT_EQ(o.PathLanguages, QDir(program).absolutePath() + QStringLiteral("/Languages/"));
    for (const char *d : {"Images", "Labels", "Templates", "Data/Backup"})
        EXPECT_TRUE(QFileInfo(Root() + QLatin1Char('/') + QLatin1String(d)).isDir()) << d;
    EXPECT_TRUE(dm->Connected());
    EXPECT_TRUE(QFileInfo::exists(Root() + QStringLiteral("/Data/zantor_data.db")));
    EXPECT_EQ(w.KXLab().ImagesDir(), o.PathImages);
    EXPECT_EQ(w.KXLab().LabelDefs(), o.PathData + QStringLiteral("labels.dls"));
    EXPECT_EQ(w.KXLab().IniTranslate(), o.PathLanguages + QStringLiteral("zantor-en.ini"));
    EXPECT_EQ(w.KXInspector().IniTranslate(), w.KXLab().IniTranslate());
    EXPECT_EQ(w.KXLab().Measure()->LabelName(), QStringLiteral("My Label"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ZANTOR WIN - Untitled.eti"));
    EXPECT_TRUE(w.Untitled());
    EXPECT_FALSE(w.KXLab().Modified());

    // The file type registered at once and recorded; every other key waits for the close.
    EXPECT_TRUE(QFileInfo::exists(MimePackageFile()));
    EXPECT_TRUE(ReadAll(DesktopEntryFile()).contains("MimeType=application/x-zantor-label;"));
    EXPECT_EQ(Settings().ReadSection("options"), (std::vector<std::string>{"regext"}));
    EXPECT_TRUE(Settings().ReadBool("options", "regext", false));

    Show();
    EXPECT_TRUE(w.close());
    const TKXIniFile ini = Settings();
    for (const char *key : {"printindex", "printname", "fontindex", "fontheight", "fontbold", "fontitalic",
                            "fontunderline", "fontcolor", "simcurrency", "decimcurrency", "decimfloat", "inspectwidth",
                            "inspectsplit", "language", "UserBackupData", "showobjectsize", "showinfo",
                            "showobjectcolor", "FormHeight", "FormWidth", "regext"})
        EXPECT_TRUE(ini.ValueExists("options", key)) << key;
    EXPECT_EQ(ini.ReadSection("MRU").size(), 20u);
    EXPECT_EQ(ini.ReadString("options", "simcurrency", ""), "\u20AC");
    EXPECT_EQ(ini.ReadInteger("options", "fontbold", -1), 0);
    prompts.ExpectMessages(0);
}

TEST_F(MainWindowTest, RegextIsWrittenOnlyOnceTheFileTypeIsRegistered)
{
    // The data root elsewhere, and a data folder for the desktop's files that is a file.
    const QString root = tmp.filePath(QStringLiteral("root"));
    setenv("ZANTOR_DATA", qPrintable(root), 1);
    WriteAll(dataHome, "not a folder");
    Start();
    const QString ini = root + QStringLiteral("/Data/program.ini");
    auto regext = [&] {
        TKXIniFile file;
        file.Load(QFile::encodeName(ini).toStdString());
        return file.ValueExists("options", "regext");
    };
    EXPECT_FALSE(regext());
    window.reset();
    EXPECT_FALSE(regext()) << "not at the end either";

    QFile::remove(dataHome);
    Start();
    EXPECT_TRUE(regext());
    EXPECT_TRUE(QFileInfo::exists(DesktopEntryFile()));
}

TEST_F(MainWindowTest, StoredSizesComeBackHeldToTheScreenAndTheSplitDoesNotShrink)
{
    WriteAll(Ini(), "[options]\nregext=1\nFormWidth=700\nFormHeight=500\ninspectwidth=250\ninspectsplit=120\n"
                    "language=../zantor-en.ini\n");
    TFMain &w = Start();
    EXPECT_EQ(w.size(), QSize(700, 500));
    EXPECT_EQ(w.Options().LanguageFile, QStringLiteral("zantor-en.ini"));
    Show();
    EXPECT_EQ(w.PanInspector()->width(), 250);
    EXPECT_EQ(w.KXInspector().SplitPos(), 120);
    EXPECT_TRUE(w.close());
    TKXIniFile ini = Settings();
    EXPECT_EQ(ini.ReadInteger("options", "FormWidth", 0), 700);
    EXPECT_EQ(ini.ReadInteger("options", "FormHeight", 0), 500);
    EXPECT_EQ(ini.ReadInteger("options", "inspectwidth", 0), 250);
    EXPECT_EQ(ini.ReadInteger("options", "inspectsplit", 0), 120);

    // Larger than the screen: the screen's size.
    WriteAll(Ini(), "[options]\nregext=1\nFormWidth=30000\nFormHeight=20000\n");
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(Start().size(), screen);
}

// A modified label at the close, under each answer. Only a save that happened or a No lets
// the window close; nothing is written while it stays.
TEST_F(MainWindowTest, CloseWithAModifiedLabelUnderEachAnswer)
{
    const QString existing = MakeLabel(QStringLiteral("existing.eti"));
    const QByteArray existingBytes = ReadAll(existing);
    const QString fresh = labels + QStringLiteral("/fresh.eti");
    struct Case {
        const char *Name;
        std::function<void(zt::TKXScriptedPrompts &)> Script;
        bool Closes;
        QString Saved;  // the file the label was saved to
        int Errors;
    } cases[] = {
        {"Cancel", [](auto &p) { p.AnswerMessage(idCancel); }, false, {}, 0},
        {"No", [](auto &p) { p.AnswerMessage(idNo); }, true, {}, 0},
        {"Yes, Save As cancelled", [](auto &p) { p.AnswerMessage(idYes); p.AnswerSave(std::nullopt); }, false, {}, 0},
        {"Yes, Save As", [&](auto &p) { p.AnswerMessage(idYes); p.AnswerSave(fresh); }, true, fresh, 0},
        {"Yes, Save As onto a file, not replaced",
         [&](auto &p) { p.AnswerMessage(idYes); p.AnswerSave(existing); p.AnswerMessage(idNo); }, false, {}, 0},
        {"Yes, the save fails",
         [&](auto &p) { p.AnswerMessage(idYes); p.AnswerSave(tmp.filePath(QStringLiteral("no/such/folder/x.eti"))); },
         false, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        window.reset(); // the previous case's window writes its settings as it goes
        QFile::remove(fresh);
        QFile::remove(Ini());
        TFMain &w = Start();
        Show();
        AddRect();
        prompts.ClearCalls();
        c.Script(prompts);
        EXPECT_EQ(w.close(), c.Closes);
        EXPECT_EQ(prompts.Pending(), 0);
        EXPECT_EQ(prompts.Errors().size(), c.Errors);
        ASSERT_GE(prompts.Calls().size(), 1u);
        EXPECT_EQ(prompts.Calls().front().Text, QStringLiteral("Save changes to Untitled.eti ?"));
        EXPECT_EQ(w.isVisible(), !c.Closes);
        EXPECT_EQ(w.KXLab().Modified(), c.Saved.isEmpty());
        EXPECT_EQ(ReadAll(existing), existingBytes);
        EXPECT_EQ(QFileInfo::exists(fresh), !c.Saved.isEmpty());
        // program.ini: written by the close only (regext alone before it).
        EXPECT_EQ(Settings().ValueExists("options", "FormWidth"), c.Closes);
        if (!c.Saved.isEmpty()) {
            EXPECT_EQ(w.FileName(), c.Saved);
            EXPECT_EQ(Settings().ReadString("MRU", "0", ""), c.Saved.toStdString());
        }
    }
    // The overwrite question names the full path.
    const QString overwrite = QStringLiteral("Overwrite %1 ?").arg(existing);
    bool asked = false;
    TFMain &w = Start();
    AddRect();
    prompts.ClearCalls();
    prompts.AnswerSave(existing);
    prompts.AnswerMessage(idCancel);
    EXPECT_FALSE(w.FileSaveAsExecute());
    for (const zt::TPromptCall &call : prompts.Calls())
        asked = asked || call.Text == overwrite;
    EXPECT_TRUE(asked);
    EXPECT_EQ(ReadAll(existing), existingBytes);
    w.KXLab().SetModified(false);
}

TEST_F(MainWindowTest, SaveOnANamedLabelWritesWithoutAQuestionAndTheCaptionFollowsTheFile)
{
    TFMain &w = Start();
    AddRect();
    const QString path = labels + QStringLiteral("/named.eti");
    prompts.AnswerSave(path);
    EXPECT_TRUE(w.FileSaveExecute()); // untitled: Save As
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ZANTOR WIN - named.eti"));
    EXPECT_FALSE(w.Untitled());
    AddRect();
    prompts.ClearCalls();
    EXPECT_TRUE(w.FileSaveExecute());
    EXPECT_TRUE(prompts.Calls().empty());
    EXPECT_FALSE(w.KXLab().Modified());
    // A label whose file is named like the untitled text is still saved to its own file.
    w.SetUntitledText(QStringLiteral("named.eti"));
    AddRect();
    EXPECT_TRUE(w.FileSaveExecute());
    EXPECT_TRUE(prompts.Calls().empty());
    EXPECT_EQ(w.FileName(), path);
}

TEST_F(MainWindowTest, DeleteKeyDeletesElementsOnlyWithTheFocusInTheEditor)
{
    TFMain &w = Start();
    Show();
    TKXRect *r = AddRect();
    w.KXEditor().SetSelect(r);
    ASSERT_EQ(w.KXEditor().GetSelectedCount(), 1);

    // Typing in an edit of the inspector: Delete is the edit's key.
    auto *edit = new QLineEdit(QStringLiteral("abc"), w.KXInspector().viewport());
    edit->show();
    edit->setFocus();
    edit->setCursorPosition(0);
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("bc"));
    EXPECT_EQ(w.KXLab().ElementCount(), 1);
    EXPECT_TRUE(prompts.Calls().empty());

    // The inspector's grid itself holds the focus: nothing either.
    w.KXInspector().setFocus();
    ASSERT_TRUE(w.KXInspector().hasFocus());
    QTest::keyClick(&w.KXInspector(), Qt::Key_Delete);
    EXPECT_EQ(w.KXLab().ElementCount(), 1);
    EXPECT_TRUE(prompts.Calls().empty());

    // In the editor: the question, and No keeps them.
    w.KXEditor().setFocus();
    ASSERT_TRUE(w.KXEditor().hasFocus());
    prompts.AnswerMessage(idNo);
    QTest::keyClick(&w.KXEditor(), Qt::Key_Delete);
    EXPECT_EQ(w.KXLab().ElementCount(), 1);
    prompts.AnswerMessage(idYes);
    QTest::keyClick(&w.KXEditor(), Qt::Key_Delete);
    EXPECT_EQ(w.KXLab().ElementCount(), 0);
    ASSERT_EQ(prompts.Count(zt::TPromptKind::Message), 2);
    EXPECT_EQ(prompts.Calls().back().Text, QStringLiteral("DELETE SELECTED ELEMENTS?"));
    // Nothing selected: no question.
    QTest::keyClick(&w.KXEditor(), Qt::Key_Delete);
    EXPECT_EQ(prompts.Count(zt::TPromptKind::Message), 2);
    w.KXLab().SetModified(false);
}

TEST_F(MainWindowTest, RecentFilesNewestFirstEachNameOnceWithThePathAsTip)
{
    TFMain &w = Start();
    auto captions = [&] {
        QStringList out;
        for (QAction *a : w.RecentMenu()->actions())
            out << a->text();
        return out;
    };
    // The same file twice stays one entry, at the top.
    w.AddToMRU(QStringLiteral("/l/a.eti"));
    w.AddToMRU(QStringLiteral("/l/b.eti"));
    w.AddToMRU(QStringLiteral("/l/sub/../a.eti"));
    w.RefreshRecentItems();
    EXPECT_EQ(w.MRUList().mid(0, 3), (QStringList{"/l/a.eti", "/l/b.eti", ""}));
    EXPECT_EQ(captions(), (QStringList{"a.eti", "b.eti"}));
    EXPECT_EQ(w.RecentMenu()->actions().constFirst()->toolTip(), QStringLiteral("/l/a.eti"));
    EXPECT_EQ(w.RecentMenu()->actions().constFirst()->data().toString(), QStringLiteral("/l/a.eti"));

    // Two files named alike in two folders: the newer one is listed; letter case makes two files.
    w.AddToMRU(QStringLiteral("/m/b.eti"));
    w.AddToMRU(QStringLiteral("/l/A.eti"));
    w.RefreshRecentItems();
    EXPECT_EQ(captions(), (QStringList{"A.eti", "b.eti", "a.eti"}));
    EXPECT_EQ(w.RecentMenu()->actions().at(1)->toolTip(), QStringLiteral("/m/b.eti"));

    // 21 files: the 20 newest stay.
    for (int i = 1; i <= 21; ++i)
        w.AddToMRU(QStringLiteral("/n/%1.eti").arg(i));
    w.RefreshRecentItems();
    EXPECT_EQ(w.MRUList().size(), 20);
    EXPECT_EQ(w.MRUList().constFirst(), QStringLiteral("/n/21.eti"));
    EXPECT_EQ(w.MRUList().constLast(), QStringLiteral("/n/2.eti"));
    EXPECT_EQ(w.RecentMenu()->actions().size(), 20);

    // They come back at the next start.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Start().MRUList().constFirst(), QStringLiteral("/n/21.eti"));
    EXPECT_EQ(window->RecentMenu()->actions().size(), 20);
}

TEST_F(MainWindowTest, CommandLineLabelIsStoredAbsoluteAndADamagedOneStartsUntitled)
{
    const QString good = MakeLabel(QStringLiteral("cmd.eti"));
    TFMain &w = Start({QStringLiteral("../labels/cmd.eti")});
    EXPECT_EQ(w.FileName(), good);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ZANTOR WIN - cmd.eti"));
    EXPECT_EQ(w.MRUList().constFirst(), good);
    EXPECT_EQ(w.KXLab().ElementCount(), 1);
    EXPECT_FALSE(w.KXLab().Modified());
    prompts.ExpectMessages(0);

    // Not a file: ignored without a word.
    EXPECT_TRUE(Start({QStringLiteral("../labels/none.eti")}).Untitled());
    prompts.ExpectMessages(0);

    const QString bad = labels + QStringLiteral("/bad.eti");
    WriteAll(bad, QByteArray("\xD0\x07\x00\x00 this is no label", 22));
    TFMain &b = Start({bad});
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors().constFirst().contains(bad));
    EXPECT_TRUE(b.Untitled());
    EXPECT_EQ(b.windowTitle(), QStringLiteral("ZANTOR WIN - Untitled.eti"));
    EXPECT_FALSE(b.KXLab().Modified());
    EXPECT_EQ(b.MRUList().constFirst(), good) << "a damaged file is no recent file";
}

// The label of the window speaks through the window's prompts: the Image tool opens the
// picture chooser (a click inserts the chosen picture, drawn on the surface), a cancelled
// choice inserts nothing, and a picture missing while a label is read is said.
TEST_F(MainWindowTest, TheImageToolChoosesThePictureAndTheLabelsMessagesAreShown)
{
    const QString png = tmp.filePath(QStringLiteral("red.png"));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(png));
    TFMain &w = Start();
    Show();
    designer::TKXEditor &ed = w.KXEditor();
    auto redPixels = [&] {
        const QImage shot = ed.BackLab()->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += shot.pixelColor(x, y) == QColor(Qt::red);
        return n;
    };
    const QPoint at(ed.LabelToScreenX(1000), ed.LabelToScreenY(1000));

    prompts.AnswerOpen(std::nullopt);
    w.Action(QStringLiteral("InsertImage"))->trigger();
    QTest::mouseClick(ed.BackLab(), Qt::LeftButton, {}, at);
    ASSERT_EQ(prompts.Count(zt::TPromptKind::OpenFile), 1) << "the Image tool opens the chooser";
    EXPECT_EQ(prompts.Calls().back().Text, w.Options().PathImages) << "it starts in the pictures folder";
    EXPECT_EQ(w.KXLab().ElementCount(), 0);
    EXPECT_EQ(redPixels(), 0);

    // A drag gives the picture its rectangle.
    prompts.AnswerOpen(png);
    w.Action(QStringLiteral("InsertImage"))->trigger();
    QWidget *surface = ed.BackLab();
    const QPoint to(surface->width() * 3 / 4, surface->height() * 3 / 4);
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    QTest::mouseMove(surface, (at + to) / 2);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    ASSERT_EQ(w.KXLab().ElementCount(), 1);
    auto *image = dynamic_cast<TKXImage *>(w.KXLab().GetElement(1));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->FileImage(), png);
    EXPECT_GT(redPixels(), 100) << "the picture is drawn";
    prompts.ExpectMessages(0);

    // Saved, the picture moved away, read again: the label says which picture is missing.
    const QString label = labels + QStringLiteral("/picture.eti");
    w.KXLab().SaveLabel(label);
    ASSERT_TRUE(QFile::rename(png, png + QStringLiteral(".gone")));
    prompts.AnswerMessage(idOK);
    Start({label});
    prompts.ExpectMessages(1);
    ASSERT_FALSE(prompts.Calls().empty());
    EXPECT_TRUE(prompts.Calls().back().Text.contains(png)) << prompts.Calls().back().Text.toStdString();
}

} // namespace

namespace {

// The second instance of TwoInstancesOnOneDataFolderKeepEachOthersChanges: this test program
// run again, in the first one's folders, as a second process.
TEST_F(MainWindowTest, SecondInstance)
{
    if (!std::getenv("ZT_SECOND_XDG_DATA_HOME"))
        GTEST_SKIP() << "run by TwoInstancesOnOneDataFolderKeepEachOthersChanges only";
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        setenv(name, std::getenv(("ZT_SECOND_" + std::string(name)).c_str()), 1);
    TFMain &w = Start();
    w.AddToMRU(QStringLiteral("/b/1.eti"));
    w.AddToMRU(QStringLiteral("/b/2.eti"));
    Opcions().DecimalsCurrency = 9;
    Show();
    EXPECT_TRUE(w.close());
    prompts.ExpectMessages(0);
}

// Two instances on one data folder: each writes back only what it changed, and the recent
// lists are merged - the closing instance's own files first, then what the other added.
TEST_F(MainWindowTest, TwoInstancesOnOneDataFolderKeepEachOthersChanges)
{
    WriteAll(Ini(), "[options]\ndecimcurrency=4\ndecimfloat=2\nregext=1\n[MRU]\n0=/old/x.eti\n");
    TFMain &w = Start();
    w.AddToMRU(QStringLiteral("/a/1.eti"));
    Opcions().DecimalsFloat = 5;

    // The second instance starts after this one and closes first.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        env.insert(QStringLiteral("ZT_SECOND_") + QLatin1String(name), qEnvironmentVariable(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MainWindowTest.SecondInstance")});
    ASSERT_TRUE(second.waitForFinished(60000));
    const QByteArray output = second.readAll();
    ASSERT_EQ(second.exitCode(), 0) << output.constData();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    EXPECT_EQ(Settings().ReadInteger("options", "decimcurrency", -1), 9) << "the second instance wrote";

    Show();
    EXPECT_TRUE(w.close());
    const TKXIniFile ini = Settings();
    EXPECT_EQ(ini.ReadInteger("options", "decimcurrency", -1), 9) << "the other's change survives";
    EXPECT_EQ(ini.ReadInteger("options", "decimfloat", -1), 5) << "this one's change is written";
    QStringList recent;
    for (int i = 0; i < 5; ++i)
        recent << QString::fromStdString(ini.ReadString("MRU", std::to_string(i), "?"));
    EXPECT_EQ(recent, (QStringList{"/a/1.eti", "/b/2.eti", "/b/1.eti", "/old/x.eti", ""}));
    prompts.ExpectMessages(0);
}

// A program.ini that is no regular file (a named pipe) is a message and the defaults; the
// start never waits on it, and the close leaves it alone.
TEST_F(MainWindowTest, ASettingsFileThatIsAPipeIsAMessageAndTheDefaults)
{
    QDir().mkpath(Root() + QStringLiteral("/Data"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Ini()).constData(), 0600), 0);
    // Should the start wait for a writer, one comes after a while, and the test says so.
    std::atomic<bool> started{false}, unblocked{false};
    std::thread guard([&] {
        for (int i = 0; i < 100 && !started; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!started) {
            const int fd = ::open(QFile::encodeName(Ini()).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                unblocked = true;
                ::close(fd);
            }
        }
    });
    TFMain &w = Start();
    started = true;
    guard.join();
    EXPECT_FALSE(unblocked) << "the start waited on the pipe";
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors().constFirst().contains(QStringLiteral("not a regular file")))
        << prompts.Errors().constFirst().toStdString();
    EXPECT_EQ(w.Options().DecimalsFloat, 2);
    Show();
    EXPECT_TRUE(w.close());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Ini()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it was";
}

// A settings file at the size limit: what the run adds would take it past the limit, so the
// close says so and leaves the file as it was - still one the next start reads.
TEST_F(MainWindowTest, ASettingsFileAtTheSizeLimitStaysReadable)
{
    QByteArray text = "[options]\nregext=1\n[padding]\n";
    const QByteArray line = "k=0123456789012345678901234567890123456789012345678901234567890\n";
    while (text.size() + line.size() <= qsizetype(TKXIniFile::MaxFileSize))
        text += line;
    text += QByteArray(qsizetype(TKXIniFile::MaxFileSize) - text.size() - 1, ';') + "\n";
    ASSERT_EQ(text.size(), qsizetype(TKXIniFile::MaxFileSize));
    WriteAll(Ini(), text);
    TFMain &w = Start();
    prompts.ExpectMessages(0);
    Show();
    EXPECT_TRUE(w.close());
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors().constFirst().contains(QStringLiteral("4 MiB"))) << prompts.Errors().constFirst().toStdString();
    EXPECT_EQ(ReadAll(Ini()), text);
    // The next start reads it without a word.
    prompts.ClearCalls();
    Start();
    prompts.ExpectMessages(0);
}

// A save of program.ini killed half-way leaves its temporary copy beside the file; the next
// start removes it. A young one may be another instance's save under way and stays, as does
// everything not named as the save names its copies.
TEST_F(MainWindowTest, TheStartRemovesStaleCopiesOfTheSettingsFileAndTheLabelList)
{
    const QString data = Root() + QStringLiteral("/Data/");
    WriteAll(Ini(), "[options]\nregext=1\n");
    const auto make = [&](const char *Name, bool Old) {
        const QString file = data + QLatin1String(Name);
        WriteAll(file, "[options]\n");
        if (Old) {
            const time_t then = ::time(nullptr) - 3600;
            const struct utimbuf times{then, then};
            EXPECT_EQ(::utime(QFile::encodeName(file).constData(), &times), 0);
        }
        return file;
    };
    const QString stale = make(".program.ini.aB3xY9", true);
    const QString young = make(".program.ini.Qw7eR2", false);
    const QString other = make(".program.ini.old-01", true);  // not six letters and digits
    const QString visible = make("program.ini.aB3xY9", true); // not hidden: not ours
    const QString longer = make(".program.ini.aB3xY90", true);
    // The label-stock list's writer leaves the same kind of file.
    const QString staleList = make(".labels.dls.Zx81Qa", true);
    const QString listBackup = make("labels.dls.backup", true);
    Start();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(staleList));
    for (const QString &kept : {young, other, visible, longer, listBackup})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    prompts.ExpectMessages(0);
}

// What backups killed before they were whole left in the backup folders (the default one and
// the one chosen in the options) goes at the start; a young partial copy may be another
// instance's copy under way and stays, as does every file not named as a copy names them.
TEST_F(MainWindowTest, TheStartRemovesStalePartialCopiesOfTheDatabase)
{
    const QString chosen = tmp.filePath(QStringLiteral("copies"));
    WriteAll(Ini(), ("[options]\nregext=1\nUserBackupData=" + chosen + "\n").toUtf8());
    const QString backup = Root() + QStringLiteral("/Data/Backup/");
    const auto make = [&](const QString &File, bool Old) {
        WriteAll(File, "x");
        if (Old) {
            const time_t then = ::time(nullptr) - 3600;
            const struct utimbuf times{then, then};
            EXPECT_EQ(::utime(QFile::encodeName(File).constData(), &times), 0);
        }
        return File;
    };
    const QStringList stale = {
        make(backup + QStringLiteral("zantor_data_3_4_2025.db.89abcdef.partial"), true),
        make(backup + QStringLiteral("zantor_data_3_4_2025.db.89abcdef.partial-journal"), true),
        make(chosen + QStringLiteral("/zantor_data_3_4_2025_2.db.00c0ffee.partial"), true),
    };
    const QStringList kept = {
        make(backup + QStringLiteral("zantor_data_3_4_2025.db"), true),
        make(backup + QStringLiteral("zantor_data_3_4_2025.db.0123abcd.partial"), false),
        make(chosen + QStringLiteral("/zantor_data_3_4_2025.db.partial"), true),
        make(chosen + QStringLiteral("/labels_3_4_2025.db.0123abcd.partial"), true),
    };
    Start();
    for (const QString &gone : stale)
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    for (const QString &file : kept)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    prompts.ExpectMessages(0);
}

// A database copy or restore held up by another program's lock lets the window's events run
// while it waits. A close request arriving then, as the window system sends one, leaves the
// window (and the data module the command uses) as they are; the command ends as it would,
// and then the window closes.
TEST_F(MainWindowTest, ACloseDuringABackupWaitsUntilTheBackupHasEnded)
{
    const struct {
        const char *Command;
        const char *Done;
    } cases[] = {
        {"CopyData", "Backup database created"},
        {"RecoverData", "Copy database recovered"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Command);
        TFMain &w = Start();
        Show();
        ASSERT_TRUE(dm->Connected());
        const QString copy = tmp.filePath(QStringLiteral("restore-me.db"));
        QFile::remove(copy);
        BackupDatabase(dm->DatabaseFile(), copy);
        QDir(Root() + QStringLiteral("/Data/Backup")).removeRecursively();

        zt::SqlitePeer lock(dm->DatabaseFile());
        sqlite3_busy_timeout(lock.Db(), 5000);
        lock.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        bool accepted = true, visible = false, written = true;
        QTimer::singleShot(300, &w, [&] {
            QCloseEvent close;
            QApplication::sendEvent(w.windowHandle(), &close);
            accepted = close.isAccepted();
            visible = w.isVisible();
            written = w.SettingsWritten();
            // The lock ends a little later: the command is still waiting now.
            QTimer::singleShot(300, &w, [&] { lock.Exec(QStringLiteral("COMMIT")); });
        });
        if (QLatin1String(c.Command) == QLatin1String("RecoverData"))
            prompts.AnswerOpen(copy);
        prompts.AnswerMessage(idYes);
        const int before = int(prompts.Infos().size());
        w.Action(QString::fromLatin1(c.Command))->trigger();

        EXPECT_FALSE(accepted) << "the close was kept";
        EXPECT_TRUE(visible);
        EXPECT_FALSE(written) << "the settings were written under the command";
        EXPECT_EQ(prompts.Infos().mid(before), QStringList{QString::fromLatin1(c.Done)}) << prompts.Errors().join(' ').toStdString();
        EXPECT_EQ(QDir(Root() + QStringLiteral("/Data/Backup")).entryList(QDir::Files).size(), 1);
        EXPECT_TRUE(dm->Connected());
        EXPECT_TRUE(w.isVisible()) << "the close waits for the event loop";
        // Then the close goes through.
        for (int i = 0; i < 100 && w.isVisible(); ++i)
            QTest::qWait(10);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.SettingsWritten());
    }
}

} // namespace
