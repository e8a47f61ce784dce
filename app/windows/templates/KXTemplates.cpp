/*
 * A dialog for the label templates kept under one root folder: a tree of its sub-folders on the
 * left, a preview of the ETI files of the selected folder on the right, and buttons to add, rename
 * and delete folders and to save the current label as a template or replace it from one. Holding
 * Ctrl and pressing the left button on the tree drags the file selected in the preview; dropping
 * it on a folder node moves it there. Each change to the disk first passes CheckName and
 * CheckInside, so nothing outside the root, or reached through a link, is created, renamed, moved
 * or deleted. Failures are thrown as EKxError through Fail. The label itself is read and written
 * only through the two callbacks that MenuTemplatesExecute sets.
 */
#include "windows/templates/KXTemplates.h"

#include "browser/KXFilePreview.h"
#include "component/KXLab.h"
#include "core/KXError.h"
#include "data/KXDataset.h"
#include "dialogs/KXModal.h"
#include "prompts/KXCommandRunner.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"
#include "window/KXMainWindow.h"

#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace kx {

namespace {

// Each tree item stores its folder's cleaned full path under this role. FolderPath reads it and
// FindFolder compares against it.
constexpr int PathRole = Qt::UserRole + 1;
// Folders deeper than this are not listed (a link that leads back up cannot loop for ever).
constexpr int MaxDepth = 32;

// Every "%1" is replaced literally instead of going through QString::arg, so a "%2" inside Value
// stays as it is. For example, Filled("%1 exists", "a") gives "a exists". The copy is needed
// because replace works in place.
QString Filled(const QString &Text, const QString &Value) { return QString(Text).replace(QLatin1String("%1"), Value); }

// Every check here reports by throwing, so a check placed before a change to the disk keeps the
// change from running.
[[noreturn]] void Fail(const QString &Text) { throw EKxError(Text.toStdString()); }

// A name as a message shows it: control characters as their pictures (a NUL would end the
// message's text there), and cut as every name in a message is.
QString Shown(const QString &Name)
{
    // Each UTF-16 unit below 0x20 moves into the Control Pictures block by adding 0x2400. A tab
    // (0x09) becomes U+2409 and a NUL becomes U+2400.
    QString out = Name;
    for (QChar &c : out)
        if (c.unicode() < 0x20)
            c = QChar(char16_t(0x2400 + c.unicode()));
    return NameInMessage(out);
}

// The system's reason for the error number Error.
QString Reason(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

// Text, then the system's reason on a line of its own.
QString WithReason(const QString &Text, int Error) { return Text + QLatin1Char('\n') + Reason(Error); }

// The path in the file system's encoding, as the POSIX calls below need it.
QByteArray Native(const QString &Path) { return QFile::encodeName(Path); }

// A plain move within one file system that never replaces what is at To; errno says why
// when it fails.
bool RenameNoReplace(const QString &From, const QString &To)
{
    const QByteArray from = Native(From), to = Native(To);
    // With RENAME_NOREPLACE the kernel itself fails with EEXIST when To exists. AT_FDCWD makes
    // relative paths resolve against the current directory.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Only "flag not supported" falls back to the check below. Any other failure, such as EEXIST
    // or EXDEV, returns at once with errno kept for the caller's message.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the target was checked to be free just before.
    struct stat st {};
    // lstat does not follow links, so even a dangling link at To counts as taken.
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// The node under the pointer bold when it is the current one, italic when pointed at.
class TFolderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        // Focus or selection is tested first, so a selected node under the pointer stays bold and
        // is not made italic.
        if (Option->state & QStyle::State_HasFocus || Option->state & QStyle::State_Selected)
            Option->font.setBold(true);
        else if (Option->state & QStyle::State_MouseOver)
            Option->font.setItalic(true);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// The folder tree

TKXFolderTree::TKXFolderTree(QWidget *Parent) : QTreeWidget(Parent)
{
    setHeaderHidden(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIndentation(19);
    // Mouse tracking plus WA_Hover on the viewport make State_MouseOver reach the delegate.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // Item views receive drops on the viewport, so both widgets must accept them. DropOnly keeps
    // the tree from starting drags of its own items.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setItemDelegate(new TFolderDelegate(this));
}

// With Ctrl and the left button held, and DragFile naming an existing file, the press starts a
// move drag of that file's URL instead of selecting. exec blocks until the drop ends, and the
// return keeps the current folder unchanged. Any other press behaves as usual.
void TKXFolderTree::mousePressEvent(QMouseEvent *Event)
{
    const QString file = DragFile ? DragFile() : QString();
    if (Event->button() == Qt::LeftButton && (Event->modifiers() & Qt::ControlModifier) && !file.isEmpty() &&
        QFileInfo(file).isFile()) {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file)});
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        return;
    }
    QTreeWidget::mousePressEvent(Event);
}

// Only a move of one template of the templates folder onto a folder node: a file from
// anywhere else, or a drag that offers no move, is refused.
bool TKXFolderTree::Accepts(const QDropEvent *Event) const
{
    const QMimeData *data = Event->mimeData();
    // Exactly one URL, a move among the offered actions, and a node under the pointer are all
    // required; a drop on empty space is refused.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !(Event->possibleActions() & Qt::MoveAction) ||
        !itemAt(Event->position().toPoint()))
        return false;
    const QString file = data->urls().constFirst().toLocalFile();
    // With no IsTemplate callback set, every file is refused.
    return !file.isEmpty() && QFileInfo(file).isFile() && IsTemplate && IsTemplate(file);
}

void TKXFolderTree::dragEnterEvent(QDragEnterEvent *Event)
{
    // Entering is judged loosely so that move events follow. The node under the pointer, and so
    // the real decision, is only known in dragMoveEvent and dropEvent, which both call Accepts.
    if (Event->mimeData() && Event->mimeData()->hasUrls() && (Event->possibleActions() & Qt::MoveAction)) {
        Event->setDropAction(Qt::MoveAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TKXFolderTree::dragMoveEvent(QDragMoveEvent *Event)
{
    if (Accepts(Event)) {
        Event->setDropAction(Qt::MoveAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TKXFolderTree::dropEvent(QDropEvent *Event)
{
    // The drop is checked again because the position, and so the target node, may differ from the
    // last move event.
    if (!Accepts(Event)) {
        Event->setDropAction(Qt::IgnoreAction);
        Event->ignore();
        return;
    }
    // The file moves: the source never keeps a copy of its own.
    Event->setDropAction(Qt::MoveAction);
    Event->accept();
    // The callback gets the local file and the node under the drop point, which is never null once
    // Accepts has passed.
    if (OnDropFile)
        OnDropFile(Event->mimeData()->urls().constFirst().toLocalFile(), itemAt(Event->position().toPoint()));
}

// ---------------------------------------------------------------------------------------
// Lifecycle

TFTemplates::TFTemplates(const QString &Root, QWidget *Parent)
    : QDialog(Parent), FRoot(Root.isEmpty() ? QString() : QDir::cleanPath(QDir(Root).absolutePath()))
{
    // An empty Root stays empty rather than becoming the current directory through absolutePath.
    // Every folder operation then fails with MsgNoFolder.
    const TKXMessages &m = Msgs();
    setObjectName(QStringLiteral("FTemplates"));
    setWindowTitle(m.KXTTemplates);
    resize(900, 520);

    TVFolders = new TKXFolderTree(this);
    TVFolders->setObjectName(QStringLiteral("TVFolders"));
    KXFilePreview = new designer::TKXFilePreview(this);
    KXFilePreview->setObjectName(QStringLiteral("KXFilePreview"));
    KXFilePreview->SetFileExt(QStringLiteral("*.ETI"));
    KXFilePreview->SetGap(8);
    KXFilePreview->SetCols(3);
    KXFilePreview->SetImageWidth(140);
    KXFilePreview->SetImageHeight(120);
    KXFilePreview->Label().SetImagesDir(Opcions().PathImages);
    // Room for the three columns beside the scroll bar.
    KXFilePreview->setMinimumWidth(3 * (KXFilePreview->ImageWidth() + KXFilePreview->Gap()) + KXFilePreview->Gap() +
                                   KXFilePreview->verticalScrollBar()->sizeHint().width() + 4);

    auto button = [this](const char *Name, const QString &Text) {
        auto *b = new QPushButton(Text, this);
        b->setObjectName(QLatin1String(Name));
        // Without auto-default, Return does not press whichever button has focus.
        b->setAutoDefault(false);
        return b;
    };
    ButAddRoot = button("ButAddRoot", m.KXTAddRootFolder);
    ButAddToSelect = button("ButAddToSelect", m.KXTAddToSelectFolder);
    ButDeleteNode = button("ButDeleteNode", m.KXTDeleteC);
    ButRenameFolder = button("ButRenameFolder", m.KXTRenameFolder);
    ButSaveCurrentAsTemplate = button("ButSaveCurrentAsTemplate", m.KXTSaveCurrentAsTemplate);
    ButSetCurrentFromTemplate = button("ButSetCurrentFromTemplate", m.KXTSetCurrentFromTemplate);
    ButClose = button("ButClose", m.KXTfoclose);

    auto *left = new QVBoxLayout;
    left->addWidget(TVFolders, 1);
    auto *folderButtons = new QHBoxLayout;
    folderButtons->addWidget(ButAddRoot);
    folderButtons->addWidget(ButAddToSelect);
    left->addLayout(folderButtons);
    auto *folderButtons2 = new QHBoxLayout;
    folderButtons2->addWidget(ButRenameFolder);
    folderButtons2->addWidget(ButDeleteNode);
    left->addLayout(folderButtons2);
    auto *right = new QVBoxLayout;
    right->addWidget(KXFilePreview, 1);
    auto *labelButtons = new QHBoxLayout;
    labelButtons->addWidget(ButSaveCurrentAsTemplate);
    labelButtons->addWidget(ButSetCurrentFromTemplate);
    labelButtons->addStretch(1);
    labelButtons->addWidget(ButClose);
    right->addLayout(labelButtons);
    auto *all = new QHBoxLayout(this);
    all->addLayout(left, 2);
    all->addLayout(right, 3);

    ConnectCommand(ButAddRoot, &QPushButton::clicked, [this] { ButAddRootClick(); });
    ConnectCommand(ButAddToSelect, &QPushButton::clicked, [this] { ButAddToSelectClick(); });
    ConnectCommand(ButDeleteNode, &QPushButton::clicked, [this] { ButDeleteNodeClick(); });
    ConnectCommand(ButRenameFolder, &QPushButton::clicked, [this] { ButRenameFolderClick(); });
    ConnectCommand(ButSaveCurrentAsTemplate, &QPushButton::clicked, [this] { ButSaveCurrentAsTemplateClick(); });
    ConnectCommand(ButSetCurrentFromTemplate, &QPushButton::clicked, [this] { ButSetCurrentFromTemplateClick(); });
    // Close is connected directly and does not go through ConnectCommand.
    connect(ButClose, &QPushButton::clicked, this, &QDialog::reject);
    // LoadFolders blocks this signal while it rebuilds and calls FolderChanged once itself.
    connect(TVFolders, &QTreeWidget::currentItemChanged, this, [this] { FolderChanged(); });
    KXFilePreview->OnSelect = [this] { PreviewSelected(); };
    // The tree's Ctrl-drag takes its file from the preview's selection.
    TVFolders->DragFile = [this] { return KXFilePreview->FileName(); };
    TVFolders->IsTemplate = [this](const QString &File) { return IsTemplate(File); };
    TVFolders->OnDropFile = [this](const QString &File, QTreeWidgetItem *Folder) {
        const QString folder = FolderPath(Folder);
        // The path is read from the node at drop time and captured by value into the command.
        RunCommand([this, File, folder] { MoveTemplate(File, folder); });
    };

    LoadFolders();
}

// The preview is a child widget, destroyed only after this body runs. Clearing OnSelect keeps it
// from calling PreviewSelected on a dialog that is partly gone.
TFTemplates::~TFTemplates() { KXFilePreview->OnSelect = nullptr; }

// ---------------------------------------------------------------------------------------
// The tree

QString TFTemplates::FolderPath(const QTreeWidgetItem *Item) { return Item ? Item->data(0, PathRole).toString() : QString(); }

QString TFTemplates::SelectedFolder() const { return FolderPath(TVFolders->currentItem()); }

QTreeWidgetItem *TFTemplates::FindFolder(const QString &Path) const
{
    // This walks every node depth first and returns the first one whose path matches.
    for (QTreeWidgetItemIterator it(TVFolders); *it; ++it)
        if (FolderPath(*it) == Path)
            return *it;
    return nullptr;
}

void TFTemplates::LoadFolders(const QString &Select)
{
    // With updates off and signals blocked, clearing and refilling the tree sends no
    // currentItemChanged. The selection is made once afterwards.
    TVFolders->setUpdatesEnabled(false);
    {
        const QSignalBlocker block(TVFolders);
        TVFolders->clear();
        QStringList seen;
        AddFolders(FRoot, nullptr, seen, 0);
        TVFolders->expandAll();
    }
    TVFolders->setUpdatesEnabled(true);
    QTreeWidgetItem *chosen = Select.isEmpty() ? nullptr : FindFolder(Select);
    // A missing or unknown Select falls back to the first top-level node. In an empty tree that is
    // null, so SelectedFolder is empty.
    if (!chosen)
        chosen = TVFolders->topLevelItem(0);
    TVFolders->setCurrentItem(chosen);
    FolderChanged();
}

// The sub-folders of Dir by name; a linked folder is listed, but a link back to a folder
// already listed above it is not followed.
void TFTemplates::AddFolders(const QString &Dir, QTreeWidgetItem *Parent, QStringList &Seen, int Depth)
{
    // The root's call has Depth 0 and lists the first level, so the tree holds at most 33 levels
    // of folders.
    if (Depth > MaxDepth || Dir.isEmpty())
        return;
    // canonicalFilePath is empty for a path that does not exist.
    const QString canonical = QFileInfo(Dir).canonicalFilePath();
    // Seen holds only the folders on the current branch, because each call removes its own entry
    // at the end. A folder reached by links in two separate branches is therefore listed twice;
    // only a link back to an ancestor stops.
    if (canonical.isEmpty() || Seen.contains(canonical))
        return;
    Seen << canonical;
    const QFileInfoList entries = QDir(Dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : entries) {
        auto *item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(TVFolders);
        item->setText(0, info.fileName());
        // The stored path is built from Dir and is not canonical, so a folder under a link keeps
        // its linked path. IsInside then judges it by that path.
        item->setData(0, PathRole, QDir::cleanPath(Dir + QLatin1Char('/') + info.fileName()));
        AddFolders(FolderPath(item), item, Seen, Depth + 1);
    }
    Seen.removeLast();
}

void TFTemplates::UpdateButtons()
{
    const bool any = TVFolders->topLevelItemCount() > 0;
    const bool selected = any && TVFolders->currentItem();
    ButAddToSelect->setEnabled(selected);
    ButDeleteNode->setEnabled(selected);
    ButRenameFolder->setEnabled(selected);
    ButSaveCurrentAsTemplate->setEnabled(selected);
    // With a non-empty tree, PreviewSelected alone decides this button.
    if (!any)
        ButSetCurrentFromTemplate->setEnabled(false);
    ButAddRoot->setEnabled(true);
}

void TFTemplates::FolderChanged()
{
    // The button is turned off before the preview moves to the new folder. PreviewSelected turns
    // it back on only when the preview names an existing file.
    ButSetCurrentFromTemplate->setEnabled(false);
    KXFilePreview->SetCurrentPath(SelectedFolder());
    PreviewSelected();
    UpdateButtons();
}

void TFTemplates::PreviewSelected()
{
    const QString file = KXFilePreview->FileName();
    ButSetCurrentFromTemplate->setEnabled(!file.isEmpty() && QFileInfo(file).isFile());
}

// ---------------------------------------------------------------------------------------
// Names and places

void TFTemplates::CheckName(const QString &Name) const
{
    // Leading and trailing spaces are not trimmed; " x " passes as it is. "a/b", "a\b", "." and
    // ".." are refused.
    if (Name.trimmed().isEmpty() || Name == QLatin1String(".") || Name == QLatin1String("..") ||
        Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) || Name.contains(QChar(0)))
        Fail(Filled(MsgBadName, Shown(Name)));
}

// Inside once links are followed: the parent of Path, resolved, is the templates folder
// (resolved) or lies below it. Path itself is not followed, so a link inside the folder may
// be renamed or removed as a link, while nothing reached through one is ever touched.
bool TFTemplates::IsInside(const QString &Path) const
{
    if (FRoot.isEmpty() || Path.isEmpty())
        return false;
    // A relative Path resolves against FRoot. The lexical test comes first: "a/../../x" cleans to
    // a path outside the root and fails. FRoot itself never counts as inside.
    const QString clean = QDir::cleanPath(QDir(FRoot).absoluteFilePath(Path));
    if (!clean.startsWith(FRoot + QLatin1Char('/')))
        return false;
    const QFileInfo info(clean);
    // Both sides are canonical, so a root that is itself a link still matches. A root of "/" is
    // used as the prefix without adding another slash.
    const QString root = QFileInfo(FRoot).canonicalFilePath();
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    if (root.isEmpty() || parent.isEmpty())
        return false;
    return parent == root || parent.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

bool TFTemplates::IsTemplate(const QString &File) const
{
    const QFileInfo info(File);
    return info.suffix().compare(QLatin1String("eti"), Qt::CaseInsensitive) == 0 && info.isFile() &&
           IsInside(info.absoluteFilePath());
}

// Paths under the root are shown relative to it in messages; with root "/t", "/t/a/b.eti" shows as
// "a/b.eti". Paths outside it are shown whole.
QString TFTemplates::InFolder(const QString &Path) const
{
    const QString clean = QDir::cleanPath(Path);
    return Shown(!FRoot.isEmpty() && clean.startsWith(FRoot + QLatin1Char('/')) ? clean.mid(FRoot.size() + 1) : clean);
}

void TFTemplates::CheckInside(const QString &Path) const
{
    // A missing root is reported before any outside path.
    if (FRoot.isEmpty())
        Fail(MsgNoFolder);
    if (!IsInside(Path))
        Fail(Filled(MsgOutside, InFolder(Path)));
}

QString TFTemplates::MakeFolder(const QString &Parent, const QString &Name)
{
    if (FRoot.isEmpty())
        Fail(MsgNoFolder);
    CheckName(Name);
    // mkpath creates the root, and any missing parents of it, on the first folder added.
    if (!QDir().mkpath(FRoot))
        Fail(Filled(MsgNoRoot, FRoot));
    const QString path = QDir::cleanPath(Parent + QLatin1Char('/') + Name);
    CheckInside(path);
    // A dangling link is reported as existing too. mkdir below fails with its own reason if
    // something appears in between.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        Fail(Filled(MsgExists, Shown(Name)));
    if (::mkdir(Native(path).constData(), 0777) != 0)
        Fail(WithReason(Filled(MsgNotCreated, Shown(Name)), errno));
    return path;
}

// ---------------------------------------------------------------------------------------
// Buttons

void TFTemplates::ButAddRootClick()
{
    QString name = Msgs().KXTNewFolder;
    if (!designer::AskName(5, name, this) || name.isEmpty())
        return;
    // A root-level folder. MakeFolder checks the name, and the new folder becomes the selection.
    const QString path = MakeFolder(FRoot, name);
    LoadFolders(path);
}

void TFTemplates::ButAddToSelectClick()
{
    const QString parent = SelectedFolder();
    if (parent.isEmpty())
        return;
    QString name = Msgs().KXTNewFolder;
    if (!designer::AskName(5, name, this) || name.isEmpty())
        return;
    const QString path = MakeFolder(parent, name);
    LoadFolders(path);
}

void TFTemplates::ButDeleteNodeClick()
{
    const QString folder = SelectedFolder();
    if (folder.isEmpty())
        return;
    // Checked before asking: a folder reached through a link is never offered for deletion.
    CheckInside(folder);
    if (ShowMsg(Msgs().KXMAskDeleteFolder, TKXMsgIcon::Question, mbYesNo) != idYes)
        return;
    QStringList failed;
    // DeleteFolder goes on past failures and collects each path it could not remove.
    const bool done = DeleteFolder(folder, failed);
    // What went is gone whether all went or not: the tree shows what is left.
    QTreeWidgetItem *item = TVFolders->currentItem();
    // The parent is read before LoadFolders clears the tree and destroys its items. For a
    // top-level folder it is empty, so the first node is selected.
    const QString parent = item && item->parent() ? FolderPath(item->parent()) : QString();
    // After a partial failure, the folder that is left stays selected.
    LoadFolders(done ? parent : folder);
    if (!done)
        Fail(Filled(MsgNotDeleted, failed.join(QLatin1Char('\n'))));
}

bool TFTemplates::DeleteFolder(const QString &Dir, QStringList &Failed)
{
    // Each failure with the system's reason.
    auto failed = [&Failed](const QString &Path) {
        // errno is read when the lambda is called, so it must come straight after the failed call.
        Failed << Path + QStringLiteral(": ") + Reason(errno);
        return false;
    };
    const QFileInfo self(Dir);
    // A link to a folder: the link goes, the folder it leads to stays.
    if (self.isSymLink())
        return ::unlink(Native(Dir).constData()) == 0 || failed(Dir);
    if (!self.isDir()) {
        errno = ENOTDIR;
        return failed(Dir);
    }
    // rmdir fails while anything is left inside, so one file that cannot be removed also makes
    // every folder above it fail, each one listed.
    bool ok = true;
    const QFileInfoList entries =
        QDir(Dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        const QString path = info.absoluteFilePath();
        // A link to a folder is removed as an entry and never descended into. Failures of remove
        // and rmdir are listed without a reason.
        if (info.isSymLink() || !info.isDir()) {
            if (!QFile::remove(path)) {
                Failed << path;
                ok = false;
            }
        } else if (!DeleteFolder(path, Failed)) {
            ok = false;
        }
    }
    if (!QDir().rmdir(Dir)) {
        Failed << Dir;
        ok = false;
    }
    return ok;
}

void TFTemplates::ButRenameFolderClick()
{
    QTreeWidgetItem *item = TVFolders->currentItem();
    if (!item)
        return;
    const QString oldPath = FolderPath(item);
    QString name = item->text(0);
    // An unchanged name returns without touching the disk.
    if (!designer::AskName(6, name, this) || name.isEmpty() || name == item->text(0))
        return;
    CheckName(name);
    CheckInside(oldPath);
    // A top-level folder's parent is the root, so the new name stays on the same level.
    const QString parent = item->parent() ? FolderPath(item->parent()) : FRoot;
    const QString newPath = QDir::cleanPath(parent + QLatin1Char('/') + name);
    CheckInside(newPath);
    // RenameNoReplace refuses an existing target again at the system level.
    if (QFileInfo(newPath).exists() || QFileInfo(newPath).isSymLink())
        Fail(Filled(MsgExists, Shown(name)));
    if (!RenameNoReplace(oldPath, newPath))
        Fail(WithReason(Filled(MsgNotRenamed, Shown(name)), errno));
    // Every path below the folder changed: the tree is made again.
    LoadFolders(newPath);
}

void TFTemplates::ButSaveCurrentAsTemplateClick()
{
    const QString folder = SelectedFolder();
    // Without the callback, the button does nothing.
    if (folder.isEmpty() || !SaveCurrentAsTemplate)
        return;
    QString name = Msgs().KXTLabelName;
    if (!designer::AskName(7, name, this) || name.isEmpty())
        return;
    CheckName(name);
    // The name becomes a file name, so "Box" in "/t/a" gives "/t/a/Box.eti". CheckInside judges
    // the folder it goes into. Whether an existing file there is replaced is left to the callback.
    const QString file = QDir(folder).filePath(name + QStringLiteral(".eti"));
    CheckInside(file);
    // The preview is refreshed only when the callback reports success.
    if (SaveCurrentAsTemplate(file, name))
        KXFilePreview->Update();
}

void TFTemplates::ButSetCurrentFromTemplateClick()
{
    const QString file = KXFilePreview->FileName();
    if (file.isEmpty() || !QFileInfo(file).isFile() || !SetCurrentFromTemplate)
        return;
    QString name = Msgs().KXTLabelName;
    if (!designer::AskName(7, name, this) || name.isEmpty())
        return;
    CheckName(name);
    // A successful replacement closes the dialog as accepted.
    if (SetCurrentFromTemplate(file, name))
        accept();
}

void TFTemplates::MoveTemplate(const QString &File, const QString &Folder)
{
    if (File.isEmpty() || Folder.isEmpty())
        return;
    const QFileInfo info(File);
    // Only a template of the templates folder moves, and only to a folder of it.
    if (!IsTemplate(File))
        Fail(Filled(MsgOutside, InFolder(info.absoluteFilePath())));
    // The file keeps its name in the new folder.
    const QString target = QDir(Folder).filePath(info.fileName());
    CheckInside(target);
    if (QDir::cleanPath(info.absoluteFilePath()) == QDir::cleanPath(target))
        return; // already there
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
        Fail(Filled(MsgExists, InFolder(target)));
    if (!RenameNoReplace(info.absoluteFilePath(), target))
        Fail(WithReason(Filled(MsgNotMoved, InFolder(Folder)), errno));
    KXFilePreview->Update();
}

// ---------------------------------------------------------------------------------------
// The command

void MenuTemplatesExecute(TFMain &Main)
{
    // The dialog lives on the stack for the duration of RunModal. The callbacks capture Main by
    // reference, and their bool result decides whether the preview refreshes or the dialog closes.
    TFTemplates window(Main.Options().PathTemplates, &Main);
    window.SaveCurrentAsTemplate = [&Main](const QString &File, const QString &Name) {
        return Main.SetCurrentLabelAsTemplate(File, Name);
    };
    window.SetCurrentFromTemplate = [&Main](const QString &File, const QString &Name) {
        return Main.SetCurrentLabelFromTemplate(File, Name);
    };
    designer::RunModal(window);
}

} // namespace kx
