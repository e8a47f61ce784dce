// The templates window over a temporary templates folder, its buttons clicked and its name
// prompt answered from a script: the folder tree, adding folders (names that would leave the
// folder refused), renaming with the paths below updated, deleting with a symbolic link to
// a folder outside whose files must survive, moving a template by a drop, and the "Templates"
// command of the real main window saving the label as a template and starting one from it.
#include "SavedEnvironment.h"
#include "DialogEnds.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "browser/KXFilePreview.h"
#include "data/KXDataModule.h"
#include "dialogs/KXEdName.h"
#include "dialogs/KXModal.h"
#include "elements/KXShapes.h"
#include "window/KXMainWindow.h"
#include "windows/templates/KXTemplates.h"
#include "catalogue/KXLabelDefs.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace kx;

namespace {

void SaveLabel(const QString &File, const QString &Name)
{
    designer::TKXLab lab;
    lab.NewLabel();
    lab.Measure()->SetLabelName(Name);
    auto *r = lab.NewElement<TKXRect>();
    r->SetP1(500, 500);
    r->SetP2(2500, 1500);
    lab.SaveLabel(File);
}

// Answers each name prompt with the next name of the queue, typed into its field and
// confirmed with OK; any other dialog is handed to Other.
struct NameScript {
    std::deque<QString> Names;
    std::function<int(QDialog &)> Other;
    QStringList Titles;
    designer::TKXModalScope Scope{[this](QDialog &D) { return Run(D); }};

    int Run(QDialog &Dialog)
    {
        auto *prompt = dynamic_cast<designer::TFEdName *>(&Dialog);
        if (!prompt) {
            EXPECT_TRUE(Other) << "an unexpected dialog";
            return Other ? Other(Dialog) : QDialog::Rejected;
        }
        Titles << prompt->windowTitle();
        EXPECT_FALSE(Names.empty()) << "a name asked that the script does not give";
        if (Names.empty())
            return zt::EndDialog(Dialog, zt::DialogEnd::CancelButton);
        prompt->open();
        prompt->EdName->selectAll();
        QTest::keyClick(prompt->EdName, Qt::Key_Delete);
        QTest::keyClicks(prompt->EdName, Names.front());
        Names.pop_front();
        return zt::EndDialog(Dialog, zt::DialogEnd::OkButton);
    }
};

struct TemplatesTest : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        root = tmp.filePath(QStringLiteral("Templates"));
        outside = tmp.filePath(QStringLiteral("outside"));
        QDir().mkpath(root);
        QDir().mkpath(outside);
        cwd = QDir::currentPath();
    }
    void TearDown() override { EXPECT_EQ(QDir::currentPath(), cwd) << "the current folder changed"; }
    QString R(const QString &Rel) const { return root + QLatin1Char('/') + Rel; }
    // A/B/C and A/D, with a template in C and in D.
    void MakeTree()
    {
        QDir().mkpath(R("A/B/C"));
        QDir().mkpath(R("A/D"));
        SaveLabel(R("A/B/C/Crate.eti"), QStringLiteral("Crate"));
        SaveLabel(R("A/D/Box.eti"), QStringLiteral("Box"));
    }
    // The tree as "name(children...)".
    static QString Shape(QTreeWidgetItem *Item)
    {
        QString out = Item->text(0);
        if (Item->childCount()) {
            QStringList kids;
            for (int i = 0; i < Item->childCount(); ++i)
                kids << Shape(Item->child(i));
            out += QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        return out;
    }
    static QString Shape(const TFTemplates &W)
    {
        QStringList tops;
        for (int i = 0; i < W.TVFolders->topLevelItemCount(); ++i)
            tops << Shape(W.TVFolders->topLevelItem(i));
        return tops.join(QLatin1Char(' '));
    }
    static QStringList Enabled(const TFTemplates &W)
    {
        QStringList out;
        for (QPushButton *b : {W.ButAddRoot, W.ButAddToSelect, W.ButDeleteNode, W.ButRenameFolder,
                               W.ButSaveCurrentAsTemplate, W.ButSetCurrentFromTemplate})
            if (b->isEnabled())
                out << b->objectName();
        return out;
    }

    QTemporaryDir tmp;
    QString root, outside, cwd;
};

TEST_F(TemplatesTest, TreeMirrorsTheFoldersAndButtonsFollowTheSelection)
{
    MakeTree();
    TFTemplates w(root);
    EXPECT_EQ(Shape(w), QStringLiteral("A(B(C),D)"));
    EXPECT_EQ(w.SelectedFolder(), R("A"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Templates"));
    EXPECT_EQ(w.ButClose->text(), QStringLiteral("CLOSE"));
    // A holds no template: nothing to start from.
    EXPECT_EQ(Enabled(w), (QStringList{"ButAddRoot", "ButAddToSelect", "ButDeleteNode", "ButRenameFolder",
                                       "ButSaveCurrentAsTemplate"}));
    w.TVFolders->setCurrentItem(w.FindFolder(R("A/D")));
    EXPECT_EQ(w.KXFilePreview->CurrentPath(), R("A/D"));
    EXPECT_EQ(w.KXFilePreview->FileName(), R("A/D/Box.eti"));
    EXPECT_TRUE(w.ButSetCurrentFromTemplate->isEnabled());
    w.KXFilePreview->FinishLoading();
    EXPECT_EQ(w.KXFilePreview->Info(0).Name, QStringLiteral("Box"));
}

TEST_F(TemplatesTest, EmptyFolderThenARootFolderAddedThroughThePrompt)
{
    TFTemplates w(root);
    EXPECT_EQ(Shape(w), QString());
    EXPECT_EQ(Enabled(w), QStringList{"ButAddRoot"});
    zt::TKXScriptedPrompts prompts;
    NameScript names;
    names.Names = {QStringLiteral("Shipping"), QStringLiteral("Boxes")};
    QTest::mouseClick(w.ButAddRoot, Qt::LeftButton);
    EXPECT_EQ(names.Titles, QStringList{"New Folder"});
    EXPECT_TRUE(QFileInfo(R("Shipping")).isDir());
    EXPECT_EQ(Shape(w), QStringLiteral("Shipping"));
    EXPECT_EQ(w.SelectedFolder(), R("Shipping"));
    EXPECT_EQ(Enabled(w), (QStringList{"ButAddRoot", "ButAddToSelect", "ButDeleteNode", "ButRenameFolder",
                                       "ButSaveCurrentAsTemplate"}));
    QTest::mouseClick(w.ButAddToSelect, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(R("Shipping/Boxes")).isDir());
    EXPECT_EQ(Shape(w), QStringLiteral("Shipping(Boxes)"));
    EXPECT_EQ(w.SelectedFolder(), R("Shipping/Boxes"));
    prompts.ExpectMessages(0);

    // Without a templates folder (no data folder) nothing is listed and nothing is made in
    // the current folder.
    QTemporaryDir current;
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    {
        TFTemplates none{QString()};
        EXPECT_EQ(Shape(none), QString());
        names.Names = {QStringLiteral("Shipping")};
        QTest::mouseClick(none.ButAddRoot, Qt::LeftButton);
        EXPECT_EQ(prompts.Errors().size(), 1);
    }
    EXPECT_TRUE(QDir(current.path()).isEmpty());
    ASSERT_TRUE(QDir::setCurrent(cwd));
}

// Names that would leave the templates folder, name two levels, or name nothing are refused
// with a message; the folder on disk and the tree stay as they were.
TEST_F(TemplatesTest, FolderNamesThatLeaveTheFolderAreRefused)
{
    MakeTree();
    TFTemplates w(root);
    const char *bad[] = {"../x", "a/b", "..", ".", "  ", "a\\b", "D"};
    for (const char *name : bad) {
        SCOPED_TRACE(name);
        w.TVFolders->setCurrentItem(w.FindFolder(R("A")));
        zt::TKXScriptedPrompts prompts;
        NameScript names;
        names.Names = {QString::fromLatin1(name)};
        QTest::mouseClick(w.ButAddToSelect, Qt::LeftButton);
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].contains(QString::fromLatin1(name).trimmed())) << qPrintable(prompts.Errors()[0]);
        EXPECT_EQ(Shape(w), QStringLiteral("A(B(C),D)"));
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("x")));
    EXPECT_FALSE(QFileInfo::exists(R("A/a")));
    QStringList left = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Templates", "outside"}));
    // An empty answer does nothing and says nothing.
    zt::TKXScriptedPrompts prompts;
    NameScript names;
    names.Names = {QString()};
    QTest::mouseClick(w.ButAddRoot, Qt::LeftButton);
    prompts.ExpectMessages(0);
    EXPECT_EQ(Shape(w), QStringLiteral("A(B(C),D)"));
}

TEST_F(TemplatesTest, RenameUpdatesEveryPathBelow)
{
    MakeTree();
    TFTemplates w(root);
    zt::TKXScriptedPrompts prompts;
    NameScript names;
    names.Names = {QStringLiteral("Z")};
    w.TVFolders->setCurrentItem(w.FindFolder(R("A")));
    QTest::mouseClick(w.ButRenameFolder, Qt::LeftButton);
    EXPECT_EQ(names.Titles, QStringList{"Rename Folder"});
    EXPECT_EQ(Shape(w), QStringLiteral("Z(B(C),D)"));
    EXPECT_EQ(w.SelectedFolder(), R("Z"));
    // The folders below show their templates from their new place.
    QTreeWidgetItem *c = w.FindFolder(R("Z/B/C"));
    ASSERT_NE(c, nullptr);
    w.TVFolders->setCurrentItem(c);
    EXPECT_EQ(w.KXFilePreview->FileName(), R("Z/B/C/Crate.eti"));
    EXPECT_TRUE(w.ButSetCurrentFromTemplate->isEnabled());

    // A sibling's name is taken: said, nothing moves.
    w.TVFolders->setCurrentItem(w.FindFolder(R("Z/B")));
    names.Names = {QStringLiteral("D")};
    QTest::mouseClick(w.ButRenameFolder, Qt::LeftButton);
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_EQ(Shape(w), QStringLiteral("Z(B(C),D)"));
    EXPECT_TRUE(QFileInfo(R("Z/B/C/Crate.eti")).isFile());
}

// The folder goes with its sub-folders and templates; a link inside it goes as a link, and
// the folder outside it leads to keeps its files.
TEST_F(TemplatesTest, DeleteRemovesTheFolderButNothingALinkLeadsTo)
{
    MakeTree();
    SaveLabel(outside + QStringLiteral("/Keep.eti"), QStringLiteral("Keep"));
    QDir().mkpath(outside + QStringLiteral("/sub"));
    QFile(outside + QStringLiteral("/sub/keep.txt")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside, R("A/B/linked")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/Keep.eti"), R("A/D/KeepLink.eti")));
    TFTemplates w(root);
    EXPECT_EQ(Shape(w), QStringLiteral("A(B(C,linked(sub)),D)"));

    // No: nothing goes.
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerMessage(idNo);
    QTest::mouseClick(w.ButDeleteNode, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(R("A/B/C/Crate.eti")).isFile());

    prompts.AnswerMessage(idYes);
    QTest::mouseClick(w.ButDeleteNode, Qt::LeftButton);
    ASSERT_EQ(prompts.Count(zt::TPromptKind::Message), 2);
    EXPECT_EQ(prompts.Calls()[1].Text, QStringLiteral("Delete folder and labels included ?"));
    EXPECT_TRUE(prompts.Errors().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(R("A")));
    EXPECT_EQ(Shape(w), QString());
    EXPECT_TRUE(QFileInfo(outside + QStringLiteral("/Keep.eti")).isFile());
    EXPECT_TRUE(QFileInfo(outside + QStringLiteral("/sub/keep.txt")).isFile());
}

// Marks File as not removable (the immutable flag for the superuser, who may remove
// anything else; a read-only folder otherwise); false when the system does not allow it.
bool Pin(const QString &File, bool On)
{
    if (::geteuid() != 0)
        return QFile::setPermissions(QFileInfo(File).path(), On ? QFile::ReadOwner | QFile::ExeOwner
                                                                 : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int fd = ::open(qPrintable(File), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = On ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST_F(TemplatesTest, DeleteSaysWhatCouldNotBeRemoved)
{
    MakeTree();
    const QString pinned = R("A/B/C/Crate.eti");
    if (!Pin(pinned, true))
        GTEST_SKIP() << "no file can be made unremovable here";
    TFTemplates w(root);
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerMessage(idYes);
    QTest::mouseClick(w.ButDeleteNode, Qt::LeftButton);
    Pin(pinned, false);
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].contains(pinned)) << qPrintable(prompts.Errors()[0]);
    // What went is gone, what stays is shown.
    EXPECT_FALSE(QFileInfo::exists(R("A/D")));
    EXPECT_EQ(Shape(w), QStringLiteral("A(B(C))"));
}

// A template dropped on another folder moves there; on its own folder nothing happens.
TEST_F(TemplatesTest, DropMovesTheTemplateToTheFolder)
{
    MakeTree();
    TFTemplates w(root);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto drop = [&](const QString &File, const QString &Folder) {
        QTreeWidgetItem *item = w.FindFolder(Folder);
        EXPECT_NE(item, nullptr) << qPrintable(Folder);
        const QPoint at = w.TVFolders->visualItemRect(item).center();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(File)});
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w.TVFolders->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w.TVFolders->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w.TVFolders->viewport(), &event);
        EXPECT_EQ(w.TVFolders->itemAt(at), item);
        return event.isAccepted();
    };
    zt::TKXScriptedPrompts prompts;
    EXPECT_TRUE(drop(R("A/D/Box.eti"), R("A/D")));
    EXPECT_TRUE(QFileInfo(R("A/D/Box.eti")).isFile());
    EXPECT_TRUE(drop(R("A/D/Box.eti"), R("A/B")));
    EXPECT_FALSE(QFileInfo::exists(R("A/D/Box.eti")));
    EXPECT_TRUE(QFileInfo(R("A/B/Box.eti")).isFile());
    // A file no longer there is not accepted.
    EXPECT_FALSE(drop(R("A/D/Box.eti"), R("A")));
    // One of the same name already there: said, nothing replaced.
    SaveLabel(R("A/Box.eti"), QStringLiteral("Other"));
    EXPECT_TRUE(drop(R("A/B/Box.eti"), R("A")));
    EXPECT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(QFileInfo(R("A/B/Box.eti")).isFile());
}

// The program's window in a data root of its own.
struct MainWindowCommands : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        zt::UseTemporaryFolders(tmp.path());
    }
    void TearDown() override
    {
    }
    QTemporaryDir tmp;
    // Put back when the test ends, after TearDown.
    zt::SavedEnvironment saved{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"};
};

// The "Templates" command of the program's window: the current label saved as template
// "Box" into folder F keeps its own name; then a label started from that template.
TEST_F(MainWindowCommands, SaveAndStartFromATemplate)
{
    {
        TDM dm;
        TFMain main(&dm, TKXStartOptions{{}, tmp.filePath("program")});
        const QString templates = main.Options().PathTemplates;
        ASSERT_FALSE(templates.isEmpty());
        QDir().mkpath(templates + QStringLiteral("F"));
        main.KXLab().Measure()->SetLabelName(QStringLiteral("Mine"));
        main.KXLab().Measure()->SetLabelSizeMM(70, 30);
        QAction *command = main.Action(QStringLiteral("MenuTemplates"));
        ASSERT_TRUE(command->isEnabled());

        zt::TKXScriptedPrompts prompts;
        NameScript names;
        int shown = 0;
        names.Other = [&](QDialog &D) {
            auto *w = dynamic_cast<TFTemplates *>(&D);
            EXPECT_NE(w, nullptr);
            if (!w)
                return int(QDialog::Rejected);
            ++shown;
            w->TVFolders->setCurrentItem(w->FindFolder(QDir::cleanPath(templates + QStringLiteral("F"))));
            if (shown == 1) {
                names.Names = {QStringLiteral("Box")};
                QTest::mouseClick(w->ButSaveCurrentAsTemplate, Qt::LeftButton);
                EXPECT_EQ(w->KXFilePreview->Count(), 1);
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(w->KXFilePreview->FileName(), QDir::cleanPath(templates + QStringLiteral("F/Box.eti")));
            names.Names = {QStringLiteral("Parcel")};
            QTest::mouseClick(w->ButSetCurrentFromTemplate, Qt::LeftButton);
            return w->result();
        };
        command->trigger();
        ASSERT_EQ(shown, 1);
        const QString box = QDir::cleanPath(templates + QStringLiteral("F/Box.eti"));
        ASSERT_TRUE(QFileInfo(box).isFile());
        EXPECT_EQ(main.KXLab().Measure()->LabelName(), QStringLiteral("Mine"));
        {
            TKXCustomLab check;
            check.LoadLabel(box, true);
            EXPECT_EQ(check.Measure()->LabelName(), QStringLiteral("Box"));
        }
        main.KXLab().Measure()->SetLabelSizeMM(20, 20);
        main.KXLab().SetModified(false);
        command->trigger();
        ASSERT_EQ(shown, 2);
        EXPECT_EQ(names.Titles, (QStringList{"Label Name", "Label Name"}));
        const QString parcel = QDir::cleanPath(main.Options().PathLabels + QStringLiteral("/Parcel.eti"));
        EXPECT_EQ(main.FileName(), parcel);
        EXPECT_TRUE(QFileInfo(parcel).isFile());
        EXPECT_NEAR(main.KXLab().Measure()->Width(), 70, 0.01);
        prompts.ExpectMessages(0);
        main.KXLab().SetModified(false);
    }
}

// "Label list": the catalogue over the label being designed, its list kept in the data
// folder; a stock assigned reaches the label.
TEST_F(MainWindowCommands, LabelListAssignsAStock)
{
    TDM dm;
    TFMain main(&dm, TKXStartOptions{{}, tmp.filePath("program")});
    const QString list = main.KXLab().LabelDefs();
    ASSERT_TRUE(list.startsWith(main.Options().PathData)) << qPrintable(list);
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("^Wide stock^|0|A4|0|210|297|100|40|5|0|2,5|8|2|7\r\n");
    file.close();
    QAction *command = main.Action(QStringLiteral("ConfLista"));
    ASSERT_TRUE(command->isEnabled());
    EXPECT_FALSE(command->toolTip().contains(QStringLiteral("not available")));
    int runs = 0;
    designer::TKXModalScope scope([&](QDialog &D) {
        auto *dlg = dynamic_cast<designer::TFLabelDefs *>(&D);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        ++runs;
        EXPECT_EQ(dlg->SourcePath(), list);
        QTest::mouseClick(dlg->ButSetCurrent, Qt::LeftButton);
        dlg->reject();
        return dlg->result();
    });
    zt::TKXScriptedPrompts prompts;
    command->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(main.KXLab().Measure()->WidthInternal(), 10000);
    EXPECT_EQ(main.KXLab().Measure()->NuVer(), 2);
    prompts.ExpectMessages(0);
    main.KXLab().SetModified(false);
}

} // namespace
