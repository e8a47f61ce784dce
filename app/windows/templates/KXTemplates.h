// The templates window: the folders below the templates folder as a tree on the left, the
// label files of the chosen folder as thumbnails on the right. From it the person makes,
// renames and deletes folders, saves the label being designed as a template into the chosen
// folder, starts a new label from the chosen template, and moves a template to another folder
// by dragging it onto that folder (Ctrl and a press on the tree start the drag).
//
// Folder names are single names: no separator, no "." or "..", nothing that ends outside the
// templates folder. Deleting a folder removes what is inside it, symbolic links as links
// (never what they point to), and says what could not be removed. Every refusal and failure
// is shown once, with its reason. The process's current folder is never changed.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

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

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    bool Accepts(const QMimeData *Data, const QPoint &At) const;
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

    // --- Texts ("%1" the name or path) -------------------------------------------------------
    QString MsgBadName = QStringLiteral(
        "\"%1\" can not be used as a name: it must not be empty, hold \"/\" or \"\\\", or be \".\" or \"..\".");
    QString MsgExists = QStringLiteral("There is already a folder or file named \"%1\".");
    QString MsgNotCreated = QStringLiteral("The folder \"%1\" could not be created.");
    QString MsgNotRenamed = QStringLiteral("The folder could not be renamed to \"%1\".");
    QString MsgNotDeleted = QStringLiteral("These could not be removed:\n%1");
    QString MsgOutside = QStringLiteral("\"%1\" is not inside the templates folder.");
    QString MsgNotMoved = QStringLiteral("The template could not be moved to \"%1\".");
    QString MsgNoRoot = QStringLiteral("The templates folder \"%1\" could not be created.");
    QString MsgNoFolder = QStringLiteral("There is no templates folder: the program found no place for its data.");

private:
    void AddFolders(const QString &Dir, QTreeWidgetItem *Parent, QStringList &Seen, int Depth);
    // The folder Parent/Name made after checking the name; its path.
    QString MakeFolder(const QString &Parent, const QString &Name);
    // Name checked as one folder or file name; EKxError when it is not one.
    void CheckName(const QString &Name) const;
    // Path checked to lie inside the templates folder (not the folder itself).
    void CheckInside(const QString &Path) const;
    void FolderChanged();
    void PreviewSelected();

    QString FRoot;
};

// The "Templates" command: the window over the main window, modally.
void MenuTemplatesExecute(TFMain &Main);

} // namespace kx
