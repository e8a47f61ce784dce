/*
 * Edits the label's data definition as a tree of tables, fields and filters read from DEF_TABLES,
 * DEF_FIELDS and DEF_FILTROS_CAB, with a column of buttons beside it to add and delete them. Each
 * entry is a TKXNodeItem whose TNodeData Level says what it is: 0 main table, 1 its field, 2
 * linked table (the first child of its main table), 3 the linked table's field, 4 a filter under a
 * main table. Every change goes to the database first through TDM's Sqlite calls. Only when that
 * call does not throw is the tree patched in place rather than reloaded. SyncButtons reads the
 * current entry's level after each selection change and enables the buttons that fit it.
 */
#include "windows/datadef/KXAddData.h"

#include "data/KXDataModule.h"
#include "data/KXDataset.h"
#include "data/KXSqlite.h"
#include "dialogs/KXModal.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"
#include "settings/KXMessages.h"
#include "windows/datadef/KXAddField.h"
#include "windows/datadef/KXDataIcons.h"
#include "windows/datadef/KXEdFiltro.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <initializer_list>

namespace kx {

namespace {

// A tree entry with what it stands for.
class TKXNodeItem : public QTreeWidgetItem {
public:
    explicit TKXNodeItem(const TNodeData &D) : Data(D) {}
    // Held by value in the item, so the pointer NodeData returns lives exactly as long as the tree
    // entry.
    TNodeData Data;
};

// Puts the exception's text on its own line under Message, for the error boxes of the add and
// delete handlers.
QString WithReason(const QString &Message, const std::exception &E)
{
    return Message + QLatin1Char('\n') + QString::fromUtf8(E.what());
}

} // namespace

// A null Item or one not made by AddEntry gives null through the dynamic_cast. Callers that take
// entries straight from the tree dereference the result unchecked, relying on every entry being a
// TKXNodeItem.
TNodeData *TFAddData::NodeData(QTreeWidgetItem *Item)
{
    auto *n = dynamic_cast<TKXNodeItem *>(Item);
    return n ? &n->Data : nullptr;
}

TFAddData::TFAddData(TDM &Dm, QWidget *Parent) : QDialog(Parent), FDm(Dm)
{
    const TKXMessages &m = Msgs();
    setObjectName(QStringLiteral("FAddData"));
    setWindowTitle(m.KXTfodefdat);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    // The starting layout: tree at x 8, 300 wide; buttons at x 314, ButtonWidth wide; margins of 6
    // and 8, so 8 + 300 + 6 + 146 + 6 = 466.
    constexpr int ButtonWidth = 146; // the column of buttons at its narrowest
    setFixedSize(466, 466);

    TVData = new QTreeWidget(this);
    TVData->setObjectName(QStringLiteral("TVData"));
    TVData->setGeometry(8, 8, 300, 450);
    TVData->setHeaderHidden(true);
    TVData->setIndentation(19);
    TVData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TVData->setIconSize(QSize(16, 16));
    TVData->setUniformRowHeights(true);

    // Each tool button is 48 high with its icon above the caption, and Deletes picks the delete
    // variant of the icon. Tops step by 49 within the table, field and filter groups, with wider
    // gaps between the groups.
    auto button = [this](const char *Name, const QString &Caption, int Top, int Icon, bool Deletes = false) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(Name));
        b->setText(Caption);
        b->setIcon(Deletes ? DeleteIcon(Icon) : DataIcon(Icon));
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setGeometry(314, Top, ButtonWidth, 48);
        return b;
    };
    butAddTable = button("butAddTable", m.KXTfoaddtable, 8, IconMainTable);
    butAddLinkTable = button("butAddLinkTable", m.KXTfoaddlinktable, 57, IconLinkedTable);
    ButDelTable = button("ButDelTable", m.KXTfodeletetable, 106, IconMainTable, true);
    ButAddCamp = button("ButAddCamp", m.KXTfoaddfieldButton, 168, 0);
    ButDeleteCamp = button("ButDeleteCamp", m.KXTfodeletefield, 217, 0, true);
    ButAddFiltro = button("ButAddFiltro", m.KXTfoaddfilter, 280, IconFilter);
    ButEdFiltro = button("ButEdFiltro", m.KXTfoeditfilter, 329, IconFilter);
    ButDeleteFiltro = button("ButDeleteFiltro", m.KXTfodelfilter, 378, IconFilter, true);
    ButClose = new QPushButton(m.KXTfoclose, this);
    ButClose->setObjectName(QStringLiteral("ButClose"));
    ButClose->setGeometry(314, 433, ButtonWidth, 25);
    // A language's captions may be longer than the English ones: the column of buttons, and
    // the window with it, widens to the longest, so none is cut.
    int side = ButtonWidth;
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{butAddTable, butAddLinkTable, ButDelTable,
                                                                      ButAddCamp, ButDeleteCamp, ButAddFiltro,
                                                                      ButEdFiltro, ButDeleteFiltro, ButClose})
        side = std::max(side, b->sizeHint().width());
    // Example: a longest caption 170 pixels wide makes side 170, so every direct-child button
    // becomes 170 wide and the window 466 + 24 = 490.
    if (side > ButtonWidth) {
        for (QAbstractButton *b : findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
            b->setGeometry(b->x(), b->y(), side, b->height());
        setFixedSize(width() + side - ButtonWidth, height());
    }

    ConnectCommand(butAddTable, &QToolButton::clicked, [this] { butAddTableClick(); });
    ConnectCommand(butAddLinkTable, &QToolButton::clicked, [this] { butAddLinkTableClick(); });
    ConnectCommand(ButDelTable, &QToolButton::clicked, [this] { ButDelTableClick(); });
    ConnectCommand(ButAddCamp, &QToolButton::clicked, [this] { ButAddCampClick(); });
    ConnectCommand(ButDeleteCamp, &QToolButton::clicked, [this] { ButDeleteCampClick(); });
    ConnectCommand(ButAddFiltro, &QToolButton::clicked, [this] { ButAddFiltroClick(); });
    ConnectCommand(ButEdFiltro, &QToolButton::clicked, [this] { ButEdFiltroClick(); });
    ConnectCommand(ButDeleteFiltro, &QToolButton::clicked, [this] { ButDeleteFiltroClick(); });
    // Close only accepts: each change is already written by its own handler, so there is nothing
    // left to commit.
    connect(ButClose, &QPushButton::clicked, this, &QDialog::accept);
    // Mouse or keyboard moves of the current entry keep the buttons and TableSelected in step.
    connect(TVData, &QTreeWidget::currentItemChanged, this, [this] { SyncButtons(); });

    // The label's tables stay closed while their definitions change.
    FDm.ActivaParaDatos(false);
    RunCommand([this] { LoadTree(); });
    SyncButtons();
}

// ---------------------------------------------------------------------------------------
// The tree

QTreeWidgetItem *TFAddData::AddEntry(QTreeWidgetItem *Parent, const QString &Text, const TNodeData &Data, int Index)
{
    // The icon comes from FType, which for a field is its TYPE column. An Index below zero
    // appends; otherwise the entry goes in at Index, which is how a linked table lands first and
    // fields go before filters.
    auto *item = new TKXNodeItem(Data);
    item->setText(0, Text);
    item->setIcon(0, DataIcon(Data.FType));
    if (!Parent)
        TVData->insertTopLevelItem(Index < 0 ? TVData->topLevelItemCount() : Index, item);
    else
        Parent->insertChild(Index < 0 ? Parent->childCount() : Index, item);
    return item;
}

// Finds a table's entry by key. It checks each main table at top level, and for a linked table it
// looks only at the first child of each. Null when neither matches.
QTreeWidgetItem *TFAddData::TableEntry(int32_t IdTable) const
{
    for (int i = 0; i < TVData->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = TVData->topLevelItem(i);
        if (NodeData(top)->Id_Table == IdTable)
            return top;
        if (top->childCount() > 0) {
            TNodeData *first = NodeData(top->child(0));
            if (first->Level == 2 && first->Id_Table == IdTable)
                return top->child(0);
        }
    }
    return nullptr;
}

// Maps the current entry to the table it belongs to: a table stands for itself, and a field or
// filter for its parent, which for a level-3 field is the linked table. Null when nothing is
// current.
QTreeWidgetItem *TFAddData::SelectedTableEntry() const
{
    QTreeWidgetItem *item = TVData->currentItem();
    const TNodeData *d = item ? NodeData(item) : nullptr;
    if (!d)
        return nullptr;
    return d->Level == 0 || d->Level == 2 ? item : item->parent();
}

void TFAddData::LoadTree()
{
    // TableSelected is cleared so no name from before survives the rebuild; painting stays off
    // while the tree is refilled.
    TableSelected.clear();
    TVData->setUpdatesEnabled(false);
    TVData->clear();
    // The guard turns painting back on and resyncs the buttons on every way out of LoadTree, a
    // thrown exception included.
    struct TEnable {
        TFAddData *F;
        ~TEnable()
        {
            F->TVData->setUpdatesEnabled(true);
            F->SyncButtons();
        }
    } enable{this};
    sqlite3 *db = FDm.Handle();
    {
        // ID_PARENT 0 marks a main table; these rows come first so that later rows can find their
        // owners.
        TKXStatement q(db, QStringLiteral("SELECT ID_TABLE, NAME, USR_NAME FROM DEF_TABLES WHERE ID_PARENT = 0"
                                          " ORDER BY ID_TABLE"));
        while (q.Step()) {
            TNodeData d;
            d.Level = 0;
            d.FType = IconMainTable;
            d.Id_Table = q.Int(0);
            d.TableName = q.Text(1);
            d.UserName = q.Text(2);
            AddEntry(nullptr, d.UserName, d);
        }
    }
    // Top entries by key, for the rows that follow.
    std::map<int32_t, QTreeWidgetItem *> mains;
    for (int i = 0; i < TVData->topLevelItemCount(); ++i)
        mains[NodeData(TVData->topLevelItem(i))->Id_Table] = TVData->topLevelItem(i);
    // tables starts as a copy of mains and gains the linked tables, so fields find either kind of
    // owner. Filters look only in mains and therefore hang only under main tables.
    std::map<int32_t, QTreeWidgetItem *> tables = mains;
    {
        TKXStatement q(db, QStringLiteral("SELECT ID_TABLE, ID_PARENT, NAME, USR_NAME FROM DEF_TABLES"
                                          " WHERE ID_PARENT > 0 ORDER BY ID_TABLE"));
        while (q.Step()) {
            const auto main = mains.find(q.Int(1));
            // One linked table per main table: a second one in a damaged catalogue is not shown.
            if (main == mains.end() ||
                (main->second->childCount() > 0 && NodeData(main->second->child(0))->Level == 2))
                continue;
            TNodeData d;
            d.Level = 2;
            d.FType = IconLinkedTable;
            d.Id_Table = q.Int(0);
            d.Id_Parent = q.Int(1);
            d.TableName = q.Text(2);
            d.UserName = q.Text(3);
            // Inserted at index 0 so the linked table stays ahead of the fields and filters added
            // after it.
            tables[d.Id_Table] = AddEntry(main->second, d.UserName, d, 0);
        }
    }
    {
        TKXStatement q(db, QStringLiteral("SELECT DEF_FIELDS.ID_TABLE, DEF_FIELDS.ID_FIELD, DEF_FIELDS.NAME,"
                                          " DEF_FIELDS.USR_NAME, DEF_FIELDS.TYPE, DEF_TABLES.NAME FROM DEF_FIELDS"
                                          " INNER JOIN DEF_TABLES ON DEF_TABLES.ID_TABLE = DEF_FIELDS.ID_TABLE"
                                          " ORDER BY DEF_FIELDS.ID_TABLE, DEF_FIELDS.ID_FIELD"));
        while (q.Step()) {
            const auto table = tables.find(q.Int(0));
            // Fields whose owner was skipped above, such as those of a second linked table, are
            // dropped too.
            if (table == tables.end())
                continue;
            TNodeData d;
            // A field's level follows its owner's: 1 under a main table, 3 under a linked one.
            d.Level = NodeData(table->second)->Level == 0 ? 1 : 3;
            d.FType = q.Int(4);
            d.Id_Table = q.Int(0);
            d.Id_Field = q.Int(1);
            d.FieldName = q.Text(2);
            d.UserName = q.Text(3);
            d.TableName = q.Text(5);
            AddEntry(table->second, d.UserName, d);
        }
    }
    {
        TKXStatement q(db, QStringLiteral("SELECT DEF_FILTROS_CAB.ID_FILTRO, DEF_FILTROS_CAB.ID_TABLE,"
                                          " DEF_FILTROS_CAB.NOMBRE, DEF_TABLES.NAME FROM DEF_FILTROS_CAB"
                                          " INNER JOIN DEF_TABLES ON DEF_TABLES.ID_TABLE = DEF_FILTROS_CAB.ID_TABLE"
                                          " ORDER BY DEF_FILTROS_CAB.ID_TABLE, DEF_FILTROS_CAB.ID_FILTRO"));
        while (q.Step()) {
            const auto main = mains.find(q.Int(1));
            // A filter whose table is not a main table in the tree is not shown.
            if (main == mains.end())
                continue;
            TNodeData d;
            d.Level = 4;
            d.FType = IconFilter;
            d.Id_Table = q.Int(1);
            d.Id_Filter = q.Int(0);
            d.FilterName = q.Text(2);
            d.TableName = q.Text(3);
            AddEntry(main->second, d.FilterName, d);
        }
    }
    // With an empty catalogue nothing is current, and the guard's SyncButtons leaves only Add
    // table and Close enabled.
    if (TVData->topLevelItemCount() > 0) {
        TVData->expandAll();
        Select(TVData->topLevelItem(0));
    }
}

void TFAddData::Select(QTreeWidgetItem *Item)
{
    TVData->setCurrentItem(Item);
    SyncButtons();
}

// Add table is never disabled here. Add field needs only that some table exists, since
// ButAddCampClick maps the current entry to its table. Add linked table needs a main table that
// does not yet have one; hasLinked relies on a linked table always being the first child.
void TFAddData::SyncButtons()
{
    QTreeWidgetItem *item = TVData->currentItem();
    const TNodeData *d = item ? NodeData(item) : nullptr;
    TableSelected = d ? d->TableName : QString();
    const int level = d ? d->Level : -1;
    const bool hasLinked = level == 0 && item->childCount() > 0 && NodeData(item->child(0))->Level == 2;
    butAddLinkTable->setEnabled(level == 0 && !hasLinked);
    ButDelTable->setEnabled(level == 0 || level == 2);
    ButAddCamp->setEnabled(TVData->topLevelItemCount() > 0);
    ButDeleteCamp->setEnabled(level == 1 || level == 3);
    ButAddFiltro->setEnabled(level == 0);
    ButEdFiltro->setEnabled(level == 4);
    ButDeleteFiltro->setEnabled(level == 4);
}

// ---------------------------------------------------------------------------------------
// Tables

void TFAddData::AddTable(bool Linked)
{
    const TKXMessages &m = Msgs();
    QTreeWidgetItem *main = nullptr;
    int32_t masterId = 0;
    // A linked table needs a current main table, whose key becomes its parent; a main table keeps
    // masterId 0.
    if (Linked) {
        main = TVData->currentItem();
        const TNodeData *d = main ? NodeData(main) : nullptr;
        if (!d || d->Level != 0)
            return;
        masterId = d->Id_Table;
    }
    QString typed = m.KXTfonewtable;
    // AskName gets 2 for a linked table and 1 for a main one; typed starts as the default name and
    // comes back as the answer.
    if (!designer::AskName(Linked ? 2 : 1, typed, this))
        return;
    // Names in TL are compared case-insensitively with the text as typed, before trimming. A clash
    // shows two errors and creates nothing.
    for (const QString &t : TL)
        if (t.compare(typed, Qt::CaseInsensitive) == 0) {
            Prompts().ShowError(typed + m.KXTfotableexists);
            Prompts().ShowError(m.KXEaddtable);
            return;
        }
    int32_t id = 0;
    try {
        id = FDm.CreateTableSqlite(typed, masterId);
    } catch (const std::exception &e) {
        Prompts().ShowError(WithReason(m.KXEaddtable, e));
        return;
    }
    // The new name joins TL, so a second table of that name in this session is refused as well.
    TL << typed;
    TNodeData d;
    d.Level = Linked ? 2 : 0;
    d.FType = Linked ? IconLinkedTable : IconMainTable;
    d.Id_Table = id;
    d.Id_Parent = masterId;
    // The tree shows the name trimmed and upper-cased, for example " stock " becomes "STOCK"; the
    // stored table name is derived from that by LimpiaNombre.
    d.UserName = typed.trimmed().toUpper();
    d.TableName = LimpiaNombre(d.UserName);
    QTreeWidgetItem *entry = AddEntry(main, d.UserName, d, Linked ? 0 : -1);
    if (main)
        main->setExpanded(true);
    Select(entry);
    FDataChanged = true;
}

void TFAddData::butAddTableClick()
{
    AddTable(false);
}

void TFAddData::butAddLinkTableClick()
{
    AddTable(true);
}

void TFAddData::ButDelTableClick()
{
    const TKXMessages &m = Msgs();
    QTreeWidgetItem *item = TVData->currentItem();
    const TNodeData *d = item ? NodeData(item) : nullptr;
    if (!d || (d->Level != 0 && d->Level != 2))
        return;
    const QString name = d->TableName;
    if (ShowMsg(m.KXMaskdeletetable + QLatin1Char(' ') + name + QLatin1Char(' ') + m.KXTfoaskdeletefield,
                TKXMsgIcon::Question, mbYesNo) != idYes)
        return;
    try {
        FDm.DeleteTableSqlite(d->Id_Table);
    } catch (const std::exception &e) {
        Prompts().ShowError(WithReason(m.KXEdeletetable + QLatin1Char(' ') + name, e));
        return;
    }
    QTreeWidgetItem *parent = item->parent();
    // Deleting a main table this way also removes its linked table, fields and filters from the
    // tree.
    delete item; // with everything under it
    FDataChanged = true;
    // Selection falls back to the main table when a linked one goes, otherwise to the first
    // remaining main table.
    if (parent)
        Select(parent);
    else if (TVData->topLevelItemCount() > 0)
        Select(TVData->topLevelItem(0));
    else
        SyncButtons();
}

// ---------------------------------------------------------------------------------------
// Fields

void TFAddData::ButAddCampClick()
{
    const TKXMessages &m = Msgs();
    // A filter entry stands for its table.
    QTreeWidgetItem *table = SelectedTableEntry();
    if (!table || TableSelected.isEmpty()) {
        Prompts().ShowError(m.KXMselectable);
        return;
    }
    const TNodeData *t = NodeData(table);
    const bool linked = t->Level == 2;
    TFAddField dialog(this);
    dialog.Iniciar(linked ? 2 : 1);
    if (designer::RunModal(dialog) != QDialog::Accepted)
        return;
    const QString typed = dialog.FieldName();
    // The duplicate check compares the shown text of the table's own field entries,
    // case-insensitively and before trimming; filters and the linked table are ignored.
    for (int i = 0; i < table->childCount(); ++i) {
        const TNodeData *c = NodeData(table->child(i));
        if ((c->Level == 1 || c->Level == 3) && table->child(i)->text(0).compare(typed, Qt::CaseInsensitive) == 0) {
            Prompts().ShowError(m.KXEfieldexists);
            return;
        }
    }
    const int kind = dialog.FieldKind();
    int32_t id = 0;
    try {
        id = FDm.AddFieldSqlite(t->Id_Table, typed, kind, dialog.FieldSyze());
    } catch (const std::exception &e) {
        Prompts().ShowError(WithReason(m.KXEaddfield, e));
        return;
    }
    TNodeData d;
    d.Level = linked ? 3 : 1;
    d.FType = kind;
    d.Id_Table = t->Id_Table;
    d.Id_Field = id;
    d.TableName = t->TableName;
    d.UserName = typed.trimmed().toUpper();
    d.FieldName = LimpiaNombre(d.UserName);
    // Fields go after the linked table and the other fields, before the filters.
    int at = table->childCount();
    // Example: children linked table, F1, F2, filter A give at = 3, so the new field goes between
    // F2 and filter A.
    while (at > 0 && NodeData(table->child(at - 1))->Level == 4)
        --at;
    AddEntry(table, d.UserName, d, at);
    table->setExpanded(true);
    // The table, not the new field, becomes current, so Add field can be pressed again for the
    // same table.
    Select(table);
    FDataChanged = true;
}

void TFAddData::ButDeleteCampClick()
{
    const TKXMessages &m = Msgs();
    QTreeWidgetItem *item = TVData->currentItem();
    const TNodeData *d = item ? NodeData(item) : nullptr;
    // Only field entries, level 1 or 3, can be deleted here; anything else gets an error instead.
    if (!d || (d->Level != 1 && d->Level != 3)) {
        Prompts().ShowError(m.KXTfoselectable);
        return;
    }
    const QString text = item->text(0);
    QString question = m.KXMaskdeletefield + QLatin1Char(' ') + text;
    // Conditions on the field go with it; the person is told which filters lose one.
    const QStringList filters = FDm.FiltersUsingField(d->Id_Field);
    if (!filters.isEmpty())
        question += QLatin1Char('\n') + m.KXMaskdeletefieldfilters + QLatin1Char(' ') +
                    filters.join(QStringLiteral(", "));
    if (ShowMsg(question, TKXMsgIcon::Question, mbYesNo) != idYes)
        return;
    try {
        FDm.DeleteFieldSqlite(d->Id_Field);
    } catch (const std::exception &e) {
        Prompts().ShowError(WithReason(m.KXEdeletefield + text, e));
        return;
    }
    QTreeWidgetItem *parent = item->parent();
    delete item;
    FDataChanged = true;
    // A field always has a parent table, so parent is not null. Selection moves to its first
    // remaining child or, when none is left, to the table itself.
    Select(parent->childCount() > 0 ? parent->child(0) : parent);
}

// ---------------------------------------------------------------------------------------
// Filters

void TFAddData::ButAddFiltroClick()
{
    const TKXMessages &m = Msgs();
    QTreeWidgetItem *table = TVData->currentItem();
    const TNodeData *t = table ? NodeData(table) : nullptr;
    // Filters belong only to main tables; for any other entry the click does nothing.
    if (!t || t->Level != 0)
        return;
    QString typed = m.KXTfonewfilter;
    if (!designer::AskName(3, typed, this))
        return;
    // An empty name skips the duplicate check and is passed on to AddFilterSqlite as it is.
    if (!typed.isEmpty())
        for (int i = 0; i < table->childCount(); ++i) {
            const TNodeData *c = NodeData(table->child(i));
            if (c->Level == 4 && SameName(c->FilterName, typed)) {
                Prompts().ShowError(m.KXEfilterexists);
                Prompts().ShowError(m.KXEaddfilter);
                return;
            }
        }
    int32_t id = 0;
    try {
        id = FDm.AddFilterSqlite(t->Id_Table, typed);
    } catch (const std::exception &e) {
        Prompts().ShowError(WithReason(m.KXEaddfilter, e));
        return;
    }
    TNodeData d;
    d.Level = 4;
    d.FType = IconFilter;
    d.Id_Table = t->Id_Table;
    d.Id_Filter = id;
    d.TableName = t->TableName;
    d.FilterName = typed;
    // Appended last, after the fields, matching the order LoadTree builds.
    AddEntry(table, typed, d);
    table->setExpanded(true);
    Select(table);
    FDataChanged = true;
}

void TFAddData::ButEdFiltroClick()
{
    QTreeWidgetItem *item = TVData->currentItem();
    const TNodeData *d = item ? NodeData(item) : nullptr;
    // Only a filter entry can be edited; the tree entry itself is left as it is afterwards.
    if (!d || d->Level != 4)
        return;
    EditFilter(this, FDm, d->Id_Table, d->Id_Filter, d->FilterName);
}

void TFAddData::ButDeleteFiltroClick()
{
    const TKXMessages &m = Msgs();
    QTreeWidgetItem *item = TVData->currentItem();
    const TNodeData *d = item ? NodeData(item) : nullptr;
    if (!d || d->Level != 4)
        return;
    const QString name = d->FilterName;
    if (ShowMsg(m.KXMaskdeletefilter + QLatin1Char(' ') + name, TKXMsgIcon::Question, mbYesNo) != idYes)
        return;
    try {
        FDm.DeleteFilterSqlite(d->Id_Filter);
    } catch (const std::exception &e) {
        Prompts().ShowError(WithReason(m.KXEdeletefilter + QLatin1Char(' ') + name, e));
        return;
    }
    QTreeWidgetItem *parent = item->parent();
    delete item;
    // A filter always hangs under a main table, so Select gets a real entry and the table becomes
    // current.
    Select(parent);
}

// Runs the dialog modally and, once it closes, returns DataChanged so the caller knows whether any
// definition was altered.
bool ShowDataDefinition(QWidget *Parent, TDM &Dm)
{
    TFAddData form(Dm, Parent);
    designer::RunModal(form);
    return form.DataChanged();
}

} // namespace kx
