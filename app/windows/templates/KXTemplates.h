// The templates window: the folders below the templates folder as a tree on the left, the
// label files of the chosen folder as thumbnails on the right. From it the person makes,
// renames and deletes folders, saves the label being designed as a template into the chosen
// folder, starts a new label from the chosen template, and moves a template to another folder
// by dragging it onto that folder (Ctrl and a press on the tree start the drag).
//
// Folder names are single names: no separator, no "." or "..", nothing that ends outside the
// templates folder. A path counts as inside only when its parent, symbolic links followed,
// lies in the templates folder: a folder reached through a link is shown, but nothing is made,
// renamed, deleted, saved or dropped there. Deleting a folder removes what is inside it,
// symbolic links as links (never what they point to), and says what could not be removed.
// Only templates of the templates folder move by a drop. Every refusal and failure is shown
// once, with the system's reason; names in messages are cut and their control characters
// shown. The process's current folder is never changed.
#pragma once

#include "settings/KXMessages.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

class QDropEvent;
class QPushButton;
class QTreeWidgetItem;

namespace kx {

namespace designer {
class TKXFilePreview;
} // namespace designer

class TFMain;

// The folder tree: drops of a template file onto a folder move it there.
class TKXFolderTree : public QTreeWidget {
public:
    explicit TKXFolderTree(QWidget *Parent = nullptr);
    // The file a drag would carry (the browser's selection) and what a drop does.
    std::function<QString()> DragFile;
    std::function<void(const QString &File, QTreeWidgetItem *Folder)> OnDropFile;
    // Whether File is a template of the templates folder: nothing else moves by a drop.
    std::function<bool(const QString &File)> IsTemplate;

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    bool Accepts(const QDropEvent *Event) const;
};

class TFTemplates : public QDialog {
public:
    // Root: the templates folder (PathTemplates); empty when the program has no data folder,
    // and then nothing is listed and nothing made.
    explicit TFTemplates(const QString &Root, QWidget *Parent = nullptr);
    ~TFTemplates() override;

    // The main window's label operations (TFMain::SetCurrentLabelAsTemplate and
    // SetCurrentLabelFromTemplate): File and LabelName; true when done. They may throw
    // EKxError, which is shown.
    std::function<bool(const QString &File, const QString &LabelName)> SaveCurrentAsTemplate;
    std::function<bool(const QString &File, const QString &LabelName)> SetCurrentFromTemplate;

    const QString &Root() const { return FRoot; }
    // Rebuilds the tree from the folders on disk; the folder Select (a path) is selected
    // when it is there, else the first one.
    void LoadFolders(const QString &Select = QString());
    void UpdateButtons();
    // The selected folder's path; empty when none.
    QString SelectedFolder() const;
    // The node of folder Path; null when none.
    QTreeWidgetItem *FindFolder(const QString &Path) const;
    static QString FolderPath(const QTreeWidgetItem *Item);

    // The buttons' work (the buttons run them as commands: an EKxError is shown).
    void ButAddRootClick();
    void ButAddToSelectClick();
    void ButDeleteNodeClick();
    void ButRenameFolderClick();
    void ButSaveCurrentAsTemplateClick();
    void ButSetCurrentFromTemplateClick();
    // Moves the template File into the folder Folder (no replacing); a file already there
    // does nothing.
    void MoveTemplate(const QString &File, const QString &Folder);

    // Removes Dir and everything inside it; a symbolic link is removed itself, never what it
    // points to. Failed gets each entry that could not be removed. True when all went.
    static bool DeleteFolder(const QString &Dir, QStringList &Failed);

    // True when Path lies inside the templates folder once links are followed: its parent,
    // resolved, is the templates folder or below it. Path itself may be a link.
    bool IsInside(const QString &Path) const;
    // True when File is a label file (".eti") inside the templates folder.
    bool IsTemplate(const QString &File) const;

    // --- Controls, owned by the widget tree ------------------------------------------------
    TKXFolderTree *TVFolders = nullptr;
    designer::TKXFilePreview *KXFilePreview = nullptr;
    QPushButton *ButAddRoot = nullptr;
    QPushButton *ButAddToSelect = nullptr;
    QPushButton *ButDeleteNode = nullptr;
    QPushButton *ButRenameFolder = nullptr;
    QPushButton *ButSaveCurrentAsTemplate = nullptr;
    QPushButton *ButSetCurrentFromTemplate = nullptr;
    QPushButton *ButClose = nullptr;

    // --- Texts of the language ("%1" the name or path) ----------------------------------------
    QString MsgBadName = Msgs().KXETplBadName;
    QString MsgExists = Msgs().KXETplExists;
    QString MsgNotCreated = Msgs().KXETplNotCreated;
    QString MsgNotRenamed = Msgs().KXETplNotRenamed;
    QString MsgNotDeleted = Msgs().KXETplNotDeleted + QStringLiteral("\n%1");
    QString MsgOutside = Msgs().KXETplOutside;
    QString MsgNotMoved = Msgs().KXETplNotMoved;
    QString MsgNoRoot = Msgs().KXETplNoRoot;
    QString MsgNoFolder = Msgs().KXETplNoFolder;

private:
    void AddFolders(const QString &Dir, QTreeWidgetItem *Parent, QStringList &Seen, int Depth);
    // The folder Parent/Name made after checking the name; its path.
    QString MakeFolder(const QString &Parent, const QString &Name);
    // Name checked as one folder or file name; EKxError when it is not one.
    void CheckName(const QString &Name) const;
    // Path checked to lie inside the templates folder (not the folder itself), links
    // followed for its parent; EKxError when it does not.
    void CheckInside(const QString &Path) const;
    // Path as a message shows it: from the templates folder down, cut as names are.
    QString InFolder(const QString &Path) const;
    void FolderChanged();
    void PreviewSelected();

    QString FRoot;
};

// The "Templates" command: the window over the main window, modally.
void MenuTemplatesExecute(TFMain &Main);

} // namespace kx
