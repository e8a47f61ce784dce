/*
 * The new-field dialog: a grid with a name edit, a kind combo and a length spin box, whose
 * accepted values live in FFieldName, FFieldType and FFieldSyze. Iniciar fills the combo from
 * KindsOf and keeps that list in FKinds, so a combo index maps back to a kind through FieldKind.
 * TakeResults copies the controls into the fields and ShowResults copies them back. SyncSize
 * enables the length controls only while the first entry is current, which is kind 0 in both
 * lists.
 */
#include "windows/datadef/KXAddField.h"

#include "data/KXDataModule.h"
#include "settings/KXMessages.h"
#include "windows/datadef/KXDataIcons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx {

namespace {

QString KindCaption(int Kind)
{
    const TKXMessages &m = Msgs();
    // A Kind that matches no case falls out of the switch and gets an empty caption.
    switch (TKXDataKind(Kind)) {
    case TKXDataKind::dkText: return m.KXTfofieldtext;
    case TKXDataKind::dkInteger: return m.KXTfofieldinteger;
    case TKXDataKind::dkDateTime: return m.KXTfofielddate;
    case TKXDataKind::dkNote: return m.KXTfofieldnote;
    case TKXDataKind::dkDecimal: return m.KXTfofieldecimal;
    case TKXDataKind::dkImage: return m.KXTfofieldimage;
    case TKXDataKind::dkCurrency: return m.KXTfofieldcurrency;
    case TKXDataKind::dkYesNo: return m.KXTfofieldyesno;
    }
    return {};
}

QLabel *BoldLabel(const QString &Text, QWidget *Parent)
{
    auto *l = new QLabel(Text, Parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Ends with ShowResults, so the controls show the default new-field name, length 50 and no kind
// (index -1) until Iniciar fills the combo.
TFAddField::TFAddField(QWidget *Parent) : TKXOptionDialog(Parent)
{
    const TKXMessages &m = Msgs();
    setObjectName(QStringLiteral("FAddField"));
    setWindowTitle(m.KXTfoaddfield);
    ButOK()->setText(m.KXTbutok);
    ButCancel()->setText(m.KXTbutcancel);
    auto *grid = new QGridLayout;
    LabFieldName = BoldLabel(m.KXTfonamefield, this);
    EdFieldName = new QLineEdit(this);
    EdFieldName->setObjectName(QStringLiteral("EdFieldName"));
    EdFieldName->setMinimumWidth(145);
    LabFieldName->setBuddy(EdFieldName);
    LabFieldType = BoldLabel(m.KXTfofieldtype, this);
    CBoxFieldType = new QComboBox(this);
    CBoxFieldType->setObjectName(QStringLiteral("CBoxFieldType"));
    CBoxFieldType->setMinimumWidth(156);
    LabFieldType->setBuddy(CBoxFieldType);
    LabSize = BoldLabel(m.KXTfofieldsize, this);
    SESize = new QSpinBox(this);
    SESize->setObjectName(QStringLiteral("SESize"));
    SESize->setRange(1, 255);
    SESize->setMaximumWidth(60);
    LabSize->setBuddy(SESize);
    grid->addWidget(LabFieldName, 0, 0);
    grid->addWidget(EdFieldName, 1, 0);
    grid->addWidget(LabFieldType, 0, 1);
    grid->addWidget(CBoxFieldType, 1, 1);
    grid->addWidget(LabSize, 2, 0);
    grid->addWidget(SESize, 3, 0, Qt::AlignLeft);
    Body()->addLayout(grid);
    FFieldName = m.KXTfonewfield;
    // Each change of kind re-enables or disables the length, without waiting for OK.
    connect(CBoxFieldType, &QComboBox::currentIndexChanged, this, [this] { SyncSize(); });
    ShowResults();
}

std::vector<int> TFAddField::KindsOf(int16_t Tipo)
{
    if (Tipo == 1)
        return {0, 1, 2, 3, 4, 5, 6, 7};
    if (Tipo == 2)
        return {0, 1, 2, 4, 6};
    return {};
}

void TFAddField::Iniciar(int16_t Tipo)
{
    FKinds = KindsOf(Tipo);
    CBoxFieldType->clear();
    for (int kind : FKinds)
        CBoxFieldType->addItem(DataIcon(kind), KindCaption(kind));
    // An empty list leaves -1, so the combo shows nothing; for example Iniciar(3) offers no kinds,
    // and FieldKind then answers -1.
    FFieldType = FKinds.empty() ? -1 : 0;
    CBoxFieldType->setCurrentIndex(FFieldType);
    SyncSize();
}

int TFAddField::FieldKind() const
{
    // For example Tipo 2 gives FKinds {0, 1, 2, 4, 6}; chosen index 3 yields kind 4.
    return FFieldType >= 0 && size_t(FFieldType) < FKinds.size() ? FKinds[size_t(FFieldType)] : -1;
}

void TFAddField::SyncSize()
{
    // Only a text field has a length.
    const bool text = CBoxFieldType->currentIndex() == 0 && !FKinds.empty();
    LabSize->setEnabled(text);
    SESize->setEnabled(text);
}

bool TFAddField::TakeResults()
{
    FFieldName = EdFieldName->text();
    // Stores the combo position, not the kind; callers needing DEF_FIELDS.TYPE go through
    // FieldKind.
    FFieldType = CBoxFieldType->currentIndex();
    FFieldSyze = SESize->value();
    return true;
}

void TFAddField::ShowResults()
{
    EdFieldName->setText(FFieldName);
    CBoxFieldType->setCurrentIndex(FFieldType);
    SESize->setValue(FFieldSyze);
    SyncSize();
}

void TFAddField::showEvent(QShowEvent *Event)
{
    TKXOptionDialog::showEvent(Event);
    // The whole name is selected, so typing replaces the default name instead of adding to it.
    EdFieldName->setFocus();
    EdFieldName->selectAll();
}

} // namespace kx
