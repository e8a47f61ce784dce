/*
 * A text-editing dialog with a character map. TKXWideEdit holds the text. A grid of cells shows
 * one page of code points, chosen with the scroll bar, and only the cells whose glyph the font has
 * are drawn. A preview box enlarges the character under the mouse. Clicking a cell inserts its
 * character at the caret. In inspector and element mode, every text change is written at once to
 * the elements' property, and a TKXElementEdit keeps or restores them when the dialog ends. In
 * editor mode, the text is only read back through ResultText.
 */
#include "dialogs/KXEdText.h"

#include "component/KXLab.h"
#include "controls/KXWideEdit.h"
#include "dialogs/KXCharGrid.h"
#include "dialogs/KXDialogEdit.h"
#include "document/KXDesignerServices.h"
#include "document/KXElement.h"
#include "document/KXProperties.h"
#include "inspector/KXInspector.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>

namespace kx::designer {

namespace {

// The fixed dialog size in pixels; the bottom strip holds the buttons.
constexpr int ClientWidth = 432;
constexpr int ClientHeight = 274;
constexpr int BottomHeight = 37;
constexpr TColor PreviewPen = 0x808080;
constexpr TColor PreviewBrush = 0xC0DCC0;
const QString DefaultFont = QStringLiteral("Arial");

// C0 controls, DEL and the C1 range 128 to 159 are never offered in the map.
bool IsControl(int32_t Code) { return Code < 32 || (Code >= 127 && Code <= 159); }

} // namespace

// The replaceable hook that Execute uses to show the dialog; by default it runs exec.
std::function<int(TKxEdText &)> TKxEdText::OnShowModal = [](TKxEdText &Dialog) { return Dialog.exec(); };

TKxEdText::TKxEdText(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Editing text"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    QFont form(QStringLiteral("MS Sans Serif"));
    form.setPixelSize(11);
    setFont(form);

    PanData = new QFrame(this);
    PanData->setObjectName(QStringLiteral("PanData"));
    PanData->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanData->setLineWidth(2);
    PanData->setGeometry(0, 0, ClientWidth, ClientHeight - BottomHeight);

    EdText = new TKXWideEdit(PanData);
    EdText->setGeometry(7, 16, 350, 24);
    QFont editFont(QStringLiteral("MS Sans Serif"));
    editFont.setPixelSize(13);
    EdText->setFont(editFont);
    QPalette editPalette = EdText->palette();
    // The edit takes the window colour as its background.
    editPalette.setColor(QPalette::Base, editPalette.color(QPalette::Window));
    EdText->setPalette(editPalette);

    auto *preview = new TKXGridBox(QSize(44, 44), PanData);
    preview->move(363, 8);
    preview->Image = [this]() { return &FBackBuffSym; };
    PBSym = preview;

    auto *map = new TKXGridBox(QSize(400, 175), PanData);
    map->move(7, 56);
    map->Image = [this]() { return &FBackBuffer; };
    map->OnMove = [this](QPoint P) { Hover(P); };
    map->OnClick = [this](QPoint P) { Click(P); };
    PaintBoxSym = map;

    SBar = new QScrollBar(Qt::Vertical, PanData);
    // Each scroll position is one page of the map.
    SBar->setRange(0, LastPage);
    SBar->setPageStep(1);
    SBar->setSingleStep(1);
    SBar->setGeometry(ClientWidth - 2 - 16, 2, 16, PanData->height() - 4);

    PanBottom = new QFrame(this);
    PanBottom->setGeometry(0, ClientHeight - BottomHeight, ClientWidth, BottomHeight);
    ButOK = new QPushButton(QStringLiteral("OK"), PanBottom);
    ButOK->setObjectName(QStringLiteral("ButOK"));
    ButOK->setGeometry(6, 6, 75, 25);
    ButOK->setDefault(true);
    ButCancel = new QPushButton(QStringLiteral("Cancel"), PanBottom);
    ButCancel->setObjectName(QStringLiteral("ButCancel"));
    ButCancel->setGeometry(85, 6, 75, 25);

    // The cell size is the map's size divided by the grid's columns and rows.
    FCharWidth = PaintBoxSym->width() / Columns;
    FCharHeight = PaintBoxSym->height() / Rows;
    FBackBuffer = QImage(PaintBoxSym->size(), QImage::Format_RGB32);
    FBackBuffer.fill(Qt::white);
    FBackBuffSym = QImage(PBSym->size(), QImage::Format_RGB32);
    FBackBuffSym.fill(Qt::white);

    connect(ButOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SBar, &QScrollBar::valueChanged, this, [this](int) {
        // A page change drops the remembered hovered cell.
        FOldPosX = FOldPosY = -1;
        if (FKind != 0)
            DrawChars();
    });
    EdText->OnChange = [this]() { TextChanged(); };
    FocusFieldOnShow(*this, EdText);
}

TKxEdText::~TKxEdText()
{
    // The edit settles an unfinished dialog by its own end (restored); no late signal may
    // reach it after it has gone.
    disconnect(this, &QDialog::finished, nullptr, nullptr);
    EdText->OnChange = nullptr;
}

void TKxEdText::IniEditor(const QString &PropVal, const QString &FontName, TKXLab *Lab)
{
    // Kind 1 writes no property while the text changes.
    FKind = 1;
    Prepare(PropVal, FontName, Lab);
}

void TKxEdText::IniInspector(const QString &PropName, TKXCustomInspector &Inspector)
{
    FKind = 2;
    FPropName = PropName;
    FInspector = &Inspector;
    FElements.clear();
    TKXCustomLab *lab = Inspector.Label();
    if (TKXCustomEditor *editor = Inspector.Editor())
        for (int32_t i = 1; i <= editor->GetSelectedCount(); ++i)
            if (TKXElement *e = editor->GetSelected(i))
                FElements.push_back(e);
    QString text, font = DefaultFont;
    if (!FElements.empty()) {
        // The text and font come from the first selected element.
        text = GetPublishedProp(*FElements.front(), PropName).toString();
        const QVariant f = GetPublishedProp(*FElements.front(), QStringLiteral("FontName"));
        if (f.isValid() && !f.toString().isEmpty())
            font = f.toString();
    }
    // Without a label or elements there is no snapshot, so Cancel puts nothing back.
    if (lab && !FElements.empty()) {
        FEdit = std::make_unique<TKXElementEdit>(*lab, FElements);
        ConnectElementEdit(*this, *FEdit);
    }
    Prepare(text, font, lab);
}

void TKxEdText::IniElement(TKXLab &Lab, TKXElement &Element, const QString &PropName)
{
    FKind = 2;
    FPropName = PropName;
    FElements = {&Element};
    const QVariant f = GetPublishedProp(Element, QStringLiteral("FontName"));
    const QString font = f.isValid() && !f.toString().isEmpty() ? f.toString() : DefaultFont;
    FEdit = std::make_unique<TKXElementEdit>(Lab, FElements);
    ConnectElementEdit(*this, *FEdit);
    Prepare(GetPublishedProp(Element, PropName).toString(), font, &Lab);
}

void TKxEdText::Prepare(const QString &Text, const QString &FontName, TKXCustomLab *Lab)
{
    // FIntro makes TextChanged ignore the OnChange raised by SetText.
    FIntro = true;
    FFontName = FontName;
    QFont editFont = EdText->font();
    editFont.setFamily(FontName);
    EdText->setFont(editFont);
    EdText->SetText(Text);

    // Which codes of the map the font itself has; the others show as empty cells.
    QFont mapFont(FontName);
    mapFont.setPixelSize(16);
    const QRawFont raw = QRawFont::fromFont(mapFont);
    // The glyph table covers every code of every page, from 0 to (LastPage + 1) * PageChars - 1.
    FHasGlyph.assign(size_t((LastPage + 1) * PageChars), false);
    for (int32_t code = 0; code < int32_t(FHasGlyph.size()); ++code)
        FHasGlyph[size_t(code)] = raw.isValid() && raw.supportsCharacter(uint32_t(code));

    FillLanguage(Lab);
    FOldPosX = FOldPosY = -1;
    FPreviewCode = -1;
    FBackBuffSym.fill(Qt::white);
    DrawChars();
    FIntro = false;
}

QString TKxEdText::ResultText() const { return EdText->Text(); }

bool TKxEdText::Execute(TKXLab &Lab, TKXElement &Element)
{
    // An element without a Text property opens no dialog and returns false.
    if (!GetPublishedProp(Element, QStringLiteral("Text")).isValid())
        return false;
    TKxEdText dialog(QApplication::activeWindow());
    dialog.IniElement(Lab, Element, QStringLiteral("Text"));
    return OnShowModal(dialog) == QDialog::Accepted;
}

void RegisterTextDialog() { TKXLab::SetElementDialog(TKXEle::deText, &TKxEdText::Execute); }

int32_t TKxEdText::CellCode(int32_t Page, int32_t Row, int32_t Column)
{
    if (Page < 0 || Page > LastPage || Row < 0 || Row >= Rows || Column < 0 || Column >= Columns)
        return -1;
    // For example, row 2, column 3 of page 1 is PageChars + 2 * Columns + 3.
    const int32_t code = Page * PageChars + Row * Columns + Column;
    return IsControl(code) ? -1 : code;
}

int32_t TKxEdText::ShownCode(int32_t Page, int32_t Row, int32_t Column) const
{
    const int32_t code = CellCode(Page, Row, Column);
    // A code the font has no glyph for returns -1, so its cell stays empty and cannot be clicked.
    if (code < 0 || size_t(code) >= FHasGlyph.size() || !FHasGlyph[size_t(code)])
        return -1;
    return code;
}

void TKxEdText::FillLanguage(TKXCustomLab *Lab)
{
    auto *lab = dynamic_cast<TKXLab *>(Lab);
    auto text = [lab](const char *Key, const char *English) {
        // Without a TKXLab, the English texts are used.
        return lab ? lab->DialogText(Key, QString::fromLatin1(English)) : QString::fromLatin1(English);
    };
    setWindowTitle(text("KxEdText", "Editing text"));
    ButOK->setText(text("KxOK", "OK"));
    ButCancel->setText(text("KxCancel", "Cancel"));
}

void TKxEdText::DrawChars()
{
    const int32_t page = SBar->value();
    FBackBuffer.fill(Qt::white);
    QPainter p(&FBackBuffer);
    QFont font(FFontName);
    font.setPixelSize(16);
    DrawCharCells(p, font, Rows, Columns, FCharWidth, FCharHeight,
                  [this, page](int32_t r, int32_t c) { return ShownCode(page, r, c); });
    DrawCellGrid(p, FBackBuffer.size(), Rows, Columns, FCharWidth, FCharHeight);
    p.end();
    PaintBoxSym->update();
}

void TKxEdText::Hover(QPoint P)
{
    // FDrawing stops a repaint from starting while another is in progress.
    if (FKind == 0 || FDrawing)
        return;
    const int32_t column = GridCellOf(P.x(), FCharWidth), row = GridCellOf(P.y(), FCharHeight);
    // Positions are stored one higher than column and row. A repeated move over the same cell does
    // nothing.
    if (column + 1 == FOldPosX && row + 1 == FOldPosY)
        return;
    FDrawing = true;
    FOldPosX = column + 1;
    FOldPosY = row + 1;
    // A point outside the grid updates the stored position but leaves the preview as it was.
    if (column >= 0 && row >= 0 && column < Columns && row < Rows) {
        ++FPreviewDrawings;
        FPreviewCode = ShownCode(SBar->value(), row, column);
        QPainter p(&FBackBuffSym);
        p.setPen(QPen(GridColor(PreviewPen), 2));
        p.setBrush(GridColor(PreviewBrush));
        p.drawRect(QRect(QPoint(0, 0), FBackBuffSym.size()).adjusted(1, 1, -1, -1));
        // An empty cell shows only the framed box.
        if (FPreviewCode >= 0) {
            QFont font(FFontName);
            font.setPixelSize(38);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRect(QPoint(0, 0), FBackBuffSym.size()), Qt::AlignCenter,
                       QString(QChar(char16_t(FPreviewCode))));
        }
        p.end();
        PBSym->update();
    }
    FDrawing = false;
}

void TKxEdText::Click(QPoint P)
{
    if (FKind == 0)
        return;
    const int32_t code =
        ShownCode(SBar->value(), GridCellOf(P.y(), FCharHeight), GridCellOf(P.x(), FCharWidth));
    if (code < 0)
        return; // outside the map, or an empty cell
    // The character goes in at the caret, in front of a selection, which stays.
    const QString text = EdText->Text();
    const int start = EdText->hasSelectedText() ? EdText->selectionStart() : EdText->cursorPosition();
    // QLineEdit::setText raises textChanged without FSetting, so OnChange and TextChanged run and
    // the property is written at once.
    EdText->setText(text.left(start) + QChar(char16_t(code)) + text.mid(start));
    EdText->setCursorPosition(start + 1);
}

void TKxEdText::TextChanged()
{
    // Only kind 2 writes properties, and never while Prepare fills the edit.
    if (FIntro || FKind != 2)
        return;
    const QString text = EdText->Text();
    for (TKXElement *e : FElements)
        SetPublishedProp(*e, FPropName, text);
    if (FInspector)
        FInspector->RefreshProperty(FPropName);
}

} // namespace kx::designer
