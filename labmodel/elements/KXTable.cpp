/*
 * Implements a table element for a label: a title band, a list of columns with their own look and
 * data field, and a number of rows that fit the element's box. Each TKXColumn setter goes through
 * Assign, which records undo on the owning TKXTable, stores the value and then, through Effect,
 * asks the table to rebuild its cached geometry and repaint. Column widths are integer
 * percentages, normally adding up to 100 with each column at least MinColumnWidth; SetWidth,
 * AddColumn and RemoveColumn move points between columns through SpreadWidth. Column positions,
 * header and footer heights and the row count are cached and rebuilt by UpdateAll after box
 * changes, column changes and loading. SaveToStream and LoadFromStream write and read the record
 * in one fixed field order, with text encoding and length units chosen by the file version.
 */
#include "elements/KXTable.h"

#include "core/KXCodec1252.h"
#include "core/KXError.h"
#include "data/KXDataset.h"
#include "document/KXBaseLab.h"
#include "document/KXDesignerServices.h"
#include "file/KXLabelFile.h"
#include "stream/KXStream.h"
#include "stream/KXStreamStr.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kx {

namespace {

// Smallest width percentage a column keeps when points move between columns; with n columns, one
// column can hold at most 100 - 5 * (n - 1).
constexpr int32_t MinColumnWidth = 5;

// Wide reads UTF-16 text; otherwise a single-byte string is read and widened by AnsiToWide.
QString ReadText(TKXStreamReader &Stream, bool Wide)
{
    if (Wide)
        return QString::fromStdU16String(ReadWideStr(Stream));
    return QString::fromStdU16String(AnsiToWide(ReadAnsiStr(Stream)));
}

// Used for the column strings that are single-byte in every version: font names, field name and
// format.
QString ReadAnsi(TKXStreamReader &Stream)
{
    return QString::fromStdU16String(AnsiToWide(ReadAnsiStr(Stream)));
}

// Counterpart of ReadAnsi: whatever is written here comes back through ReadAnsi.
void WriteAnsi(const QString &S, TKXStreamWriter &Stream)
{
    WriteAnsiStr(WideToAnsi(S.toStdU16String()), Stream);
}

// Equal but for the letter case of A to Z.
bool SameAsciiCase(const QString &A, const QString &B)
{
    // Strings of different lengths can never match. The comparison is per UTF-16 unit, so only
    // ASCII letters fold: "total" equals "TOTAL", but accented letters in different case do not.
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A[i].unicode(), b = B[i].unicode();
        // Subtracting 32 maps 'a' (0x61) to 'A' (0x41).
        if (a >= u'a' && a <= u'z')
            a = char16_t(a - 32);
        if (b >= u'a' && b <= u'z')
            b = char16_t(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

// The kind of values a field of this type holds; false for the types that keep the kind
// the column has.
bool FieldKindOf(TKXFieldType Type, TKXFieldKind &Kind)
{
    // An integer type gives fkNumber and true; a type matching none of the three checks returns
    // false and leaves Kind untouched, so the caller keeps the kind it passed in.
    if (IsIntegerFieldType(Type))
        Kind = TKXFieldKind::fkNumber;
    else if (IsFloatFieldType(Type))
        Kind = TKXFieldKind::fkFloat;
    else if (IsDateTimeFieldType(Type))
        Kind = TKXFieldKind::fkTime;
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// TKXColumn

TKXColumn::TKXColumn(TKXTable *AOwner) : FOwner(AOwner) {}

// Shared by the column setters. With Compare false every call records undo and rebuilds, even when
// the value is unchanged; the height setters use this because they convert their value first.
template <class T>
void TKXColumn::Assign(T &Field, const T &Value, bool Compare, unsigned Effects, bool Notify)
{
    if (Compare && Field == Value)
        return;
    // Undo is recorded before the write so that the snapshot holds the old value.
    FOwner->RecordUndo();
    Field = Value;
    Effect(Effects, Notify);
}

// Effects is a mask of ef* bits naming which cached parts of the table to rebuild.
void TKXColumn::Effect(unsigned Effects, bool Notify)
{
    // A column not yet in its table leaves the table's geometry alone.
    if (FOwner->IndexOf(this) >= 0) {
        // Rows come last because UpdateRowCount reads the header and footer visibility and heights
        // that UpdateHeader and UpdateFooter set.
        if (Effects & efPositions)
            FOwner->UpdateColumnPositions();
        if (Effects & efHeader)
            FOwner->UpdateHeader();
        if (Effects & efFooter)
            FOwner->UpdateFooter();
        if (Effects & efRows)
            FOwner->UpdateRowCount();
    }
    if (Notify)
        FOwner->Notify(QString());
}

// Returns the caption form of the stored field name; the date flag it fills is not used.
QString TKXColumn::FieldName() const
{
    bool asDate = false;
    return FOwner->Owner()->DetailFieldNameToCaption(FFieldName, asDate);
}

void TKXColumn::SetFieldName(const QString &Caption)
{
    if (Caption == FFieldName)
        return;
    bool asDate = false;
    QString name;
    // The caption is turned into the internal field name, written into name.
    FOwner->Owner()->DetailCaptionToFieldName(Caption, asDate, name);
    // The field is looked up before anything changes: a name the detail dataset lacks
    // raises and leaves the column as it was.
    TKXFieldKind kind = FieldKind;
    // With no detail dataset or an empty name, nothing is checked and the column keeps its current
    // kind.
    if (TKXDataSet *detail = FOwner->Owner()->Detail(); detail && !name.isEmpty()) {
        // A closed dataset is opened only for the lookup and closed again, so its open state is as
        // before.
        const bool wasOpen = detail->Active();
        if (!wasOpen)
            detail->Open();
        TKXField *f = detail->FindField(name);
        const TKXFieldType type = f ? f->DataType() : TKXFieldType::ftUnknown;
        if (!wasOpen)
            detail->Close();
        if (!f)
            throw EKxError("Field '" + NameInMessageUtf8(name) + "' not found");
        // For a type FieldKindOf does not map, kind keeps the column's current value.
        FieldKindOf(type, kind);
    }
    // Only undo is recorded here; no geometry is rebuilt and no repaint is requested.
    FOwner->RecordUndo();
    FFieldName = name;
    FieldKind = kind;
}

// Style setters: an unchanged value is ignored, and any change records undo and repaints.
void TKXColumn::SetColor(TColor Value) { Assign(FColor, Value, true, efNone, true); }
void TKXColumn::SetFontColor(TColor Value) { Assign(FFontColor, Value, true, efNone, true); }
void TKXColumn::SetBold(bool Value) { Assign(FBold, Value, true, efNone, true); }
void TKXColumn::SetItalic(bool Value) { Assign(FItalic, Value, true, efNone, true); }
void TKXColumn::SetUnderline(bool Value) { Assign(FUnderline, Value, true, efNone, true); }
void TKXColumn::SetTitleColor(TColor Value) { Assign(FTitleColor, Value, true, efNone, true); }
void TKXColumn::SetTitleFontColor(TColor Value) { Assign(FTitleFontColor, Value, true, efNone, true); }
void TKXColumn::SetTitleBold(bool Value) { Assign(FTitleBold, Value, true, efNone, true); }
void TKXColumn::SetTitleItalic(bool Value) { Assign(FTitleItalic, Value, true, efNone, true); }
void TKXColumn::SetTitleUnderline(bool Value) { Assign(FTitleUnderline, Value, true, efNone, true); }
void TKXColumn::SetFontName(const QString &Value) { Assign(FFontName, Value, true, efNone, true); }
// Alignment triggers a rebuild of column positions as well as a repaint.
void TKXColumn::SetAlign(TAlignment Value) { Assign(FAlign, Value, true, efPositions, true); }
void TKXColumn::SetFooterAlign(TAlignment Value) { Assign(FFooterAlign, Value, true, efFooter, true); }
// The header is rebuilt, but a repaint is requested only while the column's title is shown.
void TKXColumn::SetTitleAlign(TAlignment Value) { Assign(FTitleAlign, Value, true, efHeader, FShowTitle); }

void TKXColumn::SetTitle(const QString &Value)
{
    // A change in ASCII letter case only, such as "total" to "Total", is dropped entirely, with no
    // undo and no repaint.
    if (SameAsciiCase(Value, FTitle))
        return;
    // Compare is false because the check has already been made above.
    Assign(FTitle, Value, false, efNone, FShowTitle);
}

// The fields the painter reads directly: each repaints, since each shows on the surface
// (the format and the footer's aggregate show once the table is drawn with data).
void TKXColumn::SetFormat(const QString &Value) { Assign(Format, Value, true, efNone, true); }
// Title-only and footer-only fields repaint only while that part is shown, but undo is recorded in
// either case.
void TKXColumn::SetTitleFontName(const QString &Value) { Assign(TitleFontName, Value, true, efNone, FShowTitle); }
void TKXColumn::SetFooterColor(TColor Value) { Assign(FooterColor, Value, true, efNone, FShowFooter); }
void TKXColumn::SetFooterFontColor(TColor Value) { Assign(FooterFontColor, Value, true, efNone, FShowFooter); }
void TKXColumn::SetFooterFontName(const QString &Value) { Assign(FooterFontName, Value, true, efNone, FShowFooter); }
void TKXColumn::SetFooterBold(bool Value) { Assign(FooterBold, Value, true, efNone, FShowFooter); }
void TKXColumn::SetFooterItalic(bool Value) { Assign(FooterItalic, Value, true, efNone, FShowFooter); }
void TKXColumn::SetFooterUnderline(bool Value) { Assign(FooterUnderline, Value, true, efNone, FShowFooter); }
void TKXColumn::SetFooterType(TKXFooterType Value) { Assign(FooterType, Value, true, efNone, FShowFooter); }

// Showing or hiding a title or footer changes the header or footer height, and so the number of
// rows that fit.
void TKXColumn::SetShowTitle(bool Value) { Assign(FShowTitle, Value, true, efHeader | efRows, true); }
void TKXColumn::SetShowFooter(bool Value) { Assign(FShowFooter, Value, true, efFooter | efRows, true); }

// Heights are held in internal units and converted to the user's units by the table.
float TKXColumn::FontHeight() const { return FOwner->ToUnits(FFontHeight); }
float TKXColumn::TitleHeight() const { return FOwner->ToUnits(FTitleHeight); }
float TKXColumn::TitleFontHeight() const { return FOwner->ToUnits(FTitleFontHeight); }
float TKXColumn::FooterHeight() const { return FOwner->ToUnits(FFooterHeight); }
float TKXColumn::FooterFontHeight() const { return FOwner->ToUnits(FFooterFontHeight); }

void TKXColumn::SetFontHeight(float Value)
{
    // The converted value is stored without comparison, so every call records undo.
    Assign(FFontHeight, FOwner->ToInternal(Value), false, efNone, true);
}

void TKXColumn::SetTitleFontHeight(float Value)
{
    Assign(FTitleFontHeight, FOwner->ToInternal(Value), false, efNone, FShowTitle);
}

void TKXColumn::SetFooterFontHeight(float Value)
{
    Assign(FFooterFontHeight, FOwner->ToInternal(Value), false, efNone, FShowFooter);
}

void TKXColumn::SetTitleHeight(float Value)
{
    // A title height can raise or lower the header height, which is the tallest shown title, and
    // with it the row count.
    Assign(FTitleHeight, FOwner->ToInternal(Value), false, efHeader | efRows, FShowTitle);
}

void TKXColumn::SetFooterHeight(float Value)
{
    Assign(FFooterHeight, FOwner->ToInternal(Value), false, efFooter | efRows, FShowFooter);
}

void TKXColumn::SetWidth(int32_t Value)
{
    // Undo is recorded before the equality test, so even an unchanged width records a step.
    FOwner->RecordUndo();
    if (Value == FWidth)
        return;
    // Requests above 100 are cut to 100; low and negative values are raised by the clamps below.
    Value = std::min(Value, 100);
    const int32_t n = FOwner->ColCount();
    int32_t width;
    if (FOwner->IndexOf(this) >= 0) {
        // A lone column always spans the whole table, whatever was asked.
        if (n == 1)
            width = 100;
        else {
            // Leaves room for the other columns at the minimum: with 4 columns the range is 5 to
            // 85.
            width = std::clamp(Value, MinColumnWidth, 100 - MinColumnWidth * (n - 1));
            // d > 0 means this column shrinks and the others take d points; d <= 0 means it grows
            // and the others must give |d|.
            const int32_t d = FWidth - width;
            // Example: widths 50/30/20 and the first set to 90 gives d = -40; the second column
            // gives 25 (down to 5) and the third gives 15 (down to 5), so moved is 40.
            const int32_t moved = FOwner->SpreadWidth(this, std::abs(d), d <= 0);
            // Points the others could not take or give stay with this column, so that the
            // widths keep adding up to 100.
            width += d <= 0 ? -(std::abs(d) - moved) : std::abs(d) - moved;
        }
    } else
        width = n == 0 ? Value : std::clamp(Value, MinColumnWidth, 100 - MinColumnWidth * n);
    FWidth = width;
    // A width change moves every later column, so positions, header and footer are rebuilt.
    Effect(efPositions | efHeader | efFooter, true);
}

// ---------------------------------------------------------------------------------------
// TKXTable

TKXTable::TKXTable(TKXCustomLab *AOwner) : TKXBaseEx2D(AOwner)
{
    FTitle.Text = u"Table Title";
    FTitle.Visible = true;
    FTitle.BackColor = 0xC0C0C0;
    FTitle.FontColor = 0;
    FTitle.FontName = u"Arial";
    FTitle.FontHeight = 500;
    FTitle.Height = 1000;
    FTitle.Alignment = TAlignment::taCenter;
    FPenWidth = 20;
    FSelType = TKXSelType::stRect;
}

TKXTable::~TKXTable() = default;

void TKXTable::AddPublished(TKXPropTable &t)
{
    TKXBaseEx2D::AddPublished(t);
    t.Add(PublishProp("ID", "AnsiString", &TKXElement::ID, &TKXElement::SetID));
    TKXPropInfo edit = PublishProp("EditTable", "WideString", &TKXTable::EditTable, &TKXTable::SetTitleText);
    edit.Set = {};
    t.Add(edit);
    t.Add(PublishProp("TitleText", "WideString", &TKXTable::TitleText, &TKXTable::SetTitleText));
    t.Add(PublishProp("TitleFontHeight", "Single", &TKXTable::TitleFontHeight, &TKXTable::SetTitleFontHeight));
    t.Add(PublishProp("TitleVisible", "Boolean", &TKXTable::TitleVisible, &TKXTable::SetTitleVisible));
    t.Add(PublishProp("TitleHeight", "Single", &TKXTable::TitleHeight, &TKXTable::SetTitleHeight));
    t.Add(PublishProp("GridColor", "TColor", &TKXTable::GridColor, &TKXTable::SetGridColor));
    t.Add(PublishProp("GridStyle", "", &TKXTable::GridStyle, &TKXTable::SetGridStyle));
    t.Add(PublishProp("Angle", "Integer", &TKXElement::Angle, &TKXElement::SetAngle));
    t.Add(PublishProp("PenWidth", "Single", &TKXElement::PenWidth, &TKXElement::SetPenWidth));
    t.Add(PublishProp("RowColor", "TColor", &TKXTable::RowColor, &TKXTable::SetRowColor));
    t.Add(PublishProp("RowHeight", "Single", &TKXTable::RowHeight, &TKXTable::SetRowHeight));
}

const TKXPropTable &TKXTable::Published() const
{
    return PublishedTable<&AddPublished>();
}

const TKXClassInfo &TKXTable::ClassInfo()
{
    return PublishedClass<&AddPublished>("TKXTable", &TKXBaseEx2D::ClassInfo());
}

// --- Columns ------------------------------------------------------------------------------

int TKXTable::IndexOf(const TKXColumn *Col) const
{
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].get() == Col)
            return int(i);
    return -1;
}

void TKXTable::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= ColCount())
        throw EKxError("List index out of bounds (" + std::to_string(Index) + ")");
}

TKXColumn &TKXTable::Columns(int Index) const
{
    CheckIndex(Index);
    return *FColumns[size_t(Index)];
}

void TKXTable::ClearColumns()
{
    FColumns.clear();
}

// Moves Amount points to or from every column except Col (nullptr means all of them) and returns
// how many points actually moved.
int32_t TKXTable::SpreadWidth(const TKXColumn *Col, int32_t Amount, bool Shrink)
{
    std::vector<TKXColumn *> others;
    for (const auto &c : FColumns)
        if (c.get() != Col)
            others.push_back(c.get());
    // With no other columns or a non-positive amount, nothing moves.
    if (others.empty() || Amount <= 0)
        return 0;
    if (!Shrink) {
        // Every column can take points: the first wider than the minimum, else the first.
        auto it = std::find_if(others.begin(), others.end(),
                               [](const TKXColumn *c) { return c->FWidth > MinColumnWidth; });
        (it != others.end() ? *it : others.front())->FWidth += Amount;
        // Growth always lands whole on a single column.
        return Amount;
    }
    // Shrinking takes from columns in order, each down to no less than the minimum. A column
    // already at or below it gives nothing. Example: Amount 12 and others at 8 and 20: the first
    // gives 3, the second gives 9, and 12 is returned.
    int32_t moved = 0;
    for (TKXColumn *c : others) {
        const int32_t give = std::min(Amount - moved, std::max(0, c->FWidth - MinColumnWidth));
        c->FWidth -= give;
        moved += give;
        if (moved == Amount)
            break;
    }
    return moved;
}

TKXColumn &TKXTable::AddColumn()
{
    // The new column starts with the default width, which the overload below treats as a request
    // for 10.
    return AddColumn(std::make_unique<TKXColumn>(this));
}

TKXColumn &TKXTable::AddColumn(std::unique_ptr<TKXColumn> Col)
{
    // Ownership passes to the table, and the column is repointed to it even when it was built for
    // another table.
    if (!Col)
        throw EKxError("No column to add");
    Col->FOwner = this;
    RecordUndo();
    // A first column always spans 100, whatever width it carries.
    if (FColumns.empty())
        Col->FWidth = 100;
    else {
        const int32_t n = ColCount();
        // Width 0 means "use 10"; any other width is clamped so the n existing columns can still
        // keep the minimum each, for example 5 to 85 when n is 3.
        const int32_t wanted = Col->FWidth == 0 ? 10 : std::clamp(Col->FWidth, MinColumnWidth, 100 - MinColumnWidth * n);
        // The new column gets only what the others gave up, so the total stays the same. Example:
        // one column at 100 and a request for 10 leaves 90 and 10.
        Col->FWidth = SpreadWidth(nullptr, wanted, true);
    }
    // Pushed after SpreadWidth so that the new column is not among the columns that were shrunk.
    FColumns.push_back(std::move(Col));
    UpdateAll();
    Notify(QString());
    return *FColumns.back();
}

// The removed column's width goes to the first remaining column, keeping the total; removing the
// last column leaves an empty table.
void TKXTable::RemoveColumn(int ColIndex)
{
    CheckIndex(ColIndex);
    RecordUndo();
    const int32_t width = FColumns[size_t(ColIndex)]->FWidth;
    FColumns.erase(FColumns.begin() + ColIndex);
    if (!FColumns.empty())
        FColumns.front()->FWidth += width;
    UpdateAll();
    Notify(QString());
}

// Widths travel with their columns. The row count is not rebuilt because header and footer heights
// are maxima that do not depend on column order.
void TKXTable::ExchangeColumns(int Col1, int Col2)
{
    CheckIndex(Col1);
    CheckIndex(Col2);
    if (Col1 == Col2)
        return;
    RecordUndo();
    std::swap(FColumns[size_t(Col1)], FColumns[size_t(Col2)]);
    UpdateColumnPositions();
    UpdateHeader();
    UpdateFooter();
    Notify(QString());
}

// --- Table properties -----------------------------------------------------------------------

template <class T>
void TKXTable::Assign(T &Field, const T &Value, bool Compare, const QString &Name, bool RowCount)
{
    if (Compare && Field == Value)
        return;
    RecordUndo();
    Field = Value;
    if (RowCount)
        UpdateRowCount();
    Notify(Name);
}

// The grid color is announced under the name "LineColor".
void TKXTable::SetGridColor(TColor Value) { Assign(FGridColor, Value, true, QStringLiteral("LineColor"), false); }
void TKXTable::SetGridStyle(TKXGridStyle Value) { Assign(FGridStyle, Value, true, QStringLiteral("GridStyle"), false); }
void TKXTable::SetRowColor(TColor Value) { Assign(FRowColor, Value, true, QString(), false); }
void TKXTable::SetDrawTable(TKXDrawTable Value) { Assign(FDrawTable, Value, true, QString(), false); }
void TKXTable::SetTitleFontBold(bool Value) { Assign(FTitle.Bold, Value, true, QString(), false); }
void TKXTable::SetTitleFontItalic(bool Value) { Assign(FTitle.Italic, Value, true, QString(), false); }
void TKXTable::SetTitleFontUnderline(bool Value) { Assign(FTitle.Underline, Value, true, QString(), false); }
void TKXTable::SetTitleBackColor(TColor Value) { Assign(FTitle.BackColor, Value, true, QString(), false); }
void TKXTable::SetTitleFontColor(TColor Value) { Assign(FTitle.FontColor, Value, true, QString(), false); }
void TKXTable::SetTitleTextAlignment(TAlignment Value) { Assign(FTitle.Alignment, Value, true, QString(), false); }
void TKXTable::SetTitleVisible(bool Value) { Assign(FTitle.Visible, Value, true, QStringLiteral("TitleVisible"), true); }

QString TKXTable::TitleText() const { return QString::fromStdU16String(FTitle.Text); }
QString TKXTable::TitleFontName() const { return QString::fromStdU16String(FTitle.FontName); }

void TKXTable::SetTitleText(const QString &Value)
{
    Assign(FTitle.Text, Value.toStdU16String(), true, QStringLiteral("TitleText"), false);
}

void TKXTable::SetTitleFontName(const QString &Value)
{
    Assign(FTitle.FontName, Value.toStdU16String(), true, QString(), false);
}

float TKXTable::RowHeight() const { return ToUnits(FRowHeight); }
float TKXTable::TitleHeight() const { return ToUnits(FTitle.Height); }
float TKXTable::TitleFontHeight() const { return ToUnits(FTitle.FontHeight); }

void TKXTable::SetRowHeight(float Value)
{
    Assign(FRowHeight, ToInternal(Value), false, QStringLiteral("RowHeight"), true);
}

void TKXTable::SetTitleHeight(float Value)
{
    Assign(FTitle.Height, ToInternal(Value), false, QStringLiteral("TitleHeight"), true);
}

void TKXTable::SetTitleFontHeight(float Value)
{
    Assign(FTitle.FontHeight, ToInternal(Value), false, QStringLiteral("TitleFontHeight"), false);
}

// Each column's color follows the table background; each goes through SetColor, so every column
// records its own undo step and repaint.
void TKXTable::SetBackColor(TColor Value)
{
    TKXBaseEx2D::SetBackColor(Value);
    for (const auto &c : FColumns)
        c->SetColor(Value);
}

// --- Derived geometry ---------------------------------------------------------------------

// In 64 bits and clamped: a damaged file's points may lie at the two ends of the range.
int32_t TKXTable::ColumnExtent() const
{
    // At 90 or 270 degrees the table is turned, so columns lie along y instead of x.
    return ClampCoord(FAngle == 90 || FAngle == 270 ? int64_t(FP2.y) - FP1.y : int64_t(FP2.x) - FP1.x);
}

int32_t TKXTable::RowExtent() const
{
    return ClampCoord(FAngle == 90 || FAngle == 270 ? int64_t(FP2.x) - FP1.x : int64_t(FP2.y) - FP1.y);
}

// PosT is the column's offset from the table's start along the column axis, and ColWidth is its
// length in internal units.
void TKXTable::UpdateColumnPositions()
{
    // Positions summed in 64 bits and clamped: stored percentages need not add up to 100.
    const int64_t w = ColumnExtent();
    int64_t s = 0;
    for (size_t i = 0; i < FColumns.size(); ++i) {
        TKXColumn &c = *FColumns[i];
        c.PosT = ClampCoord(s);
        // The last column takes whatever extent is left, so rounding never leaves a gap. Example:
        // extent 1000 and widths 33/33/34 give 0+330, 330+330 and 660+340.
        c.ColWidth = i + 1 == FColumns.size() ? ClampCoord(w - c.PosT)
                                              : RoundToInt32(double(c.FWidth) * double(w) / 100.0);
        s = c.PosT + int64_t(c.ColWidth);
    }
}

void TKXTable::UpdateHeader()
{
    // The header shows if any column shows its title, and its height is the tallest such title.
    FHeaderVisible = false;
    FHeaderH = 0;
    for (const auto &c : FColumns)
        if (c->FShowTitle) {
            FHeaderVisible = true;
            FHeaderH = std::max(FHeaderH, c->FTitleHeight);
        }
}

void TKXTable::UpdateFooter()
{
    // Same rule for the footer: shown if any column shows one, at the tallest footer height.
    FFooterVisible = false;
    FFooterH = 0;
    for (const auto &c : FColumns)
        if (c->FShowFooter) {
            FFooterVisible = true;
            FFooterH = std::max(FFooterH, c->FFooterHeight);
        }
}

void TKXTable::UpdateRowCount()
{
    // The title, header and footer heights are taken off the row extent, and the rest is divided
    // by the row height with integer division. Example: extent 10000, title 1000, header 500, no
    // footer, row height 400 gives 8500 / 400 = 21 rows.
    int64_t h = RowExtent();
    if (FTitle.Visible)
        h -= FTitle.Height;
    if (FHeaderVisible)
        h -= FHeaderH;
    if (FFooterVisible)
        h -= FFooterH;
    // A row height of 0 or less holds no rows.
    FRows = FRowHeight > 0 ? int32_t(std::clamp<int64_t>(h / FRowHeight, INT32_MIN, MaxRows)) : 0;
}

void TKXTable::UpdateAll()
{
    // Header and footer must be rebuilt before the row count, which reads them.
    UpdateColumnPositions();
    UpdateHeader();
    UpdateFooter();
    UpdateRowCount();
}

void TKXTable::SetX1(float Value)
{
    // Each box setter rebuilds everything because the extents come from FP1, FP2 and FAngle.
    TKXBaseEx2D::SetX1(Value);
    UpdateAll();
}

void TKXTable::SetY1(float Value)
{
    TKXBaseEx2D::SetY1(Value);
    UpdateAll();
}

void TKXTable::SetX2(float Value)
{
    TKXBaseEx2D::SetX2(Value);
    UpdateAll();
}

void TKXTable::SetY2(float Value)
{
    TKXBaseEx2D::SetY2(Value);
    UpdateAll();
}

void TKXTable::SetP1(int32_t X, int32_t Y)
{
    TKXBaseEx2D::SetP1(X, Y);
    UpdateAll();
}

void TKXTable::SetP2(int32_t X, int32_t Y)
{
    TKXBaseEx2D::SetP2(X, Y);
    UpdateAll();
}

void TKXTable::ApplyBorder()
{
    TKXBaseEx2D::ApplyBorder();
    UpdateAll();
}

void TKXTable::SetBorder(const TRect &Value)
{
    TKXBaseEx2D::SetBorder(Value);
    // With an editor, P2 is reset from the rectangle's bottom-right corner, converted from screen
    // to label coordinates; without one, P2 stays as the base class left it.
    if (const TKXCustomEditor *ed = FOwner->Editor()) {
        FP2.x = ed->ScreenToLabelX(Value.Right);
        FP2.y = ed->ScreenToLabelY(Value.Bottom);
    }
    UpdateAll();
}

void TKXTable::AdjustAlignToAngle()
{
    // A new angle can swap the axis the columns lie on.
    TKXBaseEx2D::AdjustAlignToAngle();
    UpdateAll();
}

// --- Record ---------------------------------------------------------------------------------

void TKXTable::SaveToStream(TKXStreamWriter &Stream) const
{
    // The element tag comes first; LoadFromStream does not read it and starts with the base class
    // fields. Every field below must stay in the same order in both methods.
    Stream.WriteEnum(TKXEle::deTable);
    TKXBaseEx2D::SaveToStream(Stream);
    Stream.WriteInt32(int32_t(FGridColor));
    Stream.WriteEnum(FGridStyle);
    Stream.WriteBool(FixedHeight);
    Stream.WriteInt32(FRowHeight);
    Stream.WriteBool(FTitle.Visible);
    Stream.WriteBool(FTitle.Bold);
    Stream.WriteBool(FTitle.Italic);
    Stream.WriteBool(FTitle.Underline);
    Stream.WriteInt32(FTitle.FontHeight);
    Stream.WriteInt32(FTitle.Height);
    Stream.WriteInt32(int32_t(FTitle.BackColor));
    Stream.WriteInt32(int32_t(FTitle.FontColor));
    Stream.WriteEnum(FTitle.Alignment);
    Stream.WriteEnum(FDrawTable);
    // Title text and font name are always written as UTF-16.
    WriteWideStr(FTitle.Text, Stream);
    WriteWideStr(FTitle.FontName, Stream);
    Stream.WriteInt32(ColCount());
    for (const auto &p : FColumns) {
        const TKXColumn &c = *p;
        Stream.WriteInt32(int32_t(c.FColor));
        Stream.WriteInt32(c.FWidth);
        Stream.WriteBool(c.FBold);
        Stream.WriteBool(c.FItalic);
        Stream.WriteBool(c.FUnderline);
        Stream.WriteInt32(c.FFontHeight);
        Stream.WriteInt32(int32_t(c.FFontColor));
        Stream.WriteInt32(int32_t(c.FTitleColor));
        Stream.WriteInt32(int32_t(c.FTitleFontColor));
        Stream.WriteInt32(c.FTitleHeight);
        Stream.WriteInt32(c.FTitleFontHeight);
        Stream.WriteEnum(c.FAlign);
        Stream.WriteEnum(c.FTitleAlign);
        Stream.WriteBool(c.FTitleBold);
        Stream.WriteBool(c.FTitleItalic);
        Stream.WriteBool(c.FTitleUnderline);
        Stream.WriteBool(c.FShowTitle);
        Stream.WriteBool(c.FShowFooter);
        Stream.WriteEnum(c.DrawTable);
        Stream.WriteInt32(int32_t(c.FooterColor));
        Stream.WriteInt32(int32_t(c.FooterFontColor));
        // The footer keeps underline before italic.
        Stream.WriteBool(c.FooterBold);
        Stream.WriteBool(c.FooterUnderline);
        Stream.WriteBool(c.FooterItalic);
        Stream.WriteEnum(c.FFooterAlign);
        Stream.WriteInt32(c.FFooterHeight);
        Stream.WriteInt32(c.FFooterFontHeight);
        Stream.WriteEnum(c.FooterType);
        // The column title is UTF-16; the other column strings are single-byte.
        WriteWideStr(c.FTitle.toStdU16String(), Stream);
        WriteAnsi(c.FFontName, Stream);
        WriteAnsi(c.TitleFontName, Stream);
        WriteAnsi(c.FooterFontName, Stream);
        WriteAnsi(c.FFieldName, Stream);
        WriteAnsi(c.Format, Stream);
    }
}

void TKXTable::LoadFromStream(TKXStreamReader &Stream)
{
    TKXBaseEx2D::LoadFromStream(Stream);
    const int32_t version = FOwner->FileVersion();
    // From version 19 on, title strings are UTF-16; earlier files hold single-byte strings.
    const bool wide = version >= 19;
    // Lengths of records before version 20 are tenths of a millimetre. Column widths are
    // percentages in every version and are read as they stand.
    auto len = [&] {
        const int32_t v = Stream.ReadInt32();
        // Before version 20 the stored value goes through TenthsToInternal first; either way
        // LimitedLength bounds the result.
        return LimitedLength(version < 20 ? TenthsToInternal(v) : v);
    };
    FGridColor = TColor(Stream.ReadInt32());
    FGridStyle = Stream.ReadEnum<TKXGridStyle>();
    FixedHeight = Stream.ReadBool();
    FRowHeight = len();
    FTitle.Visible = Stream.ReadBool();
    FTitle.Bold = Stream.ReadBool();
    FTitle.Italic = Stream.ReadBool();
    FTitle.Underline = Stream.ReadBool();
    FTitle.FontHeight = len();
    FTitle.Height = len();
    FTitle.BackColor = TColor(Stream.ReadInt32());
    FTitle.FontColor = TColor(Stream.ReadInt32());
    FTitle.Alignment = Stream.ReadEnum<TAlignment>();
    FDrawTable = Stream.ReadEnum<TKXDrawTable>();
    FTitle.Text = ReadText(Stream, wide).toStdU16String();
    FTitle.FontName = ReadText(Stream, wide).toStdU16String();
    const int32_t n = Stream.ReadInt32();
    // The count is checked before the existing columns are cleared, so a bad count raises and
    // leaves the table's columns as they were.
    if (n < 0 || n > 100000)
        throw EKxStreamError("table: column count " + std::to_string(n) + " out of range");
    // Undo reads a record into the existing table: its columns are replaced.
    FColumns.clear();
    for (int32_t i = 0; i < n; ++i) {
        auto c = std::make_unique<TKXColumn>(this);
        c->FColor = TColor(Stream.ReadInt32());
        // Widths get no unit conversion, only LimitedLength, so the loaded percentages need not
        // add up to 100.
        c->FWidth = LimitedLength(Stream.ReadInt32());
        c->FBold = Stream.ReadBool();
        c->FItalic = Stream.ReadBool();
        c->FUnderline = Stream.ReadBool();
        c->FFontHeight = len();
        c->FFontColor = TColor(Stream.ReadInt32());
        c->FTitleColor = TColor(Stream.ReadInt32());
        c->FTitleFontColor = TColor(Stream.ReadInt32());
        c->FTitleHeight = len();
        c->FTitleFontHeight = len();
        c->FAlign = Stream.ReadEnum<TAlignment>();
        c->FTitleAlign = Stream.ReadEnum<TAlignment>();
        c->FTitleBold = Stream.ReadBool();
        c->FTitleItalic = Stream.ReadBool();
        c->FTitleUnderline = Stream.ReadBool();
        c->FShowTitle = Stream.ReadBool();
        c->FShowFooter = Stream.ReadBool();
        c->DrawTable = Stream.ReadEnum<TKXDrawTable>();
        c->FooterColor = TColor(Stream.ReadInt32());
        c->FooterFontColor = TColor(Stream.ReadInt32());
        // Read as bold, underline, italic to match the order SaveToStream writes.
        c->FooterBold = Stream.ReadBool();
        c->FooterUnderline = Stream.ReadBool();
        c->FooterItalic = Stream.ReadBool();
        c->FFooterAlign = Stream.ReadEnum<TAlignment>();
        c->FFooterHeight = len();
        c->FFooterFontHeight = len();
        c->FooterType = Stream.ReadEnum<TKXFooterType>();
        // Only the column title follows the version's wide flag; the remaining strings are always
        // single-byte.
        c->FTitle = ReadText(Stream, wide);
        c->FFontName = ReadAnsi(Stream);
        c->TitleFontName = ReadAnsi(Stream);
        c->FooterFontName = ReadAnsi(Stream);
        c->FFieldName = ReadAnsi(Stream);
        c->Format = ReadAnsi(Stream);
        FColumns.push_back(std::move(c));
    }
    // Positions, header and footer sizes and the row count are not stored, so they are rebuilt
    // from the loaded values.
    UpdateAll();
}

} // namespace kx
