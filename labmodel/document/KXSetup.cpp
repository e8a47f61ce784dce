/*
 * Holds the set-up objects of a label document: the measure, frame, title, back surface and print
 * info. Each one keeps its lengths as integer internal units and converts them through its owner's
 * UnitsToInternal and InternalToUnits. A setter clamps or coerces the value, marks the owner
 * modified, and may also notify the owner with a kind code or set editor paint flags. The objects
 * check one another: the label type and the back style restrict each other, the alignment guide is
 * clamped to the label size, and the first row and column are clamped to the measure's counts.
 * Printer metrics come either from an injected source or from a printer port set up with the
 * stored paper size and orientation.
 */
#include "document/KXSetup.h"

#include "core/KXError.h"
#include "core/KXUtils.h"
#include "document/KXBaseLab.h"
#include "platform/KXPicture.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// The common set-up setter: an unchanged value does nothing; a change is stored and marks
// the document modified (label files store the set-up). No notification: set-up objects
// that repaint or refresh the editor write their setters out.
template <typename T>
void StoreSetting(TKXCustomLab *Owner, T &Field, const T &Value)
{
    // The comparison comes first, so storing an equal value never sets the modified flag; T only
    // needs operator== and assignment.
    if (Field == Value)
        return;
    Field = Value;
    Owner->SetModified(true);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TKXMeasure

int32_t TKXMeasure::ToInternal(float Value) const { return FOwner->UnitsToInternal(Value); }
// Narrowed to float for the public getters.
float TKXMeasure::ToUnits(int32_t Value) const { return float(FOwner->InternalToUnits(Value)); }
void TKXMeasure::Modified() { FOwner->SetModified(true); }

// The label's size or shape changed: the editor scales its surface again and repaints.
void TKXMeasure::EditorRefresh(int16_t Kind)
{
    // With no editor only the fields change; nothing is rescaled or notified.
    TKXCustomEditor *ed = FOwner->Editor();
    if (!ed)
        return;
    // The zoom is recalculated first, so the notification that follows is sent once the new scale
    // is in place.
    ed->RecalcZoom(false);
    FOwner->NotifyChange(Kind, false, QString());
    // Cleared after the notification, so the zoom change caused by this resize counts as handled.
    ed->FZoomChanged = false;
}

// Copies every stored set-up field but not the owner; it does not clamp, mark the document
// modified or refresh the editor.
void TKXMeasure::Assign(const TKXMeasure &Source)
{
    FWidth = Source.FWidth;
    FHeight = Source.FHeight;
    FMarLeft = Source.FMarLeft;
    FMarTop = Source.FMarTop;
    FDiHor = Source.FDiHor;
    FDiVer = Source.FDiVer;
    FNuHor = Source.FNuHor;
    FNuVer = Source.FNuVer;
    FPaperHeight = Source.FPaperHeight;
    FPaperWidth = Source.FPaperWidth;
    FPaperName = Source.FPaperName;
    FLabelName = Source.FLabelName;
    FLabelType = Source.FLabelType;
    FInnerCircle = Source.FInnerCircle;
}

namespace {

// Clamps an internal side length into MinSide..MaxSide.
int32_t Side(int32_t Value) { return std::clamp(Value, TKXMeasure::MinSide, TKXMeasure::MaxSide); }

// Millimetres to a side in hundredths; the clamp comes first, so no length overflows.
int32_t SideMM(float MM)
{
    // The clamp runs in long double before rounding, so a huge input cannot overflow the integer
    // conversion; for example, 25.4 mm gives 2540. NaN passes through std::clamp unchanged because
    // all of its comparisons are false.
    const long double v = std::clamp((long double)MM * 100, (long double)TKXMeasure::MinSide,
                                     (long double)TKXMeasure::MaxSide);
    // NaN maps to MinSide; Side clamps once more after rounding.
    return Side(Round(std::isnan(v) ? (long double)TKXMeasure::MinSide : v));
}

} // namespace

// Forces every field into its legal range without marking the document modified or notifying. For
// example, a count of 0 becomes 1 and a negative margin becomes 0. The radius is clamped last
// because its bound depends on the clamped width.
void TKXMeasure::ApplyLimits()
{
    FWidth = Side(FWidth);
    FHeight = Side(FHeight);
    FPaperWidth = Side(FPaperWidth);
    FPaperHeight = Side(FPaperHeight);
    FMarLeft = std::max(0, FMarLeft);
    FMarTop = std::max(0, FMarTop);
    FDiHor = std::max(0, FDiHor);
    FDiVer = std::max(0, FDiVer);
    FNuHor = std::max(1, FNuHor);
    FNuVer = std::max(1, FNuVer);
    ClampInnerCircle();
}

// The getters convert internal values back to the owner's units.
float TKXMeasure::Width() const { return ToUnits(FWidth); }
float TKXMeasure::Height() const { return ToUnits(FHeight); }

// The inner circle is a radius: no larger than half the label, so its white disc never
// covers more than its own label.
void TKXMeasure::ClampInnerCircle()
{
    // With a width of 5000 the radius is held in 0..2500; integer division rounds odd widths down.
    FInnerCircle = std::clamp(FInnerCircle, 0, FWidth / 2);
}

void TKXMeasure::SetWidth(float Value)
{
    // Side clamps the converted value, so any unit input ends up within the side limits.
    FWidth = Side(ToInternal(Value));
    if (FLabelType == TZantorType::ltCircle)
        FHeight = FWidth;
    // The radius is clamped again because a narrower width lowers its upper bound.
    ClampInnerCircle();
    // Kind 0 is sent for a size change; SetLabelType sends 1 for a shape change.
    EditorRefresh(0);
    Modified();
}

void TKXMeasure::SetHeight(float Value)
{
    FHeight = Side(ToInternal(Value));
    if (FLabelType == TZantorType::ltCircle)
        FWidth = FHeight;
    ClampInnerCircle();
    EditorRefresh(0);
    Modified();
}

float TKXMeasure::InnerCircle() const { return ToUnits(FInnerCircle); }

void TKXMeasure::SetInnerCircle(float Value)
{
    // No minimum side here; ClampInnerCircle alone bounds it to 0..width/2.
    FInnerCircle = ToInternal(Value);
    ClampInnerCircle();
    // SetLabelType zeroes the radius on non-circular labels, so the change is notified only for a
    // circle.
    if (FLabelType == TZantorType::ltCircle)
        FOwner->NotifyChange(1, false, QString());
    Modified();
}

void TKXMeasure::SetLabelType(TZantorType Value)
{
    if (Value == FLabelType)
        return;
    // The type is stored before the back style is touched, so TKXBackSurf::SetStyle reads the new
    // type.
    FLabelType = Value;
    TKXBackSurf &back = *FOwner->BackSurf();
    const TKXBackStyle style = back.Style();
    // Only a circle has circular gradients and halves; only a rectangle straight gradients.
    if (Value == TZantorType::ltCircle) {
        // Height copies width, which is unchanged, so the radius bound still holds.
        FHeight = FWidth;
        if (style == TKXBackStyle::biGradHor || style == TKXBackStyle::biGradVer)
            back.SetStyle(TKXBackStyle::biNone);
    } else {
        // Only a circle has an inner circle.
        FInnerCircle = 0;
        // This ordinal test relies on every round-only style sitting at or after biGraCircle in
        // the enum order.
        if (Ord(style) >= Ord(TKXBackStyle::biGraCircle))
            back.SetStyle(TKXBackStyle::biNone);
    }
    EditorRefresh(1);
    Modified();
}

float TKXMeasure::MarLeft() const { return ToUnits(FMarLeft); }
float TKXMeasure::MarTop() const { return ToUnits(FMarTop); }
float TKXMeasure::DiHor() const { return ToUnits(FDiHor); }
float TKXMeasure::DiVer() const { return ToUnits(FDiVer); }

void TKXMeasure::SetMarLeft(float Value)
{
    // Margins and gaps clamp negatives to 0; there is no equality check, so every call marks the
    // document modified.
    FMarLeft = std::max(0, ToInternal(Value));
    Modified();
}

void TKXMeasure::SetMarTop(float Value)
{
    FMarTop = std::max(0, ToInternal(Value));
    Modified();
}

void TKXMeasure::SetDiHor(float Value)
{
    FDiHor = std::max(0, ToInternal(Value));
    Modified();
}

void TKXMeasure::SetDiVer(float Value)
{
    FDiVer = std::max(0, ToInternal(Value));
    Modified();
}

void TKXMeasure::SetNuHor(int32_t Value)
{
    // The raw value is compared before clamping. Setting 0 while the count is 1 passes the test,
    // clamps back to 1 and still marks the document modified.
    if (Value == FNuHor)
        return;
    FNuHor = std::max(1, Value);
    Modified();
}

void TKXMeasure::SetNuVer(int32_t Value)
{
    if (Value == FNuVer)
        return;
    FNuVer = std::max(1, Value);
    Modified();
}

float TKXMeasure::PaperWidth() const { return ToUnits(FPaperWidth); }
float TKXMeasure::PaperHeight() const { return ToUnits(FPaperHeight); }

void TKXMeasure::SetPaperWidth(float Value)
{
    // Paper sides use the same side limits as the label.
    FPaperWidth = Side(ToInternal(Value));
    Modified();
}

void TKXMeasure::SetPaperHeight(float Value)
{
    FPaperHeight = Side(ToInternal(Value));
    Modified();
}

void TKXMeasure::SetPaperName(const QString &Value)
{
    StoreSetting(FOwner, FPaperName, Value);
}

void TKXMeasure::SetLabelName(const QString &Value)
{
    StoreSetting(FOwner, FLabelName, Value);
}

// Millimetres to hundredths, with the minimum side; on a circular label the width decides
// both sides, as the Width setter does.
void TKXMeasure::SetLabelSizeMM(float MMWidth, float MMHeight)
{
    // SideMM skips the owner's unit conversion because the inputs are always millimetres; for
    // example, 50 mm becomes 5000.
    FWidth = SideMM(MMWidth);
    FHeight = SideMM(MMHeight);
    if (FLabelType == TZantorType::ltCircle)
        FHeight = FWidth;
    ClampInnerCircle();
    EditorRefresh(0);
    Modified();
}

void TKXMeasure::SetPaperSizeMM(float MMWidth, float MMHeight)
{
    FPaperWidth = SideMM(MMWidth);
    FPaperHeight = SideMM(MMHeight);
    Modified();
}

// ---------------------------------------------------------------------------------------
// TKXFrame: changes repaint the element layer; label files store the frame, so a change
// marks the document modified.

void TKXFrame::Assign(const TKXFrame &Source)
{
    FStyle = Source.FStyle;
    FDist1 = Source.FDist1;
    FDist2 = Source.FDist2;
    FRadio = Source.FRadio;
    FPenWidth = Source.FPenWidth;
    FColor = Source.FColor;
}

void TKXFrame::Repaint()
{
    // Kind 2 is the code shared by frame changes and alignment-guide changes.
    FOwner->NotifyChange(2, false, QString());
}

void TKXFrame::SetStyle(TKXFrameStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    Repaint();
    FOwner->SetModified(true);
}

void TKXFrame::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Repaint();
    FOwner->SetModified(true);
}

// Lengths have no equality test for the repaint.
void TKXFrame::SetLength(int32_t &Field, float Value)
{
    const int32_t v = FOwner->UnitsToInternal(Value);
    const bool changed = v != Field;
    Field = v;
    Repaint();
    // For example, a pen width that converts to the stored value still repaints but leaves the
    // modified flag alone.
    if (changed)
        FOwner->SetModified(true);
}

float TKXFrame::Dist1() const { return float(FOwner->InternalToUnits(FDist1)); }
float TKXFrame::Dist2() const { return float(FOwner->InternalToUnits(FDist2)); }
float TKXFrame::Radio() const { return float(FOwner->InternalToUnits(FRadio)); }
float TKXFrame::PenWidth() const { return float(FOwner->InternalToUnits(FPenWidth)); }
void TKXFrame::SetDist1(float Value) { SetLength(FDist1, Value); }
void TKXFrame::SetDist2(float Value) { SetLength(FDist2, Value); }
void TKXFrame::SetRadio(float Value) { SetLength(FRadio, Value); }
void TKXFrame::SetPenWidth(float Value) { SetLength(FPenWidth, Value); }

// ---------------------------------------------------------------------------------------
// TKXTitle: no notification; a change marks the document modified (label files store the
// title).

void TKXTitle::Assign(const TKXTitle &Source)
{
    FFontName = Source.FFontName;
    FFontHeight = Source.FFontHeight;
    FPrint = Source.FPrint;
    FText = Source.FText;
}

float TKXTitle::PositionX() const { return float(FOwner->InternalToUnits(FPosition.x)); }
float TKXTitle::PositionY() const { return float(FOwner->InternalToUnits(FPosition.y)); }
float TKXTitle::FontHeight() const { return float(FOwner->InternalToUnits(FFontHeight)); }
// The conversion to internal units happens before the comparison, so two unit values that round to
// the same internal value count as no change.
void TKXTitle::SetPositionX(float Value) { StoreSetting(FOwner, FPosition.x, FOwner->UnitsToInternal(Value)); }
void TKXTitle::SetPositionY(float Value) { StoreSetting(FOwner, FPosition.y, FOwner->UnitsToInternal(Value)); }
void TKXTitle::SetFontHeight(float Value) { StoreSetting(FOwner, FFontHeight, FOwner->UnitsToInternal(Value)); }
void TKXTitle::SetFontName(const QString &Value) { StoreSetting(FOwner, FFontName, Value); }
void TKXTitle::SetText(const QString &Value) { StoreSetting(FOwner, FText, Value); }
void TKXTitle::SetPrint(bool Value) { StoreSetting(FOwner, FPrint, Value); }
void TKXTitle::SetFontColor(TColor Value) { StoreSetting(FOwner, FFontColor, Value); }

// ---------------------------------------------------------------------------------------
// TKXBackSurf

void TKXBackSurf::Modified() { FOwner->SetModified(true); }

bool TKXBackSurf::Quiet() const
{
    // Quiet while a label is being read or when there is no editor; the fields still change, but
    // editor state is left alone.
    return FOwner->Loading() || !FOwner->Editor();
}

void TKXBackSurf::Assign(const TKXBackSurf &Source)
{
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    FImage = Source.FImage; // a value: each back surface keeps its own picture
    FVector = Source.FVector; // read only: sharing it is keeping one's own
    FImageMissing = Source.FImageMissing;
    FAlignColor = Source.FAlignColor;
    FToColor = Source.FToColor;
    FFileImage = Source.FFileImage;
    FAlignLeft = Source.FAlignLeft;
    FAlignTop = Source.FAlignTop;
    FShowAlign = Source.FShowAlign;
    FPrint = Source.FPrint;
}

// A missing file keeps the name (the label still refers to it and saving keeps the
// reference), shows no picture and is reported, so the user learns why the background is
// empty. A picture chosen by the user that cannot be decoded is refused: the name is
// emptied and "INVALID IMAGE : <file>" raised. While a label is read, such a picture is
// treated like a missing one, so a damaged picture never keeps the label from opening.
void TKXBackSurf::LoadImage()
{
    // The old picture and vector are dropped first, so no exit path leaves a stale image; an empty
    // name ends here with nothing shown and nothing reported.
    FImage = QImage();
    FVector.reset();
    FImageMissing = false;
    if (FFileImage.isEmpty())
        return;
    // Read once, so the report lambda and the decode branch below agree on the mode.
    const bool loading = FOwner->Loading();
    auto report = [&](const QString &Text) {
        FImageMissing = true;
        if (loading)
            FOwner->ReportLoadProblem(Text);
        else
            FOwner->UIServices().ShowMessage(Text);
    };
    // isFile also rejects directories, so a folder name counts as a missing file.
    if (!QFileInfo(FFileImage).isFile()) {
        report(QStringLiteral("IMAGE NOT FOUND : ") + FFileImage);
        return;
    }
    QImage image;
    std::shared_ptr<TKXGraphic> vector;
    // A metafile extension is tried as a vector graphic first; a failed load or a non-vector
    // result drops the object.
    if (GraphicClassOfExtension(FFileImage) == TKXGraphicClass::gcMetafile) {
        vector = std::make_shared<TKXGraphic>();
        if (!vector->LoadFromFile(FFileImage) || !vector->IsVector())
            vector.reset();
    }
    if (vector) {
        FVector = std::move(vector);
        return;
    }
    // A metafile that yielded no vector is not handed to QImage; it is treated as undecodable,
    // like a raster image that fails to load.
    if (GraphicClassOfExtension(FFileImage) == TKXGraphicClass::gcMetafile || !image.load(FFileImage)) {
        if (loading) {
            report(QStringLiteral("INVALID IMAGE : ") + FFileImage);
            return;
        }
        // The name is copied before it is cleared, so the message still names the file.
        const QString failed = FFileImage;
        FFileImage.clear();
        // At this point FImageMissing is still false and there is no image and no name, so the
        // surface looks as if no file had been chosen.
        throw EKxError("INVALID IMAGE : " + failed.toStdString());
    }
    FImage = std::move(image);
}

void TKXBackSurf::SetFileImage(const QString &Value)
{
    if (Value == FFileImage)
        return;
    FFileImage = Value;
    // The document is changed whether or not the picture loads.
    Modified();
    // If LoadImage throws, the name has already been stored and the document marked modified, and
    // the lines below do not run.
    LoadImage();
    // Marks the back surface for painting; the editor update that follows passes true, unlike the
    // guide updates below.
    FNeedPaint = true;
    if (TKXCustomEditor *ed = FOwner->Editor())
        ed->UpdateEditor(true);
}

void TKXBackSurf::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    // Colour changes send kind 1, the same code as style changes.
    FOwner->NotifyChange(1, false, QString());
    Modified();
}

void TKXBackSurf::SetToColor(TColor Value)
{
    if (Value == FToColor)
        return;
    FToColor = Value;
    FOwner->NotifyChange(1, false, QString());
    Modified();
}

void TKXBackSurf::SetAlignColor(TColor Value)
{
    if (Value == FAlignColor)
        return;
    FAlignColor = Value;
    // The guide colour is visible only when the guide is shown, so a hidden guide gets no repaint.
    if (FShowAlign)
        FOwner->NotifyChange(2, false, QString());
    Modified();
}

void TKXBackSurf::SetShowAlign(bool Value)
{
    if (Value == FShowAlign)
        return;
    FShowAlign = Value;
    Modified(); // label files store it
    // Returning here keeps the editor from being dereferenced below when there is none.
    if (Quiet())
        return;
    // The rulers may be absent.
    if (TKXRulers *rulers = FOwner->Editor()->Rulers)
        rulers->SetShowAlign(Value);
    FOwner->NotifyChange(2, false, QString());
}

void TKXBackSurf::SetPrint(bool Value)
{
    StoreSetting(FOwner, FPrint, Value);
}

void TKXBackSurf::SetStyle(TKXBackStyle Value)
{
    if (Value == FStyle)
        return;
    // While a label is being read, the stored style is taken as it is; only user changes are
    // checked against the label type and the picture.
    if (!FOwner->Loading()) {
        const bool circle = FOwner->Measure()->LabelType() == TZantorType::ltCircle;
        const bool straightGradient = Value == TKXBackStyle::biGradHor || Value == TKXBackStyle::biGradVer;
        const bool roundOnly = Ord(Value) >= Ord(TKXBackStyle::biGraCircle);
        // For example, biImage with no file, or biGradHor on a circle, becomes biNone. The
        // equality test ran before this coercion, so biNone is still stored, notified and marked
        // modified even when it was already the style.
        if ((Value == TKXBackStyle::biImage && FFileImage.isEmpty()) || (circle && straightGradient) ||
            (!circle && roundOnly))
            Value = TKXBackStyle::biNone;
    }
    FStyle = Value;
    FOwner->NotifyChange(1, false, QString());
    Modified();
}

float TKXBackSurf::AlignX() const { return float(FOwner->InternalToUnits(FAlignLeft)); }
float TKXBackSurf::AlignY() const { return float(FOwner->InternalToUnits(FAlignTop)); }

void TKXBackSurf::SetAlignX(float Value)
{
    // Keeps the guide on the label: the value is clamped to 0..label width in internal units, so a
    // negative value becomes 0.
    const int32_t v = std::clamp(FOwner->UnitsToInternal(Value), 0, FOwner->Measure()->WidthInternal());
    const bool changed = v != FAlignLeft;
    FAlignLeft = v;
    if (changed)
        Modified(); // label files store the guide
    if (Quiet())
        return;
    TKXCustomEditor *ed = FOwner->Editor();
    // While FChangingAlign is set, only the selection layer is flagged for painting; otherwise the
    // element layer is flagged and the data ruler shows the new position.
    if (FChangingAlign) {
        ed->FPaintSel = true;
    } else {
        ed->FPaintEle = true;
        if (TKXDataRuler *ruler = ed->DataRuler())
            ruler->PutAlignX(AlignX(), true);
    }
    ed->UpdateEditor(false);
}

void TKXBackSurf::SetAlignY(float Value)
{
    // Same as SetAlignX, but clamped to the label height.
    const int32_t v = std::clamp(FOwner->UnitsToInternal(Value), 0, FOwner->Measure()->HeightInternal());
    const bool changed = v != FAlignTop;
    FAlignTop = v;
    if (changed)
        Modified();
    if (Quiet())
        return;
    TKXCustomEditor *ed = FOwner->Editor();
    if (FChangingAlign) {
        ed->FPaintSel = true;
    } else {
        ed->FPaintEle = true;
        if (TKXDataRuler *ruler = ed->DataRuler())
            ruler->PutAlignY(AlignY(), true);
    }
    ed->UpdateEditor(false);
}

void TKXBackSurf::AlignChanged(int16_t Kind)
{
    if (Quiet())
        return;
    TKXCustomEditor *ed = FOwner->Editor();
    // Kind 1 turns guide drawing off; any other kind turns it on.
    FDrawAlign = Kind != 1;
    ed->FPaintEle = true;
    ed->FPaintSel = true;
    ed->UpdateEditor(false);
}

// ---------------------------------------------------------------------------------------
// TKXPrintInfo. Settings that label files store mark the document modified when they
// change; the run state does not.

void TKXPrintInfo::Modified() { FOwner->SetModified(true); }

void TKXPrintInfo::Assign(const TKXPrintInfo &Source)
{
    FFirstRow = Source.FFirstRow;
    FFirstCol = Source.FFirstCol;
    FFirstLab = Source.FFirstLab;
    FMarginColor = Source.FMarginColor;
    FLastLab = Source.FLastLab;
    FLabs = Source.FLabs;
    FRepetition = Source.FRepetition;
    FPaperSize = Source.FPaperSize;
    FOrientation = Source.FOrientation;
    FPrinterIndex = Source.FPrinterIndex;
    FFieldRepetition = Source.FFieldRepetition;
    FContinousPaper = Source.FContinousPaper;
    FCopies = Source.FCopies;
}

void TKXPrintInfo::SetMarginColor(TColor Value)
{
    StoreSetting(FOwner, FMarginColor, Value);
}

void TKXPrintInfo::SetNumLabs(int32_t Value)
{
    if (Value == FLabs)
        return;
    // The raw value is compared before clamping; values below 1 are stored as 1.
    FLabs = std::max(1, Value);
    Modified();
}

void TKXPrintInfo::SetRepetition(int32_t Value)
{
    if (Value == FRepetition)
        return;
    FRepetition = std::max(1, Value);
    Modified();
}

void TKXPrintInfo::SetFirstRow(int32_t Value)
{
    if (Value == FFirstRow)
        return;
    // Clamped to 1..NuHor of the measure; for example, with 3 across, a value of 5 becomes 3.
    FFirstRow = std::max(1, std::min(Value, FOwner->Measure()->NuHor()));
    Modified();
}

void TKXPrintInfo::SetFirstCol(int32_t Value)
{
    if (Value == FFirstCol)
        return;
    FFirstCol = std::max(1, std::min(Value, FOwner->Measure()->NuVer()));
    Modified();
}

void TKXPrintInfo::SetFirstLab(int32_t Value)
{
    if (Value == FFirstLab)
        return;
    FFirstLab = std::max(1, Value);
    // First and last label stay ordered: raising the first above the last drags the last along, so
    // a first of 10 with a last of 4 gives 10..10.
    if (FLastLab < FFirstLab)
        FLastLab = FFirstLab;
    Modified();
}

void TKXPrintInfo::SetLastLab(int32_t Value)
{
    if (Value == FLastLab)
        return;
    FLastLab = std::max(1, Value);
    // Lowering the last below the first drags the first down with it.
    if (FLastLab < FFirstLab)
        FFirstLab = FLastLab;
    Modified();
}

void TKXPrintInfo::SetCopies(int32_t Value)
{
    // The copy count is run state: it is not clamped and does not mark the document modified.
    FCopies = Value;
}

void TKXPrintInfo::SetPaperSize(int16_t Value)
{
    StoreSetting(FOwner, FPaperSize, Value);
}

void TKXPrintInfo::SetOrientation(TPrinterOrientation Value)
{
    StoreSetting(FOwner, FOrientation, Value);
}

void TKXPrintInfo::SetPrinterIndex(int32_t Value)
{
    StoreSetting(FOwner, FPrinterIndex, Value);
}

void TKXPrintInfo::SetPrinterName(const QString &Value)
{
    StoreSetting(FOwner, FPrinterName, Value);
}

void TKXPrintInfo::SetFieldRepetition(const QString &Value)
{
    StoreSetting(FOwner, FFieldRepetition, Value);
}

void TKXPrintInfo::SetContinousPaper(bool Value)
{
    StoreSetting(FOwner, FContinousPaper, Value);
}

} // namespace kx

namespace kx {

// ---------------------------------------------------------------------------------------
// Printer metrics

TKXPrinterMetrics TKXPrintInfo::PrinterMetrics() const
{
    // An injected source replaces the printer lookup entirely.
    if (FMetricsSource)
        return FMetricsSource(*this);
    const QString name = TKXPrinterPort::FindPrinter(FPrinterName, FPrinterIndex);
    // No matching printer, or a failed selection below, gives default-constructed metrics.
    if (name.isEmpty())
        return {};
    TKXPrinterPort port;
    if (!port.SelectPrinter(name))
        return {};
    // Paper size and orientation are applied before the metrics are read.
    port.SetPaperCode(FPaperSize);
    port.SetOrientation(FOrientation == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
    return port.Metrics();
}

// Each getter builds fresh metrics, so every call queries the printer again; the margin getters
// take one value and read it twice.
int32_t TKXPrintInfo::DpiH() const { return PrinterMetrics().DpiX; }
int32_t TKXPrintInfo::DpiV() const { return PrinterMetrics().DpiY; }
// The printable area: the driver's size in whole millimetres, times 100.
int32_t TKXPrintInfo::Width() const { return PrinterMetrics().PageWidthMM() * 100; }
int32_t TKXPrintInfo::Height() const { return PrinterMetrics().PageHeightMM() * 100; }
// Offsets: pixels * 2540 / dpi, halves up; 0 without a resolution.
int32_t TKXPrintInfo::MarginLeft() const { return PrinterMetrics().OffsetX(); }
int32_t TKXPrintInfo::MarginTop() const { return PrinterMetrics().OffsetY(); }

int32_t TKXPrintInfo::MarginRight() const
{
    const TKXPrinterMetrics m = PrinterMetrics();
    // The right margin is what remains of the stored paper width after the left offset and the
    // printable width; for example, 21000 - 500 - 200*100 gives 500. It goes negative when the
    // driver's page plus its offset is wider than the stored paper.
    return FOwner->Measure()->PaperWidthInternal() - m.OffsetX() - m.PageWidthMM() * 100;
}

int32_t TKXPrintInfo::MarginBottom() const
{
    const TKXPrinterMetrics m = PrinterMetrics();
    // The same calculation, made with the paper height, the top offset and the printable height.
    return FOwner->Measure()->PaperHeightInternal() - m.OffsetY() - m.PageHeightMM() * 100;
}

} // namespace kx
