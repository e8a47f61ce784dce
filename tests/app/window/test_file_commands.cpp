// The main window's label file commands on the offscreen platform: New, Open (through the
// open dialog, driven by events), a recent file and Exit under every answer of the save
// question; a damaged file opened; the templates' two entry points; the clean-up of the
// dataset definitions.
#include "SavedEnvironment.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"
#include "component/KXLab.h"
#include "data/KXDataModule.h"
#include "dialogs/KXModal.h"
#include "dialogs/KXOpenDlg.h"
#include "elements/KXShapes.h"
#include "prompts/KXCommandRunner.h"
#include "window/KXMainWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include <unistd.h>

// Lets gtest print QString values in failure messages as quoted text.
inline void PrintTo(const QString &S, std::ostream *Out) { *Out << '"' << S.toStdString() << '"'; }

using namespace kx;
using designer::TKXBaseOpenDialog;

namespace {

// A file that cannot be opened reads as an empty array, so a missing file compares unequal to any
// written content.
QByteArray ReadAll(const QString &File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT returns only from this helper when the open fails; the test that called it goes on.
void WriteAll(const QString &File, const QByteArray &Bytes)
{
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

// SetUp points HOME and the XDG folders into the temporary folder and makes an empty folder the
// current one. TearDown then checks that no command wrote into that folder.
struct FileCommandsTest : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        // labels and templates are the zantor folders under this data home. The open test expects
        // the open dialog to start in labels.
        const QString dataHome = tmp.filePath(QStringLiteral("xdg-data"));
        cwd = tmp.filePath(QStringLiteral("cwd"));
        program = tmp.filePath(QStringLiteral("program"));
        labels = dataHome + QStringLiteral("/zantor/Labels");
        templates = dataHome + QStringLiteral("/zantor/Templates");
        for (const QString &d : {tmp.filePath(QStringLiteral("home")), cwd, program, labels, templates})
            QDir().mkpath(d);
        setenv("HOME", qPrintable(tmp.filePath(QStringLiteral("home"))), 1);
        setenv("XDG_DATA_HOME", qPrintable(dataHome), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(tmp.filePath(QStringLiteral("xdg-config"))), 1);
        // Removed so that any earlier value plays no part; saved puts it back when the test ends.
        unsetenv("ZANTOR_DATA");
        oldCwd = QDir::currentPath();
        // Working in an empty folder makes any file that a command writes relative to the current
        // folder show up in TearDown's check.
        ASSERT_EQ(::chdir(qPrintable(cwd)), 0);
    }
    void TearDown() override
    {
        if (window)
            window->KXLab().SetModified(false);
        window.reset();
        dm.reset();
        // A file here means a command wrote into the current folder.
        EXPECT_TRUE(QDir(cwd).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << "in the current folder";
        EXPECT_EQ(::chdir(qPrintable(oldCwd)), 0);
    }

    // A file given in Arguments is opened at start, so that the label has a name instead of being
    // untitled.
    TFMain &Start(const QStringList &Arguments = {})
    {
        if (window)
            window->KXLab().SetModified(false);
        window.reset();
        dm.reset();
        dm = std::make_unique<TDM>();
        // Same order as in TearDown: the earlier window is destroyed before its data module, and a
        // new module is made for the new window.
        window = std::make_unique<TFMain>(dm.get(), TKXStartOptions{Arguments, program});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // A label file of Count rectangles named LabelName.
    QString MakeLabel(const QString &File, int Count, const QString &LabelName = QStringLiteral("Made"))
    {
        designer::TKXLab lab;
        lab.NewLabel();
        lab.Measure()->SetLabelName(LabelName);
        for (int i = 0; i < Count; ++i) {
            auto *r = lab.NewElement<TKXRect>();
            r->SetP1(500 + 100 * i, 500);
            r->SetP2(2500, 1500);
        }
        const QString path = QFileInfo(File).isAbsolute() ? File : labels + QLatin1Char('/') + File;
        lab.SaveLabel(path);
        return path;
    }
    void AddRect()
    {
        auto *r = window->KXLab().NewElement<TKXRect>();
        r->SetP1(700, 700);
        r->SetP2(2000, 1200);
        // Set explicitly so that the save question is asked whatever NewElement does to the flag.
        window->KXLab().SetModified(true);
    }
    // Runs the action as a click does.
    void Trigger(const char *Name)
    {
        QAction *a = window->Action(QLatin1String(Name));
        ASSERT_NE(a, nullptr) << Name;
        a->trigger();
    }
    // Looks for the recent menu's action by the path in its data, and returns null when the file
    // is not listed.
    QAction *RecentItem(const QString &Path)
    {
        for (QAction *a : window->RecentMenu()->actions())
            if (a->data().toString() == Path)
                return a;
        return nullptr;
    }
    // The open dialog's answer: File typed into its name field and Enter; null File cancels.
    // Notes the folder the dialog showed.
    designer::TKXModalRunner OpenDialogAnswers(std::optional<QString> File)
    {
        return [this, File](QDialog &D) {
            auto &dialog = dynamic_cast<TKXBaseOpenDialog &>(D);
            dialog.open();
            // Noted at opening so that tests can tell whether the dialog was shown at all and in
            // which folder it started.
            openedIn = dialog.directory().absolutePath();
            auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!File || !edit) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
                return dialog.result();
            }
            edit->setFocus();
            edit->setText(*File);
            QTest::keyClick(edit, Qt::Key_Return);
            return dialog.isVisible() ? -1 : dialog.result();
        };
    }

    QTemporaryDir tmp;
    QString cwd, oldCwd, program, labels, templates, openedIn;
    // Put back when the test ends, after TearDown.
    zt::SavedEnvironment saved{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"};
    zt::TKXScriptedPrompts prompts;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFMain> window;
};

// Every command that replaces the label, over the label's state and the save question's
// answers. A command goes on only when the label was saved or the person let it go; a Save
// As given up after Yes stops it.
TEST_F(FileCommandsTest, CommandsThatReplaceTheLabelUnderEachAnswerOfTheSaveQuestion)
{
    // Each case gives the label's state, the scripted answer and what must follow. For example, a
    // modified untitled label with Yes needs a Save As: when it is given, fresh.eti is written and
    // the command goes on; when it is given up, nothing is written and the command stops.
    enum class Cmd { New, Open, Recent, Exit };
    enum class Answer { None, Cancel, No, Yes };
    struct Case {
        bool Modified, Untitled;
        Answer Reply;
        bool SaveAsGiven; // the Save As dialog after Yes on an untitled label
        bool Continues;
        const char *Written; // "named", "fresh" or ""
    };
    const Case cases[] = {
        {false, true, Answer::None, false, true, ""},     {false, false, Answer::None, false, true, ""},
        {true, true, Answer::Cancel, false, false, ""},   {true, true, Answer::No, false, true, ""},
        {true, true, Answer::Yes, true, true, "fresh"},   {true, true, Answer::Yes, false, false, ""},
        {true, false, Answer::Cancel, false, false, ""},  {true, false, Answer::No, false, true, ""},
        {true, false, Answer::Yes, false, true, "named"},
    };
    const QString named = MakeLabel(QStringLiteral("named.eti"), 1);
    const QString other = MakeLabel(QStringLiteral("other.eti"), 3, QStringLiteral("Other"));
    const QString fresh = labels + QStringLiteral("/fresh.eti");
    const QByteArray namedBytes = ReadAll(named);

    for (Cmd cmd : {Cmd::New, Cmd::Open, Cmd::Recent, Cmd::Exit}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "command " << int(cmd) << ", modified " << c.Modified << ", untitled "
                                            << c.Untitled << ", answer " << int(c.Reply) << ", save as "
                                            << c.SaveAsGiven);
            // named.eti is written back each time, because the Yes case on a named label saves
            // over it.
            WriteAll(named, namedBytes);
            QFile::remove(fresh);
            TFMain &w = Start(c.Untitled ? QStringList() : QStringList{named});
            // other.eti is put in the recent list so that the Recent command has an item to
            // trigger.
            w.AddToMRU(other);
            w.RefreshRecentItems();
            if (c.Modified)
                AddRect();
            // Filter 4 must survive a command that stops and go back to 0 when the label is
            // replaced.
            w.SetCurFilter(4, QStringLiteral("Only Spain"));
            int replaced = 0;
            w.OnLabelReplaced = [&] { ++replaced; };
            const int elements = w.KXLab().ElementCount();
            const QString fileBefore = w.FileName();
            prompts.ClearCalls();

            // Answers are queued before the command runs. An unmodified label asks nothing, so no
            // answer is queued for it.
            if (c.Reply != Answer::None)
                prompts.AnswerMessage(c.Reply == Answer::Cancel ? idCancel : c.Reply == Answer::No ? idNo : idYes);
            if (c.Reply == Answer::Yes && c.Untitled)
                prompts.AnswerSave(c.SaveAsGiven ? std::optional<QString>(fresh) : std::nullopt);
            openedIn.clear();
            {
                designer::TKXModalScope dialog(OpenDialogAnswers(other));
                switch (cmd) {
                case Cmd::New: Trigger("FileNew"); break;
                case Cmd::Open: Trigger("FileOpen"); break;
                case Cmd::Recent: ASSERT_NE(RecentItem(other), nullptr); RecentItem(other)->trigger(); break;
                case Cmd::Exit: Trigger("ProgramSalir"); break;
                }
            }
            // Every queued answer was used, so the questions asked were exactly those the case
            // expects.
            EXPECT_EQ(prompts.Pending(), 0);
            EXPECT_TRUE(prompts.Errors().isEmpty()) << qPrintable(prompts.Errors().join('\n'));
            EXPECT_EQ(prompts.Count(zt::TPromptKind::Message), c.Reply == Answer::None ? 0 : 1);
            const QString written = c.Written;
            EXPECT_EQ(ReadAll(named) != namedBytes, written == "named");
            EXPECT_EQ(QFileInfo::exists(fresh), written == "fresh");
            // The open dialog appears only for Open, and only after the save question let the
            // command go on.
            EXPECT_EQ(!openedIn.isEmpty(), cmd == Cmd::Open && c.Continues);

            // A command that stops leaves everything as it was, including the filter, and never
            // calls OnLabelReplaced.
            if (!c.Continues) {
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(w.KXLab().ElementCount(), elements);
                EXPECT_TRUE(w.KXLab().Modified());
                EXPECT_EQ(w.FileName(), fileBefore);
                EXPECT_EQ(w.CurFilter(), 4);
                EXPECT_EQ(replaced, 0);
                continue;
            }
            switch (cmd) {
            case Cmd::New:
                EXPECT_EQ(w.KXLab().ElementCount(), 0);
                EXPECT_TRUE(w.Untitled());
                EXPECT_EQ(w.windowTitle(), QStringLiteral("ZANTOR WIN - Untitled.eti"));
                EXPECT_EQ(w.KXLab().Measure()->LabelName(), QStringLiteral("Label Name"));
                break;
            case Cmd::Open:
            case Cmd::Recent:
                EXPECT_EQ(w.KXLab().ElementCount(), 3);
                EXPECT_EQ(w.FileName(), other);
                EXPECT_EQ(w.windowTitle(), QStringLiteral("ZANTOR WIN - other.eti"));
                break;
            case Cmd::Exit: EXPECT_FALSE(w.isVisible()); break;
            }
            if (cmd != Cmd::Exit) {
                EXPECT_FALSE(w.KXLab().Modified());
                // The saved filter was the previous label's.
                EXPECT_EQ(w.CurFilter(), 0);
                EXPECT_EQ(w.CurFilterName(), QStringLiteral("Not filtered"));
                EXPECT_EQ(replaced, 1);
            }
        }
    }
}

// The first answer is a bare name, which resolves inside the labels folder where the dialog
// starts; the second is a full path.
TEST_F(FileCommandsTest, OpenStartsInTheLabelsFolderAndPutsTheFileFirstInTheRecentList)
{
    const QString a = MakeLabel(QStringLiteral("a.eti"), 1);
    const QString b = MakeLabel(QStringLiteral("b.eti"), 2);
    TFMain &w = Start();
    {
        designer::TKXModalScope dialog(OpenDialogAnswers(QStringLiteral("a.eti")));
        Trigger("FileOpen");
    }
    EXPECT_EQ(openedIn, QDir(labels).absolutePath());
    EXPECT_EQ(w.FileName(), a);
    {
        designer::TKXModalScope dialog(OpenDialogAnswers(b));
        Trigger("FileOpen");
    }
    EXPECT_EQ(w.FileName(), b);
    // The most recent open comes first, so b is ahead of a.
    EXPECT_EQ(w.MRUList().mid(0, 2), (QStringList{b, a}));
    // A recent file keeps the list's order.
    RecentItem(a)->trigger();
    EXPECT_EQ(w.FileName(), a);
    EXPECT_EQ(w.KXLab().ElementCount(), 1);
    // Opening a from the recent list does not move it ahead of b.
    EXPECT_EQ(w.MRUList().mid(0, 2), (QStringList{b, a}));
    // Cancelled: nothing changes.
    {
        designer::TKXModalScope dialog(OpenDialogAnswers(std::nullopt));
        Trigger("FileOpen");
    }
    EXPECT_EQ(w.FileName(), a);
    prompts.ExpectMessages(0);
}

// A file that does not read leaves the label, its file name and its datasets as they were:
// the Save that follows writes the same label to the same file.
TEST_F(FileCommandsTest, ADamagedFileLeavesTheLabelAndItsFileAsTheyWere)
{
    // cut holds the first three quarters of a real label file; for a 400-byte file that is 300
    // bytes. text is not a label at all.
    const QString good = MakeLabel(QStringLiteral("good.eti"), 4);
    const QByteArray goodFile = ReadAll(good);
    const QString text = labels + QStringLiteral("/text.eti");
    WriteAll(text, "A shopping list.\n");
    const QString cut = labels + QStringLiteral("/cut.eti");
    WriteAll(cut, goodFile.left(goodFile.size() * 3 / 4));

    TFMain &w = Start({good});
    w.KXLab().Measure()->SetLabelName(QStringLiteral("Mine"));
    // The added definition, the label name and the filter are the state that a failed open must
    // keep.
    TKXDatasetItem &external = w.KXLab().Datasets().Add();
    external.SetName(QStringLiteral("ExtData"));
    external.ExtFileType = TKXExtFileType::efCsv;
    w.SetCurFilter(2, QStringLiteral("Some"));
    // Cleared so that the failed opens can be seen not to mark the label as changed.
    w.KXLab().SetModified(false);
    for (const QString &damaged : {text, cut}) {
        SCOPED_TRACE(damaged.toStdString());
        const QStringList mru = w.MRUList();
        prompts.ClearCalls();
        {
            designer::TKXModalScope dialog(OpenDialogAnswers(damaged));
            Trigger("FileOpen");
        }
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors().constFirst().startsWith(
            QStringLiteral("The label file could not be read: %1\n").arg(damaged)));
        EXPECT_EQ(w.KXLab().ElementCount(), 4);
        EXPECT_EQ(w.KXLab().Measure()->LabelName(), QStringLiteral("Mine"));
        EXPECT_EQ(w.FileName(), good);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("ZANTOR WIN - good.eti"));
        // One definition for each table of the data module, plus ExtData.
        ASSERT_EQ(w.KXLab().Datasets().Count(), int(dm->Tables().size()) + 1);
        EXPECT_NE(w.KXLab().GetDatasetIndex(QStringLiteral("ExtData")), -1);
        EXPECT_EQ(w.CurFilter(), 2);
        EXPECT_EQ(w.MRUList(), mru);
        EXPECT_FALSE(w.KXLab().Modified());
        // The same from the recent list.
        w.AddToMRU(damaged);
        w.RefreshRecentItems();
        prompts.ClearCalls();
        RecentItem(damaged)->trigger();
        EXPECT_EQ(prompts.Errors().size(), 1);
        EXPECT_EQ(w.FileName(), good);
        EXPECT_EQ(w.KXLab().ElementCount(), 4);
    }
    // Save writes the label that is there, to its own file; the damaged files stay as they were.
    prompts.ClearCalls();
    // No message follows, and reading the file back shows the label that was there before the
    // failed opens.
    Trigger("FileSave");
    prompts.ExpectMessages(0);
    designer::TKXLab back;
    back.LoadLabel(good, true);
    EXPECT_EQ(back.ElementCount(), 4);
    EXPECT_EQ(back.Measure()->LabelName(), QStringLiteral("Mine"));
    EXPECT_EQ(ReadAll(text), QByteArray("A shopping list.\n"));
    EXPECT_EQ(ReadAll(cut), goodFile.left(goodFile.size() * 3 / 4));
}

TEST_F(FileCommandsTest, RecentFileNoLongerThereIsSaidSoAndNothingChanges)
{
    const QString gone = MakeLabel(QStringLiteral("gone.eti"), 1);
    const QString kept = MakeLabel(QStringLiteral("kept.eti"), 2);
    TFMain &w = Start({kept});
    w.AddToMRU(gone);
    w.RefreshRecentItems();
    QFile::remove(gone);
    AddRect();
    const QStringList mru = w.MRUList();
    // The missing file is reported and stays in the recent list, and the modified label is kept.
    RecentItem(gone)->trigger();
    // No save question: there is nothing to make room for.
    EXPECT_EQ(prompts.Errors(), QStringList{QStringLiteral("Can not find the specified file")});
    prompts.ExpectMessages(1);
    EXPECT_EQ(w.MRUList(), mru);
    EXPECT_NE(RecentItem(gone), nullptr);
    EXPECT_EQ(w.FileName(), kept);
    EXPECT_EQ(w.KXLab().ElementCount(), 3);
    EXPECT_TRUE(w.KXLab().Modified());
}

// Highlighting files in the open dialog reads them into the dialog's own document only.
TEST_F(FileCommandsTest, BrowsingInTheOpenDialogNeverTouchesTheLabel)
{
    MakeLabel(QStringLiteral("first.eti"), 5, QStringLiteral("First"));
    MakeLabel(QStringLiteral("second.eti"), 7, QStringLiteral("Second"));
    TFMain &w = Start();
    AddRect();
    w.KXLab().Measure()->SetLabelName(QStringLiteral("Being edited"));
    w.KXLab().Measure()->SetLabelSizeMM(80, 20);
    TKXBaseOpenDialog &dialog = w.KXOpenDialog();
    QStringList previewed;
    {
        // The runner waits until the file model lists both labels, then highlights the first with
        // Home and the second with Down, noting the name that the dialog shows for each.
        designer::TKXModalScope scope([&](QDialog &) {
            dialog.open();
            auto *view = dialog.findChild<QAbstractItemView *>(
                QLatin1String(dialog.viewMode() == QFileDialog::Detail ? "treeView" : "listView"));
            auto *model = dialog.findChild<QFileSystemModel *>();
            if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 2; }, 5000))
                return int(QDialog::Rejected);
            view->setFocus();
            for (int row = 0; row < 2; ++row) {
                QTest::keyClick(view, row == 0 ? Qt::Key_Home : Qt::Key_Down);
                previewed << dialog.NameText();
            }
            QTest::keyClick(view, Qt::Key_Escape);
            return dialog.result();
        });
        // The label was changed by AddRect, so the save question comes before the dialog; No lets
        // the dialog open.
        prompts.AnswerMessage(idNo);
        Trigger("FileOpen");
    }
    // Sorted because the view's row order is not what is being checked.
    previewed.sort();
    EXPECT_EQ(previewed, (QStringList{"First", "Second"}));
    EXPECT_EQ(w.KXLab().ElementCount(), 1);
    EXPECT_EQ(w.KXLab().Measure()->LabelName(), QStringLiteral("Being edited"));
    // 80 mm is 8000 internal units, the width set before the dialog was opened.
    EXPECT_EQ(w.KXLab().Measure()->WidthInternal(), 8000);
    EXPECT_TRUE(w.KXLab().Modified());
    EXPECT_TRUE(w.Untitled());
    // The previews were read into a label object that the dialog keeps apart from the window's
    // label.
    EXPECT_NE(&dialog.Label(), static_cast<TKXCustomLab *>(&w.KXLab()));
}

TEST_F(FileCommandsTest, NewEmptiesTheLabelAndItsExternalFileButKeepsTheSheet)
{
    TFMain &w = Start();
    designer::TKXLab &lab = w.KXLab();
    AddRect();
    lab.Measure()->SetLabelSizeMM(70, 30);
    lab.NewCounter();
    lab.SetLinkData(true);
    lab.SetExtFileType(TKXExtFileType::efCsv);
    lab.SetExtFileName(QStringLiteral("/data/list.csv"));
    lab.SetExtTableName(QStringLiteral("list"));
    lab.SetExtTableDisplay(QStringLiteral("List"));
    lab.SetExtSaveFileds(true);
    // Three definitions, D1 to D3, of which only D1 is tied to an external file.
    lab.Datasets().Clear();
    for (TKXExtFileType type : {TKXExtFileType::efCsv, TKXExtFileType::efNone, TKXExtFileType::efNone}) {
        TKXDatasetItem &item = lab.Datasets().Add();
        item.SetName(QStringLiteral("D%1").arg(lab.Datasets().Count()));
        item.ExtFileType = type;
    }
    prompts.AnswerMessage(idNo);
    Trigger("FileNew");
    EXPECT_EQ(lab.ElementCount(), 0);
    EXPECT_EQ(lab.CounterCount(), 0);
    EXPECT_FALSE(lab.LinkData());
    EXPECT_EQ(lab.ExtFileType(), TKXExtFileType::efNone);
    EXPECT_TRUE(lab.ExtFileName().isEmpty());
    EXPECT_TRUE(lab.ExtTableName().isEmpty());
    EXPECT_TRUE(lab.ExtTableDisplay().isEmpty());
    EXPECT_FALSE(lab.ExtSaveFileds());
    EXPECT_FALSE(lab.Modified());
    // 70 mm: the sheet size is kept through New.
    EXPECT_EQ(lab.Measure()->WidthInternal(), 7000);
    // New removes D1, the CSV definition, and keeps D2 and D3 in their order.
    ASSERT_EQ(lab.Datasets().Count(), 2);
    EXPECT_EQ(lab.Datasets().Items(0)->Name(), QStringLiteral("D2"));
    EXPECT_EQ(lab.Datasets().Items(1)->Name(), QStringLiteral("D3"));
}

// Each matching definition goes, once, whatever its neighbours; the others stay in order.
TEST_F(FileCommandsTest, DatasetCleanUpRemovesExactlyTheDefinitionsOfOneSource)
{
    TFMain &w = Start();
    // E marks an external (xlsx) definition and D one with no external file; the empty layout
    // checks an empty list.
    const char *layouts[] = {"EDD", "DEED", "EE", "DD", "", "EDEDE"};
    for (const char *layout : layouts) {
        for (bool external : {true, false}) {
            SCOPED_TRACE(testing::Message() << layout << (external ? " external" : " database"));
            TKXDatasets &items = w.KXLab().Datasets();
            items.Clear();
            QStringList expected;
            for (int i = 0; layout[i]; ++i) {
                TKXDatasetItem &item = items.Add();
                const bool isExternal = layout[i] == 'E';
                item.SetName(QStringLiteral("%1%2").arg(QLatin1Char(layout[i])).arg(i));
                item.ExtFileType = isExternal ? TKXExtFileType::efExcelXlsx : TKXExtFileType::efNone;
                // The expected list keeps the definitions of the other source. For example, "DEED"
                // cleaned of external ones leaves D0 and D3, and cleaned of database ones leaves
                // E1 and E2.
                if (isExternal != external)
                    expected << item.Name();
            }
            // LimpiaDatasetExterno is checked against external definitions and LimpiaDatasetSqlite
            // against the rest.
            external ? w.LimpiaDatasetExterno() : w.LimpiaDatasetSqlite();
            QStringList left;
            for (const auto &item : items)
                left << item->Name();
            EXPECT_EQ(left, expected);
        }
    }
}

TEST_F(FileCommandsTest, LabelFromATemplate)
{
    const QString tpl = MakeLabel(templates + QStringLiteral("/Shipping.eti"), 3, QStringLiteral("Shipping"));
    const QString box = labels + QStringLiteral("/Box.eti");
    TFMain &w = Start();

    // Names that would leave the labels folder, or none: refused before anything is asked.
    for (const char *bad : {"", "  ", "a/b", "../Box", "..", "a\\b"}) {
        SCOPED_TRACE(bad);
        AddRect();
        const int elements = w.KXLab().ElementCount();
        EXPECT_FALSE(RunCommand([&] { w.SetCurrentLabelFromTemplate(tpl, QString::fromLatin1(bad)); }));
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors().constFirst().startsWith(QStringLiteral("A label name can not")));
        prompts.ExpectMessages(1);
        prompts.ClearCalls();
        EXPECT_EQ(w.KXLab().ElementCount(), elements);
        EXPECT_TRUE(w.Untitled());
    }
    // Nothing was written in the labels folder, nor beside it where "../Box" would lead.
    EXPECT_EQ(QDir(labels).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(labels + QStringLiteral("/..")).entryList({QStringLiteral("*.eti")}, QDir::Files), QStringList());

    // The unsaved label is offered for saving first: Cancel keeps it.
    const int elements = w.KXLab().ElementCount();
    prompts.AnswerMessage(idCancel);
    // Cancel to the save question makes the call return false and writes nothing.
    EXPECT_FALSE(w.SetCurrentLabelFromTemplate(tpl, QStringLiteral("Box")));
    EXPECT_EQ(w.KXLab().ElementCount(), elements);
    EXPECT_FALSE(QFileInfo::exists(box));

    prompts.ClearCalls();
    prompts.AnswerMessage(idNo);
    EXPECT_TRUE(w.SetCurrentLabelFromTemplate(tpl, QStringLiteral("Box")));
    // The save question was the first prompt, and it names the untitled label.
    EXPECT_EQ(prompts.Calls().front().Text, QStringLiteral("Save changes to Untitled.eti ?"));
    EXPECT_EQ(w.FileName(), box);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ZANTOR WIN - Box.eti"));
    EXPECT_EQ(w.MRUList().constFirst(), box);
    EXPECT_EQ(w.KXLab().ElementCount(), 3);
    EXPECT_FALSE(w.KXLab().Modified());
    designer::TKXLab written;
    written.LoadLabel(box, true);
    EXPECT_EQ(written.ElementCount(), 3);

    // Box.eti exists now: the overwrite question names it in full; No leaves it.
    w.SetCurFilter(1, QStringLiteral("F"));
    const QByteArray boxBytes = ReadAll(box);
    AddRect();
    prompts.ClearCalls();
    // The two answers are used in the order the questions come: first the save question, then the
    // overwrite question.
    prompts.AnswerMessage(idNo);                 // do not save the changes
    prompts.AnswerMessage(idNo);                 // do not replace Box.eti
    EXPECT_FALSE(w.SetCurrentLabelFromTemplate(tpl, QStringLiteral("Box")));
    EXPECT_EQ(prompts.Calls().back().Text, QStringLiteral("Overwrite %1 ?").arg(box));
    EXPECT_EQ(ReadAll(box), boxBytes);
    // Four elements: the template's three plus the one from AddRect, since the label was not
    // replaced.
    EXPECT_EQ(w.KXLab().ElementCount(), 4);
    EXPECT_EQ(w.CurFilter(), 1);

    // A template that does not read: the label stays as it was.
    const QString broken = templates + QStringLiteral("/Broken.eti");
    WriteAll(broken, "not a label");
    prompts.ClearCalls();
    // This No answers the save question for the modified label.
    prompts.AnswerMessage(idNo);
    EXPECT_FALSE(RunCommand([&] { w.SetCurrentLabelFromTemplate(broken, QStringLiteral("Crate")); }));
    EXPECT_EQ(prompts.Errors().size(), 1);
    EXPECT_EQ(w.KXLab().ElementCount(), 4);
    EXPECT_EQ(w.FileName(), box);
    EXPECT_FALSE(QFileInfo::exists(labels + QStringLiteral("/Crate.eti")));

    // The new file cannot be written (a folder holds its name): the label is the template's,
    // without a file of its own, and still to be saved.
    QDir().mkpath(labels + QStringLiteral("/Crate.eti"));
    w.KXLab().SetModified(false);
    prompts.ClearCalls();
    prompts.AnswerMessage(idYes); // replace "Crate.eti"
    EXPECT_FALSE(RunCommand([&] { w.SetCurrentLabelFromTemplate(tpl, QStringLiteral("Crate")); }));
    EXPECT_EQ(prompts.Errors().size(), 1);
    EXPECT_EQ(w.KXLab().ElementCount(), 3);
    EXPECT_TRUE(w.Untitled());
    EXPECT_TRUE(w.KXLab().Modified());
    EXPECT_EQ(ReadAll(box), boxBytes);
}

TEST_F(FileCommandsTest, CurrentLabelAsATemplate)
{
    const QString mine = MakeLabel(QStringLiteral("mine.eti"), 2, QStringLiteral("Mine"));
    const QString target = templates + QStringLiteral("/Parcel.eti");
    TFMain &w = Start({mine});
    const QByteArray mineBytes = ReadAll(mine);
    // Run once for a saved label and once for a modified one, since the modified flag must come
    // out as it went in.
    for (bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified" : "saved");
        QFile::remove(target);
        w.KXLab().SetModified(modified);
        EXPECT_TRUE(w.SetCurrentLabelAsTemplate(target, QStringLiteral("Parcel")));
        designer::TKXLab tplLab;
        tplLab.LoadLabel(target, true);
        EXPECT_EQ(tplLab.Measure()->LabelName(), QStringLiteral("Parcel"));
        EXPECT_EQ(tplLab.ElementCount(), 2);
        // The label keeps its name, its file and whether it still has to be saved.
        EXPECT_EQ(w.KXLab().Measure()->LabelName(), QStringLiteral("Mine"));
        EXPECT_EQ(w.FileName(), mine);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("ZANTOR WIN - mine.eti"));
        EXPECT_EQ(w.KXLab().Modified(), modified);
        // The label's own file is not written while the template is saved.
        EXPECT_EQ(ReadAll(mine), mineBytes);
    }
    // An existing template: replaced only on Yes.
    const QByteArray tplBytes = ReadAll(target);
    AddRect();
    prompts.AnswerMessage(idNo);
    EXPECT_FALSE(w.SetCurrentLabelAsTemplate(target, QStringLiteral("Parcel")));
    EXPECT_EQ(prompts.Calls().back().Text, QStringLiteral("Overwrite %1 ?").arg(target));
    EXPECT_EQ(ReadAll(target), tplBytes);
    prompts.AnswerMessage(idYes);
    EXPECT_TRUE(w.SetCurrentLabelAsTemplate(target, QStringLiteral("Parcel")));
    EXPECT_NE(ReadAll(target), tplBytes);

    // A save that fails leaves the label's name and state.
    const QString folder = templates + QStringLiteral("/Folder.eti");
    // A folder named Folder.eti makes the template's write fail once Yes has answered the
    // overwrite question.
    QDir().mkpath(folder);
    prompts.ClearCalls();
    prompts.AnswerMessage(idYes);
    EXPECT_FALSE(RunCommand([&] { w.SetCurrentLabelAsTemplate(folder, QStringLiteral("Folder")); }));
    EXPECT_EQ(prompts.Errors().size(), 1);
    EXPECT_EQ(w.KXLab().Measure()->LabelName(), QStringLiteral("Mine"));
    EXPECT_TRUE(w.KXLab().Modified());
    // A name with a separator is refused before anything is written.
    prompts.ClearCalls();
    // The target path is valid, so only the name "../x" can be the reason it is refused.
    EXPECT_FALSE(RunCommand([&] { w.SetCurrentLabelAsTemplate(templates + "/x.eti", QStringLiteral("../x")); }));
    EXPECT_EQ(prompts.Errors().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(templates + "/x.eti"));
}

} // namespace
