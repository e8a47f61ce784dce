// Languages on the real main window: the stored language is applied at the start (menu entry,
// captions, messages, the label's dialogs and the inspector, the start's database message),
// the Language menu switches it and the close stores it; the window's questions carry the
// language's words, and a save question with "%d" and two "%s" is shown as typed while the
// window still closes.
#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "core/KXIniFile.h"
#include "data/KXDataModule.h"
#include "editor/KXEditor.h"
#include "elements/KXShapes.h"
#include "inspector/KXInspectorComponent.h"
#include "settings/KXLanguage.h"
#include "settings/KXMessages.h"
#include "window/KXMainWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <unistd.h>

using namespace kx;

namespace {

void WriteAll(const QString &File, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(File).absolutePath());
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

// A language written as translators write them elsewhere: byte-order mark, CR LF, names in
// any letter case, blanks after the texts.
const QByteArray Prueba = "\xEF\xBB\xBF[Language]\r\nNAME=Pruebas & Co \r\n"
                          "[TRANSLATE]\r\n"
                          "kxtfisave = Guardar  \r\n"
                          "KXTfisaveas=Guardar como...\r\n"
                          "kxtlanguage=Idioma\r\n"
                          "KXTRecentDocuments=Recientes\r\n"
                          "KXTfountitled=SinNombre.eti\r\n"
                          "NDATA=Sin base de datos\r\n"
                          "KXTbutcancel=&Cancelar\r\n"
                          "KXTBooleanTrue=S\xC3\xAD\r\n"
                          "KXTBooleanFalse=Non\r\n"
                          "[messages]\r\n"
                          "KXMsavechange=%d %s guardar %s?\r\n"
                          "kxmOVERWRITE=\xC2\xBFSobrescribir %s?\r\n"
                          "KXMdeleteselection=\xC2\xBF" "Borrar?\r\n"
                          "[Inspector]\r\nKXIColor=Colorido\r\n";

struct WindowLanguageTest : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"})
            saved.push_back({name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt});
        program = tmp.filePath(QStringLiteral("program"));
        languages = program + QStringLiteral("/Languages/");
        QDir().mkpath(languages);
        QDir().mkpath(tmp.filePath(QStringLiteral("cwd")));
        setenv("HOME", qPrintable(tmp.filePath(QStringLiteral("home"))), 1);
        setenv("XDG_DATA_HOME", qPrintable(tmp.filePath(QStringLiteral("xdg-data"))), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(tmp.filePath(QStringLiteral("xdg-config"))), 1);
        unsetenv("ZANTOR_DATA");
        oldCwd = QDir::currentPath();
        ASSERT_EQ(::chdir(qPrintable(tmp.filePath(QStringLiteral("cwd")))), 0);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZANTOR_LANGUAGES "/zantor-en.ini"), languages + "zantor-en.ini"));
        WriteAll(languages + QStringLiteral("Prueba.INI"), Prueba);
    }
    void TearDown() override
    {
        window.reset();
        dm.reset();
        SetMsgs(TKXMessages());
        EXPECT_EQ(::chdir(qPrintable(oldCwd)), 0);
        for (const auto &[name, value] : saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

    QString Settings() const { return tmp.filePath(QStringLiteral("xdg-data/zantor/Data/program.ini")); }
    // The settings name a language; the database, when Database is given, is that file.
    TFMain &Start(const QString &Language, const QString &Database = QString())
    {
        window.reset();
        dm.reset();
        WriteAll(Settings(), "[options]\nlanguage=" + Language.toUtf8() + "\n");
        dm = Database.isEmpty() ? std::make_unique<TDM>() : std::make_unique<TDM>(Database);
        window = std::make_unique<TFMain>(dm.get(), TKXStartOptions{{}, program});
        return *window;
    }
    QAction *Entry(const QString &FileName) const
    {
        for (QAction *a : window->Languages().Actions())
            if (a->data().toString() == FileName)
                return a;
        ADD_FAILURE() << "no entry for " << qPrintable(FileName);
        return nullptr;
    }
    // Opens the window's Language menu and clicks the entry, as a person does.
    void Choose(QAction *Entry)
    {
        ASSERT_NE(Entry, nullptr);
        QMenu *menu = window->LanguageMenu();
        menu->popup(window->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Entry).center());
        menu->hide();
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
    QString program, languages, oldCwd;
    std::vector<std::pair<const char *, std::optional<std::string>>> saved;
    zt::TKXScriptedPrompts prompts;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFMain> window;
};

TEST_F(WindowLanguageTest, TheStoredLanguageAppliesAtStartTheMenuSwitchesAndTheCloseStoresIt)
{
    // The settings spell the file in another letter case; the database cannot be opened.
    const QString notADatabase = tmp.filePath(QStringLiteral("notes.db"));
    WriteAll(notADatabase, "NAME;PRICE\nApples;1.20\n");
    TFMain &w = Start(QStringLiteral("prueba.ini"), notADatabase);

    QStringList entries;
    for (QAction *a : w.LanguageMenu()->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{"Pruebas && Co", "English"})); // by file name
    EXPECT_EQ(w.Languages().Languaje_Action(), Entry(QStringLiteral("Prueba.INI")));
    EXPECT_TRUE(Entry(QStringLiteral("Prueba.INI"))->isChecked());
    EXPECT_EQ(w.LanguageName(), QStringLiteral("Pruebas & Co"));

    struct Case {
        const char *What;
        QString Shown;
        QString Expected;
    } cases[] = {
        {"file command", w.Action(QStringLiteral("FileSave"))->text(), "Guardar"},
        {"file command", w.Action(QStringLiteral("FileSaveAs"))->text(), "Guardar como..."},
        {"absent: English", w.Action(QStringLiteral("ProgramSalir"))->text(), "Exit"},
        {"absent: English", w.Action(QStringLiteral("Preview"))->text(), "Preview"},
        {"language menu", w.LanguageMenu()->title(), "Idioma"},
        {"recent files", w.RecentMenu()->title(), "Recientes"},
        {"caption", w.windowTitle(), "ZANTOR WIN - SinNombre.eti"},
        {"inspector", w.KXInspector().Caption(QStringLiteral("Color")), "Colorido"},
        {"inspector, absent", w.KXInspector().Caption(QStringLiteral("PenWidth")), "Pen Width"},
        {"label's dialogs", w.KXLab().IniTranslate(), languages + "Prueba.INI"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.Shown, c.Expected) << c.What;
    // The start's database message is the language's; the reason follows it.
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].startsWith(QStringLiteral("Sin base de datos\n"))) << qPrintable(prompts.Errors()[0]);
    EXPECT_EQ(Msgs().ErComData, QStringLiteral("Sin base de datos"));

    // The entry matched the stored name only ignoring case: choosing it reads the file again
    // and the name is stored as the file has it.
    Choose(Entry(QStringLiteral("Prueba.INI")));
    EXPECT_EQ(w.Options().LanguageFile, QStringLiteral("Prueba.INI"));

    Choose(Entry(QStringLiteral("zantor-en.ini")));
    EXPECT_EQ(w.Action(QStringLiteral("FileSave"))->text(), QStringLiteral("Save"));
    EXPECT_EQ(w.Action(QStringLiteral("FileSaveAs"))->text(), QStringLiteral("Save As..."));
    EXPECT_EQ(w.LanguageMenu()->title(), QStringLiteral("Language"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ZANTOR WIN - Untitled.eti"));
    EXPECT_EQ(w.KXInspector().Caption(QStringLiteral("Color")), QStringLiteral("Color"));
    EXPECT_EQ(w.LanguageName(), QStringLiteral("English"));
    EXPECT_FALSE(Entry(QStringLiteral("Prueba.INI"))->isChecked());

    ASSERT_TRUE(w.close());
    TKXIniFile ini(QFile::encodeName(Settings()).toStdString());
    EXPECT_EQ(ini.ReadString("options", "language", ""), "zantor-en.ini");
}

// The translated save question was a printf format: "%d" read a number that was not there
// and the window could never close, nor New run. It is shown as typed, with the label's name
// at the first "%s"; New replaces the label and the window closes.
TEST_F(WindowLanguageTest, TheWindowsQuestionsCarryTheLanguagesWordsAndAPercentDQuestionStillCloses)
{
    TFMain &w = Start(QStringLiteral("Prueba.INI"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // Delete: the question and its words.
    TKXRect *r = AddRect();
    w.KXEditor().SetSelect(r);
    prompts.ClearCalls();
    prompts.AnswerMessage(idYes);
    w.Action(QStringLiteral("EditDelete"))->trigger();
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].Text, QStringLiteral("\u00BF" "Borrar?"));
    EXPECT_EQ(prompts.Calls()[0].Words.Yes, QStringLiteral("S\u00ED"));
    EXPECT_EQ(prompts.Calls()[0].Words.No, QStringLiteral("Non"));
    EXPECT_EQ(w.KXLab().ElementCount(), 0);

    // Save As over an existing file: the overwrite question.
    const QString existing = tmp.filePath(QStringLiteral("old.eti"));
    WriteAll(existing, "old");
    prompts.ClearCalls();
    prompts.AnswerSave(existing);
    prompts.AnswerMessage(idCancel);
    EXPECT_FALSE(w.FileSaveAsExecute());
    ASSERT_EQ(prompts.Count(zt::TPromptKind::Message), 1);
    EXPECT_EQ(prompts.Calls().back().Text, QStringLiteral("\u00BFSobrescribir %1?").arg(existing));
    EXPECT_EQ(prompts.Calls().back().Words.Cancel, QStringLiteral("&Cancelar"));

    // New after the question: the label is replaced.
    AddRect();
    prompts.ClearCalls();
    prompts.AnswerMessage(idNo);
    w.FileNewExecute();
    EXPECT_EQ(w.KXLab().ElementCount(), 0);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].Text, QStringLiteral("%d SinNombre.eti guardar %s?"));

    // The close: the question as typed; Cancel keeps the window, No closes it.
    AddRect();
    prompts.ClearCalls();
    prompts.AnswerMessage(idCancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    prompts.AnswerMessage(idNo);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(prompts.Calls().size(), 2u);
    for (const zt::TPromptCall &call : prompts.Calls()) {
        EXPECT_EQ(call.Text, QStringLiteral("%d SinNombre.eti guardar %s?"));
        EXPECT_EQ(call.Buttons, mbYesNoCancel);
    }
    EXPECT_TRUE(w.SettingsWritten());
}

} // namespace
