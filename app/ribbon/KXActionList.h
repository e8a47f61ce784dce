// The main window's commands as actions: one QAction per command, found by its name
// (objectName), with its English caption, hint and picture.
//
// Captions are the program's English defaults; a language file replaces them by the
// action's name. An action's tip is its hint (the dynamic property HintProperty, which a
// language may set too) or, without one, its caption, and it follows either when they
// change.
#pragma once

#include <QAction>
#include <QIcon>
#include <QObject>
#include <QString>

#include <map>
#include <vector>

namespace kx {

// The dynamic property of an action holding its own hint; none or empty: the caption is
// the hint.
inline constexpr char HintProperty[] = "Hint";

class TKXActionList : public QObject {
public:
    // Creates every action of the command table (children of this list).
    explicit TKXActionList(QObject *Parent = nullptr);

    // The action of that name; EKxError for a name the table lacks (a typing error in
    // the program, never the user's).
    QAction *Action(const QString &Name) const;
    QAction *Find(const QString &Name) const; // null when none
    // In the order of the command table.
    const std::vector<QAction *> &Actions() const { return FActions; }

    // The three radio groups of the ribbon.
    QActionGroup *ToolGroup() const { return FToolGroup; }
    QActionGroup *ZoomGroup() const { return FZoomGroup; }
    QActionGroup *UnitsGroup() const { return FUnitsGroup; }
    // The insert tools in the ribbon's order (the selection tool first), and the zoom steps
    // zm50 .. zmFitAll.
    std::vector<QAction *> ToolActions() const;
    std::vector<QAction *> ZoomActions() const;

    // A picture of the program's own (":/ribbon/<Name>.svg"); an empty icon when there is none.
    static QIcon Picture(const QString &Name);

private:
    // Sets the tip from the hint or the caption.
    void Retip(QAction *Action);

    std::vector<QAction *> FActions;
    std::map<QString, QAction *> FByName;
    QActionGroup *FToolGroup = nullptr;
    QActionGroup *FZoomGroup = nullptr;
    QActionGroup *FUnitsGroup = nullptr;
};

} // namespace kx
