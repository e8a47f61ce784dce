/*
 * Builds and runs a modal dialog that edits one table element: the title band, the drawing mode
 * and row height on one tab, and on the other a list of columns with data, header and footer
 * settings for the selected one. The constructor builds both tabs and wires every control. Ini
 * must then run before the dialog is shown: it binds the lab and table, snapshots them for change
 * tracking and fills every control while FIntro is set. Each handler writes through Write or
 * WriteColumn, which drop signals raised during filling, run the change via RunCommand and refresh
 * the lab's modified flag. Execute is the entry registered for table elements.
 */
#include "dialogs/KXPropTable.h"

#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "controls/KXWideEdit.h"
#include "dialogs/KXDialogEdit.h"
#include "dialogs/KXPropControls.h"
#include "elements/KXTable.h"
#include "prompts/KXCommandRunner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kx::designer {

namespace {

// Heights and font heights: one decimal, half steps, at least 0.1 of the label's unit (a
// band or a font of no height shows nothing and leaves the table without rows).
constexpr long double MinHeight = 0.1L;
// Upper bound for every height edit; WriteHeight clamps a larger typed value to it instead of
// ignoring it.
constexpr long double MaxHeight = 99999.0L;

// Shared by all seven height fields, so their range and step are set once here. With one digit and
// 0.5 steps, stepping from 0.1 gives 0.6, 1.1 and so on; typed values below MinHeight are dropped
// later by WriteHeight.
TKxSpinEditFloat *NewHeightEdit(QWidget *Parent)
{
    auto *e = new TKxSpinEditFloat(Parent);
    e->SetDigits(1);
    e->SetIncrement(0.5L);
    e->SetMinValue(MinHeight);
    e->SetMaxValue(MaxHeight);
    e->setFixedWidth(64);
    return e;
}

// Editable so a font name can be typed, and NoInsert so pressing Enter does not add the typed name
// to the list; typed text still raises currentTextChanged, which the handlers pass through
// AnsiOrBack.
QComboBox *NewFontCombo(QWidget *Parent)
{
    auto *c = new QComboBox(Parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(140);
    c->setMaxVisibleItems(16);
    return c;
}

QLabel *NewLabel(QWidget *Parent, const QString &Text = QString())
{
    return new QLabel(Text, Parent);
}

// Bold, italic and underline toggles side by side, then the alignment group.
QHBoxLayout *StyleRow(QToolButton *&Bold, QToolButton *&Italic, QToolButton *&Underline, QWidget *Align,
                      QWidget *Parent)
{
    // The three toggles are returned through the reference parameters, so the caller's member
    // pointers are set here and are valid once this returns.
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    Bold = NewStyleButton(TKXStyleToggle::stBold, Parent);
    Italic = NewStyleButton(TKXStyleToggle::stItalic, Parent);
    Underline = NewStyleButton(TKXStyleToggle::stUnderline, Parent);
    row->addWidget(Bold);
    row->addWidget(Italic);
    row->addWidget(Underline);
    row->addSpacing(12);
    row->addWidget(Align);
    row->addStretch();
    return row;
}

} // namespace

// Execute shows the dialog through this hook instead of calling exec directly, so assigning
// another function changes how it is shown; its result is compared with QDialog::Accepted.
std::function<int(TPropTable &)> TPropTable::OnShowModal = [](TPropTable &Dialog) { return Dialog.exec(); };

// Captions the translation replaces, kept by the key that names them.
struct TPropTableLabels {
    // A vector per key because the same caption appears on several pages; FillLanguage sets every
    // label in a vector to the one translated text.
    std::vector<QLabel *> Heights; // "KxHeight"
    std::vector<QLabel *> Texts;   // "KxText"
    std::vector<QLabel *> Colors;  // "KxColor"
    std::vector<QLabel *> Fonts;   // "KxFont"
    QLabel *Field = nullptr, *BackColor = nullptr, *FontColor = nullptr, *RowHeight = nullptr, *Format = nullptr,
           *FontHeight = nullptr;
};

// FLabels is created in the initializer list because both Build methods fill it. Connect runs
// last, after both pages and the OK and Cancel buttons exist, since it dereferences every control
// pointer.
TPropTable::TPropTable(QWidget *Parent) : QDialog(Parent), FLabels(std::make_unique<TPropTableLabels>())
{
    setWindowTitle(QStringLiteral("Table Properties"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Tab 1 is the Columns page; FillLanguage renames it by that index.
    PageControl = new QTabWidget(this);
    auto *general = new QWidget;
    auto *columns = new QWidget;
    PageControl->addTab(general, QStringLiteral("General"));
    PageControl->addTab(columns, QStringLiteral("Columns"));
    BuildGeneral(general);
    BuildColumns(columns);

    LayOutPagesWithOkCancel(*this, PageControl, ButOK, ButCancel);
    Connect();
}

TPropTable::~TPropTable()
{
    // The edit goes before the dialog: a dialog still open is settled by the edit's own
    // end (restored), never by a late signal to an edit already gone.
    disconnect(this, &QDialog::finished, nullptr, nullptr);
}

void TPropTable::BuildGeneral(QWidget *Page)
{
    TPropTableLabels &l = *FLabels;
    GBTitle = new QGroupBox(QStringLiteral("Title "), Page);
    CBoxVisible = new QCheckBox(QStringLiteral("Show"), GBTitle);
    SpEdTitleHeight = NewHeightEdit(GBTitle);
    SpEdTitleFontHeight = NewHeightEdit(GBTitle);
    ShBackColor = new TKXColorButton(GBTitle);
    ShFontColor = new TKXColorButton(GBTitle);
    CBoxTFonts = NewFontCombo(GBTitle);
    TitleAlign = new TKXAlignButtons(GBTitle);
    // The SBT pointers alias the alignment group's own buttons; nothing new is created.
    SBTLeft = TitleAlign->Left();
    SBTCenter = TitleAlign->Center();
    SBTRight = TitleAlign->Right();
    EdTitle = new QLineEdit(GBTitle);
    KeepLongTexts(*EdTitle);

    auto *g = new QGridLayout(GBTitle);
    g->setHorizontalSpacing(6);
    QLabel *height = NewLabel(GBTitle, QStringLiteral("Height"));
    // Captions that FillLanguage translates are registered here; the layout below uses the same
    // pointers.
    l.Heights.push_back(height);
    l.FontHeight = NewLabel(GBTitle, QStringLiteral("Font height"));
    l.BackColor = NewLabel(GBTitle, QStringLiteral("Back Color"));
    l.FontColor = NewLabel(GBTitle, QStringLiteral("Font Color"));
    QLabel *font = NewLabel(GBTitle, QStringLiteral("Font"));
    l.Fonts.push_back(font);
    QLabel *text = NewLabel(GBTitle, QStringLiteral("Text"));
    l.Texts.push_back(text);
    g->addWidget(CBoxVisible, 0, 0, 1, 2);
    g->addWidget(height, 1, 0);
    g->addWidget(SpEdTitleHeight, 1, 1);
    g->addWidget(l.FontHeight, 1, 2);
    g->addWidget(SpEdTitleFontHeight, 1, 3);
    g->addWidget(l.BackColor, 2, 0);
    g->addWidget(ShBackColor, 2, 1);
    g->addWidget(l.FontColor, 2, 2);
    g->addWidget(ShFontColor, 2, 3);
    g->addWidget(font, 3, 0);
    g->addWidget(CBoxTFonts, 3, 1, 1, 3);
    g->addLayout(StyleRow(SBTBold, SBTItalic, SBTUnderline, TitleAlign, GBTitle), 4, 1, 1, 3);
    g->addWidget(text, 5, 0);
    g->addWidget(EdTitle, 5, 1, 1, 3);
    // Column 3 takes spare width so the spanning edits grow, and the empty row 6 takes spare
    // height so the rows stay packed at the top.
    g->setColumnStretch(3, 1);
    g->setRowStretch(6, 1);

    RGDm = new QGroupBox(QStringLiteral("Style"), Page);
    RBColumns = new QRadioButton(QStringLiteral("Columns"), RGDm);
    RBRows = new QRadioButton(QStringLiteral("Rows"), RGDm);
    auto *dm = new QVBoxLayout(RGDm);
    dm->addWidget(RBColumns);
    dm->addWidget(RBRows);
    // Row height sits outside the title group because it applies to the whole table, not the title
    // band.
    l.RowHeight = NewLabel(Page, QStringLiteral("Row Height"));
    SpEdRowHeight = NewHeightEdit(Page);

    auto *right = new QVBoxLayout;
    right->addWidget(RGDm);
    right->addSpacing(8);
    right->addWidget(l.RowHeight);
    right->addWidget(SpEdRowHeight);
    right->addStretch();
    auto *layout = new QHBoxLayout(Page);
    layout->addWidget(GBTitle, 1);
    layout->addLayout(right);
}

void TPropTable::BuildColumns(QWidget *Page)
{
    TPropTableLabels &l = *FLabels;
    ListColumns = new QListWidget(Page);
    // One selection at a time, which is what SelectedIndex and Column rely on when they read the
    // first selected item.
    ListColumns->setSelectionMode(QAbstractItemView::SingleSelection);
    ListColumns->setFixedWidth(157);
    BuAdd = new QPushButton(QStringLiteral("&Add"), Page);
    BuDelete = new QPushButton(QStringLiteral("Delete"), Page);
    SBUp = new QToolButton(Page);
    SBDown = new QToolButton(Page);
    SBUp->setArrowType(Qt::UpArrow);
    SBDown->setArrowType(Qt::DownArrow);
    for (QPushButton *b : {BuAdd, BuDelete}) {
        // With autoDefault off, these buttons do not become the dialog's default button when
        // focused, so Enter in a field does not press Add or Delete.
        b->setAutoDefault(false);
        b->setFixedWidth(56);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(BuAdd);
    buttons->addWidget(BuDelete);
    buttons->addWidget(SBUp);
    buttons->addWidget(SBDown);
    auto *left = new QVBoxLayout;
    left->addWidget(ListColumns, 1);
    left->addLayout(buttons);

    PColumns = new QTabWidget(Page);
    auto *colPage = new QWidget;
    auto *headPage = new QWidget;
    auto *footPage = new QWidget;
    PColumns->addTab(colPage, QStringLiteral("Column"));
    PColumns->addTab(headPage, QStringLiteral("Header"));
    PColumns->addTab(footPage, QStringLiteral("Footer"));

    // The data cells.
    {
        ShColColor = new TKXColorButton(colPage);
        // Width is a whole percentage of the table, 5 to 100, matching the rule the table keeps
        // for its columns.
        SEWidth = new TKxSpinEditFloat(colPage);
        SEWidth->SetDigits(0);
        SEWidth->SetIncrement(1);
        SEWidth->SetMinValue(5);
        SEWidth->SetMaxValue(100);
        SEWidth->setFixedWidth(64);
        EdFormat = new QLineEdit(colPage);
        KeepLongTexts(*EdFormat);
        CBoxColFont = NewFontCombo(colPage);
        ShColFontColor = new TKXColorButton(colPage);
        SpEdCFontHeight = NewHeightEdit(colPage);
        ColAlign = new TKXAlignButtons(colPage);
        SBCLeft = ColAlign->Left();
        SBCCenter = ColAlign->Center();
        SBCRight = ColAlign->Right();
        CBoxFields = new QComboBox(colPage);
        CBoxFields->setEditable(true);
        CBoxFields->setInsertPolicy(QComboBox::NoInsert);

        QLabel *color = NewLabel(colPage, QStringLiteral("Color"));
        QLabel *height = NewLabel(colPage, QStringLiteral("Height"));
        QLabel *font = NewLabel(colPage, QStringLiteral("Font"));
        l.Colors.push_back(color);
        l.Heights.push_back(height);
        l.Fonts.push_back(font);
        l.Format = NewLabel(colPage, QStringLiteral("Format"));
        l.Field = NewLabel(colPage, QStringLiteral("Field"));
        auto *g = new QGridLayout(colPage);
        g->addWidget(color, 0, 0);
        g->addWidget(ShColColor, 0, 1);
        g->addWidget(NewLabel(colPage, QStringLiteral("Width (%)")), 0, 2);
        g->addWidget(SEWidth, 0, 3);
        g->addWidget(l.Format, 1, 0);
        g->addWidget(EdFormat, 1, 1, 1, 3);
        g->addWidget(font, 2, 0);
        g->addWidget(CBoxColFont, 2, 1, 1, 3);
        g->addLayout(StyleRow(SBCBold, SBCItalic, SBCUnderline, ColAlign, colPage), 3, 1, 1, 3);
        g->addWidget(NewLabel(colPage, QStringLiteral("Font Color")), 4, 0);
        g->addWidget(ShColFontColor, 4, 1);
        g->addWidget(height, 4, 2);
        g->addWidget(SpEdCFontHeight, 4, 3);
        g->addWidget(l.Field, 5, 0);
        g->addWidget(CBoxFields, 5, 1, 1, 3);
        g->setColumnStretch(3, 1);
        g->setRowStretch(6, 1);
    }
    // The header cell.
    {
        CBVisibleColTit = new QCheckBox(QStringLiteral("Show"), headPage);
        ShHColor = new TKXColorButton(headPage);
        SpEdHHeight = NewHeightEdit(headPage);
        EdColumnTitle = new QLineEdit(headPage);
        KeepLongTexts(*EdColumnTitle);
        CBoxHFont = NewFontCombo(headPage);
        ShHFontColor = new TKXColorButton(headPage);
        SpEdHFontHeight = NewHeightEdit(headPage);
        HeadAlign = new TKXAlignButtons(headPage);
        SBCTLeft = HeadAlign->Left();
        SBCTCenter = HeadAlign->Center();
        SBCTRight = HeadAlign->Right();

        QLabel *color = NewLabel(headPage, QStringLiteral("Color"));
        QLabel *height = NewLabel(headPage, QStringLiteral("Height"));
        // The header page has two Height captions, one for the band and one for the font; both are
        // kept under the same translation key.
        QLabel *fontHeight = NewLabel(headPage, QStringLiteral("Height"));
        QLabel *text = NewLabel(headPage, QStringLiteral("Text"));
        QLabel *font = NewLabel(headPage, QStringLiteral("Font"));
        l.Colors.push_back(color);
        l.Heights.push_back(height);
        l.Heights.push_back(fontHeight);
        l.Texts.push_back(text);
        l.Fonts.push_back(font);
        auto *g = new QGridLayout(headPage);
        g->addWidget(CBVisibleColTit, 0, 0, 1, 2);
        g->addWidget(color, 1, 0);
        g->addWidget(ShHColor, 1, 1);
        g->addWidget(height, 1, 2);
        g->addWidget(SpEdHHeight, 1, 3);
        g->addWidget(text, 2, 0);
        g->addWidget(EdColumnTitle, 2, 1, 1, 3);
        g->addWidget(font, 3, 0);
        g->addWidget(CBoxHFont, 3, 1, 1, 3);
        g->addLayout(StyleRow(SBCTBold, SBCTItalic, SBCTUnderline, HeadAlign, headPage), 4, 1, 1, 3);
        g->addWidget(NewLabel(headPage, QStringLiteral("Font Color")), 5, 0);
        g->addWidget(ShHFontColor, 5, 1);
        g->addWidget(fontHeight, 5, 2);
        g->addWidget(SpEdHFontHeight, 5, 3);
        g->setColumnStretch(3, 1);
        g->setRowStretch(6, 1);
    }
    // The footer cell.
    {
        CBVisibleFooter = new QCheckBox(QStringLiteral("Show"), footPage);
        ShFColor = new TKXColorButton(footPage);
        SpEdFHeight = NewHeightEdit(footPage);
        CBoxFFont = NewFontCombo(footPage);
        ShFFontColor = new TKXColorButton(footPage);
        SpEdFFontHeight = NewHeightEdit(footPage);
        FootAlign = new TKXAlignButtons(footPage);
        SBFLeft = FootAlign->Left();
        SBFCenter = FootAlign->Center();
        SBFRight = FootAlign->Right();
        GBCalc = new QGroupBox(footPage);
        // The group belongs to the dialog (it is not a widget). Each button's id is its index in
        // items; the handler writes TKXFooterType(Id) and ShowColumn looks the button up by
        // int(FooterType), so reordering items changes which footer type each button stands for.
        RGCalc = new QButtonGroup(this);
        auto *calc = new QHBoxLayout(GBCalc);
        calc->setContentsMargins(6, 2, 6, 2);
        const char *items[] = {"Sum", "Avg", "Min", "Max", "Count"};
        for (int i = 0; i < 5; ++i) {
            auto *rb = new QRadioButton(QString::fromLatin1(items[i]), GBCalc);
            RGCalc->addButton(rb, i);
            calc->addWidget(rb);
        }

        QLabel *color = NewLabel(footPage, QStringLiteral("Color"));
        QLabel *height = NewLabel(footPage, QStringLiteral("Height"));
        QLabel *fontHeight = NewLabel(footPage, QStringLiteral("Height"));
        QLabel *font = NewLabel(footPage, QStringLiteral("Font"));
        l.Colors.push_back(color);
        l.Heights.push_back(height);
        l.Heights.push_back(fontHeight);
        l.Fonts.push_back(font);
        auto *g = new QGridLayout(footPage);
        g->addWidget(CBVisibleFooter, 0, 0, 1, 2);
        g->addWidget(color, 1, 0);
        g->addWidget(ShFColor, 1, 1);
        g->addWidget(height, 1, 2);
        g->addWidget(SpEdFHeight, 1, 3);
        g->addWidget(font, 2, 0);
        g->addWidget(CBoxFFont, 2, 1, 1, 3);
        g->addLayout(StyleRow(SBFBold, SBFItalic, SBFUnderline, FootAlign, footPage), 3, 1, 1, 3);
        g->addWidget(NewLabel(footPage, QStringLiteral("Font Color")), 4, 0);
        g->addWidget(ShFFontColor, 4, 1);
        g->addWidget(fontHeight, 4, 2);
        g->addWidget(SpEdFFontHeight, 4, 3);
        g->addWidget(GBCalc, 5, 0, 1, 4);
        g->setColumnStretch(3, 1);
        g->setRowStretch(6, 1);
    }

    auto *layout = new QHBoxLayout(Page);
    layout->addLayout(left);
    layout->addWidget(PColumns, 1);
}

// ---------------------------------------------------------------------------------------
// Handlers

void TPropTable::Connect()
{
    // --- Title band, drawing mode, row height ---
    connect(CBoxVisible, &QCheckBox::toggled, this, [this](bool On) { Write([&] { FTable->SetTitleVisible(On); }); });
    // Spin edits report through OnChange without a value; WriteHeight reads, checks and clamps the
    // edit's text itself.
    SpEdTitleHeight->OnChange = [this] {
        WriteHeight(SpEdTitleHeight, [this](float V) { FTable->SetTitleHeight(V); });
    };
    SpEdTitleFontHeight->OnChange = [this] {
        WriteHeight(SpEdTitleFontHeight, [this](float V) { FTable->SetTitleFontHeight(V); });
    };
    ShBackColor->OnChange = [this](TColor C) { Write([&] { FTable->SetTitleBackColor(C); }); };
    ShFontColor->OnChange = [this](TColor C) { Write([&] { FTable->SetTitleFontColor(C); }); };
    connect(CBoxTFonts, &QComboBox::currentTextChanged, this,
            [this](const QString &T) { Write([&] { FTable->SetTitleFontName(T); }); });
    connect(SBTBold, &QToolButton::toggled, this, [this](bool On) { Write([&] { FTable->SetTitleFontBold(On); }); });
    connect(SBTItalic, &QToolButton::toggled, this, [this](bool On) { Write([&] { FTable->SetTitleFontItalic(On); }); });
    connect(SBTUnderline, &QToolButton::toggled, this,
            [this](bool On) { Write([&] { FTable->SetTitleFontUnderline(On); }); });
    TitleAlign->OnChange = [this](TAlignment A) { Write([&] { FTable->SetTitleTextAlignment(A); }); };
    connect(EdTitle, &QLineEdit::textChanged, this, [this](const QString &T) { Write([&] { FTable->SetTitleText(T); }); });
    // Switching mode toggles both radio buttons; only the one turning on writes, so a switch makes
    // one change instead of two.
    connect(RBColumns, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            Write([&] { FTable->SetDrawTable(TKXDrawTable::dtColumns); });
    });
    connect(RBRows, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            Write([&] { FTable->SetDrawTable(TKXDrawTable::dtRows); });
    });
    SpEdRowHeight->OnChange = [this] {
        WriteHeight(SpEdRowHeight, [this](float V) { FTable->SetRowHeight(V); });
    };

    // --- The column list ---
    connect(ListColumns, &QListWidget::itemSelectionChanged, this, [this] {
        // FillList refills the list with FIntro set, so selection changes it causes are ignored
        // here; its callers run AdjustUpDown and ShowColumn themselves.
        if (FIntro)
            return;
        AdjustUpDown();
        ShowColumn();
    });
    connect(BuAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(BuDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(SBUp, &QToolButton::clicked, this, [this] { Move(-1); });
    connect(SBDown, &QToolButton::clicked, this, [this] { Move(1); });

    // --- The column's data cells ---
    ShColColor->OnChange = [this](TColor C) { WriteColumn([&](TKXColumn &c) { c.SetColor(C); }); };
    SEWidth->OnChange = [this] {
        // An emptied field is not a width; the table keeps every column at 5 percent or more
        // and the widths adding up to 100.
        if (SEWidth->text().trimmed().isEmpty())
            return;
        const int32_t width = SEWidth->AsInteger();
        WriteColumn([&](TKXColumn &c) { c.SetWidth(width); });
    };
    // Done typing: the field shows the width the table kept (a typed 95 of three columns
    // is 90, each other column keeping its 5 percent).
    connect(SEWidth, &QLineEdit::editingFinished, this, [this] {
        // FIntro is raised while the field is rewritten so no change signal from setting it goes
        // back into the table.
        if (TKXColumn *c = FIntro ? nullptr : Column()) {
            FIntro = true;
            SEWidth->SetAsInteger(c->Width());
            FIntro = false;
        }
    });
    connect(EdFormat, &QLineEdit::textChanged, this, [this](const QString &T) {
        // When CheckAnsi refuses the text, AnsiOrBack puts the stored format back into the field
        // and nothing is written.
        if (TKXColumn *c = FIntro ? nullptr : Column(); c && AnsiOrBack(EdFormat, T, c->Format))
            WriteColumn([&](TKXColumn &col) { col.SetFormat(T); });
    });
    connect(CBoxColFont, &QComboBox::currentTextChanged, this, [this](const QString &T) {
        if (TKXColumn *c = FIntro ? nullptr : Column(); c && AnsiOrBack(CBoxColFont->lineEdit(), T, c->FontName()))
            WriteColumn([&](TKXColumn &col) { col.SetFontName(T); });
    });
    // WriteColumn does nothing when no column is selected, so these toggles are inert while the
    // column tabs are disabled.
    connect(SBCBold, &QToolButton::toggled, this, [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetBold(On); }); });
    connect(SBCItalic, &QToolButton::toggled, this,
            [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetItalic(On); }); });
    connect(SBCUnderline, &QToolButton::toggled, this,
            [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetUnderline(On); }); });
    ShColFontColor->OnChange = [this](TColor C) { WriteColumn([&](TKXColumn &c) { c.SetFontColor(C); }); };
    SpEdCFontHeight->OnChange = [this] {
        WriteColumnHeight(SpEdCFontHeight, [](TKXColumn &c, float V) { c.SetFontHeight(V); });
    };
    ColAlign->OnChange = [this](TAlignment A) { WriteColumn([&](TKXColumn &c) { c.SetAlign(A); }); };
    // The field combo goes through FieldChanged, which also renames the header and the list entry.
    connect(CBoxFields, &QComboBox::currentTextChanged, this, [this](const QString &T) { FieldChanged(T); });

    // --- The header cell ---
    connect(CBVisibleColTit, &QCheckBox::toggled, this,
            [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetShowTitle(On); }); });
    ShHColor->OnChange = [this](TColor C) { WriteColumn([&](TKXColumn &c) { c.SetTitleColor(C); }); };
    SpEdHHeight->OnChange = [this] {
        WriteColumnHeight(SpEdHHeight, [](TKXColumn &c, float V) { c.SetTitleHeight(V); });
    };
    connect(EdColumnTitle, &QLineEdit::textChanged, this,
            [this](const QString &T) { WriteColumn([&](TKXColumn &c) { c.SetTitle(T); }); });
    connect(CBoxHFont, &QComboBox::currentTextChanged, this, [this](const QString &T) {
        if (TKXColumn *c = FIntro ? nullptr : Column(); c && AnsiOrBack(CBoxHFont->lineEdit(), T, c->TitleFontName))
            WriteColumn([&](TKXColumn &col) { col.SetTitleFontName(T); });
    });
    connect(SBCTBold, &QToolButton::toggled, this,
            [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetTitleBold(On); }); });
    connect(SBCTItalic, &QToolButton::toggled, this,
            [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetTitleItalic(On); }); });
    connect(SBCTUnderline, &QToolButton::toggled, this,
            [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetTitleUnderline(On); }); });
    ShHFontColor->OnChange = [this](TColor C) { WriteColumn([&](TKXColumn &c) { c.SetTitleFontColor(C); }); };
    SpEdHFontHeight->OnChange = [this] {
        WriteColumnHeight(SpEdHFontHeight, [](TKXColumn &c, float V) { c.SetTitleFontHeight(V); });
    };
    HeadAlign->OnChange = [this](TAlignment A) { WriteColumn([&](TKXColumn &c) { c.SetTitleAlign(A); }); };

    // --- The footer cell ---
    connect(CBVisibleFooter, &QCheckBox::toggled, this,
            [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetShowFooter(On); }); });
    ShFColor->OnChange = [this](TColor C) { WriteColumn([&](TKXColumn &c) { c.SetFooterColor(C); }); };
    SpEdFHeight->OnChange = [this] {
        WriteColumnHeight(SpEdFHeight, [](TKXColumn &c, float V) { c.SetFooterHeight(V); });
    };
    connect(CBoxFFont, &QComboBox::currentTextChanged, this, [this](const QString &T) {
        if (TKXColumn *c = FIntro ? nullptr : Column(); c && AnsiOrBack(CBoxFFont->lineEdit(), T, c->FooterFontName))
            WriteColumn([&](TKXColumn &col) { col.SetFooterFontName(T); });
    });
    connect(SBFBold, &QToolButton::toggled, this,
            [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetFooterBold(On); }); });
    connect(SBFItalic, &QToolButton::toggled, this,
            [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetFooterItalic(On); }); });
    connect(SBFUnderline, &QToolButton::toggled, this,
            [this](bool On) { WriteColumn([&](TKXColumn &c) { c.SetFooterUnderline(On); }); });
    ShFFontColor->OnChange = [this](TColor C) { WriteColumn([&](TKXColumn &c) { c.SetFooterFontColor(C); }); };
    SpEdFFontHeight->OnChange = [this] {
        WriteColumnHeight(SpEdFFontHeight, [](TKXColumn &c, float V) { c.SetFooterFontHeight(V); });
    };
    FootAlign->OnChange = [this](TAlignment A) { WriteColumn([&](TKXColumn &c) { c.SetFooterAlign(A); }); };
    // idToggled also fires for the button turning off; only the button turning on writes the
    // footer type.
    connect(RGCalc, &QButtonGroup::idToggled, this, [this](int Id, bool On) {
        if (On)
            WriteColumn([&](TKXColumn &c) { c.SetFooterType(TKXFooterType(Id)); });
    });
}

// Returns without a change while the dialog is filling (FIntro) or before Ini has set FTable.
// Touch follows RunCommand so the modified flag reflects the change just made.
void TPropTable::Write(const std::function<void()> &Change)
{
    if (FIntro || !FTable)
        return;
    RunCommand(Change);
    Touch();
}

// The column is looked up from the list selection when the signal arrives, not kept, since adding,
// deleting or moving columns changes which object an index names.
void TPropTable::WriteColumn(const std::function<void(TKXColumn &)> &Change)
{
    if (FIntro)
        return;
    if (TKXColumn *c = Column())
        Write([&] { Change(*c); });
}

// FWasModified is the lab's flag when Ini ran, so a lab that was already modified stays modified
// even if every change here is undone.
void TPropTable::Touch()
{
    // Modified while the table differs from its snapshot; a change taken back is no change.
    FLab->SetModified(FWasModified || FEdit->Changed());
}

// Empty or partly typed text (TryValue fails) and values below the edit's minimum are ignored;
// larger values are clamped. For example, 0.05 writes nothing, 0.1 writes 0.1 and 123456 writes
// 99999. The value is narrowed to float for the table.
void TPropTable::WriteHeight(TKxSpinEditFloat *Edit, const std::function<void(float)> &Change)
{
    long double v = 0;
    if (FIntro || !Edit->TryValue(v) || v < Edit->MinValue())
        return;
    Write([&] { Change(float(std::min(v, Edit->MaxValue()))); });
}

// Resolves the selected column first, so a height typed with no column selected writes nothing.
void TPropTable::WriteColumnHeight(TKxSpinEditFloat *Edit, const std::function<void(TKXColumn &, float)> &Change)
{
    if (TKXColumn *c = FIntro ? nullptr : Column())
        WriteHeight(Edit, [&](float V) { Change(*c, V); });
}

// Returns true when CheckAnsi accepts the text. Otherwise it puts Current back into the edit with
// FIntro raised, so the reset raises no write, and returns false. The caret moves back by the
// length difference: with Current of five characters, typing one character at position 3 leaves
// the caret at 4 and Text at six, so it goes to 4 - 1 = 3, clamped to 0..5.
bool TPropTable::AnsiOrBack(QLineEdit *Edit, const QString &Text, const QString &Current)
{
    if (CheckAnsi(Text))
        return true;
    // The refused input goes; the caret stays where it began.
    const int caret = Edit ? Edit->cursorPosition() : 0;
    // The earlier FIntro is restored rather than cleared, since a caller may already be filling
    // the dialog.
    const bool intro = FIntro;
    FIntro = true;
    if (Edit) {
        Edit->setText(Current);
        Edit->setCursorPosition(std::clamp(caret - int(Text.size() - Current.size()), 0, int(Current.size())));
    }
    FIntro = intro;
    return false;
}

void TPropTable::FieldChanged(const QString &Caption)
{
    TKXColumn *c = FIntro ? nullptr : Column();
    if (!c)
        return;
    // Only a field the data offers is taken (or none): a partly typed name is no field, and
    // a table bound to a field its data lacks prints nothing in that column.
    if (!Caption.isEmpty() && CBoxFields->findText(Caption, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        return;
    // The row is taken before the write so the list entry of this column can be renamed
    // afterwards.
    const int index = SelectedIndex();
    // Set only inside the lambda, since Write can return without calling it; then nothing else is
    // refreshed.
    bool taken = false;
    Write([&] {
        c->SetFieldName(Caption);
        c->SetTitle(Caption);
        taken = true;
    });
    if (!taken)
        return;
    const bool intro = FIntro;
    FIntro = true;
    // Choosing a field also set the column's title, so the header edit and the list entry are
    // refreshed, with FIntro raised so the header edit's textChanged does not write the title a
    // second time.
    EdColumnTitle->setText(c->Title());
    if (QListWidgetItem *item = ListColumns->item(index))
        item->setText(EntryText(index));
    FIntro = intro;
}

void TPropTable::Add()
{
    if (!FTable || FTable->ColCount() >= MaxColumns)
        return; // ten columns are all the dialog makes
    // The new column is bound to the field shown in the combo only when that text is exactly one
    // of the offered fields; otherwise it starts unbound.
    const QString shown = CBoxFields->currentText();
    const bool offered = !shown.isEmpty() && CBoxFields->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
    const int before = FTable->ColCount();
    Write([&] {
        auto col = std::make_unique<TKXColumn>(FTable);
        if (offered) {
            col->SetFieldName(shown);
            col->SetTitle(shown);
        }
        FTable->AddColumn(std::move(col));
    });
    // An unchanged count means no column was added, so the list and controls are left as they
    // were.
    if (FTable->ColCount() == before)
        return;
    // Selects the new column, which AddColumn placed last.
    FillList(FTable->ColCount() - 1);
    ShowColumn();
    AdjustUpDown();
}

void TPropTable::Delete()
{
    // Nothing is done without a selection, so FTable is only dereferenced when SelectedIndex has
    // found one.
    const int index = SelectedIndex();
    if (index < 0)
        return;
    Write([&] { FTable->RemoveColumn(index); });
    // After a delete the first column is selected, or none if the table is now empty; ShowColumn
    // then disables the column tabs.
    FillList(FTable->ColCount() > 0 ? 0 : -1);
    AdjustUpDown();
    ShowColumn();
}

void TPropTable::Move(int Step)
{
    // Step is -1 for up and 1 for down. For example, index 2 with Step -1 exchanges columns 2 and
    // 1 and selects row 1, so the moved column stays selected.
    const int index = SelectedIndex(), to = index + Step;
    if (index >= 0 && to >= 0 && to < FTable->ColCount()) {
        Write([&] { FTable->ExchangeColumns(index, to); });
        FillList(to);
        ShowColumn();
    }
    // The buttons are re-enabled even when nothing moved, so they follow the current selection.
    AdjustUpDown();
}

// ---------------------------------------------------------------------------------------
// Filling the dialog

void TPropTable::Ini(TKXLab &Lab, TKXTable &Table)
{
    // Must run once before the dialog is shown; every handler and filler dereferences FLab and
    // FTable.
    FLab = &Lab;
    FTable = &Table;
    FWasModified = Lab.Modified();
    // The element edit covers only this table; Touch asks it whether the table still differs from
    // the state taken here.
    FEdit = std::make_unique<TKXElementEdit>(Lab, std::vector<TKXElement *>{&Table});
    ConnectElementEdit(*this, *FEdit);
    // Filling runs with FIntro set so no control's change signal writes back. FillFonts runs
    // before FillColumns because ShowColumn selects entries in the font combos FillFonts fills.
    FIntro = true;
    FillLanguage();
    ShowTitle();
    FillFonts();
    FillColumns();
    FIntro = false;
}

bool TPropTable::Execute(TKXLab &Lab, TKXElement &Element)
{
    // Any element that is not a table returns false without showing a dialog.
    auto *table = dynamic_cast<TKXTable *>(&Element);
    if (!table)
        return false;
    // The dialog lives on the stack for the call, parented to the active window; true only when it
    // ends Accepted.
    TPropTable dialog(QApplication::activeWindow());
    dialog.Ini(Lab, *table);
    return OnShowModal(dialog) == QDialog::Accepted;
}

// Registers Execute as the dialog the lab opens for table elements.
void RegisterTableDialog() { TKXLab::SetElementDialog(TKXEle::deTable, &TPropTable::Execute); }

void TPropTable::FillLanguage()
{
    const TPropTableLabels &l = *FLabels;
    // Each caption is asked of the lab by key, passing the English text along.
    auto text = [this](const char *Key, const char *English) {
        return FLab->DialogText(Key, QString::fromLatin1(English));
    };
    setWindowTitle(text("KxTablePro", "Table Properties"));
    for (QLabel *lab : l.Heights)
        lab->setText(text("KxHeight", "Height"));
    for (QLabel *lab : l.Texts)
        lab->setText(text("KxText", "Text"));
    for (QLabel *lab : l.Colors)
        lab->setText(text("KxColor", "Color"));
    for (QCheckBox *box : {CBoxVisible, CBVisibleColTit, CBVisibleFooter})
        box->setText(text("KxShow", "Show"));
    l.Field->setText(text("KXField", "Field"));
    l.BackColor->setText(text("KxBackColor", "Back Color"));
    l.FontColor->setText(text("KxFontColor", "Font Color"));
    GBTitle->setTitle(text("KxTitle", "Title"));
    // One translated word serves the Columns radio button, the first column tab and the dialog's
    // second page.
    const QString columns = text("KxCol", "Columns");
    RBColumns->setText(columns);
    PColumns->setTabText(0, columns);
    PageControl->setTabText(1, columns);
    RBRows->setText(text("KxRow", "Rows"));
    l.RowHeight->setText(text("KxRowHeight", "Row Height"));
    for (QLabel *lab : l.Fonts)
        lab->setText(text("KxFont", "Font"));
    RGDm->setTitle(text("KxStyle", "Style"));
    BuAdd->setText(text("KxAdd", "&Add"));
    BuDelete->setText(text("KxDelete", "Delete"));
    l.Format->setText(text("KxFormat", "Format"));
    PColumns->setTabText(1, text("KxHeader", "Header"));
    PColumns->setTabText(2, text("KxFooter", "Footer"));
    l.FontHeight->setText(text("KxFontHeight", "Font height"));
    ButOK->setText(text("KxOK", "OK"));
    ButCancel->setText(text("KxCancel", "Cancel"));
}

void TPropTable::ShowTitle()
{
    // Saves and restores FIntro instead of clearing it, so this can run inside Ini's filling
    // without ending it early.
    const bool intro = FIntro;
    FIntro = true;
    SpEdTitleHeight->SetValue(FTable->TitleHeight());
    SpEdTitleFontHeight->SetValue(FTable->TitleFontHeight());
    ShBackColor->SetColor(FTable->TitleBackColor());
    ShFontColor->SetColor(FTable->TitleFontColor());
    SBTBold->setChecked(FTable->TitleFontBold());
    SBTItalic->setChecked(FTable->TitleFontItalic());
    SBTUnderline->setChecked(FTable->TitleFontUnderline());
    EdTitle->setText(FTable->TitleText());
    CBoxVisible->setChecked(FTable->TitleVisible());
    SpEdRowHeight->SetValue(FTable->RowHeight());
    // Any drawing mode other than dtRows shows the Columns button checked.
    TitleAlign->SetValue(FTable->TitleTextAlignment());
    (FTable->DrawTable() == TKXDrawTable::dtRows ? RBRows : RBColumns)->setChecked(true);
    FIntro = intro;
}

void TPropTable::FillFonts()
{
    const bool intro = FIntro;
    FIntro = true;
    // The label's event is asked once for each list.
    for (QComboBox *combo : {CBoxTFonts, CBoxHFont, CBoxFFont, CBoxColFont}) {
        combo->clear();
        combo->addItems(FontList(*FLab, this));
    }
    // Only the title combo is selected here; the column combos are selected per column in
    // ShowColumn.
    SelectItem(*CBoxTFonts, FTable->TitleFontName(), true);
    FIntro = intro;
}

void TPropTable::FillColumns()
{
    // FIntro is restored before FillList and ShowColumn, which raise it themselves.
    const bool intro = FIntro;
    FIntro = true;
    QStringList fields;
    FLab->GetDetailFields(fields);
    CBoxFields->clear();
    CBoxFields->addItems(fields);
    // The first field is preselected so Add binds a new column to it; with no fields the combo
    // shows nothing.
    CBoxFields->setCurrentIndex(fields.isEmpty() ? -1 : 0);
    FIntro = intro;
    // The list is the table's columns whether or not the data offers fields.
    FillList(FTable->ColCount() > 0 ? 0 : -1);
    AdjustUpDown();
    ShowColumn();
}

QString TPropTable::EntryText(int Index) const
{
    // The list caption prefers, in order, a field the data offers, the stored bound name, the
    // header text and finally a one-based number, so column 0 with none of these shows "Column 1".
    const TKXColumn &c = FTable->Columns(Index);
    const QString caption = c.FieldName();
    if (!caption.isEmpty() && CBoxFields->findText(caption, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return caption;
    // Without the data (or a field it lacks), the stored name, else the header's text.
    if (!c.BoundName().isEmpty())
        return c.BoundName();
    if (!c.Title().isEmpty())
        return c.Title();
    return QStringLiteral("Column %1").arg(Index + 1);
}

// Rebuilds every entry from the table; a Select outside the rows leaves nothing selected.
void TPropTable::FillList(int Select)
{
    const bool intro = FIntro;
    FIntro = true;
    ListColumns->clear();
    for (int i = 0; i < FTable->ColCount(); ++i)
        ListColumns->addItem(EntryText(i));
    if (Select >= 0 && Select < ListColumns->count())
        ListColumns->setCurrentRow(Select, QItemSelectionModel::ClearAndSelect);
    FIntro = intro;
}

// Returns -1 with no selection, before Ini, or when the selected row lies beyond the table's
// columns.
int TPropTable::SelectedIndex() const
{
    const QList<QListWidgetItem *> items = ListColumns->selectedItems();
    if (items.isEmpty() || !FTable)
        return -1;
    const int row = ListColumns->row(items.first());
    return row >= 0 && row < FTable->ColCount() ? row : -1;
}

// Returns a pointer into the table's column storage; callers use it only for the current signal
// and look it up again afterwards.
TKXColumn *TPropTable::Column() const
{
    const int index = SelectedIndex();
    return index >= 0 ? &FTable->Columns(index) : nullptr;
}

// For three columns: row 0 enables only Down, row 1 both, row 2 only Up; with no selection Up,
// Down and Delete are all disabled.
void TPropTable::AdjustUpDown()
{
    const int index = SelectedIndex(), n = ListColumns->count();
    SBUp->setEnabled(index > 0);
    SBDown->setEnabled(index >= 0 && index < n - 1);
    BuDelete->setEnabled(index >= 0);
}

// With no column selected the column tabs are disabled and keep whatever values they last showed.
void TPropTable::ShowColumn()
{
    TKXColumn *c = Column();
    PColumns->setEnabled(c != nullptr);
    if (!c)
        return;
    const bool intro = FIntro;
    // Every setter below would otherwise raise a handler that writes the same value back to the
    // column.
    FIntro = true;
    // Data cells.
    ShColColor->SetColor(c->Color());
    SEWidth->SetAsInteger(c->Width());
    EdFormat->setText(c->Format);
    SelectItem(*CBoxColFont, c->FontName(), true);
    SBCBold->setChecked(c->Bold());
    SBCItalic->setChecked(c->Italic());
    SBCUnderline->setChecked(c->Underline());
    ShColFontColor->SetColor(c->FontColor());
    SpEdCFontHeight->SetValue(c->FontHeight());
    ColAlign->SetValue(c->Align());
    SelectItem(*CBoxFields, c->FieldName(), false);
    // Header.
    CBVisibleColTit->setChecked(c->ShowTitle());
    ShHColor->SetColor(c->TitleColor());
    SpEdHHeight->SetValue(c->TitleHeight());
    EdColumnTitle->setText(c->Title());
    SelectItem(*CBoxHFont, c->TitleFontName, true);
    SBCTBold->setChecked(c->TitleBold());
    SBCTItalic->setChecked(c->TitleItalic());
    SBCTUnderline->setChecked(c->TitleUnderline());
    ShHFontColor->SetColor(c->TitleFontColor());
    SpEdHFontHeight->SetValue(c->TitleFontHeight());
    HeadAlign->SetValue(c->TitleAlign());
    // Footer.
    CBVisibleFooter->setChecked(c->ShowFooter());
    ShFColor->SetColor(c->FooterColor);
    SpEdFHeight->SetValue(c->FooterHeight());
    SelectItem(*CBoxFFont, c->FooterFontName, true);
    SBFBold->setChecked(c->FooterBold);
    SBFItalic->setChecked(c->FooterItalic);
    SBFUnderline->setChecked(c->FooterUnderline);
    ShFFontColor->SetColor(c->FooterFontColor);
    SpEdFFontHeight->SetValue(c->FooterFontHeight());
    FootAlign->SetValue(c->FooterAlign());
    // A footer type with no matching button leaves the group's checked button as it was.
    if (QAbstractButton *b = RGCalc->button(int(c->FooterType)))
        b->setChecked(true);
    FIntro = intro;
}

} // namespace kx::designer
