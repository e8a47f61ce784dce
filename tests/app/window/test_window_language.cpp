// Languages on the real main window with its ribbon: the stored language is applied at the
// start (menu entry, ribbon pages, groups and actions, the status bar, messages, the label's
// dialogs and the inspector, the start's database message), the application menu's Language
// entry switches it and the close stores it; every key reaches its target; an empty
// Languages folder leaves the menu empty and the window English; the window's questions carry
// the language's words, and a save question with "%d" and two "%s" is shown as typed while
// the window still closes.
#include "SavedEnvironment.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "core/KXIniFile.h"
#include "data/KXDataModule.h"
#include "editor/KXEditor.h"
#include "elements/KXShapes.h"
#include "inspector/KXInspectorComponent.h"
#include "ribbon/KXActionList.h"
#include "ribbon/KXMainCommands.h"
#include "ribbon/KXRibbon.h"
#include "ribbon/KXStatusBar.h"
#include "settings/KXLanguage.h"
#include "settings/KXMessages.h"
#include "window/KXMainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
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
                          "kxtobTEXT = Texto   \r\n"
                          "kxtfisave = Guardar  \r\n"
                          "KXTfisaveas=Guardar como...\r\n"
                          "kxtlanguage=Idioma\r\n"
                          "KXTRecentDocuments=Recientes\r\n"
                          "KXTfountitled=SinNombre.eti\r\n"
                          "NDATA=Sin base de datos\r\n"
                          "KXTbutcancel=&Cancelar\r\n"
                          "KXTBooleanTrue=S\xC3\xAD\r\n"
                          "KXTBooleanFalse=Non\r\n"
                          "KXTNoFilter=Sin filtro\r\n"
                          "kxtzowidth=Ancho\r\n"
                          "KXTlabel=ETIQUETA\r\n"
                          "[tabs]\r\n"
                          "kxaINSERT=Insertar \r\n"
                          "KXATools=Herramientas\r\n"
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
        program = tmp.filePath(QStringLiteral("program"));
        languages = program + QStringLiteral("/Languages/");
        QDir().mkpath(languages);
        QDir().mkpath(tmp.filePath(QStringLiteral("cwd")));
        zt::UseTemporaryFolders(tmp.path());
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
    // Put back when the test ends, after TearDown.
    zt::SavedEnvironment saved{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"};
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
    w.KXEditor().SetZoom(TKXZoom::zmWidth);
    w.ApplyLanguage(); // as the start did, now with the zoom button on a translated step

    QStringList entries;
    for (QAction *a : w.LanguageMenu()->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{"Pruebas && Co", "English"})); // by file name
    EXPECT_EQ(w.Languages().Languaje_Action(), Entry(QStringLiteral("Prueba.INI")));
    EXPECT_TRUE(Entry(QStringLiteral("Prueba.INI"))->isChecked());
    EXPECT_EQ(w.LanguageName(), QStringLiteral("Pruebas & Co"));

    TKXRibbon &ribbon = w.Ribbon();
    auto page = [&](const char *Name) {
        return ribbon.Pages()->tabText(ribbon.Pages()->indexOf(ribbon.Page(QString::fromLatin1(Name))));
    };
    auto caption = [&](const char *Name) { return w.Action(QString::fromLatin1(Name))->text(); };
    struct Case {
        const char *What;
        QString Shown;
        QString Expected;
    } cases[] = {
        {"insert action", caption("InsertText"), "Texto"},
        {"insert action's tip", w.Action(QStringLiteral("InsertText"))->toolTip(), "Texto"},
        {"file action", caption("FileSave"), "Guardar"},
        {"file action", caption("FileSaveAs"), "Guardar como..."},
        {"ribbon page", page("RInsert"), "Insertar"},
        {"ribbon group", ribbon.Group(QStringLiteral("RGTools"))->Caption(), "Herramientas"},
        {"status panel", w.StatBar().PanelText(1), "Pruebas & Co"},
        {"zoom button's step", caption("ZoomAction"), "Ancho"},
        {"application menu's entry", caption("Language"), "Idioma"},
        {"recent labels", w.RecentMenu()->title(), "Recientes"},
        {"no filter", w.Commands().FCurFilterName, "Sin filtro"},
        {"caption", w.windowTitle(), "ZANTOR WIN - SinNombre.eti"},
        {"document name", ribbon.DocumentName(), "ETIQUETA - SinNombre.eti"},
        {"inspector", w.KXInspector().Caption(QStringLiteral("Color")), "Colorido"},
        {"label's dialogs", w.KXLab().IniTranslate(), languages + "Prueba.INI"},
        // Absent keys: English.
        {"absent action", caption("ProgramSalir"), "Exit"},
        {"absent action", caption("Preview"), "Preview"},
        {"absent page", page("RData"), "Data"},
        {"absent group", ribbon.Group(QStringLiteral("RGText"))->Caption(), "Text"},
        {"absent hint", ribbon.CopiesBox()->toolTip(), "Copies number to print"},
        {"absent inspector caption", w.KXInspector().Caption(QStringLiteral("PenWidth")), "Pen Width"},
        // Captions no key replaces.
        {"zoom step", caption("Zoom100"), "100 %"},
        {"font style", caption("FontBold"), "Bold"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.Shown, c.Expected) << c.What;
    // The start's database message is the language's, once; the reason follows it.
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].startsWith(QStringLiteral("Sin base de datos\n"))) << qPrintable(prompts.Errors()[0]);
    EXPECT_EQ(Msgs().ErComData, QStringLiteral("Sin base de datos"));

    // The entry matched the stored name only ignoring case: choosing it reads the file again
    // and the name is stored as the file has it. Choosing it once more reads nothing.
    Choose(Entry(QStringLiteral("Prueba.INI")));
    EXPECT_EQ(w.Options().LanguageFile, QStringLiteral("Prueba.INI"));
    WriteAll(languages + QStringLiteral("Prueba.INI"), "[translate]\nKXTobtext=Cambiado\n");
    Choose(Entry(QStringLiteral("Prueba.INI")));
    EXPECT_EQ(caption("InsertText"), QStringLiteral("Texto"));
    EXPECT_EQ(caption("FileSave"), QStringLiteral("Guardar"));

    Choose(Entry(QStringLiteral("zantor-en.ini")));
    const Case english[] = {
        {"insert action", caption("InsertText"), "Text"},
        {"insert action's tip", w.Action(QStringLiteral("InsertText"))->toolTip(), "Text"},
        {"file action", caption("FileSave"), "Save"},
        {"file action", caption("FileSaveAs"), "Save As..."},
        {"ribbon page", page("RInsert"), "Insert"},
        {"ribbon group", ribbon.Group(QStringLiteral("RGTools"))->Caption(), "Tools"},
        {"status panel", w.StatBar().PanelText(1), "English"},
        {"zoom button's step", caption("ZoomAction"), "Fit width"},
        {"application menu's entry", caption("Language"), "Language"},
        {"no filter", w.Commands().FCurFilterName, "Not filtered"},
        {"caption", w.windowTitle(), "ZANTOR WIN - Untitled.eti"},
        {"document name", ribbon.DocumentName(), "LABEL - Untitled.eti"},
        {"inspector", w.KXInspector().Caption(QStringLiteral("Color")), "Color"},
    };
    for (const Case &c : english)
        EXPECT_EQ(c.Shown, c.Expected) << c.What;
    EXPECT_EQ(w.LanguageName(), QStringLiteral("English"));
    EXPECT_FALSE(Entry(QStringLiteral("Prueba.INI"))->isChecked());

    ASSERT_TRUE(w.close());
    TKXIniFile ini(QFile::encodeName(Settings()).toStdString());
    EXPECT_EQ(ini.ReadString("options", "language", ""), "zantor-en.ini");
}

// Nothing to choose: the Language entry has no sub-entries and the window stays English.
TEST_F(WindowLanguageTest, AnEmptyLanguagesFolderGivesAnEmptyMenuAndEnglish)
{
    for (const QString &name : QDir(languages).entryList(QDir::Files))
        ASSERT_TRUE(QFile::remove(languages + name));
    TFMain &w = Start(QStringLiteral("Prueba.INI"));
    EXPECT_TRUE(w.LanguageMenu()->actions().isEmpty());
    EXPECT_EQ(w.Languages().Languaje_Action(), nullptr);
    EXPECT_EQ(w.StatBar().PanelText(1), QStringLiteral("english"));
    EXPECT_EQ(Msgs(), TKXMessages());
    EXPECT_EQ(w.Action(QStringLiteral("InsertText"))->text(), QStringLiteral("Text"));
    EXPECT_EQ(w.Action(QStringLiteral("Language"))->text(), QStringLiteral("Language"));
    EXPECT_EQ(w.Ribbon().Group(QStringLiteral("RGSettings"))->Caption(), QStringLiteral("Label settings"));
    EXPECT_EQ(w.RecentMenu()->title(), QStringLiteral("Recent Labels"));
    EXPECT_EQ(w.KXLab().IniTranslate(), QString());
    EXPECT_FALSE(w.KXInspector().Translated());
}

// Every key of the window's tables reaches its target on the real window: a language that
// gives each key its own text leaves no target in English, and the only actions still in
// English are those whose captions no key replaces.
TEST_F(WindowLanguageTest, EveryKeyReachesItsTargetOnTheRealWindow)
{
    QByteArray file = "[language]\nname=Keys\n";
    for (const auto &[s, key] : LanguageKeys())
        file += "[" + s.toUtf8() + "]\n" + key.toUtf8() + "=T:" + key.toUtf8() + "\n";
    WriteAll(languages + QStringLiteral("keys.ini"), file);
    TFMain &w = Start(QStringLiteral("keys.ini"));

    auto translated = [](const QString &Text) { return Text.startsWith(QLatin1String("T:")); };
    for (const QString &name : LanguageTargetNames()) {
        SCOPED_TRACE(qPrintable(name));
        const QList<QObject *> targets = w.findChildren<QObject *>(name);
        ASSERT_FALSE(targets.isEmpty());
        for (QObject *o : targets) {
            QString shown, tip;
            if (auto *a = qobject_cast<QAction *>(o)) {
                shown = a->text();
                tip = a->property(HintProperty).toString();
            } else if (auto *m = qobject_cast<QMenu *>(o)) {
                shown = m->title();
            } else if (TKXRibbonGroup *g = w.Ribbon().Group(name)) {
                shown = g->Caption();
            } else if (QWidget *p = w.Ribbon().Page(name)) {
                shown = w.Ribbon().Pages()->tabText(w.Ribbon().Pages()->indexOf(p));
            } else if (auto *button = qobject_cast<QAbstractButton *>(o)) {
                shown = button->text();
                tip = button->toolTip();
            } else if (auto *widget = qobject_cast<QWidget *>(o)) {
                tip = widget->toolTip();
            }
            EXPECT_TRUE(translated(shown) || translated(tip)) << qPrintable(shown) << " / " << qPrintable(tip);
        }
    }
    // Every page and group of the ribbon.
    for (int i = 0; i < w.Ribbon().Pages()->count(); ++i) {
        EXPECT_TRUE(translated(w.Ribbon().Pages()->tabText(i))) << i;
        for (TKXRibbonGroup *g : w.Ribbon().Groups(w.Ribbon().Pages()->widget(i)))
            EXPECT_TRUE(translated(g->Caption())) << qPrintable(g->objectName());
    }
    // Every action but those no key names: the zoom steps (the zoom button shows one), the
    // font styles, the help button, Data Matrix (its name in every
    // language) and the help switch, whose key is its hint.
    QStringList english;
    for (QAction *a : w.Ribbon().Actions().Actions())
        if (!translated(a->text()))
            english << a->objectName();
    EXPECT_EQ(english, (QStringList{"InsertDataMatrix", "ZoomAction", "Zoom50", "Zoom75", "Zoom100",
                                    "Zoom125", "Zoom150", "Zoom175", "Zoom200", "Zoom250", "Zoom300", "Zoom350",
                                    "Zoom400", "Zoom450", "Zoom500", "FontBold", "FontItalic", "FontUnderline",
                                    "FontColor", "ActShowInfo", "RibbonHelp"}));
    // What the window sets itself from the message strings.
    EXPECT_EQ(w.RecentMenu()->title(), QStringLiteral("T:KXTRecentDocuments"));
    EXPECT_EQ(w.Ribbon().DocumentName(), QStringLiteral("T:KXTlabel - T:KXTfountitled"));
    EXPECT_EQ(w.Commands().FCurFilterName, QStringLiteral("T:KXTNoFilter"));
    EXPECT_EQ(w.StatBar().PanelText(1), QStringLiteral("Keys"));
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
