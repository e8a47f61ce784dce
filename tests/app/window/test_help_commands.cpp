// Help and links on the real main window, recorded through the desktop services: the help's
// contents from the ribbon's help button, topic 4 from F1 on the printer chooser's printer
// box, the Spanish pages after switching the language, a missing help folder named in the
// message; the video tutorials' page and the about box from the settings in program.ini;
// and no command of the window left unbuilt.
#include "SavedEnvironment.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"
#include "UrlRecorder.h"

#include "data/KXDataModule.h"
#include "dialogs/KXModal.h"
#include "dialogs/KXSelPrinter.h"
#include "prompts/KXCommandRunner.h"
#include "ribbon/KXActionList.h"
#include "ribbon/KXRibbon.h"
#include "settings/KXHelp.h"
#include "settings/KXLanguage.h"
#include "settings/KXMessages.h"
#include "window/KXMainWindow.h"
#include "windows/about/KXAbout.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <unistd.h>

using namespace kx;

namespace {

// Makes the parent folders first, so a path in a folder that does not exist yet can be written.
// Truncate replaces any earlier contents; Start depends on this to rewrite program.ini on each
// call.
void WriteAll(const QString &File, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(File).absolutePath());
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

// Copies every file below From, in every subfolder, keeping its path relative to From. To is
// joined by plain concatenation, so it must end with a slash: From=/src/lang and file
// /src/lang/a/b.ini give To + "a/b.ini". QFile::copy does not overwrite, so a target that already
// exists fails the test.
void CopyTree(const QString &From, const QString &To)
{
    QDirIterator it(From, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = To + QDir(From).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(file, target)) << qPrintable(target);
    }
}

// Each test gets its own temporary tree: a program folder holding copies of the language and help
// files, a cwd folder made current, and a program.ini that Start writes. The window exists only
// once Start has been called.
struct HelpCommandsTest : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        program = tmp.filePath(QStringLiteral("program"));
        QDir().mkpath(tmp.filePath(QStringLiteral("cwd")));
        zt::UseTemporaryFolders(tmp.path());
        oldCwd = QDir::currentPath();
        // Moves the current folder into the scratch tree so relative paths land there; TearDown
        // changes back to oldCwd.
        ASSERT_EQ(::chdir(qPrintable(tmp.filePath(QStringLiteral("cwd")))), 0);
        CopyTree(QStringLiteral(ZANTOR_LANGUAGES), program + QStringLiteral("/Languages/"));
        CopyTree(QStringLiteral(ZANTOR_HELP), program + QStringLiteral("/Help/"));
    }
    void TearDown() override
    {
        // The window is destroyed before the data module it was built with, because it holds dm's
        // pointer. The messages are then reset to a default-constructed set, so the next test does
        // not inherit this test's messages.
        window.reset();
        dm.reset();
        SetMsgs(TKXMessages());
        EXPECT_EQ(::chdir(qPrintable(oldCwd)), 0);
    }

    // Writes program.ini as "[options]\n" followed by Options, so Start("videopage=x\n") yields
    // one options section with that key. dm is replaced before window, so a caller starting a
    // second window must reset window first while the old data module still exists.
    TFMain &Start(const QByteArray &Options = {})
    {
        WriteAll(tmp.filePath(QStringLiteral("xdg-data/zantor/Data/program.ini")), "[options]\n" + Options);
        dm = std::make_unique<TDM>();
        window = std::make_unique<TFMain>(dm.get(), TKXStartOptions{{}, program});
        return *window;
    }
    // For example, Page("ZANTOR-en/H00004.htm") is the file URL of
    // <program>/Help/ZANTOR-en/H00004.htm.
    QUrl Page(const QString &Relative) const { return QUrl::fromLocalFile(program + QStringLiteral("/Help/") + Relative); }

    QTemporaryDir tmp;
    QString program, oldCwd;
    // Put back when the test ends, after TearDown.
    zt::SavedEnvironment saved{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"};
    zt::TKXScriptedPrompts prompts;
    // urls.Urls() lists the addresses opened during the test, in the order they were opened.
    zt::UrlRecorder urls;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFMain> window;
};

// Topic names pad the number to five digits. Folders drop a .chm ending in either case and add a
// slash. A name with nothing before the extension, "..", or an empty name gives an empty folder.
TEST(HelpNames, TopicsAndFoldersAreNamedAfterTheHelpFile)
{
    EXPECT_EQ(HelpTopicName(4), QStringLiteral("H00004.htm"));
    EXPECT_EQ(HelpTopicName(12345), QStringLiteral("H12345.htm"));
    const struct {
        const char *HelpFile;
        const char *Folder;
    } cases[] = {
        {"/p/Help/ZANTOR-en.chm", "/p/Help/ZANTOR-en/"},
        {"/p/Help/ZANTOR-es.CHM", "/p/Help/ZANTOR-es/"},
        {"/p/Help/guide", "/p/Help/guide/"},
        {"/p/Help/.chm", ""},
        {"/p/Help/..", ""},
        {"/p/Help/", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HelpFolder(QString::fromUtf8(c.HelpFile)), QString::fromUtf8(c.Folder)) << c.HelpFile;
}

TEST_F(HelpCommandsTest, TheHelpButtonOpensTheContentsOfTheLanguagesHelp)
{
    TFMain &w = Start();
    QAction *help = w.Action(QStringLiteral("RibbonHelp"));
    ASSERT_TRUE(help->isEnabled());
    help->trigger();
    ASSERT_EQ(urls.Urls(), QList<QUrl>{Page(QStringLiteral("ZANTOR-en/index.html"))});

    // The Spanish language names its own help file.
    QAction *spanish = nullptr;
    // Matches on the action's data, the language file name, rather than on its visible text. If
    // several actions match, the last one wins.
    for (QAction *a : w.Languages().Actions())
        if (a->data().toString() == QLatin1String("zantor-es.ini"))
            spanish = a;
    ASSERT_NE(spanish, nullptr);
    // After the switch the same help action opens the Spanish contents, recorded as the second
    // URL.
    w.Languages().SelLanguageExecute(spanish);
    help->trigger();
    ASSERT_EQ(urls.Urls().size(), 2);
    EXPECT_EQ(urls.Urls()[1], Page(QStringLiteral("ZANTOR-es/index.html")));
    prompts.ExpectMessages(0);
}

TEST_F(HelpCommandsTest, F1OnThePrinterBoxOpensTopicFourAndNowhereElse)
{
    TFMain &w = Start();
    int opened = 0;
    // For as long as scope lives, each modal dialog the window runs goes to this callback, and its
    // return value stands in as the dialog's result.
    designer::TKXModalScope scope([&](QDialog &Dialog) {
        ++opened;
        auto *chooser = dynamic_cast<designer::TFSelPrinter *>(&Dialog);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return int(QDialog::Rejected);
        // The dialog is shown so that key clicks reach focused widgets inside it.
        Dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        // F1 on the copies box, which has no topic of its own, opens nothing.
        QWidget *copies = Dialog.findChild<QWidget *>(QStringLiteral("SESCopies"));
        EXPECT_NE(copies, nullptr);
        if (copies)
            QTest::keyClick(copies, Qt::Key_F1);
        // This check comes before F1 on the printer box, so any URL here came from the copies box.
        EXPECT_TRUE(urls.Urls().isEmpty());
        chooser->CBSPrinters->setFocus();
        // The combo box is editable, so the key goes to its line edit, which is the widget that
        // has focus.
        QTest::keyClick(chooser->CBSPrinters->lineEdit(), Qt::Key_F1);
        Dialog.reject();
        return int(QDialog::Rejected);
    });
    w.Action(QStringLiteral("SelPrinter"))->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(urls.Urls(), QList<QUrl>{Page(QStringLiteral("ZANTOR-en/H00004.htm"))});

    bool callHelp = true;
    // A direct request for context 4 returns false and clears callHelp, yet still records a second
    // opening of topic 4.
    EXPECT_FALSE(w.HH(HelpCommandContext, 4, callHelp));
    EXPECT_FALSE(callHelp);
    EXPECT_EQ(urls.Urls().size(), 2);
    prompts.ExpectMessages(0);
}

TEST_F(HelpCommandsTest, AMissingHelpPageIsNamedInTheMessage)
{
    TFMain &w = Start();
    // With the English help folder gone, both the contents page and topic 4 must report an error
    // instead of opening.
    ASSERT_TRUE(QDir(program + QStringLiteral("/Help/ZANTOR-en")).removeRecursively());
    w.Action(QStringLiteral("RibbonHelp"))->trigger();
    bool callHelp = true;
    RunCommand([&] { w.HH(HelpCommandContext, 4, callHelp); });
    EXPECT_TRUE(urls.Urls().isEmpty());
    ASSERT_EQ(prompts.Errors().size(), 2);
    // The first error names the full path of the missing index page, filled into the help-missing
    // message.
    EXPECT_EQ(prompts.Errors()[0], FillMsg(Msgs().KXEHelpMissing, program + QStringLiteral("/Help/ZANTOR-en/index.html")));
    EXPECT_TRUE(prompts.Errors()[1].endsWith(QStringLiteral("/Help/ZANTOR-en/H00004.htm")));
}

TEST_F(HelpCommandsTest, TheVideoPageAndTheAboutBoxTakeTheirAddressesFromTheSettings)
{
    {
        TFMain &w = Start();
        QAction *video = w.Action(QStringLiteral("LinkYouTube"));
        ASSERT_TRUE(video->isEnabled());
        video->trigger();
        // With no videopage setting, the link opens nothing and reports the no-video-page message
        // instead.
        EXPECT_TRUE(urls.Urls().isEmpty());
        EXPECT_EQ(prompts.Errors(), QStringList{Msgs().KXENoVideoPage});
        // The first window is torn down, window before dm, before Start replaces the data module.
        window.reset();
        dm.reset();
    }
    // Forgets the first window's error so the later checks count only the second window's prompts.
    prompts.ClearCalls();
    TFMain &w = Start("videopage=https://video.example.org/list?id=7\n"
                      "feedbackhost=http://127.0.0.1:9\n"
                      "webpage=labels.example.org\n");
    w.Action(QStringLiteral("LinkYouTube"))->trigger();
    EXPECT_EQ(urls.Urls(), QList<QUrl>{QUrl(QStringLiteral("https://video.example.org/list?id=7"))});

    TAboutBox *shown = nullptr;
    // The about box takes the feedback host and web page straight from program.ini, and its link
    // label shows the web page exactly as written.
    designer::TKXModalScope scope([&](QDialog &Dialog) {
        shown = dynamic_cast<TAboutBox *>(&Dialog);
        if (shown) {
            EXPECT_EQ(shown->FeedbackHost, QStringLiteral("http://127.0.0.1:9"));
            EXPECT_EQ(shown->WebPage, QStringLiteral("labels.example.org"));
            EXPECT_EQ(shown->LabURL->text(), QStringLiteral("labels.example.org"));
            EXPECT_EQ(shown->ButClose->text(), Msgs().KXTfoclose);
        }
        return int(QDialog::Rejected);
    });
    QAction *about = w.Action(QStringLiteral("About"));
    ASSERT_TRUE(about->isEnabled());
    about->trigger();
    EXPECT_NE(shown, nullptr);
    prompts.ExpectMessages(0);
}

// No program opens pages: no URL handler, and a PATH without xdg-open or any browser, so
// the desktop really answers false. The help button, F1 and the links say what could not
// be opened and where it is, instead of doing nothing.
TEST_F(HelpCommandsTest, WithoutAProgramThatOpensPagesEachCommandSaysWhatItCouldNotOpen)
{
    for (const char *scheme : {"file", "http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    const QString bin = tmp.filePath(QStringLiteral("empty-bin"));
    QDir().mkpath(bin);
    // Restores PATH and the browser variables when this test ends, after they are changed below.
    zt::SavedEnvironment path{"PATH", "BROWSER", "DEFAULT_BROWSER"};
    qputenv("PATH", bin.toLocal8Bit());
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    // Honest only when the desktop refuses for real here.
    ASSERT_FALSE(QDesktopServices::openUrl(QUrl::fromLocalFile(program + QStringLiteral("/Help/ZANTOR-en/index.html"))));

    TFMain &w = Start("videopage=https://video.example.org/list?id=7\nwebpage=labels.example.org\n");
    // Cleared after Start, so only the errors from the four commands below are compared.
    prompts.ClearCalls();
    // Triggered before the scope exists, because the help button opens no dialog.
    w.Action(QStringLiteral("RibbonHelp"))->trigger();
    designer::TKXModalScope scope([&](QDialog &Dialog) {
        Dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        if (auto *chooser = dynamic_cast<designer::TFSelPrinter *>(&Dialog)) {
            chooser->CBSPrinters->setFocus();
            QTest::keyClick(chooser->CBSPrinters->lineEdit(), Qt::Key_F1);
        } else if (auto *about = dynamic_cast<TAboutBox *>(&Dialog)) {
            QTest::mouseClick(about->LabURL, Qt::LeftButton);
        }
        return int(QDialog::Rejected);
    });
    w.Action(QStringLiteral("SelPrinter"))->trigger();
    w.Action(QStringLiteral("LinkYouTube"))->trigger();
    w.Action(QStringLiteral("About"))->trigger();
    // Errors appear in trigger order: help contents, F1 topic 4 in the printer chooser, the video
    // page, then the about box's link.
    EXPECT_EQ(prompts.Errors(),
              (QStringList{"The help page could not be opened: " + program + "/Help/ZANTOR-en/index.html",
                           "The help page could not be opened: " + program + "/Help/ZANTOR-en/H00004.htm",
                           "The page could not be opened: https://video.example.org/list?id=7",
                           "The page could not be opened: http://labels.example.org"}));
}

// The window's own commands are enabled once it stands.
TEST_F(HelpCommandsTest, TheWindowsCommandsAreEnabled)
{
    TFMain &w = Start();
    for (const char *name : {"ActShowInfo", "About", "LinkYouTube", "RibbonHelp", "ExFile", "DataDef", "DataFill",
                             "CopyData", "RecoverData", "Compact", "MenuTemplates", "ConfLista"}) {
        QAction *a = w.Action(QString::fromLatin1(name));
        // Stops at the first name the window has no action for, naming it in the failure.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
}

} // namespace
