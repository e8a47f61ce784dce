// The templates window over a temporary templates folder, its buttons clicked and its name
// prompt answered from a script: the folder tree, adding folders (names that would leave the
// folder refused), renaming with the paths below updated, deleting with a symbolic link to
// a folder outside whose files must survive, nothing changed through a link to the outside,
// links back up the tree not followed, names in messages, moving a template by a drop (and
// refusing every other drop), and the "Templates" command of the real main window saving the
// label as a template and starting one from it.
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
#include <QDirIterator>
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
        // A name no keyboard gives (a NUL, ten thousand letters) is put in the field.
        const QString &name = Names.front();
        if (name.size() > 200 || name.contains(QChar(0)))
            prompt->EdName->setText(name);
        else
            QTest::keyClicks(prompt->EdName, name);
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

    // The drag of File over the node of Folder and its drop, as a window system sends them;
    // the drop is sent even when the move over the folder was refused, so the drop's own
    // check is tried too. True when the drop was taken.
    static bool Drop(TFTemplates &W, const QString &File, const QString &Folder, Qt::DropActions Offered = Qt::MoveAction)
    {
        QTreeWidgetItem *item = W.FindFolder(Folder);
        EXPECT_NE(item, nullptr) << qPrintable(Folder);
        if (!item)
            return false;
        const QPoint at = W.TVFolders->visualItemRect(item).center();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(File)});
        QDragEnterEvent enter(at, Offered, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(W.TVFolders->viewport(), &enter);
        QDragMoveEvent move(at, Offered, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(W.TVFolders->viewport(), &move);
        QDropEvent event(at, Offered, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(W.TVFolders->viewport(), &event);
        EXPECT_EQ(W.TVFolders->itemAt(at), item);
        EXPECT_EQ(move.isAccepted(), event.isAccepted());
        if (event.isAccepted())
            EXPECT_EQ(event.dropAction(), Qt::MoveAction);
        return event.isAccepted();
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
    EXPECT_EQ(prompts.Errors()[0], QStringLiteral("There is already a folder or file named \"D\"."));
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

// A link inside the templates folder to a folder outside it: the folders shown under the
// link are outside, and no button nor a drop makes, renames, deletes or writes anything
// there. The link's own node may go: the link goes, the folder it leads to stays whole.
TEST_F(TemplatesTest, NothingBehindALinkToTheOutsideIsTouched)
{
    MakeTree();
    SaveLabel(outside + QStringLiteral("/Keep.eti"), QStringLiteral("Keep"));
    QDir().mkpath(outside + QStringLiteral("/sub"));
    SaveLabel(outside + QStringLiteral("/sub/Inner.eti"), QStringLiteral("Inner"));
    ASSERT_TRUE(QFile::link(outside, R("A/B/linked")));
    const auto outsideFiles = [&] {
        QStringList all;
        for (QDirIterator it(outside, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            all << it.next().mid(outside.size());
        all.sort();
        return all;
    };
    const QStringList before = outsideFiles();
    ASSERT_EQ(before, (QStringList{"/Keep.eti", "/sub", "/sub/Inner.eti"}));

    TFTemplates w(root);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    int saved = 0;
    w.SaveCurrentAsTemplate = [&](const QString &File, const QString &) {
        ++saved;
        SaveLabel(File, QStringLiteral("Saved"));
        return true;
    };
    EXPECT_EQ(Shape(w), QStringLiteral("A(B(C,linked(sub)),D)"));
    const QString sub = R("A/B/linked/sub"), linked = R("A/B/linked");
    const struct {
        const char *Name;
        QString Folder;
        QPushButton *Button;
        QStringList Names;
    } refused[] = {
        {"delete a folder under the link", sub, w.ButDeleteNode, {}},
        {"rename a folder under the link", sub, w.ButRenameFolder, {"Moved"}},
        {"add a folder under the link", linked, w.ButAddToSelect, {"New"}},
        {"add a folder to a folder under it", sub, w.ButAddToSelect, {"New"}},
        {"save a template through the link", linked, w.ButSaveCurrentAsTemplate, {"Saved"}},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(w.FindFolder(c.Folder), nullptr);
        w.TVFolders->setCurrentItem(w.FindFolder(c.Folder));
        zt::TKXScriptedPrompts prompts;
        NameScript names;
        names.Names = {c.Names.begin(), c.Names.end()};
        QTest::mouseClick(c.Button, Qt::LeftButton);
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].endsWith(QStringLiteral(" is not inside the templates folder.")))
            << qPrintable(prompts.Errors()[0]);
        EXPECT_EQ(outsideFiles(), before);
    }
    EXPECT_EQ(saved, 0);
    // A template dropped on the link's node or a folder under it stays where it is.
    for (const QString &folder : {linked, sub}) {
        zt::TKXScriptedPrompts prompts;
        Drop(w, R("A/D/Box.eti"), folder);
        EXPECT_EQ(prompts.Errors().size(), 1) << qPrintable(folder);
        EXPECT_TRUE(QFileInfo(R("A/D/Box.eti")).isFile());
        EXPECT_EQ(outsideFiles(), before);
    }

    // The link's own node: the link goes, what it leads to stays.
    w.TVFolders->setCurrentItem(w.FindFolder(linked));
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerMessage(idYes);
    QTest::mouseClick(w.ButDeleteNode, Qt::LeftButton);
    prompts.ExpectMessages(1);
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(linked));
    EXPECT_EQ(outsideFiles(), before);
    EXPECT_EQ(Shape(w), QStringLiteral("A(B(C),D)"));
    EXPECT_TRUE(QFileInfo(R("A/B/C/Crate.eti")).isFile());
}

// Links that lead back up the templates tree are listed, never followed; deleting one
// removes the link and nothing of the folders it leads to.
TEST_F(TemplatesTest, ALinkBackUpTheTreeIsNotFollowed)
{
    MakeTree();
    ASSERT_TRUE(QFile::link(R("A"), R("A/B/up")));
    ASSERT_TRUE(QFile::link(root, R("A/D/top")));
    TFTemplates w(root);
    EXPECT_EQ(Shape(w), QStringLiteral("A(B(C,up),D(top))"));
    w.TVFolders->setCurrentItem(w.FindFolder(R("A/D/top")));
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerMessage(idYes);
    QTest::mouseClick(w.ButDeleteNode, Qt::LeftButton);
    EXPECT_TRUE(prompts.Errors().isEmpty());
    EXPECT_FALSE(QFileInfo(R("A/D/top")).isSymLink());
    EXPECT_TRUE(QFileInfo(R("A/D/Box.eti")).isFile());
    EXPECT_TRUE(QFileInfo(R("A/B/C/Crate.eti")).isFile());
    EXPECT_EQ(Shape(w), QStringLiteral("A(B(C,up),D)"));
}

// Names the prompt can be given but no file system takes: the message shows the whole
// name up to its length limit (a NUL made visible, not the end of the text), cut with an
// ellipsis when long, and says the system's reason.
TEST_F(TemplatesTest, MessagesShowTheNameCutAndTheReason)
{
    MakeTree();
    TFTemplates w(root);
    const QString nul = QStringLiteral("Before") + QChar(0) + QStringLiteral("After");
    const QString longName(10000, QLatin1Char('n'));
    const struct {
        const char *Name;
        QString Typed;
        QPushButton *Button;
        QStringList Has;
    } cases[] = {
        {"a NUL in a new folder's name", nul, w.ButAddToSelect, {QStringLiteral("Before\u2400After")}},
        {"a NUL in a new name", nul, w.ButRenameFolder, {QStringLiteral("Before\u2400After")}},
        {"a name too long to make", longName, w.ButAddRoot,
         {QString(63, QLatin1Char('n')) + QChar(0x2026), QStringLiteral("File name too long")}},
        {"a name too long to rename to", longName, w.ButRenameFolder,
         {QString(63, QLatin1Char('n')) + QChar(0x2026), QStringLiteral("File name too long")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        w.TVFolders->setCurrentItem(w.FindFolder(R("A/D")));
        zt::TKXScriptedPrompts prompts;
        NameScript names;
        names.Names = {c.Typed};
        QTest::mouseClick(c.Button, Qt::LeftButton);
        ASSERT_EQ(prompts.Errors().size(), 1);
        const QString text = prompts.Errors()[0];
        for (const QString &part : c.Has)
            EXPECT_TRUE(text.contains(part)) << qPrintable(text);
        EXPECT_LT(text.size(), 300);
        EXPECT_EQ(Shape(w), QStringLiteral("A(B(C),D)"));
    }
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

// A template dropped on another folder moves there; on its own folder nothing happens. Only
// a move of a template of the templates folder is taken: a file dragged from elsewhere, a
// file that is no template, or a drag that offers only a copy is refused and left alone.
TEST_F(TemplatesTest, DropMovesTheTemplateToTheFolder)
{
    MakeTree();
    TFTemplates w(root);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto drop = [&](const QString &File, const QString &Folder, Qt::DropActions Offered = Qt::MoveAction) {
        return Drop(w, File, Folder, Offered);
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

    // Files from a file manager: refused whether the drag offers a copy or a move.
    const QString stranger = outside + QStringLiteral("/Stranger.eti");
    SaveLabel(stranger, QStringLiteral("Stranger"));
    const QString notes = R("A/D/notes.txt");
    QFile(notes).open(QIODevice::WriteOnly);
    const struct {
        const char *Name;
        QString File;
        Qt::DropActions Offered;
    } refused[] = {
        {"a template from outside, copied", stranger, Qt::CopyAction},
        {"a template from outside, moved", stranger, Qt::MoveAction},
        {"a template from outside, either", stranger, Qt::CopyAction | Qt::MoveAction},
        {"a file of the folder that is no template", notes, Qt::MoveAction},
        {"a template of the folder, only copied", R("A/B/Box.eti"), Qt::CopyAction},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(drop(c.File, R("A/D"), c.Offered));
        EXPECT_TRUE(QFileInfo(c.File).isFile());
    }
    EXPECT_EQ(QDir(R("A/D")).entryList(QDir::Files), (QStringList{"notes.txt"}));
    EXPECT_EQ(prompts.Errors().size(), 1);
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
