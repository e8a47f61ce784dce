// Interface languages: the Language menu lists the language files of the program's folder, a
// chosen file sets the captions, hints and messages found by name under a window, English
// stays wherever a key is missing, and each switch starts again from English. Also the
// confirmation box's worded buttons, the message filling, and the shipped language files.
#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "core/KXIniFile.h"
#include "dialogs/KXDialogTexts.h"
#include "inspector/KXInspectorCaptions.h"
#include "inspector/KXInspectorComponent.h"
#include "settings/KXLanguage.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kx;

namespace {

// The four page names; the window builds them as tabs and skips them when walking the language
// target names, so they never also become actions.
const QStringList RibbonPages = {QStringLiteral("RInsert"), QStringLiteral("RData"), QStringLiteral("RDesign"),
                                 QStringLiteral("RPrint")};

// A window with an object of the kind the program uses for every name a language sets: the
// ribbon's pages in a tab widget, its groups as group boxes, the menus, the copies box and
// an action for each command; a status panel that shows the language's name.
struct TTestWindow {
    QMainWindow Root;
    QTabWidget *Ribbon = nullptr;
    QMenu *Language = nullptr;
    QLabel *LanguagePanel = nullptr;

    // Builds one object per name that LanguageTargetNames returns, each starting with the text
    // "?", so any other text read back later was set by ApplyLanguage.
    TTestWindow()
    {
        Root.setObjectName(QStringLiteral("FMain"));
        Ribbon = new QTabWidget(&Root);
        Root.setCentralWidget(Ribbon);
        QToolBar *bar = Root.addToolBar(QStringLiteral("Commands"));
        LanguagePanel = new QLabel(QStringLiteral("english"), &Root);
        for (const QString &page : RibbonPages) {
            auto *w = new QWidget;
            w->setObjectName(page);
            Ribbon->addTab(w, QStringLiteral("?"));
        }
        for (const QString &name : LanguageTargetNames()) {
            // Pages were already added as tabs above.
            if (RibbonPages.contains(name))
                continue;
            // Names starting "RG" become group boxes on the first page, RSECopies a spin box on
            // the fourth, Language and MenuAlign menus, and every other name an action; each is a
            // descendant of Root, so Find reaches it.
            if (name.startsWith(QLatin1String("RG"))) {
                auto *group = new QGroupBox(QStringLiteral("?"), Ribbon->widget(0));
                group->setObjectName(name);
            } else if (name == QLatin1String("RSECopies")) {
                auto *copies = new QSpinBox(Ribbon->widget(3));
                copies->setObjectName(name);
            } else if (name == QLatin1String("Language") || name == QLatin1String("MenuAlign")) {
                auto *menu = new QMenu(QStringLiteral("?"), &Root);
                menu->setObjectName(name);
                // Only the Language menu is kept, since TKXLanguageMenu is built on it.
                if (name == QLatin1String("Language"))
                    Language = menu;
            } else {
                auto *action = new QAction(QStringLiteral("?"), &Root);
                action->setObjectName(name);
                bar->addAction(action);
            }
        }
        Root.resize(800, 500);
    }

    // Searches all of Root's descendants. A missing name records a failure but returns null, and
    // Caption and Hint then fall through to their last return.
    QObject *Find(const QString &Name) const
    {
        QObject *o = Root.findChild<QObject *>(Name);
        EXPECT_NE(o, nullptr) << qPrintable(Name);
        return o;
    }
    // What a person reads on the target: an action's or a menu's text, a page's tab, a
    // group's title.
    QString Caption(const QString &Name) const
    {
        QObject *o = Find(Name);
        if (auto *a = qobject_cast<QAction *>(o))
            return a->text();
        if (auto *m = qobject_cast<QMenu *>(o))
            return m->title();
        if (auto *g = qobject_cast<QGroupBox *>(o))
            return g->title();
        // A page is recognised by having an index in the tab widget, and its caption is that tab's
        // text; the spin box has no caption of its own and gives "<no caption>".
        if (auto *w = qobject_cast<QWidget *>(o); w && Ribbon->indexOf(w) >= 0)
            return Ribbon->tabText(Ribbon->indexOf(w));
        return QStringLiteral("<no caption>");
    }
    // Returns an action's tip or any widget's tip; a menu, being a widget, answers with its own
    // tip.
    QString Hint(const QString &Name) const
    {
        QObject *o = Find(Name);
        if (auto *a = qobject_cast<QAction *>(o))
            return a->toolTip();
        if (auto *w = qobject_cast<QWidget *>(o))
            return w->toolTip();
        return {};
    }
};

// The program's folder with its Languages folder, the window, the label and the inspector;
// the settings, the message strings and the captions are put back afterwards.
struct LanguageTest : ::testing::Test {
    QTemporaryDir Tmp;
    QString Folder;
    // Copied when the fixture is built and put back in TearDown, since Opcions() is shared by
    // every test.
    TOpcions SavedOptions = Opcions();
    std::unique_ptr<TTestWindow> Window;
    std::unique_ptr<designer::TKXLab> Lab;
    std::unique_ptr<designer::TKXInspector> Inspector;
    std::unique_ptr<TKXLanguageMenu> Menu;
    // Counts calls of OnApplyLanguage, so a test can tell whether choosing an entry read a file.
    int Applied = 0;

    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(Tmp.isValid());
        // Folder ends in a slash because Write and the expected paths append file names to it
        // directly.
        Folder = Tmp.filePath(QStringLiteral("Languages")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(Folder));
        Opcions().PathLanguages = Folder;
        // The stored choice names a file the empty folder lacks, so until a test writes one the
        // texts are English.
        Opcions().LanguageFile = QStringLiteral("zantor-en.ini");
        Window = std::make_unique<TTestWindow>();
        Lab = std::make_unique<designer::TKXLab>();
        Lab->NewLabel();
        Inspector = std::make_unique<designer::TKXInspector>();
        // The menu fills the window's Language menu; its two callbacks name the language in the
        // panel and re-apply the texts to the three targets.
        Menu = std::make_unique<TKXLanguageMenu>(Window->Language);
        Menu->OnLanguageName = [this](const QString &Name) { Window->LanguagePanel->setText(Name); };
        Menu->OnApplyLanguage = [this] {
            ++Applied;
            Apply();
        };
    }
    void TearDown() override
    {
        // The menu goes first, before the options it reads are put back; then the global messages,
        // dialog texts and inspector captions return to English for the next test.
        Menu.reset();
        Opcions() = SavedOptions;
        SetMsgs(TKXMessages());
        designer::ResetDialogTexts();
        designer::ResetInspectorCaptions();
    }

    // Applies the stored language to the window, the label and the inspector together.
    void Apply() { ApplyLanguage({&Window->Root, Lab.get(), Inspector.get()}); }

    void Write(const QString &Name, const QByteArray &Bytes)
    {
        QFile f(Folder + Name);
        // Truncate lets a test rewrite a file with shorter contents.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Bytes);
    }

    // Matches by the file name kept in the entry's data, not by its shown caption.
    QAction *Entry(const QString &FileName) const
    {
        for (QAction *a : Menu->Actions())
            if (a->data().toString() == FileName)
                return a;
        ADD_FAILURE() << "no entry for " << qPrintable(FileName);
        return nullptr;
    }

    // Chooses an entry as a person does: opens the menu and clicks the entry.
    void Choose(QAction *Entry)
    {
        ASSERT_NE(Entry, nullptr);
        QMenu *menu = Window->Language;
        // The menu is popped up and awaited so actionGeometry gives the entry's real place before
        // the click; the hide closes it if the click left it open.
        menu->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Entry).center());
        menu->hide();
    }
};

// A language file as translators write them on other systems: a byte-order mark, CR LF,
// names in any letter case, blanks after the texts.
const QByteArray Translation = "\xEF\xBB\xBF; a test language\r\n"
                               "[LANGUAGE]\r\nName = Pruebas & Co  \r\n"
                               "[Translate]\r\n"
                               "kxtobTEXT = Texto   \r\n"
                               "KXTFIOPEN=Abrir\r\n"
                               "kxtedcut=Cortar\r\n"
                               "NDATA=Sin base de datos\r\n"
                               "KXTbutok=&Vale\r\n"
                               "KXTBooleanTrue=S\xC3\xAD\r\n"
                               "kxtcfsize=&Tama\xC3\xB1o\r\n"
                               "KXTFontToSelect=Fuentes\r\n"
                               "[tabs]\r\n"
                               "kxaINSERT=Insertar\r\n"
                               "KXATools=Herramientas\r\n"
                               "KXADatabase=Base de datos\r\n"
                               "[Messages]\r\n"
                               "kxmsavechange=%d %s guardar %s?\r\n"
                               "KXMaskdeletetable=\"Borrar tabla: \"\r\n"
                               "[inspector]\r\nKXIColor=Colorido\r\n";

// ---------------------------------------------------------------------------------------
// The menu

TEST_F(LanguageTest, AnEmptyFolderGivesAnEmptyMenuAndEnglish)
{
    Menu->RebuildLanguageActions();
    EXPECT_TRUE(Window->Language->actions().isEmpty());
    // With no file in the folder the menu has no entries and none is checked.
    EXPECT_EQ(Menu->Languaje_Action(), nullptr);
    Apply();
    // Every message equals a freshly built TKXMessages.
    EXPECT_EQ(Msgs(), TKXMessages());
    EXPECT_EQ(Window->Caption(QStringLiteral("InsertText")), QStringLiteral("Text"));
    EXPECT_EQ(Window->Caption(QStringLiteral("RInsert")), QStringLiteral("Insert"));
    EXPECT_EQ(Window->Caption(QStringLiteral("InsertTable")), QStringLiteral("Table"));
    // The panel keeps the window's own text, since no language name was announced.
    EXPECT_EQ(Window->LanguagePanel->text(), QStringLiteral("english"));
    // The label and the inspector get the path of the missing file: no translation.
    EXPECT_FALSE(Inspector->Translated());
    EXPECT_EQ(Inspector->Caption(QStringLiteral("Color")), QStringLiteral("Color"));
}

TEST_F(LanguageTest, TheMenuListsTheReadableLanguageFilesOfTheFolderOnly)
{
    // Extensions match ignoring case; notes.txt, the oversized huge.ini, the folder folder.ini,
    // the file inside sub and the dangling link are all left out.
    Write(QStringLiteral("b-es.INI"), "[language]\nname=Espa\xC3\xB1ol\n");
    Write(QStringLiteral("a-nl.Ini"), "[Language]\nNAME=Nederlands\n");
    Write(QStringLiteral("c-nameless.ini"), "[translate]\nKXTobtext=Text\n");
    Write(QStringLiteral("d-amp.ini"), "[language]\nname=Fish & Chips\n");
    Write(QStringLiteral("notes.txt"), "[language]\nname=Not a language\n");
    // Larger than MaxLanguageFileSize by the length of its name line and the ';'.
    Write(QStringLiteral("huge.ini"), "[language]\nname=Huge\n;" + QByteArray(int(MaxLanguageFileSize), 'x'));
    ASSERT_TRUE(QDir(Folder).mkpath(QStringLiteral("folder.ini")));
    ASSERT_TRUE(QDir(Folder).mkpath(QStringLiteral("sub")));
    Write(QStringLiteral("sub/deep.ini"), "[language]\nname=Deep\n");
    ASSERT_TRUE(QFile::link(Folder + QStringLiteral("gone.ini"), Folder + QStringLiteral("dangling.ini")));
    Opcions().LanguageFile = QStringLiteral("B-ES.ini"); // the stored name in another letter case

    Menu->RebuildLanguageActions();
    QStringList texts, files;
    for (QAction *a : Window->Language->actions()) {
        texts << a->text();
        files << a->data().toString();
        EXPECT_TRUE(a->isCheckable());
    }
    // Entries are ordered by file name; c-nameless.ini has no [language] name and is shown as
    // "english".
    EXPECT_EQ(files, (QStringList{"a-nl.Ini", "b-es.INI", "c-nameless.ini", "d-amp.ini"}));
    // "&" is shown, not taken as a mnemonic.
    EXPECT_EQ(texts, (QStringList{"Nederlands", "Espa\u00F1ol", "english", "Fish && Chips"}));
    // The stored "B-ES.ini" finds b-es.INI ignoring case, so that entry is checked and the panel
    // names it.
    EXPECT_EQ(Menu->Languaje_Action(), Entry(QStringLiteral("b-es.INI")));
    EXPECT_TRUE(Entry(QStringLiteral("b-es.INI"))->isChecked());
    EXPECT_EQ(Window->LanguagePanel->text(), QStringLiteral("Espa\u00F1ol"));
    // The start applies the file the stored name means.
    Apply();
    // The label receives the full path with the file's own letter case.
    EXPECT_EQ(Lab->IniTranslate(), Folder + QStringLiteral("b-es.INI"));

    // The stored name matched only ignoring case: choosing the entry reads the file once.
    Choose(Entry(QStringLiteral("b-es.INI")));
    EXPECT_EQ(Applied, 1);
    EXPECT_EQ(Opcions().LanguageFile, QStringLiteral("b-es.INI"));
    Choose(Entry(QStringLiteral("b-es.INI")));
    EXPECT_EQ(Applied, 1);

    // One entry is checked at a time; the panel names the language, "&" as it is.
    Choose(Entry(QStringLiteral("d-amp.ini")));
    // A real change applies again: Applied goes from 1 to 2.
    EXPECT_EQ(Applied, 2);
    int checked = 0;
    for (QAction *a : Menu->Actions())
        checked += a->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(Entry(QStringLiteral("d-amp.ini"))->isChecked());
    EXPECT_EQ(Window->LanguagePanel->text(), QStringLiteral("Fish & Chips"));

    // A rebuild lists the folder again, without the entries of before.
    QFile::remove(Folder + QStringLiteral("a-nl.Ini"));
    // After a-nl.Ini is deleted, the rebuild shows three entries and keeps the stored choice,
    // d-amp.ini, checked.
    Menu->RebuildLanguageActions();
    EXPECT_EQ(Window->Language->actions().size(), 3);
    EXPECT_EQ(Menu->Languaje_Action(), Entry(QStringLiteral("d-amp.ini")));
}

// ---------------------------------------------------------------------------------------
// Applying a language

TEST_F(LanguageTest, AChosenFileSetsItsTargetsAndAbsentKeysKeepEnglish)
{
    Write(QStringLiteral("Prueba.INI"), Translation);
    Menu->RebuildLanguageActions();
    // Apply() does not count in Applied; only the choice through the menu does, and since the
    // stored name is zantor-en.ini the choice below is a change.
    Apply();
    Choose(Entry(QStringLiteral("Prueba.INI")));
    ASSERT_EQ(Applied, 1);

    struct Case {
        const char *What;
        std::function<QString()> Shown;
        QString Expected;
    };
    const TTestWindow &w = *Window;
    // Key names match ignoring case. NDATA fills both NoData and ErComData; KXADatabase from
    // [tabs] also reaches the options dialog's texts; RGSettings shows kxtcfsize's value without
    // its '&', so "&Tamaño" becomes "Tamaño"; blanks after a value are dropped, but a quoted value
    // keeps the blank inside its quotes.
    const Case cases[] = {
        // From the file.
        {"insert action", [&] { return w.Caption("InsertText"); }, "Texto"},
        {"file action", [&] { return w.Caption("FileOpen"); }, "Abrir"},
        {"edit action", [&] { return w.Caption("EditCut"); }, "Cortar"},
        {"edit action's hint", [&] { return w.Hint("EditCut"); }, "Cortar"},
        {"ribbon page", [&] { return w.Caption("RInsert"); }, "Insertar"},
        {"ribbon group", [&] { return w.Caption("RGTools"); }, "Herramientas"},
        {"settings command", [&] { return w.Caption("ConfSize"); }, "&Tama\u00F1o"},
        {"settings group, no mnemonic", [&] { return w.Caption("RGSettings"); }, "Tama\u00F1o"},
        {"status panel", [&] { return w.LanguagePanel->text(); }, "Pruebas & Co"},
        {"no-data message", [] { return Msgs().NoData; }, "Sin base de datos"},
        {"database-error message", [] { return Msgs().ErComData; }, "Sin base de datos"},
        {"save question", [] { return Msgs().KXMsavechange; }, "%d %s guardar %s?"},
        {"quoted text keeps its blank", [] { return Msgs().KXMaskdeletetable; }, "Borrar tabla: "},
        {"small dialogs' OK", [] { return designer::DialogText("KXTbutok"); }, "&Vale"},
        {"options dialog's page", [] { return designer::DialogText("KXTFontToSelect"); }, "Fuentes"},
        {"options dialog's database page", [] { return designer::DialogText("KXADatabase"); }, "Base de datos"},
        // Absent: English.
        {"absent action", [&] { return w.Caption("FileSave"); }, "Save"},
        {"absent page", [&] { return w.Caption("RData"); }, "Data"},
        {"absent group", [&] { return w.Caption("RGText"); }, "Text"},
        {"absent hint", [&] { return w.Hint("RSECopies"); }, "Copies number to print"},
        {"absent menu", [&] { return w.Caption("Language"); }, "Language"},
        {"absent message", [] { return Msgs().KXMoverwrite; }, "Overwrite %s ?"},
        {"AND word", [] { return Msgs().KXTLogicalAnd; }, "AND"},
        {"OR word", [] { return Msgs().KXTLogicalOr; }, "OR"},
        {"tour text stays Spanish", [] { return Msgs().hlInfoHelp.left(9); }, "Si quiere"},
        {"inspector caption", [&] { return Inspector->Caption("Color"); }, "Colorido"},
        {"absent inspector caption", [&] { return Inspector->Caption("PenWidth"); }, "Pen Width"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.Shown(), c.Expected) << c.What;
    // Both the label and the inspector are handed the chosen file's full path.
    EXPECT_EQ(Lab->IniTranslate(), Folder + QStringLiteral("Prueba.INI"));
    EXPECT_EQ(Inspector->IniTranslate(), Folder + QStringLiteral("Prueba.INI"));

    // Choosing the checked entry again reads nothing: a changed file stays unread.
    Write(QStringLiteral("Prueba.INI"), "[translate]\nKXTobtext=Changed\n");
    // Choosing the checked entry again does not call OnApplyLanguage, so the rewritten file's
    // "Changed" never shows.
    Choose(Entry(QStringLiteral("Prueba.INI")));
    EXPECT_EQ(Applied, 1);
    EXPECT_EQ(w.Caption("InsertText"), QStringLiteral("Texto"));

    // Another language starts from English: nothing of the first stays.
    Write(QStringLiteral("other.ini"), "[language]\nname=Other\n[tabs]\nKXAData=Daten\n");
    // The rebuild picks up other.ini; choosing it restores every English text, then sets only the
    // one [tabs] key it has.
    Menu->RebuildLanguageActions();
    Choose(Entry(QStringLiteral("other.ini")));
    EXPECT_EQ(w.Caption("InsertText"), QStringLiteral("Text"));
    EXPECT_EQ(w.Hint("EditCut"), QStringLiteral("Cut"));
    EXPECT_EQ(w.Caption("RInsert"), QStringLiteral("Insert"));
    EXPECT_EQ(w.Caption("RData"), QStringLiteral("Daten"));
    EXPECT_EQ(Msgs().NoData, QStringLiteral("Error opening database"));
    EXPECT_EQ(Msgs().ErComData, QStringLiteral("Error compacting database"));
    EXPECT_EQ(designer::DialogText("KXTbutok"), QStringLiteral("&OK"));
    // The dialog text only has to differ from the first language's word.
    EXPECT_NE(designer::DialogText("KXTFontToSelect"), QStringLiteral("Fuentes"));
    EXPECT_EQ(Inspector->Caption(QStringLiteral("Color")), QStringLiteral("Color"));
}

// A name from a settings or language file may not leave its folder, and an oversized file
// is not read: the texts stay English and the label and the inspector get no file.
TEST_F(LanguageTest, FileNamesMustBeBareAndLargeFilesAreNotRead)
{
    const QByteArray spanish = "[translate]\nKXTobtext=Texto\n[inspector]\nKXIColor=Colorido\n";
    {
        QFile outside(Tmp.filePath(QStringLiteral("outside.ini")));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write(spanish);
    }
    // With spanish N bytes long, limit.ini is N + 1 + (MaxLanguageFileSize − N − 1), exactly
    // MaxLanguageFileSize bytes, and is read; over.ini is one byte more and is not.
    Write(QStringLiteral("limit.ini"), spanish + ";" + QByteArray(int(MaxLanguageFileSize) - spanish.size() - 1, 'x'));
    Write(QStringLiteral("over.ini"), spanish + ";" + QByteArray(int(MaxLanguageFileSize) - spanish.size(), 'x'));

    struct Case {
        QString File;
        bool Read;
    } cases[] = {
        {"../outside.ini", false}, {"..", false},        {"", false},
        {"over.ini", false},       {"limit.ini", true},  {Folder + "limit.ini", false},
    };
    // Each stored name is applied on its own: a parent-relative name, "..", the empty name and
    // even the absolute path of the readable limit.ini all leave the texts English and give the
    // label no file.
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.File));
        Opcions().LanguageFile = c.File;
        Apply();
        EXPECT_EQ(Window->Caption(QStringLiteral("InsertText")), c.Read ? QStringLiteral("Texto") : QStringLiteral("Text"));
        EXPECT_EQ(Inspector->Caption(QStringLiteral("Color")), c.Read ? QStringLiteral("Colorido") : QStringLiteral("Color"));
        EXPECT_EQ(Lab->IniTranslate().isEmpty(), !c.Read);
    }

    // The help file a language names.
    struct Help {
        QByteArray Line;
        QString File;
    } helps[] = {
        {"helpfile=Manual-es.chm", "Manual-es.chm"},
        {"helpfile=../../etc/passwd", "ZANTOR-en.chm"},
        {"helpfile=..\\x.chm", "ZANTOR-en.chm"},
        {"helpfile=/tmp/x.chm", "ZANTOR-en.chm"},
    };
    // The help file comes from the [language] section's helpfile key; only a bare name is taken,
    // and every other value leaves ZANTOR-en.chm.
    Opcions().LanguageFile = QStringLiteral("help.ini");
    for (const Help &h : helps) {
        SCOPED_TRACE(h.Line.constData());
        // Rewriting help.ini before each Apply makes every case read a fresh file.
        Write(QStringLiteral("help.ini"), "[language]\n" + h.Line + "\n");
        Apply();
        EXPECT_EQ(Msgs().HelpFile, h.File);
    }
}

TEST(LanguageFiles, BareFileNames)
{
    struct Case {
        QString Name;
        bool Bare;
    } cases[] = {
        {"zantor-en.ini", true}, {"Espa\u00F1ol.ini", true}, {"a b.ini", true}, {"..ini", true},
        {"", false},             {".", false},               {"..", false},     {"../x.ini", false},
        {"sub/x.ini", false},    {"..\\x.ini", false},       {"/x.ini", false}, {QString("x") + QChar(0) + ".ini", false},
    };
    // Dots inside a name are allowed, "..ini" included, but ".", "..", the empty name, any slash
    // or backslash, and an embedded NUL make a name not bare.
    for (const Case &c : cases)
        EXPECT_EQ(IsBareFileName(c.Name), c.Bare) << qPrintable(c.Name);
}

// ---------------------------------------------------------------------------------------
// Messages

// Not a printf format: the first "%s" takes the name as it is, everything else stays.
TEST(LanguageMessages, FillMsgReplacesTheFirstPercentSLiterally)
{
    struct Case {
        const char *Msg;
        const char *Name;
        const char *Shown;
    } cases[] = {
        {"Save changes to %s ?", "Label 1.eti", "Save changes to Label 1.eti ?"},
        {"%d %s guardar %s?", "a.eti", "%d a.eti guardar %s?"},
        {"100% sure? %s", "x.eti", "100% sure? x.eti"},
        {"%%s", "x", "%x"},
        {"No name here", "x.eti", "No name here"},
        {"%s", "%s %d %n.eti", "%s %d %n.eti"},
        {"%s%s", "", "%s"},
    };
    // Traced: in "%%s" the first "%s" starts at the second '%', so "x" replaces it and the leading
    // '%' stays, giving "%x". A name holding "%s" is inserted as is and not expanded again, and
    // with an empty name "%s%s" leaves "%s".
    for (const Case &c : cases)
        EXPECT_EQ(FillMsg(QString::fromUtf8(c.Msg), QString::fromUtf8(c.Name)), QString::fromUtf8(c.Shown)) << c.Msg;
}

TEST_F(LanguageTest, ShowMsgWordsItsButtonsAndAnswersThePromptsAnswer)
{
    Write(QStringLiteral("es.ini"), "[translate]\nKXTbutok=&Aceptar\nKXTbutcancel=&Cancelar\n"
                                    "KXTBooleanTrue=S\xC3\xAD\nKXTBooleanFalse=No es\n");
    // The stored choice points at es.ini, so Apply reads its button words.
    Opcions().LanguageFile = QStringLiteral("es.ini");
    Apply();
    zt::TKXScriptedPrompts prompts;
    // The scripted prompts answer in the queued order, yes, no, cancel, OK, one answer per ShowMsg
    // call below.
    for (int answer : {idYes, idNo, idCancel, idOK})
        prompts.AnswerMessage(answer);
    EXPECT_EQ(ShowMsg(QStringLiteral("Q1"), TKXMsgIcon::Question, mbYesNoCancel), idYes);
    EXPECT_EQ(ShowMsg(QStringLiteral("Q2"), TKXMsgIcon::Question, mbYesNo), idNo);
    EXPECT_EQ(ShowMsg(QStringLiteral("Q3"), TKXMsgIcon::Warning, mbOKCancel), idCancel);
    EXPECT_EQ(ShowMsg(QStringLiteral("Q4"), TKXMsgIcon::Information, mbOK), idOK);
    // Each of the four calls recorded the translated words for all four buttons, whichever buttons
    // it showed.
    ASSERT_EQ(prompts.Calls().size(), 4u);
    for (const zt::TPromptCall &call : prompts.Calls()) {
        EXPECT_EQ(call.Words.OK, QStringLiteral("&Aceptar"));
        EXPECT_EQ(call.Words.Cancel, QStringLiteral("&Cancelar"));
        EXPECT_EQ(call.Words.Yes, QStringLiteral("S\u00ED"));
        EXPECT_EQ(call.Words.No, QStringLiteral("No es"));
        EXPECT_TRUE(call.Caption.isEmpty()); // the program's name
    }
    // The second call's button set and the third call's text are recorded as passed.
    EXPECT_EQ(prompts.Calls()[1].Buttons, mbYesNo);
    EXPECT_EQ(prompts.Calls()[2].Text, QStringLiteral("Q3"));
}

// ---------------------------------------------------------------------------------------
// The shipped files

QString Shipped(const char *Name) { return QStringLiteral(ZANTOR_LANGUAGES "/") + QString::fromLatin1(Name); }

// Our English file gives every key the program reads, with the text the program shows
// without a file, so a translator who copies it misses none; only the guided tour, Spanish
// without a file, is English there. "ndata" is left out: one key for two messages.
TEST_F(LanguageTest, TheEnglishFileGivesEveryKeyWithTheEnglishText)
{
    TKXIniFile ini;
    ASSERT_TRUE(LoadLanguageFile(Shipped("zantor-en.ini"), ini));
    EXPECT_EQ(ini.ReadString("language", "name", ""), "English");
    // Each key that LanguageKeys lists must exist in the file under its own section.
    for (const auto &[section, key] : LanguageKeys()) {
        if (key == QLatin1String("ndata"))
            continue;
        EXPECT_TRUE(ini.ValueExists(section.toStdString(), key.toStdString()))
            << qPrintable(section) << "/" << qPrintable(key);
    }
    // Each inspector caption must be stored under "KXI" plus its key, with exactly its English
    // text; the NotFound row is skipped.
    for (const designer::TKXInspectorCaption &c : designer::InspectorCaptions()) {
        if (c.Key == QLatin1String("NotFound"))
            continue;
        EXPECT_EQ(QString::fromStdString(ini.ReadString("inspector", "KXI" + c.Key.toStdString(), "")), c.English)
            << qPrintable(c.Key);
    }

    // Nothing named zantor-en.ini is in Folder yet, so this run records the built-in captions,
    // hints and dialog texts to compare against.
    Apply(); // no file: the English texts
    QStringList english, englishHints, dialogTexts;
    for (const QString &name : LanguageTargetNames()) {
        english << Window->Caption(name);
        englishHints << Window->Hint(name);
    }
    for (const QString &key : designer::DialogTextKeys())
        dialogTexts << designer::DialogText(key.toLatin1().constData());

    // Copying the shipped file under the stored name makes the next Apply read it.
    ASSERT_TRUE(QFile::copy(Shipped("zantor-en.ini"), Folder + QStringLiteral("zantor-en.ini")));
    Apply();
    TKXMessages expected;
    TKXMessages shown = Msgs();
    // The tour texts do differ from the built-in ones; each is checked not empty, then copied from
    // the defaults, so the remaining messages can be compared as one struct.
    EXPECT_NE(shown.hlpIntro, expected.hlpIntro);
    for (QString TKXMessages::*tour : {&TKXMessages::hlpIntro, &TKXMessages::hlpMenuApp, &TKXMessages::hlpEditor,
                                       &TKXMessages::hlpTopBar, &TKXMessages::hlpElements, &TKXMessages::hlpData,
                                       &TKXMessages::hlpDesign, &TKXMessages::hlpPrint, &TKXMessages::hlpInspec,
                                       &TKXMessages::hlpRigth, &TKXMessages::hlInfoHelp}) {
        EXPECT_FALSE((shown.*tour).isEmpty());
        shown.*tour = expected.*tour;
    }
    EXPECT_EQ(shown, expected);
    int i = 0;
    // Captions and hints are paired by position, relying on LanguageTargetNames giving the same
    // order both times.
    for (const QString &name : LanguageTargetNames()) {
        EXPECT_EQ(Window->Caption(name), english[i]) << qPrintable(name);
        EXPECT_EQ(Window->Hint(name), englishHints[i]) << qPrintable(name);
        ++i;
    }
    i = 0;
    for (const QString &key : designer::DialogTextKeys())
        EXPECT_EQ(designer::DialogText(key.toLatin1().constData()), dialogTexts[i++]) << qPrintable(key);
    EXPECT_TRUE(Inspector->Translated());
    EXPECT_EQ(Inspector->Caption(QStringLiteral("TextD")), QStringLiteral("Caracter distance"));
}

// Every other shipped language file gives every key of the English file, so no caption,
// message or inspector row of a translation falls back to English; the keys missing are
// listed by file.
TEST(LanguageFiles, EveryShippedFileHasEveryKeyOfTheEnglishFile)
{
    TKXIniFile english;
    ASSERT_TRUE(LoadLanguageFile(Shipped("zantor-en.ini"), english));
    // Lists every .ini in the shipped folder in name order; the negative lookahead rejects only
    // the whole name zantor-en.ini.
    const QStringList others = QDir(QStringLiteral(ZANTOR_LANGUAGES))
                                   .entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)
                                   .filter(QRegularExpression(QStringLiteral("^(?!zantor-en\\.ini$)")));
    // At least one translation must ship.
    ASSERT_FALSE(others.isEmpty());
    for (const QString &name : others) {
        TKXIniFile other;
        ASSERT_TRUE(LoadLanguageFile(Shipped(name.toLatin1().constData()), other)) << qPrintable(name);
        // Missing and emptied keys are gathered per file so one failure lists them all; a key
        // counts as emptied only when its English value is not empty.
        QStringList missing, empty;
        for (const std::string &section : english.ReadSections())
            for (const std::string &key : english.ReadSection(section)) {
                const QString where = QString::fromStdString(section + "/" + key);
                if (!other.ValueExists(section, key))
                    missing << where;
                else if (other.ReadString(section, key, "").empty() && !english.ReadString(section, key, "").empty())
                    empty << where;
            }
        EXPECT_TRUE(missing.isEmpty()) << qPrintable(name) << " lacks " << missing.size() << " keys: "
                                       << qPrintable(missing.join(QStringLiteral(", ")));
        EXPECT_TRUE(empty.isEmpty()) << qPrintable(name) << " leaves empty: " << qPrintable(empty.join(QStringLiteral(", ")));
    }
}

// The two shipped files in the menu; switching between them and back.
TEST_F(LanguageTest, SwitchingBetweenTheShippedLanguages)
{
    for (const char *name : {"zantor-en.ini", "zantor-es.ini"})
        ASSERT_TRUE(QFile::copy(Shipped(name), Folder + QString::fromLatin1(name)));
    Menu->RebuildLanguageActions();
    QStringList texts;
    for (QAction *a : Menu->Actions())
        texts << a->text();
    // The captions come from each file's [language] name, in file-name order.
    EXPECT_EQ(texts, (QStringList{"English", "Espa\u00F1ol"}));
    // The rebuild checks the stored zantor-en.ini entry, so the panel already names it.
    EXPECT_EQ(Window->LanguagePanel->text(), QStringLiteral("English"));
    Apply();

    Choose(Entry(QStringLiteral("zantor-es.ini")));
    EXPECT_EQ(Window->Caption(QStringLiteral("InsertText")), QStringLiteral("Texto"));
    EXPECT_EQ(Window->Caption(QStringLiteral("RInsert")), QStringLiteral("Insertar"));
    EXPECT_EQ(Window->Caption(QStringLiteral("InsertTable")), QStringLiteral("Tabla"));
    EXPECT_EQ(Window->LanguagePanel->text(), QStringLiteral("Espa\u00F1ol"));
    EXPECT_EQ(Msgs().KXTNoFilter, QStringLiteral("Sin filtro"));
    EXPECT_EQ(FillMsg(Msgs().KXMsavechange, QStringLiteral("a.eti")), QStringLiteral("\u00BFGuardar los cambios en a.eti?"));
    EXPECT_EQ(designer::DialogText("KXTUnitMM"), QStringLiteral("Mil\u00EDmetros"));
    // Color reads the same in both languages, so Bold and ShowBorder are what show the inspector's
    // switch.
    EXPECT_EQ(Inspector->Caption(QStringLiteral("Color")), QStringLiteral("Color"));
    EXPECT_EQ(Inspector->Caption(QStringLiteral("Bold")), QStringLiteral("Negrita"));
    EXPECT_EQ(Lab->DialogText("KxOK", QStringLiteral("OK")), QStringLiteral("Aceptar"));
    EXPECT_EQ(Lab->DialogText("KxLabPro", QStringLiteral("?")), QStringLiteral("Propiedades de la etiqueta"));
    EXPECT_EQ(Msgs().KXEOpenTable, QStringLiteral("ERROR AL ABRIR LA TABLA"));
    EXPECT_EQ(Inspector->Caption(QStringLiteral("ShowBorder")), QStringLiteral("Ver borde"));

    // Back to English: every Spanish text checked above is replaced again.
    Choose(Entry(QStringLiteral("zantor-en.ini")));
    EXPECT_EQ(Window->Caption(QStringLiteral("InsertText")), QStringLiteral("Text"));
    EXPECT_EQ(Window->Caption(QStringLiteral("RInsert")), QStringLiteral("Insert"));
    EXPECT_EQ(Msgs().KXTNoFilter, QStringLiteral("Not filtered"));
    EXPECT_EQ(Inspector->Caption(QStringLiteral("Bold")), QStringLiteral("Bold"));
    // With "?" as the second argument, the "OK" returned comes from the English file rather than
    // from that argument.
    EXPECT_EQ(Lab->DialogText("KxOK", QStringLiteral("?")), QStringLiteral("OK"));
}

} // namespace
