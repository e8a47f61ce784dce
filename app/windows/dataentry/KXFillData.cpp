/*
 * Shows the records of one user-defined table, and of its linked table when it has one, on two
 * tabs; each tab has a canvas of editors laid out per field kind above a read-only grid. Each
 * TPage ties a TKXTableModel to its grid and to a QDataWidgetMapper, whose TKXFillDelegate writes
 * back only the editors whose shown value changed. SetCurrent binds a row, enables the editors,
 * makes the linked page follow the main key and reports read errors. Moves, sorts, table and
 * filter changes and closing post pending edits first (linked page before main) and stay put when
 * posting fails. FHayCambio records writes and moves, so DataFillExecute can reload the document's
 * data afterwards.
 */
#include "windows/dataentry/KXFillData.h"

#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "data/KXSqlite.h"
#include "data/KXTableModel.h"
#include "dialogs/KXModal.h"
#include "document/KXBaseLab.h"
#include "platform/KXPicture.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

namespace kx {

namespace {

// Layout of the field blocks, in pixels.
constexpr int StartX = 8, StartY = 8, ColumnPitch = 336, ColumnEnd = 340;
// When a block does not fit below ColumnEnd, LayFields starts a new column: a note at y 8 ends at
// 116 and stays, but a note at y 240 would end at 348 > 340, so it moves to x 344, y 8.
constexpr int NeedEdit = 43, NeedMemo = 108, NeedImage = 139;
constexpr int DefaultEditWidth = 121;

// A date box's "empty": the earliest date it accepts, shown as a blank.
const QDate EmptyDate(100, 1, 1);

// What an editor shows, as far as a person can change it.
QVariant Shown(QWidget *Editor)
{
    // A picture box matches no branch and gives an invalid QVariant both when it is shown and when
    // it is saved, so setModelData always skips it.
    if (auto *e = dynamic_cast<QLineEdit *>(Editor))
        return e->text();
    if (auto *m = dynamic_cast<QPlainTextEdit *>(Editor))
        return m->toPlainText();
    if (auto *d = dynamic_cast<TKXDateTimeBox *>(Editor))
        return d->IsEmpty() ? QVariant() : QVariant(QDateTime(d->Date->date(), d->Time->time(), Qt::UTC));
    if (auto *c = dynamic_cast<QCheckBox *>(Editor))
        return c->isChecked();
    return {};
}

// This dynamic property on each editor holds what setEditorData last showed, and setModelData
// compares the editor against it.
const char *const ShownProperty = "kxShown";

// The mapper's go-between for the editors of each field kind. An editor hands its value back
// only when it shows something else than it was given: showing a record writes nothing, so
// what an editor cannot show as stored (a NULL yes/no, a text longer than its field, a note
// with CR LF, a time's milliseconds) stays as it is.
class TKXFillDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        SetEditorValue(Editor, Index);
        // The snapshot is taken after the value is set, so it is what the editor really shows (a
        // line edit's maximum length can cut the text), not the stored value.
        Editor->setProperty(ShownProperty, Shown(Editor));
    }

    static void SetEditorValue(QWidget *Editor, const QModelIndex &Index)
    {
        const QVariant v = Index.data(Qt::EditRole);
        if (auto *e = dynamic_cast<QLineEdit *>(Editor)) {
            // The text is compared first, so an editor that already shows the value is left as it
            // is.
            if (e->text() != v.toString())
                e->setText(v.toString());
            // Long texts are shown from their start, not from where the cursor was left.
            e->setCursorPosition(0);
        } else if (auto *m = dynamic_cast<QPlainTextEdit *>(Editor)) {
            if (m->toPlainText() != v.toString())
                m->setPlainText(v.toString());
        } else if (auto *d = dynamic_cast<TKXDateTimeBox *>(Editor)) {
            // An invalid or NULL value empties the box through SetValue.
            d->SetValue(v.toDateTime());
        } else if (auto *c = dynamic_cast<QCheckBox *>(Editor)) {
            // A NULL shows as unchecked, and it is written only when the person toggles the box.
            c->setChecked(v.toBool());
        } else if (auto *p = dynamic_cast<TKXPictureBox *>(Editor)) {
            // Empty bytes leave the box blank.
            p->SetBytes(v.toByteArray());
        }
    }

    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override
    {
        // An editor that still equals its snapshot writes nothing, so showing a record never
        // reaches the model.
        if (Shown(Editor) == Editor->property(ShownProperty))
            return; // untouched
        // A yes/no is written as 1 or 0, and an emptied date as an invalid QVariant.
        if (auto *e = dynamic_cast<QLineEdit *>(Editor))
            Model->setData(Index, e->text());
        else if (auto *m = dynamic_cast<QPlainTextEdit *>(Editor))
            Model->setData(Index, m->toPlainText());
        else if (auto *d = dynamic_cast<TKXDateTimeBox *>(Editor))
            Model->setData(Index, d->IsEmpty() ? QVariant() : QVariant(d->Value()));
        else if (auto *c = dynamic_cast<QCheckBox *>(Editor))
            Model->setData(Index, c->isChecked() ? 1 : 0);
        // Pictures are written when chosen.
    }
};

QFont EditorFont()
{
    QFont f;
    f.setPointSize(10);
    return f;
}

QFont BoldFont()
{
    QFont f = EditorFont();
    f.setBold(true);
    return f;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Editors

TKXDateTimeBox::TKXDateTimeBox(QWidget *Parent) : QWidget(Parent)
{
    Date = new QDateEdit(this);
    Date->setObjectName(QStringLiteral("Date"));
    Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The earliest date doubles as "empty": with the special value text it shows as a blank, and
    // IsEmpty tests for exactly this date.
    Date->setMinimumDate(EmptyDate);
    Date->setSpecialValueText(QStringLiteral(" "));
    Date->setGeometry(0, 0, 100, 23);
    Time = new QTimeEdit(this);
    Time->setObjectName(QStringLiteral("Time"));
    Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    Time->setGeometry(104, 0, 80, 23);
    ButClear = new QToolButton(this);
    ButClear->setObjectName(QStringLiteral("ButClear"));
    ButClear->setText(QStringLiteral("\u2715"));
    ButClear->setToolTip(QStringLiteral("Empty"));
    ButClear->setGeometry(188, 0, 23, 23);
    // The width of 211 is the clear button's right edge, 188 + 23.
    resize(211, 23);
    connect(ButClear, &QToolButton::clicked, this, [this] { Clear(); });
    // Only date changes retoggle the time and the clear button, because the time alone never makes
    // the box empty.
    connect(Date, &QDateEdit::dateChanged, this, [this] { Sync(); });
    // A new box starts empty.
    Clear();
}

void TKXDateTimeBox::Sync()
{
    // A disabled box disables its parts by itself.
    Time->setEnabled(!IsEmpty());
    ButClear->setEnabled(!IsEmpty());
}

void TKXDateTimeBox::SetValue(const QDateTime &Value)
{
    // FShown keeps the full value it was given, milliseconds included, for Value to hand back; it
    // is set before the invalid branch, so an emptied box forgets the earlier value.
    FShown = Value;
    if (!Value.isValid()) {
        Clear();
        return;
    }
    Date->setDate(Value.date());
    Time->setTime(Value.time());
    Sync();
}

void TKXDateTimeBox::Clear()
{
    Date->setDate(EmptyDate);
    Time->setTime(QTime(0, 0));
    Sync();
}

bool TKXDateTimeBox::IsEmpty() const
{
    return Date->date() == EmptyDate;
}

QDateTime TKXDateTimeBox::Value() const
{
    if (IsEmpty())
        return {};
    // Given a stored 10:15:30.250, the box shows 10:15:30; while the date and the whole seconds
    // still match, Value returns the stored value with its 250 ms, and after the person sets
    // 10:16:00 it returns the shown whole-second value.
    const QDateTime shown(Date->date(), Time->time(), Qt::UTC);
    // The box shows whole seconds: an untouched box gives back the milliseconds it got.
    if (FShown.isValid() && FShown.date() == shown.date() && FShown.time().hour() == shown.time().hour() &&
        FShown.time().minute() == shown.time().minute() && FShown.time().second() == shown.time().second())
        return FShown;
    return shown;
}

TKXPictureBox::TKXPictureBox(QWidget *Parent) : QLabel(Parent)
{
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TKXPictureBox::SetBytes(const QByteArray &Bytes)
{
    // The box is cleared first, so bytes that fail to load leave a blank box instead of the
    // previous record's picture.
    FHasPicture = false;
    clear();
    if (Bytes.isEmpty())
        return;
    TKXGraphic g;
    if (!g.Load(FindGraphicClass(Bytes), Bytes))
        return;
    // The picture is rendered at the label's size at the moment it is set.
    setPixmap(QPixmap::fromImage(g.Render(size(), 0, false)));
    FHasPicture = true;
}

void TKXPictureBox::mousePressEvent(QMouseEvent *Event)
{
    QLabel::mousePressEvent(Event);
    // LayFields sets OnClick to open the picture chooser for this field, run through RunCommand.
    if (OnClick)
        RunCommand(OnClick);
}

// ---------------------------------------------------------------------------------------
// Pages

struct TFFillData::TPage {
    bool Detail = false;
    QScrollArea *Scroll = nullptr;
    QWidget *Canvas = nullptr;
    QTableView *Grid = nullptr;
    std::unique_ptr<TKXTableModel> Model;
    QDataWidgetMapper *Mapper = nullptr;
    // Indexed by model column, with a null entry for fields of an unknown kind, so that Editor(),
    // the mapper's columns and the model's fields line up.
    std::vector<QWidget *> Editors; // per field; the mapped widget
    std::vector<QWidget *> Blocks;  // everything laid out for the fields
    QWidget *First = nullptr;       // the first editor (not a picture)
    // -1 while no record is bound; SetCurrent keeps it in step with the grid's current row.
    int Row = -1;                   // the current record
};

TFFillData::TPage &TFFillData::Page(bool Detail) const
{
    return Detail ? *FDetail : *FMaster;
}

bool TFFillData::ShowingDetail() const
{
    // Tab 1 is the linked page; it is hidden when the table has no linked table.
    return PageControl->currentIndex() == 1;
}

TKXTableModel *TFFillData::Model(bool Detail) const
{
    return Page(Detail).Model.get();
}

int TFFillData::CurrentRow(bool Detail) const
{
    return Page(Detail).Row;
}

QWidget *TFFillData::Editor(bool Detail, const QString &Name) const
{
    // Names are matched case-insensitively against the model's fields; the answer is null before a
    // table opens and for an unknown name.
    const TPage &p = Page(Detail);
    if (!p.Model)
        return nullptr;
    const auto &fields = p.Model->Fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return p.Editors[i];
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Lifecycle

TFFillData::TFFillData(TDM &Dm, TKXCustomLab *Lab, QWidget *Parent)
    : QDialog(Parent), FDm(Dm), FLab(Lab), FMaster(std::make_unique<TPage>()), FDetail(std::make_unique<TPage>())
{
    // ReadingData stays true through construction, so opening the first table does not count as a
    // change.
    ReadingData = true;
    FDetail->Detail = true;
    Build();

    TTableIDList tables;
    FDm.GetTableNames(tables);
    for (const auto &[text, id] : tables) {
        CBoxTables->addItem(text);
        // Each item carries its ids and names as a list, which OpenTable reads back by positions 0
        // to 4.
        CBoxTables->setItemData(CBoxTables->count() - 1, QVariantList{id.ID, id.ID_Detail, id.Name, id.NameDetail, id.UserDetail});
    }
    if (tables.empty()) {
        Prompts().ShowError(Msgs().KXEnotables);
    } else {
        int chosen = 0;
        // When the document is linked to data, the table whose caption equals its active dataset's
        // caption (case-insensitive) is chosen; otherwise the first table is.
        if (FLab && FLab->LinkData()) {
            const QString caption = FLab->GetActiveDatasetCaption();
            for (int i = 0; i < CBoxTables->count(); ++i)
                if (CBoxTables->itemText(i).compare(caption, Qt::CaseInsensitive) == 0) {
                    chosen = i;
                    break;
                }
        }
        CBoxTables->setCurrentIndex(chosen);
        OpenTable(chosen);
    }
    // The signals are connected only after the first table is open, so setting the index above
    // does not run TableChanged.
    connect(CBoxTables, &QComboBox::currentIndexChanged, this, [this](int I) { TableChanged(I); });
    connect(CBoxFilters, &QComboBox::currentIndexChanged, this, [this](int I) { FilterChanged(I); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int I) { TabChanged(I); });
    // Anything the opening marked is discarded.
    FHayCambio = false;
    ReadingData = false;
}

TFFillData::~TFFillData()
{
    // Set so that tearing the pages down marks no change.
    ReadingData = true;
    // The mappers and grids go before the models they show.
    for (TPage *p : {FMaster.get(), FDetail.get()}) {
        p->Mapper->clearMapping();
        p->Grid->setModel(nullptr);
        p->Model.reset();
    }
    FDm.ActivaParaDatos(true);
}

void TFFillData::Build()
{
    const TKXMessages &m = Msgs();
    setObjectName(QStringLiteral("FFillData"));
    setWindowTitle(m.KXTfofilldat);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    setFixedSize(716, 564);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(4, 4, 710, 512);
    TabMaster = new QWidget;
    TabMaster->setObjectName(QStringLiteral("TabMaster"));
    TabDetail = new QWidget;
    TabDetail->setObjectName(QStringLiteral("TabDetail"));
    PageControl->addTab(TabMaster, QString());
    PageControl->addTab(TabDetail, QString());
    // The linked tab stays hidden until a table with a linked table opens.
    PageControl->setTabVisible(1, false);

    // Builds the same controls for both pages; only the object names differ.
    auto makePage = [this](TPage &P, QWidget *Tab, const char *Scroll, const char *Grid) {
        P.Scroll = new QScrollArea(Tab);
        P.Scroll->setObjectName(QLatin1String(Scroll));
        P.Scroll->setGeometry(0, 0, 700, 361);
        P.Scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        P.Scroll->setFrameShape(QFrame::NoFrame);
        P.Canvas = new QWidget;
        P.Canvas->resize(700, 361);
        P.Scroll->setWidget(P.Canvas);
        P.Grid = new QTableView(Tab);
        P.Grid->setObjectName(QLatin1String(Grid));
        P.Grid->setGeometry(0, 364, 700, 120);
        P.Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        P.Grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // The grids never edit; editing happens in the canvas editors through the mapper.
        P.Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QFont f(QStringLiteral("Verdana"));
        f.setPixelSize(11);
        P.Grid->setFont(f);
        QFont title(QStringLiteral("Verdana"), 7);
        title.setBold(true);
        P.Grid->horizontalHeader()->setFont(title);
        P.Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        P.Grid->horizontalHeader()->setSectionsClickable(true);
        P.Grid->verticalHeader()->setDefaultSectionSize(18);
        P.Grid->verticalHeader()->setMinimumWidth(14);
        // A selected row: grey with white text.
        QPalette pal = P.Grid->palette();
        pal.setColor(QPalette::Highlight, QColor(128, 128, 128));
        pal.setColor(QPalette::HighlightedText, Qt::white);
        P.Grid->setPalette(pal);
        // Grid key presses pass through eventFilter, so Insert also works from the grid.
        P.Grid->installEventFilter(this);
        P.Mapper = new QDataWidgetMapper(this);
        // With ManualSubmit, edits reach the model only through submit in Post and ChoosePicture,
        // never on focus loss.
        P.Mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
        P.Mapper->setItemDelegate(new TKXFillDelegate(P.Mapper));
        // The pointer stays valid because FMaster and FDetail own their pages for the window's
        // whole life.
        TPage *page = &P;
        connect(P.Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, page](int Section) { RunCommand([&] { Sort(*page, Section); }); });
    };
    makePage(*FMaster, TabMaster, "ScrollBox", "DBGridData");
    makePage(*FDetail, TabDetail, "ScrollBoxD", "DBGridDataD");
    ScrollBox = FMaster->Scroll;
    ScrollBoxD = FDetail->Scroll;
    DBGridData = FMaster->Grid;
    DBGridDataD = FDetail->Grid;

    DBNavData = new QWidget(this);
    DBNavData->setObjectName(QStringLiteral("DBNavData"));
    DBNavData->setGeometry(8, 526, 256, 32);
    const struct {
        const char *Name;
        const char *Glyph;
        QString Hint;
    } nav[] = {
        {"NavFirst", "|\u25C0", m.KXNFirstRecord},   {"NavPrior", "\u25C0", m.KXNPrevRecord},
        {"NavNext", "\u25B6", m.KXNNextRecord},     {"NavLast", "\u25B6|", m.KXNLastRecord},
        {"NavInsert", "+", m.KXNInsertRecord},      {"NavDelete", "\u2212", m.KXNDeleteRecord},
        {"NavEdit", "\u270E", m.KXNEditRecord},     {"NavPost", "\u2713", m.KXNPostRecord},
        {"NavCancel", "\u2715", m.KXNCancelRecord}, {"NavRefresh", "\u21BB", m.KXNRefreshRecord},
    };
    int x = 0;
    for (size_t i = 0; i < std::size(nav); ++i) {
        auto *b = new QToolButton(DBNavData);
        b->setObjectName(QLatin1String(nav[i].Name));
        b->setText(QString::fromUtf8(nav[i].Glyph));
        b->setToolTip(nav[i].Hint);
        b->setGeometry(x, 2, 25, 28);
        x += 25 + (i == std::size(nav) - 1 ? 0 : 1);
        // The array index doubles as the TNavButton value, so the order of the array must follow
        // the enum.
        const auto which = TNavButton(i);
        ConnectCommand(b, &QToolButton::clicked, [this, which] { NavClick(which); });
        FNav.push_back(b);
    }

    LabActiveTable = new QLabel(m.KXTfoactivetable, this);
    LabActiveTable->setObjectName(QStringLiteral("LabActiveTable"));
    LabActiveTable->setGeometry(270, 518, 170, 16);
    CBoxTables = new QComboBox(this);
    CBoxTables->setObjectName(QStringLiteral("CBoxTables"));
    CBoxTables->setGeometry(270, 534, 170, 24);
    LabActiveFilter = new QLabel(m.KXTfoactivefilter, this);
    LabActiveFilter->setObjectName(QStringLiteral("LabActiveFilter"));
    LabActiveFilter->setGeometry(446, 518, 170, 16);
    CBoxFilters = new QComboBox(this);
    CBoxFilters->setObjectName(QStringLiteral("CBoxFilters"));
    CBoxFilters->setGeometry(446, 534, 170, 24);
    ButClose = new QPushButton(m.KXTfoclose, this);
    ButClose->setObjectName(QStringLiteral("ButClose"));
    ButClose->setGeometry(628, 534, 80, 25);
    // Enter in an editor does not close the window.
    ButClose->setAutoDefault(false);
    ButClose->setDefault(false);
    // Closing goes through accept, and so through done, which posts first.
    connect(ButClose, &QPushButton::clicked, this, [this] { accept(); });
}

void TFFillData::done(int Result)
{
    // Every way of closing (the button, Escape, the title bar) ends in done, and a failed post
    // keeps the window open.
    if (!PostAll())
        return; // the window stays, with the reason shown
    QDialog::done(Result);
}

// ---------------------------------------------------------------------------------------
// Opening a table

std::vector<TKXTableField> TFFillData::ReadFields(int32_t TableId) const
{
    std::vector<TKXTableField> fields;
    // ID_FIELD order is the model's column order, and so the editors' order too.
    TKXStatement q(FDm.Handle(), QStringLiteral("SELECT NAME, USR_NAME, TYPE, DECIM FROM DEF_FIELDS WHERE ID_TABLE = ?"
                                                " ORDER BY ID_FIELD"));
    q.Bind(1, TableId);
    while (q.Step()) {
        TKXTableField f{q.Text(0), q.Text(1), q.Int(2), q.Int(3)};
        // A field name that FieldNameProblem rejects stops the whole table from opening; the
        // exception reaches OpenTable's RunCommand.
        if (!TDM::FieldNameProblem(f.Name).isEmpty())
            throw EKxError("The field name " + f.Name.toStdString() + " is not valid");
        fields.push_back(f);
    }
    return fields;
}

void TFFillData::ClearPage(TPage &P)
{
    // The mapping is dropped before the model, so no editor stays tied to a destroyed model.
    P.Mapper->clearMapping();
    // A view leaves its old selection model to its maker.
    QItemSelectionModel *selection = P.Grid->selectionModel();
    P.Grid->setModel(nullptr);
    // setModel gives the grid a new selection model, so the old one is deleted here.
    delete selection;
    P.Model.reset();
    // Every editor is also among the blocks, so this deletes the editors as well.
    for (QWidget *w : P.Blocks)
        delete w;
    P.Blocks.clear();
    P.Editors.clear();
    P.First = nullptr;
    P.Row = -1;
    // The canvas goes back to the visible width until LayFields sizes it again.
    P.Canvas->resize(700, 361);
}

void TFFillData::LayFields(TPage &P, const std::vector<TKXTableField> &Fields)
{
    int posx = StartX, posy = StartY;
    const TOpcions &o = Opcions();
    for (size_t i = 0; i < Fields.size(); ++i) {
        const TKXTableField &f = Fields[i];
        const auto kind = TKXDataKind(f.Type);
        // An unknown kind gets a null editor slot and no block, which keeps the column indexes
        // aligned.
        if (f.Type < 0 || f.Type > 7) {
            P.Editors.push_back(nullptr);
            continue;
        }
        const int need = kind == TKXDataKind::dkNote ? NeedMemo : kind == TKXDataKind::dkImage ? NeedImage : NeedEdit;
        if (posy + need > ColumnEnd) {
            posx += ColumnPitch;
            posy = StartY;
        }
        auto keep = [&](QWidget *W) {
            W->setParent(P.Canvas);
            W->show();
            P.Blocks.push_back(W);
            return W;
        };
        // A yes/no carries its caption on the check box itself, so it gets no label and no extra
        // 19 pixels.
        if (kind != TKXDataKind::dkYesNo) {
            auto *label = new QLabel(f.UsrName);
            label->setFont(BoldFont());
            keep(label)->setGeometry(posx, posy, 330, 17);
            posy += 19;
        }
        QWidget *editor = nullptr;
        switch (kind) {
        case TKXDataKind::dkText:
        case TKXDataKind::dkInteger:
        case TKXDataKind::dkDecimal:
        case TKXDataKind::dkCurrency: {
            auto *e = new QLineEdit;
            int width = kind == TKXDataKind::dkText || kind == TKXDataKind::dkInteger ? DefaultEditWidth : 100;
            if (kind == TKXDataKind::dkText && f.Decim > 0) {
                // A text field with a declared length gets about 7.4 pixels a character, capped at
                // the column's 330: 20 characters give 148 pixels, and 50 give 370, cut to 330.
                width = std::min(int(f.Decim * 7.4), 330);
                e->setMaxLength(f.Decim);
            }
            e->setFont(EditorFont());
            keep(e)->setGeometry(posx, posy, width, 23);
            if (kind != TKXDataKind::dkText)
                e->setAlignment(Qt::AlignRight);
            if (kind == TKXDataKind::dkCurrency && !o.SimbolCurrency.isEmpty()) {
                auto *symbol = new QLabel(o.SimbolCurrency);
                symbol->setFont(EditorFont());
                // The symbol sits to the right of the 100-pixel currency box, at +104.
                keep(symbol)->setGeometry(posx + 104, posy, 40, 23);
            }
            editor = e;
            posy += 29;
            break;
        }
        case TKXDataKind::dkDateTime: {
            auto *d = new TKXDateTimeBox;
            d->setFont(EditorFont());
            keep(d)->move(posx, posy);
            // The inner date and time editors get the filter as well, because key presses reach
            // them rather than the box.
            for (QWidget *inner : {static_cast<QWidget *>(d->Date), static_cast<QWidget *>(d->Time)})
                inner->installEventFilter(this);
            editor = d;
            // Only the main page's date-time fields set HasDateTime, which Insert uses to prefill
            // a new record.
            if (!P.Detail)
                HasDateTime = true;
            posy += 29;
            break;
        }
        case TKXDataKind::dkNote: {
            auto *memo = new QPlainTextEdit;
            memo->setFont(EditorFont());
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Tab leaves the note instead of typing a tab character.
            memo->setTabChangesFocus(true);
            keep(memo)->setGeometry(posx, posy, 330, 89);
            editor = memo;
            posy += 95;
            break;
        }
        case TKXDataKind::dkImage: {
            auto *bevel = new QFrame;
            bevel->setFrameShape(QFrame::Panel);
            bevel->setFrameShadow(QFrame::Sunken);
            keep(bevel)->setGeometry(posx - 2, posy - 2, 142, 122);
            auto *box = new TKXPictureBox;
            box->setToolTip(f.Name);
            keep(box)->setGeometry(posx, posy, 140, 120);
            // Raised above the bevel, which was laid out first.
            box->raise();
            const bool detail = P.Detail;
            const int column = int(i);
            // The closure captures the page and column rather than pointers, so a click works on
            // whatever model the page holds at that time.
            box->OnClick = [this, detail, column] { ChoosePicture(detail, column); };
            editor = box;
            if (!P.Detail)
                FImages << f.Name;
            posy += 126;
            break;
        }
        case TKXDataKind::dkYesNo: {
            auto *c = new QCheckBox(f.UsrName);
            c->setFont(BoldFont());
            keep(c)->setGeometry(posx, posy, 330, 19);
            editor = c;
            posy += 19;
            break;
        }
        }
        editor->setObjectName(f.Name);
        editor->installEventFilter(this);
        P.Editors.push_back(editor);
        // Mapped by i, the field's position in the model.
        P.Mapper->addMapping(editor, int(i));
        // First is where Edit and Insert put the focus; pictures are skipped because they take no
        // typing.
        if (!P.First && kind != TKXDataKind::dkImage)
            P.First = editor;
    }
    // The canvas is wide enough for the last column started: with two columns posx is 344, so the
    // width is max(700, 680) = 700; a third column at 680 gives 1016, and the scroll area then
    // scrolls sideways.
    P.Canvas->resize(std::max(700, posx + ColumnPitch), 361);
}

void TFFillData::OpenTable(int Index)
{
    if (Index < 0 || Index >= CBoxTables->count())
        return;
    // ReadingData is restored rather than cleared, so a call made during construction leaves it
    // set.
    const bool wasReading = ReadingData;
    ReadingData = true;
    FTableIndex = Index;
    HasDateTime = false;
    FImages.clear();
    FDetailTable.clear();
    // Both pages are emptied before the new table opens, so no model from the old table stays
    // behind.
    ClearPage(*FMaster);
    ClearPage(*FDetail);

    const QVariantList item = CBoxTables->itemData(Index).toList();
    const int32_t id = item.value(0).toInt(), idDetail = item.value(1).toInt();
    const QString name = item.value(2).toString(), nameDetail = item.value(3).toString();
    FDm.ActivaParaTablaSqlite(name, false);
    PageControl->setTabText(0, CBoxTables->itemText(Index));
    PageControl->setTabText(1, item.value(4).toString());
    // Without a linked table the tab is hidden and the main tab made current.
    PageControl->setTabVisible(1, idDetail > 0);
    if (idDetail <= 0)
        PageControl->setCurrentIndex(0);

    const TOpcions &o = Opcions();
    const TKXDisplayFormats formats{o.DecimalsFloat, o.DecimalsCurrency, o.SimbolCurrency};
    // The steps after this block run whether or not it completes, and SetCurrent treats a page
    // with no model as having no row.
    RunCommand([&] {
        if (const QString why = TDM::TableNameProblem(name); !why.isEmpty())
            throw EKxError(QStringLiteral("The table %1 cannot be shown: %2").arg(name, why).toStdString());
        auto open = [&](TPage &P, const QString &Table, int32_t TableId, bool Linked) {
            const std::vector<TKXTableField> fields = ReadFields(TableId);
            P.Model = std::make_unique<TKXTableModel>(FDm.Handle(), Table, fields, Linked);
            P.Model->SetFormats(formats);
            if (Linked)
                P.Model->SetParentTable(name);
            // Any write through either model marks the window as changed.
            P.Model->OnWritten = [this] { FHayCambio = true; };
            QItemSelectionModel *selection = P.Grid->selectionModel();
            P.Grid->setModel(P.Model.get());
            delete selection;
            P.Mapper->setModel(P.Model.get());
            LayFields(P, fields);
            for (size_t i = 0; i < fields.size(); ++i) {
                const auto kind = TKXDataKind(fields[i].Type);
                // Notes and pictures get no grid column; they show only in the editors.
                P.Grid->setColumnHidden(int(i), kind == TKXDataKind::dkNote || kind == TKXDataKind::dkImage);
                if (kind == TKXDataKind::dkDateTime) {
                    // At least 110 pixels, and room for a date and time of the locale.
                    const QString sample = P.Model->DisplayText(int(i), QVariant(45657.99));
                    P.Grid->setColumnWidth(int(i), std::max(110, P.Grid->fontMetrics().horizontalAdvance(sample) + 12));
                }
            }
            TPage *page = &P;
            // Connected to the selection model the grid has just been given, each time a table
            // opens.
            connect(P.Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this, page](const QModelIndex &Current) {
                        // FSyncing ignores rows that SetCurrent sets itself; a grid click on a row
                        // that cannot be reached (a failed post or an unreadable record) is
                        // undone.
                        if (FSyncing || !Current.isValid() || Current.row() == page->Row)
                            return;
                        if (!GoTo(*page, Current.row()))
                            SetCurrent(*page, page->Row); // the grid goes back to the record kept
                    });
        };
        open(*FMaster, name, id, false);
        if (idDetail > 0) {
            if (const QString why = TDM::TableNameProblem(nameDetail); !why.isEmpty())
                throw EKxError(QStringLiteral("The table %1 cannot be shown: %2").arg(nameDetail, why).toStdString());
            FDetailTable = nameDetail;
            open(*FDetail, nameDetail, idDetail, true);
        }
    });
    // Filters are listed for the main table only, and FilterChanged applies them to the main
    // model.
    FillFilters(id);
    SetCurrent(*FMaster, FMaster->Model && FMaster->Model->rowCount() > 0 ? 0 : -1);
    ReadingData = wasReading;
}

void TFFillData::FillFilters(int32_t TableId)
{
    // Blocked, so refilling the list does not run FilterChanged.
    const QSignalBlocker block(CBoxFilters);
    CBoxFilters->clear();
    CBoxFilters->addItem(Msgs().KXTNoFilter, 0);
    RunCommand([&] {
        TKXStatement q(FDm.Handle(), QStringLiteral("SELECT ID_FILTRO, NOMBRE FROM DEF_FILTROS_CAB WHERE ID_TABLE = ?"
                                                    " ORDER BY ID_FILTRO"));
        q.Bind(1, TableId);
        while (q.Step())
            CBoxFilters->addItem(q.Text(1), q.Int(0));
    });
    CBoxFilters->setCurrentIndex(0);
    FFilterIndex = 0;
    // Removes the lime tint of an earlier filter.
    CBoxFilters->setStyleSheet(QString());
}

// ---------------------------------------------------------------------------------------
// The current record

void TFFillData::SetCurrent(TPage &P, int Row)
{
    if (!P.Model)
        Row = -1;
    else if (Row >= P.Model->rowCount())
        Row = P.Model->rowCount() - 1;
    // A record that could not be read is never bound to the editors: their empty values
    // would be taken for its own.
    if (Row >= 0 && !P.Model->CanRead(Row))
        Row = -1;
    // A row whose key reads as 0 always counts as a move, even at the same index.
    const bool moved = Row != P.Row || (Row >= 0 && P.Model && P.Model->KeyAt(Row) == 0);
    // The selection signals are blocked and FSyncing is set, so moving the grid here does not
    // re-enter GoTo.
    const QSignalBlocker block(P.Grid->selectionModel());
    FSyncing = true;
    P.Row = Row;
    if (Row >= 0) {
        const QModelIndex index = P.Model->index(Row, 0);
        P.Grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        P.Grid->scrollTo(index);
        P.Grid->viewport()->update();
        // The mapper fills the editors through TKXFillDelegate, which also takes their snapshots.
        P.Mapper->setCurrentIndex(Row);
    } else {
        if (P.Grid->selectionModel())
            P.Grid->selectionModel()->clear();
        // No record: empty editors that take no typing.
        for (QWidget *e : P.Editors) {
            if (auto *l = dynamic_cast<QLineEdit *>(e))
                l->clear();
            else if (auto *m = dynamic_cast<QPlainTextEdit *>(e))
                m->clear();
            else if (auto *d = dynamic_cast<TKXDateTimeBox *>(e))
                d->Clear();
            else if (auto *c = dynamic_cast<QCheckBox *>(e))
                c->setChecked(false);
            else if (auto *p = dynamic_cast<TKXPictureBox *>(e))
                p->SetBytes({});
        }
    }
    // Editors take input only while a record is bound.
    for (QWidget *e : P.Editors)
        if (e)
            e->setEnabled(Row >= 0);
    FSyncing = false;
    // Each bind on the main page points the linked page at the new main key.
    if (!P.Detail)
        FollowMaster();
    if (moved)
        Moved();
    // Read errors are reported after every bind.
    ReportRead();
}

void TFFillData::ReportRead()
{
    // One message for both pages: a lock stops the reads of both alike.
    QStringList why;
    // A message that both pages give is shown once.
    for (TPage *p : {FMaster.get(), FDetail.get()})
        if (p->Model)
            if (const QString text = p->Model->TakeReadError(); !text.isEmpty() && !why.contains(text))
                why << text;
    if (!why.isEmpty())
        Prompts().ShowError(why.join(QLatin1Char('\n')));
}

void TFFillData::Moved()
{
    if (!ReadingData)
        FHayCambio = true;
}

void TFFillData::FollowMaster()
{
    if (!FDetail->Model)
        return;
    // No main row, or a key of 0 or less, gives an empty parent.
    const int64_t key = FMaster->Row >= 0 && FMaster->Model ? FMaster->Model->KeyAt(FMaster->Row) : 0;
    const std::optional<int64_t> parent = key > 0 ? std::optional<int64_t>(key) : std::nullopt;
    // The linked page is reset, losing its row, only when its parent changed or it is not
    // browsing; otherwise its row is kept.
    if (FDetail->Model->ParentKey() != parent || FDetail->Model->State() != TKXTableModel::TState::Browse) {
        FDetail->Model->SetParentKey(parent);
        FDetail->Row = -1;
    }
    SetCurrent(*FDetail, FDetail->Row >= 0 ? FDetail->Row : (FDetail->Model->rowCount() > 0 ? 0 : -1));
}

bool TFFillData::Post(TPage &P)
{
    if (!P.Model)
        return true;
    try {
        // The editors are submitted only while a record is bound, because with no row they hold
        // nothing of a record.
        if (P.Row >= 0)
            P.Mapper->submit();
        // Submitting editors that are unchanged writes nothing, so the model can still be browsing
        // here.
        if (P.Model->State() == TKXTableModel::TState::Browse)
            return true;
        const bool inserting = P.Model->State() == TKXTableModel::TState::Insert;
        const int64_t key = P.Model->Post();
        // An edited record usually keeps its row; a new one finds its place in the order.
        const bool stayed = !inserting && P.Row >= 0 && P.Row < P.Model->rowCount() && P.Model->KeyAt(P.Row) == key;
        SetCurrent(P, stayed ? P.Row : P.Model->RowOfKey(key));
        return true;
    } catch (const std::exception &e) {
        Prompts().ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TFFillData::PostAll()
{
    // The linked page first: its rows belong to the main record shown.
    return Post(*FDetail) && Post(*FMaster);
}

bool TFFillData::GoTo(TPage &P, int Row)
{
    if (!P.Model)
        return false;
    // Posting is needed only while something is pending or a record is bound.
    if (P.Model->State() != TKXTableModel::TState::Browse || P.Row >= 0) {
        // The record being left is written first; its row may move when it is.
        const int64_t target = Row >= 0 && Row < P.Model->rowCount() ? P.Model->KeyAt(Row) : 0;
        const bool wasPending = P.Model->State() != TKXTableModel::TState::Browse;
        // Leaving a main record posts its linked rows first.
        if (!P.Detail && !Post(*FDetail))
            return false;
        if (!Post(P))
            return false;
        // Only a pending write can move rows, so a plain browse keeps the index.
        if (wasPending && target > 0)
            Row = P.Model->RowOfKey(target);
    }
    if (Row >= 0 && !P.Model->CanRead(Row)) {
        // The record cannot be read now: the window stays on the one it shows and says why.
        ReportRead();
        return false;
    }
    SetCurrent(P, Row);
    return true;
}

bool TFFillData::Settle(TPage &P)
{
    // Posts as GoTo does, then lets the model retry the reads that a lock stopped.
    if (!P.Detail && !Post(*FDetail))
        return false;
    if (!Post(P))
        return false;
    // What a lock kept from being read is read again now that the editors hold nothing.
    if (P.Model->Retry()) {
        const int row = P.Row;
        // Clearing Row makes SetCurrent count the rebind as a move.
        P.Row = -1;
        SetCurrent(P, row >= 0 ? row : (P.Model->rowCount() > 0 ? 0 : -1));
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Navigator and keys

void TFFillData::NavClick(TNavButton Button)
{
    TPage &p = Shown();
    if (!p.Model)
        return;
    // A move posts first: the rows (and the last row) are known only then.
    switch (Button) {
    case TNavButton::nbFirst:
        if (Settle(p))
            GoTo(p, p.Model->rowCount() > 0 ? 0 : -1);
        break;
    case TNavButton::nbPrior:
        // Prior from row 0 stays at 0, and with no row (-1) it goes to 0.
        if (Settle(p))
            GoTo(p, std::max(p.Row - 1, 0));
        break;
    case TNavButton::nbNext:
        // Next from the last row stays there; from -1 it goes to 0, or to -1 when there are no
        // rows.
        if (Settle(p))
            GoTo(p, std::min(p.Row + 1, p.Model->rowCount() - 1));
        break;
    case TNavButton::nbLast:
        if (Settle(p))
            GoTo(p, p.Model->rowCount() - 1);
        break;
    case TNavButton::nbInsert: Insert(p); break;
    case TNavButton::nbDelete: Delete(p); break;
    case TNavButton::nbEdit:
        // Edit starts only from browsing with a record bound.
        if (p.Row >= 0 && p.Model->State() == TKXTableModel::TState::Browse) {
            p.Model->Edit(p.Row);
            if (p.First)
                p.First->setFocus();
        }
        break;
    case TNavButton::nbPost: Post(p); break;
    case TNavButton::nbCancel: {
        // The key is read before Cancel; a key of 0 falls back to the last row.
        const int64_t key = p.Row >= 0 ? p.Model->KeyAt(p.Row) : 0;
        p.Model->Cancel();
        p.Row = -1;
        const int row = key > 0 ? p.Model->RowOfKey(key) : p.Model->rowCount() - 1;
        // When the key is not found, max lifts -1 to row 0; the result stays -1 only when there
        // are no rows.
        SetCurrent(p, std::max(row, p.Model->rowCount() > 0 ? 0 : -1));
        break;
    }
    case TNavButton::nbRefresh: {
        if (!Post(p))
            break;
        const int64_t key = p.Row >= 0 ? p.Model->KeyAt(p.Row) : 0;
        // A refresh that a lock stops keeps the rows counted before (SetCurrent says why).
        p.Model->Refresh();
        p.Row = -1;
        const int row = key > 0 ? p.Model->RowOfKey(key) : -1;
        SetCurrent(p, row >= 0 ? row : (p.Model->rowCount() > 0 ? 0 : -1));
        break;
    }
    }
}

void TFFillData::Insert(TPage &P)
{
    if (!P.Model)
        return;
    // An insert on the linked page posts the main record first, because the new rows belong to its
    // key.
    if (P.Detail && !Post(*FMaster))
        return;
    if (!Post(P))
        return;
    // With no parent key the linked page refuses the insert.
    if (P.Detail && !P.Model->ParentKey())
        throw EKxError(QStringLiteral("Add a record to %1 first: its linked rows belong to it.")
                           .arg(PageControl->tabText(0))
                           .toStdString());
    const int row = P.Model->Append();
    if (!P.Detail && HasDateTime) {
        // A new main record starts at the current date and time (a wall-clock time).
        const QDateTime local = QDateTime::currentDateTime();
        // The local wall-clock reading is tagged UTC, like the values the date-time editors
        // produce.
        const QDateTime now(local.date(), local.time(), Qt::UTC);
        const auto &fields = P.Model->Fields();
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].Type == int(TKXDataKind::dkDateTime) && fields[i].Name.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                P.Model->setData(P.Model->index(row, int(i)), now);
    }
    SetCurrent(P, row);
    if (P.First)
        P.First->setFocus();
}

void TFFillData::Delete(TPage &P)
{
    if (!P.Model || P.Row < 0)
        return;
    // Deleting the row being inserted only cancels it, with no question and no database call.
    if (P.Model->State() == TKXTableModel::TState::Insert && P.Row == P.Model->EditRow()) {
        P.Model->Cancel();
        P.Row = -1;
        SetCurrent(P, P.Model->rowCount() - 1);
        return;
    }
    // The record is deleted by the key it has now: another instance may delete or add rows
    // while the question is up, and the row number would then name another record.
    const int64_t key = P.Model->KeyAt(P.Row);
    if (key == 0)
        return;
    // The next record's key, so the cursor lands on that record after the delete, whatever rows
    // shift.
    const int64_t after = P.Row + 1 < P.Model->rowCount() ? P.Model->KeyAt(P.Row + 1) : 0;
    // What the question names the record by: its first field that shows a value.
    QString shown;
    // The record is named by its first visible column that is not empty, else by its key.
    for (int c = 0; c < P.Model->columnCount() && shown.isEmpty(); ++c)
        if (!P.Grid->isColumnHidden(c))
            shown = P.Model->data(P.Model->index(P.Row, c)).toString();
    if (shown.isEmpty())
        shown = QStringLiteral("#%1").arg(key);
    QString question = Msgs().KXMaskdeleterecord + QLatin1Char(' ') + shown + QStringLiteral(" ?");
    // Only main records pass the linked table to LinkedCount and DeleteKey.
    const QString linked = P.Detail ? QString() : FDetailTable;
    if (!linked.isEmpty())
        if (const int64_t n = P.Model->LinkedCount(P.Row, linked); n > 0)
            question += QLatin1Char('\n') + Msgs().KXMasklinkedrecords + QLatin1Char(' ') + QString::number(n);
    if (ShowMsg(question, TKXMsgIcon::Warning, mbYesNo) != idYes)
        return;
    // Pending edits are dropped before the delete.
    P.Model->Cancel();
    const int row = P.Row;
    std::string failure;
    try {
        P.Model->DeleteKey(key, linked);
    } catch (const std::exception &e) {
        failure = e.what();
        P.Model->Refresh(); // shows what is there now
    }
    P.Row = -1;
    const int next = after > 0 ? P.Model->RowOfKey(after) : -1;
    // Without a next record, or when it is gone, the old index is used, capped at the last row.
    SetCurrent(P, next >= 0 ? next : std::min(row, P.Model->rowCount() - 1));
    // A failure still rebinds the editors to the refreshed rows before it is rethrown.
    if (!failure.empty())
        throw EKxError(failure);
}

void TFFillData::Sort(TPage &P, int Column)
{
    // Sorting rereads the rows, so pending edits are posted first.
    if (!P.Model || !Post(P))
        return;
    const int64_t key = P.Row >= 0 ? P.Model->KeyAt(P.Row) : 0;
    P.Model->SetSortColumn(Column);
    // A SortColumn below 0 hides the indicator.
    P.Grid->horizontalHeader()->setSortIndicatorShown(P.Model->SortColumn() >= 0);
    P.Grid->horizontalHeader()->setSortIndicator(P.Model->SortColumn(), Qt::AscendingOrder);
    P.Row = -1;
    const int row = key > 0 ? P.Model->RowOfKey(key) : -1;
    SetCurrent(P, row >= 0 ? row : (P.Model->rowCount() > 0 ? 0 : -1));
}

bool TFFillData::eventFilter(QObject *Watched, QEvent *Event)
{
    // The window sees the Insert key before the editors; the Delete key stays with an
    // editor (it edits the text there) and reaches the window from the grid.
    if (Event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(Event);
        // Only a bare Insert is taken; with modifiers the key passes on.
        if (k->key() == Qt::Key_Insert && k->modifiers() == Qt::NoModifier) {
            RunCommand([this] { Insert(Shown()); });
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFFillData::keyPressEvent(QKeyEvent *Event)
{
    // Insert and Delete from the keypad count too.
    if (Event->modifiers() == Qt::NoModifier || Event->modifiers() == Qt::KeypadModifier) {
        if (Event->key() == Qt::Key_Insert) {
            RunCommand([this] { Insert(Shown()); });
            return;
        }
        if (Event->key() == Qt::Key_Delete) {
            RunCommand([this] { Delete(Shown()); });
            return;
        }
    }
    QDialog::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------------------
// Lists and pages

void TFFillData::TableChanged(int Index)
{
    // Reselecting the open table, or a change during loading, does nothing.
    if (ReadingData || Index == FTableIndex)
        return;
    // After a failed post the list goes back to the open table, with signals blocked so this does
    // not run again.
    if (!PostAll()) {
        const QSignalBlocker block(CBoxTables);
        CBoxTables->setCurrentIndex(FTableIndex);
        return;
    }
    OpenTable(Index);
    // A table switch counts as a change for DataFillExecute.
    FHayCambio = true;
}

void TFFillData::FilterChanged(int Index)
{
    if (ReadingData || Index == FFilterIndex || !FMaster->Model)
        return;
    if (!PostAll()) {
        const QSignalBlocker block(CBoxFilters);
        CBoxFilters->setCurrentIndex(FFilterIndex);
        return;
    }
    const int32_t id = CBoxFilters->itemData(Index).toInt();
    const bool ok = RunCommand([&] {
        // Id 0 clears the filter; any other id takes its text from GetTxtFilter.
        FMaster->Model->SetFilter(id == 0 ? QString() : FDm.GetTxtFilter(id));
    });
    if (!ok) {
        // The filter did not apply: the list shows the one in force.
        const QSignalBlocker block(CBoxFilters);
        CBoxFilters->setCurrentIndex(FFilterIndex);
        return;
    }
    FFilterIndex = Index;
    CBoxFilters->setStyleSheet(id == 0 ? QString() : QStringLiteral("QComboBox { background: lime; }"));
    // Clearing Row makes binding the first filtered row count as a move.
    FMaster->Row = -1;
    SetCurrent(*FMaster, FMaster->Model->rowCount() > 0 ? 0 : -1);
}

void TFFillData::TabChanged(int Index)
{
    if (ReadingData || FSyncing)
        return;
    if (!PostAll()) {
        FSyncing = true;
        // The other tab is made current again, and FSyncing keeps that from running TabChanged a
        // second time.
        PageControl->setCurrentIndex(Index == 1 ? 0 : 1);
        FSyncing = false;
        return;
    }
    // Opening the linked tab rebinds it to the current main record.
    if (Index == 1)
        FollowMaster();
}

// ---------------------------------------------------------------------------------------
// Pictures

void TFFillData::ChoosePicture(bool Detail, int Column)
{
    TPage &p = Page(Detail);
    if (!p.Model || p.Row < 0)
        return;
    // The document's picture folder is used first, and the option's folder when the document has
    // none.
    QString folder = FLab ? FLab->ImagesDir() : QString();
    if (folder.isEmpty())
        folder = Opcions().PathImages;
    int filterIndex = 1;
    QString file = folder;
    if (!Prompts().OpenFile(QString(),
                            {{QStringLiteral("Pictures"), QStringLiteral("*.bmp *.jpg *.jpeg *.png *.gif *.emf *.wmf *.ico")},
                             {QStringLiteral("All files"), QStringLiteral("*")}},
                            filterIndex, file))
        return;
    const QFileInfo info(file);
    if (info.size() > MaxPictureBytes) {
        Prompts().ShowError(Msgs().KXEpicturesize + QLatin1Char(' ') + file);
        return;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        Prompts().ShowError(Msgs().KXEfiledontexists + QStringLiteral(": ") + file);
        return;
    }
    // Read no more than the cap, whatever the file has grown to meanwhile.
    const QByteArray bytes = in.read(MaxPictureBytes + 1);
    if (bytes.size() > MaxPictureBytes) {
        Prompts().ShowError(Msgs().KXEpicturesize + QLatin1Char(' ') + file);
        return;
    }
    TKXGraphic picture;
    // Loading checks that the bytes are a picture before they are stored.
    if (!picture.Load(FindGraphicClass(bytes), bytes)) {
        Prompts().ShowError(Msgs().KXEpicturefile + QLatin1Char(' ') + file);
        return;
    }
    // Typed edits are submitted first, so the post that stores the picture carries them too.
    p.Mapper->submit();
    p.Model->setData(p.Model->index(p.Row, Column), bytes);
    // After a successful post the mapper reloads the editors from the model, so the box shows the
    // new picture.
    if (Post(p))
        p.Mapper->revert();
}

// ---------------------------------------------------------------------------------------
// The command

bool DataFillExecute(QWidget *Parent, TDM &Dm, TKXCustomLab &Lab)
{
    bool changed = false;
    {
        // The form lives in its own scope, so it is destroyed, its destructor included, before the
        // data is reloaded below.
        TFFillData form(Dm, &Lab, Parent);
        designer::RunModal(form);
        changed = form.HayCambio();
    }
    // Only a change (a write, a move or a table switch) reloads the document's data.
    if (changed) {
        Dm.ActivaParaDatos(false);
        Dm.ActivaParaDatos(true);
        Lab.ValidateData(true, false, true);
    }
    return changed;
}

} // namespace kx
