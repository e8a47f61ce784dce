/*
 * The filter editor: it loads the comparable fields of a table and the condition lines of one
 * filter, shows each line as a fixed-layout row (field, operator, value, delete button, and/or),
 * and on OK writes every line back through TDM::WriteFilterLines. FLines holds the line data and
 * each TRow refers to its line by index, so deleting a row only flags its line Deleted and no
 * index ever shifts. Edits set Modified and added lines set New; ChangingData mutes ValueChanged
 * while the code rebuilds value controls itself. EditFilter runs the editor modally and reports
 * whether it was accepted.
 */
#include "windows/datadef/KXEdFiltro.h"

#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/KXSqlite.h"
#include "dialogs/KXModal.h"
#include "prompts/KXPrompts.h"
#include "prompts/KXPromptsUIServices.h"
#include "settings/KXMessages.h"
#include "windows/datadef/KXDataIcons.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

namespace {

// A row's columns: left edge and width, in pixels.
constexpr int RowHeight = 28;
// Rows place their controls at these fixed x positions inside a frame; the total is RowWidth = 442
// + 64 + 4 = 510 pixels.
constexpr int XField = 4, WField = 150;
constexpr int XOpera = 158, WOpera = 56;
constexpr int XValor = 218, WValor = 192;
constexpr int WDate = 104, XTime = 326, WTime = 84;
constexpr int WBool = 90;
constexpr int XDel = 414, WDel = 24;
constexpr int XTipo = 442, WTipo = 64;
constexpr int RowWidth = XTipo + WTipo + 4;

// A line's OPERADOR is the position in this list: 0 is "=", 5 is "<>".
const char *const Operators[] = {"=", ">", "<", ">=", "<=", "<>"};

bool IsNumberKind(int Kind)
{
    return Kind == int(TKXDataKind::dkInteger) || Kind == int(TKXDataKind::dkDecimal) ||
           Kind == int(TKXDataKind::dkCurrency);
}

// The text form a date-time value is kept in, for example "2020-03-01 14:05:00".
QString IsoOf(const QDate &Date, const QTime &Time)
{
    return Date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + Time.toString(QStringLiteral("HH:mm:ss"));
}

// A stored date-time value as a date and a time; EKxError when it does not read.
QDateTime DateTimeOf(const QString &Value)
{
    // FilterDateTime reads the stored text into a day count, which DecodeDateTime splits into date
    // and time parts.
    double day = 0;
    if (!FilterDateTime(Value, day))
        throw EKxError(QStringLiteral("The stored date '%1' cannot be read").arg(Value).toStdString());
    const TKXDateTimeParts p = DecodeDateTime(day);
    return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second));
}

} // namespace

// The rows widget's layout ends with a stretch, so AddRow inserts each frame before it and the
// rows stay packed at the top of the scroll area.
TFEdFiltro::TFEdFiltro(TDM &Dm, QWidget *Parent) : QDialog(Parent), FDm(Dm)
{
    const TKXMessages &m = Msgs();
    setObjectName(QStringLiteral("FEdFiltro"));
    auto *outer = new QVBoxLayout(this);
    SBox = new QScrollArea(this);
    SBox->setObjectName(QStringLiteral("SBox"));
    SBox->setWidgetResizable(true);
    SBox->setMinimumSize(RowWidth + 24, 240);
    SBox->setBackgroundRole(QPalette::ToolTipBase); // the info background
    FRowsWidget = new QWidget;
    FRowsWidget->setBackgroundRole(QPalette::ToolTipBase);
    FRowsLayout = new QVBoxLayout(FRowsWidget);
    FRowsLayout->setContentsMargins(4, 6, 4, 6);
    FRowsLayout->setSpacing(0);
    FRowsLayout->addStretch(1);
    SBox->setWidget(FRowsWidget);
    outer->addWidget(SBox);
    auto *buttons = new QHBoxLayout;
    ButAddFiltro = new QPushButton(m.KXTfoaddcondition, this);
    ButAddFiltro->setObjectName(QStringLiteral("ButAddFiltro"));
    ButAddFiltro->setIcon(DataIcon(IconFilter));
    ButAcept = new QPushButton(m.KXTbutok, this);
    ButAcept->setObjectName(QStringLiteral("ButOK"));
    ButAcept->setDefault(true);
    ButCancel = new QPushButton(m.KXTbutcancel, this);
    ButCancel->setObjectName(QStringLiteral("ButCancel"));
    buttons->addWidget(ButAddFiltro);
    buttons->addStretch(1);
    buttons->addWidget(ButAcept);
    buttons->addWidget(ButCancel);
    outer->addLayout(buttons);
    connect(ButAddFiltro, &QPushButton::clicked, this, [this] { ButAddFiltroClick(); });
    connect(ButAcept, &QPushButton::clicked, this, [this] { ButAceptClick(); });
    connect(ButCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(RowWidth + 48, 300);
}

TFEdFiltro::~TFEdFiltro() = default;

// The value a line gets when it is added or its field changes kind: "0" for numbers, the current
// moment for a date-time, "1" (yes) for yes/no and empty text for any other kind.
QString TFEdFiltro::InitialValue(int Kind)
{
    switch (TKXDataKind(Kind)) {
    case TKXDataKind::dkInteger:
    case TKXDataKind::dkDecimal:
    case TKXDataKind::dkCurrency: return QStringLiteral("0");
    case TKXDataKind::dkDateTime: {
        const QDateTime now = QDateTime::currentDateTime();
        return IsoOf(now.date(), now.time());
    }
    case TKXDataKind::dkYesNo: return QStringLiteral("1");
    default: return {};
    }
}

// FFields and FLines are refilled from the database in ID order; each line gets a row whose Line
// is its index in FLines.
void TFEdFiltro::Iniciar(int32_t Id_Table, int32_t Id_Filter, const QString &FName)
{
    setWindowTitle(FName);
    FID_Filtro = Id_Filter;
    FFields.clear();
    FLines.clear();
    sqlite3 *db = FDm.Handle();
    {
        // Notes and pictures cannot be compared.
        TKXStatement q(db, QStringLiteral("SELECT ID_FIELD, USR_NAME, TYPE FROM DEF_FIELDS WHERE ID_TABLE = ?"
                                          " AND TYPE NOT IN (3, 5) ORDER BY ID_FIELD"));
        q.Bind(1, Id_Table);
        while (q.Step())
            FFields.push_back({q.Int(0), q.Int(2), q.Text(1)});
    }
    {
        TKXStatement q(db, QStringLiteral("SELECT ID_LINFILTRO, ID_FIELD, ORDEN, TIPO, OPERADOR, VALOR"
                                          " FROM DEF_FILTROS_LIN WHERE ID_FILTRO = ? ORDER BY ID_LINFILTRO"));
        q.Bind(1, Id_Filter);
        while (q.Step()) {
            TDM::TKXFilterLine l;
            l.IdLin = q.Int(0);
            l.IdField = q.Int(1);
            l.Orden = q.Int(2);
            l.Tipo = q.Int(3);
            l.Operador = q.Int(4);
            l.Valor = q.Text(5);
            FLines.push_back(l);
        }
    }
    // Repaints are held off while the rows are built, then let through once.
    setUpdatesEnabled(false);
    for (size_t i = 0; i < FLines.size(); ++i)
        AddRow(i);
    setUpdatesEnabled(true);
    // With no field a condition could compare, none can be added.
    ButAddFiltro->setEnabled(!FFields.empty());
}

// ---------------------------------------------------------------------------------------
// Rows

void TFEdFiltro::AddRow(size_t Line)
{
    const TKXMessages &m = Msgs();
    const TDM::TKXFilterLine &l = FLines[Line];
    // FRows owns the TRow; the widgets hang from Frame, whose parent is the rows widget.
    auto row = std::make_unique<TRow>();
    TRow *r = row.get();
    r->Line = Line;
    r->Frame = new QWidget(FRowsWidget);
    r->Frame->setFixedSize(RowWidth, RowHeight);

    r->Field = new QComboBox(r->Frame);
    r->Field->setObjectName(QStringLiteral("Field"));
    r->Field->setGeometry(XField, 2, WField, RowHeight - 4);
    // When the line's field is not in FFields, chosen stays 0 and Kind stays text: the combo shows
    // the first field, but the line's IdField is left as it was, since the change handler is
    // connected only afterwards.
    int chosen = 0;
    r->Kind = int(TKXDataKind::dkText); // a field that is not listed counts as text
    for (size_t i = 0; i < FFields.size(); ++i) {
        r->Field->addItem(FFields[i].NAME, FFields[i].ID_FIELD);
        if (FFields[i].ID_FIELD == l.IdField) {
            chosen = int(i);
            r->Kind = FFields[i].TIPO;
        }
    }
    r->Field->setCurrentIndex(FFields.empty() ? -1 : chosen);

    r->Opera = new QComboBox(r->Frame);
    r->Opera->setObjectName(QStringLiteral("Opera"));
    r->Opera->setGeometry(XOpera, 2, WOpera, RowHeight - 4);
    for (const char *op : Operators)
        r->Opera->addItem(QLatin1String(op));
    // An operator outside 0..5 is shown as "=" while the line keeps its stored value.
    r->Opera->setCurrentIndex(l.Operador >= 0 && l.Operador <= 5 ? l.Operador : 0);

    r->Del = new QToolButton(r->Frame);
    r->Del->setObjectName(QStringLiteral("Del"));
    r->Del->setGeometry(XDel, 3, WDel, RowHeight - 6);
    r->Del->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    r->Del->setAutoRaise(true);

    r->Tipo = new QComboBox(r->Frame);
    r->Tipo->setObjectName(QStringLiteral("Tipo"));
    r->Tipo->setGeometry(XTipo, 2, WTipo, RowHeight - 4);
    r->Tipo->addItem(m.KXTLogicalAnd);
    r->Tipo->addItem(m.KXTLogicalOr);
    // TIPO 1 shows "or"; any other value shows "and".
    r->Tipo->setCurrentIndex(l.Tipo == 1 ? 1 : 0);

    // Guards the initial value controls, so building them never marks the line Modified.
    ChangingData = true;
    SetUpValue(*r, l.Valor);
    ChangingData = false;

    // The handlers capture the raw TRow pointer; it stays valid because a deleted row moves to
    // FGoneRows instead of being freed.
    connect(r->Field, &QComboBox::currentIndexChanged, this, [this, r] { FieldChanged(*r); });
    // A signal carrying the stored operator or link changes nothing, so only a real change sets
    // Modified.
    connect(r->Opera, &QComboBox::currentIndexChanged, this, [this, r](int Index) {
        if (LineOf(*r).Operador == Index)
            return;
        LineOf(*r).Operador = Index;
        LineOf(*r).Modified = true;
    });
    connect(r->Tipo, &QComboBox::currentIndexChanged, this, [this, r](int Index) {
        if (LineOf(*r).Tipo == Index)
            return;
        LineOf(*r).Tipo = Index;
        LineOf(*r).Modified = true;
    });
    connect(r->Del, &QToolButton::clicked, this, [this, r] { DeleteRow(r); });

    FRowsLayout->insertWidget(FRowsLayout->count() - 1, r->Frame);
    FRows.push_back(std::move(row));
}

void TFEdFiltro::SetUpValue(TRow &Row, const QString &Value)
{
    // Removes whatever value controls the row had, so a change of kind can swap, for example, a
    // text edit for a date and a time edit; the nulled pointers tell ValueChanged which controls
    // are current.
    delete Row.Valor;
    delete Row.Date;
    delete Row.Time;
    delete Row.Bool;
    Row.Valor = nullptr;
    Row.Date = nullptr;
    Row.Time = nullptr;
    Row.Bool = nullptr;
    const TKXMessages &m = Msgs();
    switch (TKXDataKind(Row.Kind)) {
    case TKXDataKind::dkDateTime: {
        // A stored date that does not read throws out of here, and through AddRow out of Iniciar.
        const QDateTime at = DateTimeOf(Value);
        Row.Date = new QDateEdit(at.date(), Row.Frame);
        Row.Date->setObjectName(QStringLiteral("Date"));
        Row.Date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        Row.Date->setCalendarPopup(true);
        Row.Date->setGeometry(XValor, 2, WDate, RowHeight - 4);
        Row.Time = new QTimeEdit(at.time(), Row.Frame);
        Row.Time->setObjectName(QStringLiteral("Time"));
        Row.Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        Row.Time->setGeometry(XTime, 2, WTime, RowHeight - 4);
        // Capturing Row by reference holds because each TRow lives on the heap and keeps its
        // address.
        connect(Row.Date, &QDateEdit::dateChanged, this, [this, &Row] { ValueChanged(Row); });
        connect(Row.Time, &QTimeEdit::timeChanged, this, [this, &Row] { ValueChanged(Row); });
        Row.Date->show();
        Row.Time->show();
        break;
    }
    case TKXDataKind::dkYesNo:
        Row.Bool = new QComboBox(Row.Frame);
        Row.Bool->setObjectName(QStringLiteral("Bool"));
        Row.Bool->addItem(m.KXTBooleanTrue);
        Row.Bool->addItem(m.KXTBooleanFalse);
        // Only a trimmed "0" selects no; any other text, empty included, shows yes.
        Row.Bool->setCurrentIndex(Value.trimmed() == QLatin1String("0") ? 1 : 0);
        Row.Bool->setGeometry(XValor, 2, WBool, RowHeight - 4);
        connect(Row.Bool, &QComboBox::currentIndexChanged, this, [this, &Row] { ValueChanged(Row); });
        Row.Bool->show();
        break;
    default: {
        Row.Valor = new QLineEdit(Value, Row.Frame);
        Row.Valor->setObjectName(QStringLiteral("Valor"));
        Row.Valor->setMaxLength(MaxFilterValue);
        Row.Valor->setGeometry(XValor, 2, WValor, RowHeight - 4);
        // What a number may hold while it is typed; OK checks the whole.
        if (Row.Kind == int(TKXDataKind::dkInteger))
            Row.Valor->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"([+-]?\d*)")), Row.Valor));
        else if (IsNumberKind(Row.Kind))
            Row.Valor->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral(R"([+-]?\d*([.,]\d*)?)")), Row.Valor));
        // The line follows each keystroke; the value is brought to its stored form only on OK.
        connect(Row.Valor, &QLineEdit::textChanged, this, [this, &Row] { ValueChanged(Row); });
        Row.Valor->show();
    }
    }
    // A yes/no condition is an equality.
    const bool yesNo = Row.Kind == int(TKXDataKind::dkYesNo);
    // For a yes/no field the operator is fixed at "=" and locked; other kinds unlock it without
    // changing it.
    Row.Opera->setEnabled(!yesNo);
    if (yesNo)
        Row.Opera->setCurrentIndex(0);
}

// Picking a field of another kind resets the line's value to InitialValue and rebuilds its
// controls; picking one of the same kind keeps the value, so integer to integer keeps "42", but
// integer to decimal gives "0".
void TFEdFiltro::FieldChanged(TRow &Row)
{
    const int index = Row.Field->currentIndex();
    if (index < 0 || size_t(index) >= FFields.size())
        return;
    const TFieldRow &f = FFields[size_t(index)];
    TDM::TKXFilterLine &l = LineOf(Row);
    // Rebuilding the value controls must not go through ValueChanged; this handler sets Valor and
    // Modified itself.
    ChangingData = true;
    if (f.TIPO != Row.Kind) {
        Row.Kind = f.TIPO;
        l.Valor = InitialValue(f.TIPO);
        SetUpValue(Row, l.Valor);
        if (Row.Kind == int(TKXDataKind::dkYesNo))
            l.Operador = 0; // what the row shows
    }
    l.IdField = f.ID_FIELD;
    l.Modified = true;
    ChangingData = false;
}

void TFEdFiltro::ValueChanged(TRow &Row)
{
    if (ChangingData)
        return;
    TDM::TKXFilterLine &l = LineOf(Row);
    // Reads whichever control the kind built: the text as typed, yes as "1" and no as "0", or date
    // and time joined in the ISO form.
    if (Row.Valor)
        l.Valor = Row.Valor->text();
    else if (Row.Bool)
        l.Valor = Row.Bool->currentIndex() == 0 ? QStringLiteral("1") : QStringLiteral("0");
    else if (Row.Date && Row.Time)
        l.Valor = IsoOf(Row.Date->date(), Row.Time->time());
    l.Modified = true;
}

// A new line starts on the first comparable field with that field's initial value; New makes OK
// normalise and write it.
void TFEdFiltro::ButAddFiltroClick()
{
    if (FFields.empty())
        return;
    TDM::TKXFilterLine l;
    l.New = true;
    l.IdField = FFields.front().ID_FIELD;
    l.Valor = InitialValue(FFields.front().TIPO);
    FLines.push_back(l);
    AddRow(FLines.size() - 1);
    SBox->ensureWidgetVisible(FRows.back()->Frame);
}

// The line stays in FLines, flagged Deleted, so other rows' indexes hold; the TRow moves to
// FGoneRows so pointers captured by its handlers stay valid.
void TFEdFiltro::DeleteRow(const TRow *Row)
{
    for (auto it = FRows.begin(); it != FRows.end(); ++it)
        if (it->get() == Row) {
            FLines[Row->Line].Deleted = true;
            // The button that asked is inside the row: the row goes once its click is over.
            (*it)->Frame->hide();
            (*it)->Frame->deleteLater();
            FGoneRows.push_back(std::move(*it));
            FRows.erase(it);
            return;
        }
}

// Normalises only the new or modified lines of rows still shown, since deleted rows have left
// FRows. A value that fails names its field and keeps the dialog open; otherwise all of FLines,
// deleted ones included, goes to WriteFilterLines in one call, and a failed write also keeps the
// dialog open. It answers true only when the dialog was accepted.
bool TFEdFiltro::ButAceptClick()
{
    const TKXMessages &m = Msgs();
    // Every value in its stored form first: one that is not of its kind names its row.
    for (const auto &row : FRows) {
        TDM::TKXFilterLine &l = LineOf(*row);
        if (!l.New && !l.Modified)
            continue;
        try {
            l.Valor = NormalFilterValue(row->Kind, l.Valor);
        } catch (const std::exception &e) {
            Prompts().ShowError(m.KXEsavefilter + QLatin1Char('\n') + row->Field->currentText() +
                                QStringLiteral(": ") + QString::fromUtf8(e.what()));
            // Only a text edit takes the focus; date, time and yes/no controls cannot hold a
            // malformed value.
            if (row->Valor)
                row->Valor->setFocus();
            return false;
        }
    }
    try {
        TKXPromptsUIServices ui;
        // The busy scope lasts only for the write.
        TKXBusyScope busy(ui);
        FDm.WriteFilterLines(FID_Filtro, FLines);
    } catch (const std::exception &e) {
        Prompts().ShowError(m.KXEsavefilter + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        return false;
    }
    accept();
    return true;
}

// True when the editor was accepted, that is, when its lines were written.
bool EditFilter(QWidget *Parent, TDM &Dm, int32_t Id_Table, int32_t Id_Filter, const QString &Name)
{
    TFEdFiltro editor(Dm, Parent);
    editor.Iniciar(Id_Table, Id_Filter, Name);
    return designer::RunModal(editor) == QDialog::Accepted;
}

} // namespace kx
