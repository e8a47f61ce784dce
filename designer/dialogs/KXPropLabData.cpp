// The label properties dialog's Data page: the dataset the label is bound to, the data link,
// the records in a grid that reads them as it scrolls, and the quick filter built from the
// grid's current cell.
#include "dialogs/KXPropLab.h"

#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/KXDataset.h"
#include "data/KXDatasetFilter.h"
#include "dialogs/KXPropLabInternal.h"
#include "dialogs/KXRecordModel.h"
#include "document/KXBaseLab.h"
#include "prompts/KXPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace kx::designer {

namespace {

// Binds the label to one of its datasets, shows that dataset's records in a grid through
// TKXRecordModel, and passes the record count on to the print run as the number of labels and the
// range of labels. In the usual path, IniData lists the datasets, CBoxTablesChange binds and opens
// the chosen one, FillGrid sets the grid's columns and RefreshDataInfo shows the counts and the
// range. The quick filter starts with the grid's context menu. PopupMenuPopup enables its entries,
// AddFilter builds a term with FilterTerm, and ChangeFilter closes the dataset, changes the filter
// and reopens it. The first change to each dataset is saved in FSavedFilters, and PutFilterBack
// restores those filters. CountRecordsAgain then counts the records the print run will see.
enum TNavigate { nvFirst, nvPrior, nvNext, nvLast };

// A day number as a quoted ISO date ('2024-03-01', with the time when it has one), when the
// filter reads that text back as the very same day number; else the number itself.
QString DateLiteral(const QString &FieldName, double DayNumber)
{
    QString iso;
    try {
        // DecodeDateTime may throw for a number that has no calendar date. The catch below then
        // falls back to writing the number.
        const TKXDateTimeParts d = DecodeDateTime(DayNumber);
        iso = QStringLiteral("%1-%2-%3")
                  .arg(d.Year, 4, 10, QLatin1Char('0'))
                  .arg(d.Month, 2, 10, QLatin1Char('0'))
                  .arg(d.Day, 2, 10, QLatin1Char('0'));
        // Milliseconds are never written. When they are not zero, the text names a different
        // instant, the check below fails, and the number is used instead.
        if (d.Hour || d.Minute || d.Second || d.MSec)
            iso += QStringLiteral(" %1:%2:%3")
                       .arg(d.Hour, 2, 10, QLatin1Char('0'))
                       .arg(d.Minute, 2, 10, QLatin1Char('0'))
                       .arg(d.Second, 2, 10, QLatin1Char('0'));
        // The check parses the literal as the filter would. Its name lookup maps only FieldName,
        // to column 0, and it is matched against a one-value record that holds the day number. If
        // the text reads back as another day, the literal is not used.
        const auto check = TKXFilterExpression::Parse(
            QStringLiteral("[%1] = '%2'").arg(FieldName, iso),
            [&](const QString &Name) { return SameName(Name, FieldName) ? 0 : -1; }, [](int) { return true; });
        if (check->Matches({QVariant(DayNumber)}))
            return QLatin1Char('\'') + iso + QLatin1Char('\'');
    } catch (const std::exception &) {
        // no calendar date, or a name the check cannot parse: the number says it exactly
    }
    // Written in the shortest exact form, so half a day past day 45000 is written as 45000.5.
    return QString::number(DayNumber, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString TFPropLab::FilterTerm(const kx::TKXField &Field, const QVariant &Value, const QString &Operator)
{
    const TKXFieldType type = Field.DataType();
    // Binary fields give an empty term. PopupMenuPopup then disables the compare entries for that
    // cell.
    if (IsBinaryFieldType(type))
        return {};
    const QString name = Field.FieldName();
    QString value;
    // The null test comes before the type switch, because a null variant can still carry a type
    // id.
    if (!Value.isValid() || Value.isNull()) {
        // Only IS NULL sees a null; "<>" is its opposite.
        return QStringLiteral("([%1] %2)").arg(name, Operator == QLatin1String("<>") ? QStringLiteral("IS NOT NULL")
                                                                                     : QStringLiteral("IS NULL"));
    }
    switch (Value.typeId()) {
    case QMetaType::Bool:
        value = Value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // An integer in a date-time field is a day number. For example, 45000 goes through
        // DateLiteral and can come out as a quoted date.
        value = IsDateTimeFieldType(type) ? DateLiteral(name, Value.toDouble()) : Value.toString();
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = Value.toDouble();
        // NaN and infinities have no literal, so no term is built.
        if (!std::isfinite(d))
            return {};
        // Written in the C locale, shortest exact form: "3.5", never "3,5".
        value = IsDateTimeFieldType(type) ? DateLiteral(name, d) : QString::number(d, 'f', QLocale::FloatingPointShortest);
        break;
    }
    case QMetaType::QString: {
        // Every text kind (strings, wide strings, memos): quoted, quotes doubled.
        QString text = Value.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        value = QLatin1Char('\'') + text + QLatin1Char('\'');
        break;
    }
    // Any other variant type, such as a date object or a byte array, gives no term.
    default:
        return {};
    }
    // For example, field CITY, operator "=" and text O'Neil give ([CITY] = 'O''Neil').
    return QStringLiteral("([%1] %2 %3)").arg(name, Operator, value);
}

// ---------------------------------------------------------------------------------------

void TFPropLab::BuildDataPage()
{
    QWidget *p = TabData;
    auto *top = new QWidget(p);
    top->setObjectName(QStringLiteral("pTop"));
    LabAlias = new QLabel(QStringLiteral("Alias"), top);
    LabAlias->setObjectName(QStringLiteral("LabAlias"));
    CBoxAlias = new QComboBox(top);
    CBoxAlias->setObjectName(QStringLiteral("CBoxAlias"));
    LabTable = new QLabel(top);
    LabTable->setObjectName(QStringLiteral("LabTable"));
    CBoxTables = new QComboBox(top);
    CBoxTables->setObjectName(QStringLiteral("CBoxTables"));
    CBoxTables->setMinimumWidth(140);
    CheckData = new QCheckBox(top);
    CheckData->setObjectName(QStringLiteral("CheckData"));
    const auto navButton = [top](const char *Name, const char *Glyph, const char *Hint) {
        auto *b = new QToolButton(top);
        b->setObjectName(QLatin1String(Name));
        b->setText(QString::fromUtf8(Glyph));
        b->setAutoRaise(true);
        b->setToolTip(QString::fromUtf8(Hint));
        return b;
    };
    // These tooltip texts are fixed here and are not loaded through LoadTexts.
    NavFirst = navButton("NavFirst", "|\u25C0", "Primer Registro");
    NavPrior = navButton("NavPrior", "\u25C0", "Registro Anterior");
    NavNext = navButton("NavNext", "\u25B6", "Registro Siguiente");
    NavLast = navButton("NavLast", "\u25B6|", "Ultimo Registro");
    LabCount = new QLabel(QStringLiteral("-"), top);
    LabCount->setObjectName(QStringLiteral("LabCount"));
    LabCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabCount->setMinimumWidth(60);
    {
        auto *row1 = new QHBoxLayout;
        row1->addWidget(LabAlias);
        row1->addWidget(CBoxAlias);
        row1->addWidget(LabTable);
        row1->addWidget(CBoxTables, 1);
        row1->addWidget(CheckData);
        auto *row2 = new QHBoxLayout;
        for (QToolButton *b : {NavFirst, NavPrior, NavNext, NavLast})
            row2->addWidget(b);
        row2->addStretch();
        row2->addWidget(LabCount);
        auto *v = new QVBoxLayout(top);
        v->setContentsMargins(0, 0, 0, 0);
        v->addLayout(row1);
        v->addLayout(row2);
    }

    // Shows the dataset's filter text. It is set in RefreshDataInfo, and it can be selected with
    // the mouse so it can be copied.
    LabFilter = new QLabel(QStringLiteral("-"), p);
    LabFilter->setObjectName(QStringLiteral("LabFilter"));
    LabFilter->setAutoFillBackground(true);
    {
        QPalette pal = LabFilter->palette();
        pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        LabFilter->setPalette(pal);
    }
    LabFilter->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The model's parent is the dialog, so Qt deletes the model with the dialog.
    FRecords = new TKXRecordModel(this);
    dbgrdData = new QTableView(p);
    dbgrdData->setObjectName(QStringLiteral("dbgrdData"));
    dbgrdData->setModel(FRecords);
    // Only one cell can be selected, and the quick filter takes its field and value from the
    // current cell.
    dbgrdData->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgrdData->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows keep one fixed height based on the font, so the view does not need to measure each row.
    dbgrdData->verticalHeader()->setDefaultSectionSize(dbgrdData->fontMetrics().height() + 4);
    dbgrdData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dbgrdData->horizontalHeader()->setDefaultSectionSize(110);
    {
        QFont cells(QStringLiteral("Arial"));
        cells.setPointSize(8);
        dbgrdData->setFont(cells);
        QPalette pal = dbgrdData->palette();
        pal.setColor(QPalette::Text, QColor(0x80, 0, 0)); // maroon
        dbgrdData->setPalette(pal);
        QFont titles(QStringLiteral("Arial"));
        titles.setPointSize(9);
        dbgrdData->horizontalHeader()->setFont(titles);
        QPalette hp = dbgrdData->horizontalHeader()->palette();
        hp.setColor(QPalette::ButtonText, QColor(0, 0, 0x80)); // navy
        dbgrdData->horizontalHeader()->setPalette(hp);
    }
    // This policy makes the grid emit customContextMenuRequested, which the handler in
    // ConnectDataPage uses to show PopupMenu.
    dbgrdData->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu = new QMenu(dbgrdData);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    equality = PopupMenu->addAction(QStringLiteral("    ="));
    equality->setObjectName(QStringLiteral("equality"));
    inequality = PopupMenu->addAction(QStringLiteral("   <>"));
    inequality->setObjectName(QStringLiteral("inequality"));
    less = PopupMenu->addAction(QStringLiteral("    <"));
    less->setObjectName(QStringLiteral("less"));
    greater = PopupMenu->addAction(QStringLiteral("    >"));
    greater->setObjectName(QStringLiteral("greater"));
    PopupMenu->addSeparator();
    Execute = PopupMenu->addAction(QStringLiteral("Execute"));
    Execute->setObjectName(QStringLiteral("Execute"));
    // The check mark shows whether the dataset's filter is on. PopupMenuPopup sets it before each
    // showing.
    Execute->setCheckable(true);
    Delete1 = PopupMenu->addAction(QStringLiteral("Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));

    auto *page = new QVBoxLayout(p);
    page->addWidget(top);
    page->addWidget(LabFilter);
    page->addWidget(dbgrdData, 1);
}

void TFPropLab::ConnectDataPage()
{
    // The index is not used, because CBoxTablesChange reads the current text.
    connect(CBoxTables, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!FIntro)
            CBoxTablesChange();
    });
    connect(CheckData, &QCheckBox::toggled, this, [this](bool) {
        if (!FIntro)
            CheckDataClick();
    });
    connect(NavFirst, &QToolButton::clicked, this, [this] { Navigate(nvFirst); });
    connect(NavPrior, &QToolButton::clicked, this, [this] { Navigate(nvPrior); });
    connect(NavNext, &QToolButton::clicked, this, [this] { Navigate(nvNext); });
    connect(NavLast, &QToolButton::clicked, this, [this] { Navigate(nvLast); });
    connect(dbgrdData, &QTableView::customContextMenuRequested, this, [this](const QPoint &At) {
        // A right click first makes the clicked cell current, so the menu entries and the filter
        // term refer to that cell.
        const QModelIndex cell = dbgrdData->indexAt(At);
        if (cell.isValid())
            dbgrdData->setCurrentIndex(cell);
        PopupMenuPopup();
        PopupMenu->popup(dbgrdData->viewport()->mapToGlobal(At));
    });
    // The menu shows "<" and ">" but filters with "<=" and ">=".
    connect(equality, &QAction::triggered, this, [this] { AddFilter(QStringLiteral("=")); });
    connect(inequality, &QAction::triggered, this, [this] { AddFilter(QStringLiteral("<>")); });
    connect(less, &QAction::triggered, this, [this] { AddFilter(QStringLiteral("<=")); });
    connect(greater, &QAction::triggered, this, [this] { AddFilter(QStringLiteral(">=")); });
    connect(Execute, &QAction::triggered, this, [this] { ExecuteClick(); });
    connect(Delete1, &QAction::triggered, this, [this] { Delete1Click(); });
}

void TFPropLab::IniData()
{
    TIntro intro(FIntro);
    TKXLab &lab = *FKxLab;
    const TKXDataAccessType access = lab.DataAccessType();
    // Tab 3 is the data page. It is hidden when the label has no data access.
    PageMain->setTabVisible(3, access != TKXDataAccessType::daNone);
    TableIndex = -1;
    if (access == TKXDataAccessType::daDataSet) {
        LabAlias->hide();
        CBoxAlias->hide();
        CBoxTables->clear();
        QStringList tables;
        // GetDatasets answers the row of the current definition. When it is negative, the table
        // controls are hidden and no dataset is bound here.
        const int current = lab.GetDatasets(tables);
        CBoxTables->addItems(tables);
        const bool shown = current >= 0;
        LabTable->setVisible(shown);
        CBoxTables->setVisible(shown);
        CheckData->setVisible(shown);
        if (shown) {
            // Under TIntro the index change runs no handler, so CBoxTablesChange is called
            // directly. With FIntro still set, it shows no error if the open fails.
            CBoxTables->setCurrentIndex(current);
            CBoxTablesChange();
        }
    }
    TKXDataSet *ds = lab.DataSet();
    FOldDatasetName = ds ? ds->Name() : QString();
    // CBoxTablesChange may already have given the grid this dataset. The grid is filled only when
    // it still shows another dataset.
    if (ds && FRecords->DataSet() != ds)
        FillGrid();
    // The toggle runs under TIntro, so it does not write the link back to the label.
    CheckData->setChecked(lab.LinkData());
}

// The grid's columns for the label's dataset: the chosen definition's fields with their
// captions; a dataset without a definition, or a definition without fields, shows its own
// fields (binary ones and notes left out unless the label draws them).
void TFPropLab::FillGrid()
{
    TKXLab &lab = *FKxLab;
    TKXDataSet *ds = lab.DataSet();
    // The model gets the dataset before any columns are added. A null dataset empties the grid.
    FRecords->SetDataSet(ds);
    if (!ds)
        return;
    try {
        lab.FillDBGrid(*FRecords, TableIndex);
    } catch (const std::exception &) {
        FRecords->ClearColumns(); // a definition naming a field the dataset lacks
    }
    // Used when there is no definition, a definition with no fields, or a definition that failed.
    // Memo fields are shown only when GridNotDrawFields is set.
    if (FRecords->columnCount() == 0 && ds->FieldCount() > 0) {
        FRecords->BeginUpdate();
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TKXField &f = ds->Fields(i);
            const TKXFieldType t = f.DataType();
            if (IsBinaryFieldType(t) || (IsMemoFieldType(t) && !lab.GridNotDrawFields()))
                continue;
            FRecords->AddColumn(f, f.DisplayLabel(), TAlignment::taCenter, false);
        }
        FRecords->EndUpdate();
    }
}

void TFPropLab::CBoxTablesChange()
{
    TKXLab &lab = *FKxLab;
    if (lab.DataAccessType() == TKXDataAccessType::daDataSet) {
        // The grid lets go of the old dataset before the binding changes.
        FRecords->SetDataSet(nullptr);
        const QString caption = CBoxTables->currentText();
        const QString table = lab.GetTableName(caption, TableIndex);
        // When the table is not found, the binding is left as it was, but RefreshDataInfo still
        // shows the counts for the current dataset.
        if (lab.FindDataset(table, false, false)) {
            lab.AssignDetail(caption);
            TKXDataSet *ds = lab.DataSet();
            try {
                // The dataset is opened here only when the label is set to open and close its
                // data.
                if (lab.OpenCloseData() && !ds->Active())
                    ds->Open();
                if (ds->Active())
                    ds->First();
            } catch (const std::exception &e) {
                // The grid stays empty; a person who chose the table is told why.
                if (!FIntro)
                    Prompts().ShowError(QString::fromUtf8(e.what()));
            }
            FillGrid();
        }
    }
    RefreshDataInfo();
}

void TFPropLab::CheckDataClick()
{
    // The link is written first. RefreshDataInfo and AdjustRepetition both read the label's state
    // after the change.
    FKxLab->SetLinkData(CheckData->isChecked());
    RefreshDataInfo();
    AdjustRepetition();
}

void TFPropLab::RefreshDataInfo()
{
    TKXLab &lab = *FKxLab;
    TKXDataSet *ds = lab.DataSet();
    if (!ds)
        return;
    TIntro intro(FIntro);
    TKXPrintInfo &pi = *lab.PrintInfo();
    // Without the link, the counts and the number of labels are left alone. Only the filter text
    // and the range fields are refreshed.
    if (lab.LinkData()) {
        try {
            if (!ds->Active() && lab.OpenCloseData())
                ds->Open();
        } catch (const std::exception &) {
            // stays closed: the counts are left as they were
        }
        // A dataset that stays closed returns early, before the filter text and the range fields
        // are touched.
        if (!ds->Active())
            return;
        try {
            FRecordCount = RecordsOf(*ds);
        } catch (const std::exception &) {
            return;
        }
        // The record count is what it is, however large: never cut to what the field takes
        // by typing.
        pi.SetNumLabs(FRecordCount);
        ShowNumLabs(pi.NumLabs());
        LabCount->setText(QString::number(FRecordCount));
    }
    LabFilter->setText(ds->Filter());
    // The upper bound is at least 1, so an empty dataset gives a range of 1 to 1. With 250
    // records, both fields take values from 1 to 250.
    const long double most = std::max<long double>(1, pi.NumLabs());
    for (TKxSpinEditFloat *e : {SpinEdFrom, SpinEdTo}) {
        e->SetMinValue(1);
        e->SetMaxValue(most);
    }
    SpinEdFrom->SetAsInteger(pi.FirstLab());
    SpinEdTo->SetAsInteger(pi.LastLab());
    // The range was just shown, so no range field counts as edited last.
    FRangeField = nullptr;
    // CheckData's state decides which fields are enabled. Linked labels take their number of
    // labels from the records, so that field is disabled and the range fields are enabled.
    const bool linked = CheckData->isChecked();
    SpEdNuLabs->setEnabled(!linked);
    LabNuLabs->setEnabled(!linked);
    for (QWidget *w : std::initializer_list<QWidget *>{SpinEdFrom, SpinEdTo, LabPrintFrom, LabPrintTo})
        w->setEnabled(linked);
}

int32_t TFPropLab::RecordsOf(TKXDataSet &Ds) const
{
    // Counting a large table is most of what opening the page costs: the count the grid took
    // for its rows is the count (a change of table or filter reloads the grid before the
    // counts are shown again; the link changes nothing that is counted).
    if (FRecords->Paged() && FRecords->DataSet() == &Ds)
        return FRecords->rowCount();
    return Ds.RecordCount();
}

void TFPropLab::ShowRecords()
{
    // A grid that shows another dataset gets new columns. The same dataset is only reloaded, for
    // example after a filter change.
    if (FRecords->DataSet() != FKxLab->DataSet())
        FillGrid();
    else
        FRecords->Reload();
}

// ---------------------------------------------------------------------------------------
// The quick filter

kx::TKXField *TFPropLab::CurrentField(QVariant &Value) const
{
    const QModelIndex cell = dbgrdData->currentIndex();
    if (!cell.isValid())
        return nullptr;
    // A column that has no field answers null, and Value is left untouched.
    kx::TKXField *f = FRecords->ColumnField(cell.column());
    if (f)
        Value = FRecords->Value(cell.row(), cell.column());
    return f;
}

void TFPropLab::PopupMenuPopup()
{
    const TKXDataSet *ds = FKxLab ? FKxLab->DataSet() : nullptr;
    // The check mark and the enabled state come from the dataset as it is now, because a filter
    // change may have happened since the last showing.
    Execute->setChecked(ds && ds->Filtered());
    const bool hasFilter = ds && !ds->Filter().isEmpty();
    Execute->setEnabled(hasFilter);
    Delete1->setEnabled(hasFilter);
    QVariant value;
    const kx::TKXField *f = ds ? CurrentField(value) : nullptr;
    // The operator does not affect whether FilterTerm answers empty, so testing with "=" is enough
    // to decide all four compare entries.
    const bool cell = f && !FilterTerm(*f, value, QStringLiteral("=")).isEmpty();
    for (QAction *a : {equality, inequality, less, greater})
        a->setEnabled(cell);
}

void TFPropLab::AddFilter(const QString &Operator)
{
    if (!FKxLab || !FKxLab->DataSet())
        return;
    QVariant value;
    const kx::TKXField *f = CurrentField(value);
    if (!f)
        return; // no cell, no field to compare
    const QString term = FilterTerm(*f, value, Operator);
    if (term.isEmpty())
        return;
    ChangeFilter([&term](TKXDataSet &ds) {
        // Each new term is joined to the existing text with AND. For example, ([A] = 1) followed
        // by ([B] <= 'x') gives ([A] = 1) AND ([B] <= 'x'). Adding a term also turns the filter
        // on.
        ds.SetFilter(ds.Filter().isEmpty() ? term : ds.Filter() + QStringLiteral(" AND ") + term);
        ds.SetFiltered(true);
    });
}

void TFPropLab::ExecuteClick()
{
    // Turns on the filter text that is already there.
    ChangeFilter([](TKXDataSet &ds) { ds.SetFiltered(true); });
}

void TFPropLab::Delete1Click()
{
    ChangeFilter([](TKXDataSet &ds) {
        // The filter is switched off before its text is cleared. Both happen while ChangeFilter
        // holds the dataset closed.
        ds.SetFiltered(false);
        ds.SetFilter(QString());
    });
}

bool TFPropLab::ChangeFilter(const std::function<void(TKXDataSet &)> &Change)
{
    TKXDataSet *ds = FKxLab ? FKxLab->DataSet() : nullptr;
    if (!ds)
        return false;
    // Only the first change to a dataset records its filter, so PutFilterBack restores the filter
    // from before the data page changed it, not the one from the last change.
    bool saved = false;
    for (const TSavedFilter &s : FSavedFilters)
        saved = saved || s.DataSet.data() == ds;
    if (!saved)
        FSavedFilters.push_back({ds, ds->Filter(), ds->Filtered()});
    // These values roll back only this change when the new filter does not open.
    const QString oldText = ds->Filter();
    const bool oldOn = ds->Filtered();
    const bool wasOpen = ds->Active();
    bool ok = true;
    try {
        // The filter is changed only while the dataset is closed, and opening it applies the new
        // filter.
        ds->Close();
        Change(*ds);
        ds->Open();
    } catch (const std::exception &e) {
        ok = false;
        Prompts().ShowError(QString::fromUtf8(e.what()));
        // The rollback can fail too. In that case the dataset stays closed and the person is told
        // nothing more.
        try {
            ds->Close();
            ds->SetFilter(oldText);
            ds->SetFiltered(oldOn);
            if (wasOpen)
                ds->Open();
        } catch (const std::exception &) {
            // the filter that opened before does not open now: the dataset stays closed
        }
    }
    // The grid and the counts are refreshed whether or not the change opened.
    ShowRecords();
    RefreshDataInfo();
    return ok;
}

bool TFPropLab::PutFilterBack()
{
    bool changed = false;
    for (const TSavedFilter &s : FSavedFilters) {
        // QPointer gives null for a dataset that has been destroyed, and that entry is skipped.
        TKXDataSet *ds = s.DataSet.data();
        // A dataset whose filter is already back as it was is neither closed nor reopened.
        if (!ds || (ds->Filter() == s.Filter && ds->Filtered() == s.Filtered))
            continue;
        changed = true;
        const bool wasOpen = ds->Active();
        try {
            ds->Close();
            ds->SetFilter(s.Filter);
            ds->SetFiltered(s.Filtered);
            if (wasOpen)
                ds->Open();
        } catch (const std::exception &) {
            // a filter that opened when the dialog began: nothing to tell now
        }
    }
    // The list is cleared, so a second call finds nothing to restore.
    FSavedFilters.clear();
    return changed;
}

// The number of labels and the record range on the records the dataset lets through now.
void TFPropLab::CountRecordsAgain()
{
    TKXLab &lab = *FKxLab;
    TKXDataSet *ds = lab.DataSet();
    if (!lab.LinkData() || !ds || !ds->Active())
        return;
    int32_t n = 0;
    try {
        // The dataset is counted directly, because the grid's rows may still be those of a filter
        // the data page set and PutFilterBack has since removed.
        n = ds->RecordCount();
    } catch (const std::exception &) {
        return;
    }
    TKXPrintInfo &pi = *lab.PrintInfo();
    pi.SetNumLabs(n);
    // A last label past the new count is cut back. For example, a last label of 300 with 250
    // records becomes 250. With no records, the last label is left as it was.
    if (n >= 1 && pi.LastLab() > n)
        pi.SetLastLab(n);
    FRecordCount = n;
}

// ---------------------------------------------------------------------------------------
// The navigator moves the grid's current record.

void TFPropLab::Navigate(int Where)
{
    const QModelIndex cell = dbgrdData->currentIndex();
    // With no current cell the row is -1, so Prior moves to row 0 and Next asks for row 0.
    const int row = cell.isValid() ? cell.row() : -1;
    const int column = cell.isValid() ? cell.column() : 0;
    int target = row;
    switch (Where) {
    case nvFirst:
        target = 0;
        break;
    case nvPrior:
        target = std::max(0, row - 1);
        break;
    case nvNext:
        // The move goes to the next row only when FetchTo answers true. Otherwise it stays on the
        // current row.
        target = FRecords->FetchTo(row + 1) ? row + 1 : row;
        break;
    case nvLast:
        // Asking for row INT_MAX makes the model read every record, so rowCount() is the real last
        // row.
        FRecords->FetchTo(INT_MAX);
        target = FRecords->rowCount() - 1;
        break;
    }
    // An empty grid, or one with no columns, has no cell to move to.
    if (target < 0 || target >= FRecords->rowCount() || FRecords->columnCount() == 0)
        return;
    const QModelIndex to = FRecords->index(target, column);
    dbgrdData->setCurrentIndex(to);
    dbgrdData->scrollTo(to);
}

} // namespace kx::designer
