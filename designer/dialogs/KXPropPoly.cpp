/*
 * Builds the compound text dialog, with the part list and its buttons on the left and a grid of
 * controls for the selected part on the right, and writes each control change to that part at
 * once. A control handler calls WritePart, which finds the selected part, runs the change through
 * RunCommand and then calls Touch to set the label's modified flag. FIntro is raised whenever the
 * code fills controls itself (Ini, FillList, ShowColumn, AnsiOrBack), so the signals this causes
 * write nothing back. List row i is GetElement(i), while RemoveDataElement and ExchangeDataElement
 * take numbers from 1, hence the index + 1 at those calls. Ini must run before the dialog is
 * shown, which Execute does in that order.
 */
#include "dialogs/KXPropPoly.h"

#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "controls/KXWideEdit.h"
#include "dialogs/KXDialogEdit.h"
#include "dialogs/KXEdText.h"
#include "dialogs/KXPropControls.h"
#include "elements/KXPolyText.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kx::designer {

namespace {

// A font of no height shows nothing: at least 0.1 of the label's unit.
constexpr long double MinHeight = 0.1L;
// Upper bound of the height spin edit; the height handler also clamps a larger typed value down to
// it, so 123456 is stored as 99999.
constexpr long double MaxHeight = 99999.0L;

// Exact, case-sensitive match against the combo's items: with "Name" listed, "name" or "Nam" is
// not offered.
bool Offered(const QComboBox &Combo, const QString &Text)
{
    return Combo.findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

} // namespace

std::function<int(TPropPoly &)> TPropPoly::OnShowModal = [](TPropPoly &Dialog) { return Dialog.exec(); };

// Only builds the widgets; nothing is read from an element until Ini runs.
TPropPoly::TPropPoly(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Compound Text Properties"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    PageControl = new QTabWidget(this);
    auto *page = new QWidget;
    PageControl->addTab(page, QStringLiteral("Items"));

    ListColumns = new QListWidget(page);
    ListColumns->setSelectionMode(QAbstractItemView::SingleSelection);
    ListColumns->setFixedWidth(182);
    BuAdd = new QPushButton(QStringLiteral("&Add"), page);
    BuDelete = new QPushButton(QStringLiteral("Delete"), page);
    SBUp = new QToolButton(page);
    SBDown = new QToolButton(page);
    SBUp->setArrowType(Qt::UpArrow);
    SBDown->setArrowType(Qt::DownArrow);
    for (QPushButton *b : {BuAdd, BuDelete}) {
        b->setAutoDefault(false);
        b->setFixedWidth(64);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(BuAdd);
    buttons->addWidget(BuDelete);
    buttons->addWidget(SBUp);
    buttons->addWidget(SBDown);
    buttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(ListColumns, 1);
    left->addLayout(buttons);

    ShColColor = new TKXColorButton(page);
    CBDatabase = new QCheckBox(QStringLiteral("Database"), page);
    LabText = new QLabel(QStringLiteral("Text"), page);
    // Lets eventFilter turn a click on the caption into LabTextClick.
    LabText->installEventFilter(this);
    EdPolyText = new QLineEdit(page);
    EdPolyText->setMinimumWidth(214);
    EdFormat = new QLineEdit(page);
    EdAI = new QLineEdit(page);
    for (QLineEdit *e : {EdPolyText, EdFormat, EdAI})
        KeepLongTexts(*e);
    EdAI->setFixedWidth(44);
    CBoxColFont = new QComboBox(page);
    // An editable combo that never adds typed names to its list; each typed character reaches
    // FontChanged as a full name.
    CBoxColFont->setEditable(true);
    CBoxColFont->setInsertPolicy(QComboBox::NoInsert);
    CBoxColFont->setMaxVisibleItems(16);
    SBCBold = NewStyleButton(TKXStyleToggle::stBold, page);
    SBCItalic = NewStyleButton(TKXStyleToggle::stItalic, page);
    SBCUnderline = NewStyleButton(TKXStyleToggle::stUnderline, page);
    ShColFontColor = new TKXColorButton(page);
    SpEdCFontHeight = new TKxSpinEditFloat(page);
    SpEdCFontHeight->SetDigits(1);
    SpEdCFontHeight->SetIncrement(0.5L);
    SpEdCFontHeight->SetMinValue(MinHeight);
    SpEdCFontHeight->SetMaxValue(MaxHeight);
    SpEdCFontHeight->setFixedWidth(64);
    CBoxFields = new QComboBox(page);
    CBoxFields->setEditable(true);
    CBoxFields->setInsertPolicy(QComboBox::NoInsert);

    FLabColor = new QLabel(QStringLiteral("Color"), page);
    FLabFormat = new QLabel(QStringLiteral("Format"), page);
    FLabFont = new QLabel(QStringLiteral("Font"), page);
    FLabHeight = new QLabel(QStringLiteral("Height"), page);
    FLabField = new QLabel(QStringLiteral("Field"), page);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(6);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(ShColColor);
    colorRow->addSpacing(6);
    colorRow->addWidget(CBDatabase);
    colorRow->addStretch();
    g->addWidget(FLabColor, 0, 0);
    g->addLayout(colorRow, 0, 1, 1, 3);
    g->addWidget(LabText, 1, 0);
    g->addWidget(EdPolyText, 1, 1, 1, 3);
    g->addWidget(FLabFormat, 2, 0);
    g->addWidget(EdFormat, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("AI"), page), 2, 2, Qt::AlignRight);
    g->addWidget(EdAI, 2, 3);
    g->addWidget(FLabFont, 3, 0);
    g->addWidget(CBoxColFont, 3, 1);
    auto *style = new QHBoxLayout;
    style->setSpacing(1);
    style->addWidget(SBCBold);
    style->addWidget(SBCItalic);
    style->addWidget(SBCUnderline);
    style->addStretch();
    g->addLayout(style, 3, 2, 1, 2);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(ShColFontColor);
    fontRow->addSpacing(12);
    fontRow->addWidget(FLabHeight);
    fontRow->addWidget(SpEdCFontHeight);
    fontRow->addStretch();
    g->addWidget(new QLabel(QStringLiteral("Font Color"), page), 4, 0);
    g->addLayout(fontRow, 4, 1, 1, 3);
    g->addWidget(FLabField, 5, 0);
    g->addWidget(CBoxFields, 5, 1);
    g->setColumnStretch(1, 1);
    // The empty stretch row below the last control keeps the grid's rows at the top of the page.
    g->setRowStretch(6, 1);

    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addLayout(left);
    pageLayout->addLayout(g, 1);

    LayOutPagesWithOkCancel(*this, PageControl, ButOK, ButCancel);
    Connect();
    FocusFieldOnShow(*this, EdPolyText);
}

TPropPoly::~TPropPoly()
{
    // The edit goes before the dialog: a dialog still open is settled by the edit's own
    // end (restored), never by a late signal to an edit already gone.
    disconnect(this, &QDialog::finished, nullptr, nullptr);
}

// A left-button release counts only inside the caption's rect, so pressing on the caption and
// releasing elsewhere opens nothing; a handled click is consumed by returning true.
bool TPropPoly::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == LabText && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton &&
        LabText->rect().contains(static_cast<QMouseEvent *>(Event)->position().toPoint())) {
        LabTextClick();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------
// Handlers

void TPropPoly::Connect()
{
    // FillList clears and refills the list under FIntro, so these selection changes are skipped; a
    // selection the user makes refreshes the buttons and the part's controls.
    connect(ListColumns, &QListWidget::itemSelectionChanged, this, [this] {
        if (FIntro)
            return;
        AdjustUpDown();
        ShowColumn();
    });
    connect(BuAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(BuDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(SBUp, &QToolButton::clicked, this, [this] { Move(-1); });
    connect(SBDown, &QToolButton::clicked, this, [this] { Move(1); });

    connect(EdPolyText, &QLineEdit::textChanged, this, [this](const QString &T) { TextChanged(T); });
    connect(CBoxFields, &QComboBox::currentTextChanged, this, [this](const QString &T) { FieldChanged(T); });
    connect(CBoxColFont, &QComboBox::currentTextChanged, this, [this](const QString &T) { FontChanged(T); });
    connect(EdAI, &QLineEdit::textChanged, this, [this](const QString &T) {
        // p is null while filling or with no part selected; a text outside Windows-1252 is put
        // back to the part's current identifier and nothing is written.
        if (TKXDataPoly *p = FIntro ? nullptr : Part(); p && AnsiOrBack(EdAI, T, p->IA()))
            WritePart([&](TKXDataPoly &part) { part.SetIA(T); });
    });
    connect(EdFormat, &QLineEdit::textChanged, this, [this](const QString &T) {
        if (TKXDataPoly *p = FIntro ? nullptr : Part(); p && AnsiOrBack(EdFormat, T, p->Format()))
            WritePart([&](TKXDataPoly &part) { part.SetFormat(T); });
    });
    // The colour buttons report through OnChange rather than signals; WritePart's FIntro check
    // also covers calls made while ShowColumn sets their colours.
    ShColColor->OnChange = [this](TColor C) { WritePart([&](TKXDataPoly &p) { p.SetColor(C); }); };
    ShColFontColor->OnChange = [this](TColor C) { WritePart([&](TKXDataPoly &p) { p.SetFontColor(C); }); };
    connect(SBCBold, &QToolButton::toggled, this, [this](bool On) { WritePart([&](TKXDataPoly &p) { p.SetBold(On); }); });
    connect(SBCItalic, &QToolButton::toggled, this,
            [this](bool On) { WritePart([&](TKXDataPoly &p) { p.SetItalic(On); }); });
    connect(SBCUnderline, &QToolButton::toggled, this,
            [this](bool On) { WritePart([&](TKXDataPoly &p) { p.SetUnderline(On); }); });
    // TryValue fails on a text that is not a number yet, and a value below the minimum, such as 0,
    // is ignored; a value above the maximum is clamped before it goes to float.
    SpEdCFontHeight->OnChange = [this] {
        long double v = 0;
        if (FIntro || !SpEdCFontHeight->TryValue(v) || v < SpEdCFontHeight->MinValue())
            return; // 0, or a text that is no number yet: not a height
        const float height = float(std::min(v, SpEdCFontHeight->MaxValue()));
        WritePart([&](TKXDataPoly &p) { p.SetFontHeight(height); });
    };
    connect(CBDatabase, &QCheckBox::toggled, this,
            [this](bool On) { WritePart([&](TKXDataPoly &p) { p.SetDatabase(On); }); });
}

// Change runs inside RunCommand, and Touch follows each write so the modified flag tracks the
// element after every edit.
void TPropPoly::Write(const std::function<void()> &Change)
{
    if (FIntro || !FPoly)
        return;
    RunCommand(Change);
    Touch();
}

// The part is resolved when the change is made, so the value goes to whatever entry is selected
// then; with none selected nothing is written.
void TPropPoly::WritePart(const std::function<void(TKXDataPoly &)> &Change)
{
    if (FIntro)
        return;
    if (TKXDataPoly *p = Part())
        Write([&] { Change(*p); });
}

// FWasModified is taken in Ini: a label already modified before the dialog opened stays modified
// even when every change here is taken back.
void TPropPoly::Touch()
{
    // Modified while the element differs from its snapshot; a change taken back is no change.
    FLab->SetModified(FWasModified || FEdit->Changed());
}

// Returns true to let the caller write Text. For example, typing two characters outside the code
// page into "AB" after position 1 gives a 4-character text with the caret at 3, so the caret goes
// back to 3 - (4 - 2) = 1, clamped to 0..2. With a null Edit, the result is only false.
bool TPropPoly::AnsiOrBack(QLineEdit *Edit, const QString &Text, const QString &Current)
{
    if (CheckAnsi(Text))
        return true;
    // The refused input goes; the caret stays where it began.
    const int caret = Edit ? Edit->cursorPosition() : 0;
    // The caller's FIntro is saved and restored rather than cleared, because this can run while
    // filling is already under way.
    const bool intro = FIntro;
    FIntro = true;
    if (Edit) {
        Edit->setText(Current);
        Edit->setCursorPosition(std::clamp(caret - int(Text.size() - Current.size()), 0, int(Current.size())));
    }
    FIntro = intro;
    return false;
}

void TPropPoly::TextChanged(const QString &Text)
{
    // SelectedIndex is -1 with no selection or when the row is outside the element's parts, and
    // then nothing is stored.
    const int index = SelectedIndex();
    if (FIntro || index < 0)
        return;
    // An emptied edit stores the entry's own name, so every part keeps a visible text; the
    // edit itself stays empty for typing.
    const QString text = Text.isEmpty() ? QStringLiteral("Text%1").arg(index + 1) : Text;
    WritePart([&](TKXDataPoly &p) { p.SetText(text); });
    // The entry shows the text read back from the part, so it matches what the element kept, such
    // as "Text3" for an emptied third entry.
    if (QListWidgetItem *item = ListColumns->item(index))
        item->setText(Part()->Text());
}

void TPropPoly::FieldChanged(const QString &Caption)
{
    // An empty caption clears the part's field; a name not yet complete leaves the old field in
    // place until it matches an item.
    if (FIntro || !Part())
        return;
    // Only a field the data offers is taken (or none): a partly typed name is no field.
    if (!Caption.isEmpty() && !Offered(*CBoxFields, Caption))
        return;
    WritePart([&](TKXDataPoly &p) { p.SetFieldName(Caption); });
}

void TPropPoly::FontChanged(const QString &Name)
{
    // The preview font in the text edit follows the name the part holds after the write, not the
    // typed name.
    TKXDataPoly *p = FIntro ? nullptr : Part();
    if (!p || !AnsiOrBack(CBoxColFont->lineEdit(), Name, p->FontName()))
        return;
    WritePart([&](TKXDataPoly &part) { part.SetFontName(Name); });
    QFont font = EdPolyText->font();
    font.setFamily(p->FontName());
    EdPolyText->setFont(font);
}

void TPropPoly::Add()
{
    if (!FPoly)
        return;
    // The default name numbers the new entry after the existing ones: with three parts it is
    // "Text4"; an emptied answer falls back to the same name.
    const int number = ListColumns->count() + 1;
    QString answer = QStringLiteral("Text%1").arg(number);
    if (!Prompts().InputText(QStringLiteral("Add new text"), QStringLiteral("Text : "), answer))
        return;
    if (answer.isEmpty())
        answer = QStringLiteral("Text%1").arg(number);
    const QString field = CBoxFields->currentText();
    // The field in the combo goes to the new part only when it is a complete, offered name.
    const bool offered = !field.isEmpty() && Offered(*CBoxFields, field);
    const int before = FPoly->DataElementCount();
    Write([&] {
        TKXDataPoly *part = FPoly->AddDataElement(true, QString(), QString(), answer);
        if (offered)
            part->SetFieldName(field);
    });
    // A failed command leaves the count unchanged, and then the list and controls are left as they
    // were.
    if (FPoly->DataElementCount() == before)
        return;
    // The new part is last, so its entry is selected and shown.
    FillList(FPoly->DataElementCount() - 1);
    ShowColumn();
    AdjustUpDown();
}

void TPropPoly::Delete()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // The button stays enabled on a single entry; the refusal happens here.
    if (FPoly->DataElementCount() <= 1) {
        Prompts().ShowInfo(QStringLiteral("You can't delete this element"));
        return;
    }
    Write([&] { FPoly->RemoveDataElement(index + 1); });
    // After a deletion the first entry is selected, whichever one was removed.
    FillList(0);
    AdjustUpDown();
    ShowColumn();
}

// Step -1 moves the selected part up and +1 down; a move past either end exchanges nothing but
// still refreshes the buttons.
void TPropPoly::Move(int Step)
{
    const int index = SelectedIndex(), to = index + Step;
    if (index >= 0 && to >= 0 && to < FPoly->DataElementCount()) {
        // The selection follows the part to its new row.
        Write([&] { FPoly->ExchangeDataElement(index + 1, to + 1); });
        FillList(to);
        ShowColumn();
    }
    AdjustUpDown();
}

void TPropPoly::LabTextClick()
{
    // Needs the label, its Unicode editor switched on and a selected part; the dialog is given the
    // current text and font name.
    if (!FLab || !FLab->UseUnicodeEditor() || !Part())
        return;
    TKxEdText dialog(this);
    dialog.IniEditor(EdPolyText->text(), CBoxColFont->currentText(), FLab);
    if (TKxEdText::OnShowModal(dialog) == QDialog::Accepted)
        EdPolyText->setText(dialog.ResultText()); // the change handler stores it
}

// ---------------------------------------------------------------------------------------
// Filling the dialog

void TPropPoly::Ini(TKXLab &Lab, TKXPolyText &Poly)
{
    // FIntro goes up first, so no control filled below writes to the element, and the modified
    // flag is read before any change.
    FIntro = true;
    FLab = &Lab;
    FPoly = &Poly;
    FWasModified = Lab.Modified();
    FEdit = std::make_unique<TKXElementEdit>(Lab, std::vector<TKXElement *>{&Poly});
    ConnectElementEdit(*this, *FEdit);
    // The hand cursor marks the caption as clickable only when a click would open the editor.
    LabText->setCursor(Lab.UseUnicodeEditor() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    FillLanguage();
    // Fonts are filled before FillColumns, whose ShowColumn selects the part's font in the filled
    // combo.
    FillFonts();
    FillColumns();
    FIntro = false;
}

bool TPropPoly::Execute(TKXLab &Lab, TKXElement &Element)
{
    // An element that is not a compound text returns false without showing a dialog.
    auto *poly = dynamic_cast<TKXPolyText *>(&Element);
    if (!poly)
        return false;
    TPropPoly dialog(QApplication::activeWindow());
    dialog.Ini(Lab, *poly);
    return OnShowModal(dialog) == QDialog::Accepted;
}

void RegisterPolyTextDialog() { TKXLab::SetElementDialog(TKXEle::dePolyText, &TPropPoly::Execute); }

void TPropPoly::FillLanguage()
{
    // Each key falls back to its English text, taken as Latin-1, when the label has no translation
    // for it.
    auto text = [this](const char *Key, const char *English) {
        return FLab->DialogText(Key, QString::fromLatin1(English));
    };
    // In this order: where two keys name one control, the later one wins.
    setWindowTitle(text("KxPolyPro", "Compound Text Properties"));
    FLabHeight->setText(text("KxHeight", "Height"));
    FLabColor->setText(text("KxColor", "Color"));
    FLabField->setText(text("KXField", "Field"));
    PageControl->setTabText(0, text("KxItems", "Items"));
    FLabFont->setText(text("KxFont", "Font"));
    BuAdd->setText(text("KxAdd", "&Add"));
    BuDelete->setText(text("KxRemove", "&Remove"));
    FLabFormat->setText(text("KxFormat", "Format"));
    BuDelete->setText(text("KxDelete", "Delete"));
    CBDatabase->setText(text("KxDataBase", "Database"));
    ButOK->setText(text("KxOK", "OK"));
    ButCancel->setText(text("KxCancel", "Cancel"));
}

void TPropPoly::FillFonts()
{
    CBoxColFont->clear();
    // The dialog is passed as the sender of the label's font-list event.
    CBoxColFont->addItems(FontList(*FLab, this));
}

void TPropPoly::FillColumns()
{
    QStringList fields;
    // The main data's fields without counters and without pictures or other blobs.
    FLab->GetDataFields(fields, false, false, false, true);
    CBoxFields->clear();
    CBoxFields->addItems(fields);
    // With no fields, nothing is current, so no field name shows.
    CBoxFields->setCurrentIndex(fields.isEmpty() ? -1 : 0);
    // The first part is selected when the element has any; otherwise the controls are left without
    // a selection.
    FillList(FPoly->DataElementCount() > 0 ? 0 : -1);
    AdjustUpDown();
    ShowColumn();
}

void TPropPoly::FillList(int Select)
{
    // clear() and setCurrentRow fire the selection handler; FIntro keeps it from running halfway,
    // and is restored rather than cleared because Ini calls this during filling.
    const bool intro = FIntro;
    FIntro = true;
    ListColumns->clear();
    for (int i = 0; i < FPoly->DataElementCount(); ++i)
        ListColumns->addItem(FPoly->GetElement(i)->Text());
    // ClearAndSelect leaves exactly one selected entry, which SelectedIndex relies on.
    if (Select >= 0 && Select < ListColumns->count())
        ListColumns->setCurrentRow(Select, QItemSelectionModel::ClearAndSelect);
    FIntro = intro;
}

int TPropPoly::SelectedIndex() const
{
    const QList<QListWidgetItem *> items = ListColumns->selectedItems();
    if (items.isEmpty() || !FPoly)
        return -1;
    // The row is checked against the element's part count, so a list out of step with the element
    // gives -1 instead of a bad index.
    const int row = ListColumns->row(items.first());
    return row >= 0 && row < FPoly->DataElementCount() ? row : -1;
}

TKXDataPoly *TPropPoly::Part() const
{
    const int index = SelectedIndex();
    return index >= 0 ? FPoly->GetElement(index) : nullptr;
}

void TPropPoly::AdjustUpDown()
{
    // Up is enabled below the first entry, down above the last, and delete with any selection.
    const int index = SelectedIndex(), n = ListColumns->count();
    SBUp->setEnabled(index > 0);
    SBDown->setEnabled(index >= 0 && index < n - 1);
    BuDelete->setEnabled(index >= 0);
}

void TPropPoly::ShowColumn()
{
    TKXDataPoly *p = Part();
    // With no part selected, every part control is disabled, so none can start a write.
    for (QWidget *w : std::initializer_list<QWidget *>{ShColColor, CBDatabase, EdPolyText, EdFormat, EdAI, CBoxColFont,
                                                       SBCBold, SBCItalic, SBCUnderline, ShColFontColor,
                                                       SpEdCFontHeight, CBoxFields})
        w->setEnabled(p != nullptr);
    if (!p)
        return;
    // Setting the controls fires their handlers; FIntro stops them from writing the same values
    // back as commands.
    const bool intro = FIntro;
    FIntro = true;
    SelectItem(*CBoxFields, p->FieldName(), false);
    CBDatabase->setChecked(p->Database());
    QFont font = EdPolyText->font();
    font.setFamily(p->FontName());
    EdPolyText->setFont(font);
    EdPolyText->setText(p->Text());
    EdAI->setText(p->IA());
    EdFormat->setText(p->Format());
    SelectItem(*CBoxColFont, p->FontName(), true);
    ShColFontColor->SetColor(p->FontColor());
    ShColColor->SetColor(p->Color());
    SBCBold->setChecked(p->Bold());
    SBCItalic->setChecked(p->Italic());
    SBCUnderline->setChecked(p->Underline());
    SpEdCFontHeight->SetValue(p->FontHeight());
    FIntro = intro;
}

} // namespace kx::designer
