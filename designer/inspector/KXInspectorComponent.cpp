/*
 * TKXInspector gives the rows of TKXCustomInspector their captions and draws them in the viewport.
 * A caption comes from the caption table, from an ini file when IniTranslate names an existing
 * file and otherwise in the chosen Language. paintEvent clears the viewport and walks the rows
 * from TopProp; PaintRow draws each caption, the value clipped to its cell and the grid lines, and
 * PaintValue picks a glyph, a text, a colour swatch or the symbol by the row's kind.
 * EditUnicodeText closes the in-place editor, runs the text dialog, reads the values again and
 * reopens the editor if one was open.
 */
#include "inspector/KXInspectorComponent.h"

#include "core/KXFormat.h"
#include "dialogs/KXEdText.h"
#include "dialogs/KXModal.h"
#include "core/KXIniFile.h"
#include "document/KXBaseLab.h"
#include "elements/KXSymbol.h"
#include "inspector/KXInspectorCaptions.h"
#include "inspector/KXInspectorGlyphs.h"
#include "platform/KXQtCanvas.h"
#include "rulers/KXRulers.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>

#include <exception>
#include <filesystem>
#include <string>

namespace kx::designer {

namespace {

// A glyph at the cell's centre less 7 pixels each way.
void DrawGlyph(QPainter &p, const QRect &Cell, const QPixmap &Glyph)
{
    // For a cell 100 wide at left 50, x = 50 + 50 - 7 = 93.
    p.drawPixmap(Cell.left() + Cell.width() / 2 - 7, Cell.top() + Cell.height() / 2 - 7, Glyph);
}

// Text whose cell's top-left corner is (X, Y).
void TextAt(QPainter &p, int X, int Y, const QString &Text)
{
    // drawText takes the baseline, so adding the ascent puts the top of the text at Y.
    p.drawText(X, Y + p.fontMetrics().ascent(), Text);
}

} // namespace

TKXInspector::TKXInspector(QWidget *Parent) : TKXCustomInspector(Parent)
{
    // The caption keys must be set before LoadTranslation, and Caption looks every name up among
    // them.
    FPropertyNames = InspectorCaptionKeys();
    QPalette pal = palette();
    // Base is the background that Color reads and that paintEvent fills with.
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    LoadTranslation();
}

QColor TKXInspector::Color() const
{
    return palette().color(QPalette::Base);
}

void TKXInspector::SetColor(const QColor &Value)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Value);
    setPalette(pal);
    viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Captions

void TKXInspector::LoadTranslation()
{
    // With no file name, or a file that does not exist, Caption falls back to InLanguage and no
    // caption's Current is touched.
    if (IniTranslate().isEmpty() || !QFile::exists(IniTranslate())) {
        FTranslate = false;
        return;
    }
    FTranslate = true;
    // A file that cannot be read gives every row its English caption, as a key that
    // cannot be read does.
    TKXIniFile ini;
    bool loaded = true;
    try {
        ini.Load(std::filesystem::path(IniTranslate().toStdString()));
    } catch (const std::exception &) {
        loaded = false;
    }
    for (TKXInspectorCaption &c : InspectorCaptions()) {
        // Reset first, so a caption read from an earlier file does not survive a key this file
        // lacks.
        c.Current = c.English;
        if (!loaded)
            continue;
        try {
            // Section "inspector", key "KXI" plus the caption key (key Width reads KXIWidth), with
            // the English caption as the default.
            const std::string key = "KXI" + c.Key.toStdString();
            c.Current = QString::fromStdString(ini.ReadString("inspector", key, c.English.toStdString()));
        } catch (const std::exception &) {
            c.Current = c.English;
        }
    }
}

QString TKXInspector::Caption(const QString &PropName) const
{
    const std::vector<TKXInspectorCaption> &rows = InspectorCaptions();
    // The first caption key equal to the name, ignoring case, gives the caption's index.
    int s = -1;
    for (int i = 0; i < FPropertyNames.size(); ++i)
        if (FPropertyNames[i].compare(PropName, Qt::CaseInsensitive) == 0) {
            s = i;
            break;
        }
    // A name that is not found, the key at index 0, or an index past the caption table all take
    // row 0's caption.
    if (s < 1 || s >= int(rows.size()))
        return rows[0].InLanguage(Language());
    // Once a file is loaded, Current is used whatever Language is set.
    if (FTranslate)
        return rows[size_t(s)].Current;
    return rows[size_t(s)].InLanguage(Language());
}

// ---------------------------------------------------------------------------------------
// The text dialog

void TKXInspector::EditUnicodeText(const QString &PropName, const QString &Text)
{
    // Text, the value before the dialog, is not needed to cancel: the dialog keeps every
    // element's own record and puts each one back.
    (void)Text;
    if (!Editor() || Editor()->GetSelectedCount() <= 0)
        return;
    // The editor is freed before the dialog changes the elements; the flag keeps whether to reopen
    // it.
    const bool hadEditor = EditControl() != nullptr;
    FreeActiveEditor();
    {
        TKxEdText dialog(this);
        dialog.IniInspector(PropName, *this);
        // The braces destroy the dialog before the rows are read again.
        RunModal(dialog);
    }
    // The elements as the dialog left them; the row's editor shows that too.
    RefreshValues();
    Editor()->UpdateEditor(false);
    if (hadEditor)
        ShowActiveEditor();
}

// ---------------------------------------------------------------------------------------
// Painting

void TKXInspector::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QRect client = viewport()->rect();
    // The fill comes before the empty check, so an empty list shows a blank viewport.
    p.fillRect(client, Color());
    p.setFont(font());
    const int h = p.fontMetrics().height();
    QRect nameCell = GetVisibleItemRect(0, false);
    QRect valueCell = GetVisibleItemRect(0, true);
    // q centres the font height in the row, less the 2-pixel inset the cells get: a 26-pixel row
    // and a 16-pixel font give q = 13 - 8 - 2 = 3, so the text runs from 5 to 21 inside the row.
    const int q = nameCell.height() / 2 - h / 2 - 2;
    if (Props().empty())
        return;
    // One row more than VisibleRows covers a partly shown last row, limited to the rows left: 10
    // visible, 30 rows and TopProp 25 give n = min(11, 5) = 5.
    const int n = std::min(VisibleRows() + 1, PropCount() - TopProp());
    const int step = GetItemHeight();
    for (int i = TopProp(); i < TopProp() + n; ++i) {
        PaintRow(p, Props()[size_t(i)], nameCell, valueCell, q);
        nameCell.translate(0, step);
        valueCell.translate(0, step);
    }
}

void TKXInspector::PaintRow(QPainter &p, const TKxProp &Row, const QRect &NameCell, const QRect &ValueCell, int q)
{
    // The caption, shrunk by 2 pixels on each side, placed by NamesAlign.
    const QRect r = NameCell.adjusted(2, 2, -2, -2);
    const QString caption = Caption(Row.Name);
    const int w = p.fontMetrics().horizontalAdvance(caption);
    // Any alignment other than right or centre starts at the left. A caption wider than the cell
    // starts left of it when right-aligned or centred.
    int x = r.left();
    if (NamesAlign() == TAlignment::taRightJustify)
        x = r.left() + r.width() - w;
    else if (NamesAlign() == TAlignment::taCenter)
        x = r.left() + (r.width() - w) / 2;
    p.setPen(NamesColor());
    TextAt(p, x, r.top() + q, caption);

    // The value cell is cleared, and the clip keeps a long value from running over the split.
    p.fillRect(ValueCell, Color());
    p.setPen(ValuesColor());
    p.save();
    p.setClipRect(ValueCell);
    PaintValue(p, Row, ValueCell, q);
    p.restore();

    // The row's bottom edge and the split, in the raised look of the grid.
    const int width = viewport()->width();
    const int bottom = NameCell.top() + NameCell.height();
    // Two lines make the row's bottom edge, Mid on the last pixel and Button above it. The split
    // is Mid at SplitPos - 1 and Light at SplitPos, reaching 1 pixel above the cell.
    p.fillRect(0, bottom - 1, width, 1, palette().color(QPalette::Mid));
    p.fillRect(0, bottom - 2, width, 1, palette().color(QPalette::Button));
    p.fillRect(SplitPos() - 1, NameCell.top() - 1, 1, NameCell.height() + 1, palette().color(QPalette::Mid));
    p.fillRect(SplitPos(), NameCell.top() - 1, 1, NameCell.height() + 1, palette().color(QPalette::Light));
}

QString TKXInspector::ValueText(const TKxProp &Row) const
{
    using E = TKXElementProp;
    switch (Row.Kind) {
    case E::epInteger:
    case E::epNumber:
        return QString::number(Row.Valor.toLongLong());
    case E::epFloat: {
        const TKXCustomLab *lab = Label();
        // Without a label, millimetres are assumed.
        const TKXUnits units = lab ? lab->Units() : TKXUnits::unMM;
        const char *pattern = units == TKXUnits::unINCH ? "##,###,##0.00 inch"
                              : units == TKXUnits::unCM ? "##,###,##0.00 cm"
                                                        : "##,###,##0.00 mm";
        return QString::fromStdString(FormatFloat(pattern, Row.Valor.toDouble()));
    }
    case E::epRatio:
    case E::epFactor:
        return QString::fromStdString(FormatFloat("##,###,##0.00", Row.Valor.toDouble()));
    case E::epEnum: {
        const int i = Row.Valor.toInt();
        const QStringList &names = Row.TypeInfo->EnumNames;
        // An ordinal outside the type's names shows as its number: 7 with five names shows "7".
        return i >= 0 && i < names.size() ? names[i] : QString::number(i);
    }
    case E::epAngle:
        return QString::number(Row.Valor.toInt());
    default:
        return Row.Valor.toString();
    }
}

void TKXInspector::PaintValue(QPainter &p, const TKxProp &Row, const QRect &Cell, int q)
{
    using E = TKXElementProp;
    const QRect shrunk = Cell.adjusted(2, 2, -2, -2);
    switch (Row.Kind) {
    case E::epBoolean:
        // A disabled row shows the disabled glyph whatever its value.
        DrawGlyph(p, Cell,
                  CheckGlyph(!Row.Enabled ? TKXCheckGlyph::cgDisabled
                                          : Row.Valor.toBool() ? TKXCheckGlyph::cgOn : TKXCheckGlyph::cgOff));
        break;
    case E::epString:
        TextAt(p, shrunk.left(), shrunk.top() + q, Row.Valor.toString());
        break;
    case E::epText:
    case E::epParaText: {
        // In the element's own font, so the text reads as it prints.
        const QFont keep = p.font();
        QFont f = keep;
        // Only the family changes, to the font of the last FontName row built; the size stays the
        // inspector's.
        f.setFamily(FontName());
        p.setFont(f);
        TextAt(p, shrunk.left(), shrunk.top() + q, Row.Valor.toString());
        p.setFont(keep);
        break;
    }
    case E::epInteger:
    case E::epNumber:
        TextAt(p, Cell.left() + 2, Cell.top() + q, ValueText(Row));
        break;
    case E::epChar:
        PaintSymbolValue(p, Cell, q);
        break;
    case E::epAlignText:
        // When the ordinal names no value, the cell stays empty.
        if (auto a = EnumFromOrdinal<TTextAlign>(Row.Valor.toInt()))
            DrawGlyph(p, Cell, TextAlignGlyph(*a));
        break;
    case E::epAlignPara:
        if (auto a = EnumFromOrdinal<TKXTextFormat>(Row.Valor.toInt()))
            DrawGlyph(p, Cell, TextFormatGlyph(*a));
        break;
    case E::epAlignEle:
        if (auto a = EnumFromOrdinal<TKXEleAlign>(Row.Valor.toInt()))
            DrawGlyph(p, Cell, EleAlignGlyph(*a));
        break;
    case E::epTable:
    case E::epDataPoly:
        DrawGlyph(p, Cell, TableGlyph());
        break;
    case E::epColor:
        p.fillRect(Cell, Color());
        // The colour is kept as an unsigned TColor and drawn as a swatch 4 pixels inside the cell.
        p.fillRect(Cell.adjusted(4, 4, -4, -4), ToQColor(TColor(Row.Valor.toUInt())));
        break;
    default: // epFloat, epEnum, epRatio, epFactor and the kinds shown as plain text
        TextAt(p, shrunk.left() + 2, shrunk.top() + q, ValueText(Row));
        break;
    }
}

void TKXInspector::PaintSymbolValue(QPainter &p, const QRect &Cell, int q)
{
    // The character row draws only when the first selected element is a symbol; otherwise its cell
    // stays empty.
    const auto *symbol = dynamic_cast<const TKXSymbol *>(Select());
    if (!symbol)
        return;
    if (symbol->Number() != 0) {
        // The element's own pictogram, drawn by its routine into the 13 x 13 square: 1300
        // logical units on 13 pixels.
        const int x = Cell.left() + Cell.width() / 2 - 7, y = Cell.top() + Cell.height() / 2 - 7;
        constexpr int side = 100 * InspectorGlyphSize;
        p.save();
        TKXQtCanvas canvas(p, TKXMapping::FromExtents(side, side, InspectorGlyphSize, InspectorGlyphSize),
                           QTransform::fromTranslate(x, y));
        canvas.SetAntialiasing(true);
        const QColor ground = Color();
        // TColor packs red in the low byte, green in the next and blue above it, so white becomes
        // 0xFFFFFF; it is the background handed to the symbol's routine.
        const TColor back = TColor(ground.red()) | TColor(ground.green()) << 8 | TColor(ground.blue()) << 16;
        symbol->DrawSymbolNumber(canvas, 0, 0, side, symbol->Number(), symbol->Color(), back, symbol->FillColor(),
                                 false, false);
        p.restore();
        return;
    }
    const QFont keep = p.font();
    // With number 0, the element's character is drawn in its own font at 11 points, bold as the
    // element is, and moved 4 pixels left of the cell's centre.
    QFont f(symbol->FontName());
    f.setPointSize(11);
    f.setBold(symbol->Bold());
    p.setFont(f);
    TextAt(p, Cell.left() + Cell.width() / 2 - 4, Cell.top() + q, QString(QChar(symbol->Character())));
    p.setFont(keep);
}

} // namespace kx::designer
