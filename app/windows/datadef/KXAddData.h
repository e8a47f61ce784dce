// The define-data window: the label-data database as a tree - main tables, each with its
// linked table first, then its fields and its saved filters - and the commands that add and
// delete tables, linked tables, fields and filters and open the filter editor.
//
// Every change goes to the database at once, each in one transaction of the data module, and
// the tree follows it; a change that fails leaves database and tree as they were and says
// why. The window closes the data module's table datasets when it opens; DataChanged tells
// the caller to reload the catalogue.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QToolButton;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kx {

class TDM;

// What a tree entry stands for.
struct TNodeData {
    int16_t Level = 0;  // 0 main table, 1 field of a main table, 2 linked table, 3 field of a
                        // linked table, 4 filter
    int32_t FType = 0;  // picture: the field's kind 0..7, 8 main table, 9 linked table, 10 filter
    int32_t Id_Table = 0;  // the entry's table (for fields and filters, their table's)
    int32_t Id_Parent = 0; // a linked table's main table, else 0
    int32_t Id_Field = 0;
    int32_t Id_Filter = 0;
    QString TableName;  // NAME of the entry's table
    QString UserName;   // USR_NAME of a table or field
    QString FieldName;  // NAME of a field
    QString FilterName; // NOMBRE of a filter
};

class TFAddData : public QDialog {
public:
    // Closes Dm's table datasets and loads the tree.
    explicit TFAddData(TDM &Dm, QWidget *Parent = nullptr);

    // A table, linked table, field or filter was added, or a table or field deleted.
    bool DataChanged() const { return FDataChanged; }
    // The entry's data; null for none.
    static TNodeData *NodeData(QTreeWidgetItem *Item);

    // --- Commands (the buttons) ------------------------------------------------------------
    void butAddTableClick();
    void butAddLinkTableClick();
    void ButDelTableClick();
    void ButAddCampClick();
    void ButDeleteCampClick();
    void ButAddFiltroClick();
    void ButEdFiltroClick();
    void ButDeleteFiltroClick();
    // Reads the catalogue into the tree and selects the first entry.
    void LoadTree();
    // The buttons enabled for the selected entry.
    void SyncButtons();

    // NAME of the selected entry's table; empty with no selection.
    QString TableSelected;
    // The names typed for the tables and linked tables added while the window is open.
    QStringList TL;

    // --- Controls, owned by the widget tree ---------------------------------------------------
    QTreeWidget *TVData = nullptr;
    QToolButton *butAddTable = nullptr;
    QToolButton *butAddLinkTable = nullptr;
    QToolButton *ButDelTable = nullptr;
    QToolButton *ButAddCamp = nullptr;
    QToolButton *ButDeleteCamp = nullptr;
    QToolButton *ButAddFiltro = nullptr;
    QToolButton *ButEdFiltro = nullptr;
    QToolButton *ButDeleteFiltro = nullptr;
    QPushButton *ButClose = nullptr;

private:
    QTreeWidgetItem *AddEntry(QTreeWidgetItem *Parent, const QString &Text, const TNodeData &Data, int Index = -1);
    // The entry of a table (top entries and their linked tables); null when none.
    QTreeWidgetItem *TableEntry(int32_t IdTable) const;
    // The table entry of the selection: itself, or the parent of a field or filter entry.
    QTreeWidgetItem *SelectedTableEntry() const;
    void AddTable(bool Linked);
    void Select(QTreeWidgetItem *Item);

    TDM &FDm;
    bool FDataChanged = false;
};

// The define-data command: the window modally over Parent; answers its DataChanged.
bool ShowDataDefinition(QWidget *Parent, TDM &Dm);

} // namespace kx
