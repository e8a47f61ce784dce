// The answers to the editor's, the inspector's and the label's events, and the status bar.
#include "ribbon/KXMainCommands.h"

#include "component/KXLab.h"
#include "core/KXError.h"
#include "editor/KXEditor.h"
#include "prompts/KXCommandRunner.h"

#include <QMenu>
#include <QPainter>

#include <cstring>

namespace kx {

namespace {

// The commands that need a selection of at least so many elements.
struct TKXEnableRow {
    // Action is a command-table name, looked up through A. Least is the selection count at or
    // above which that command is enabled.
    const char *Action;
    int32_t Least;
};
// One element enables delete, ordering, the clipboard and guide alignment. Two enable aligning to
// the first element, matching sizes and centring. Three enable even spacing. With two elements
// selected, for example, SizeSameWidth is enabled and SizeSpaceHorz is not.
const TKXEnableRow EnableRows[] = {
    {"EditDelete", 1},        {"EditBringToFront", 1},    {"EditSendToBack", 1},      {"EditCut", 1},
    {"EditCopy", 1},          {"EditAlignLeft", 1},       {"EditAlignRight", 1},      {"EditAlignTop", 1},
    {"EditAlignBottom", 1},   {"EditAlignFirstLeft", 2},  {"EditAlignFirstRight", 2}, {"EditAlignFirstTop", 2},
    {"EditAlignFirstBottom", 2}, {"SizeSameWidth", 2},    {"SizeSameHeight", 2},      {"SizeCenterHorz", 2},
    {"SizeCenterVert", 2},    {"SizeSpaceHorz", 3},       {"SizeSpaceVert", 3},
};

// The inspector's number editor for these properties: step, least and greatest value.
struct TKXFloatRange {
    // Compared with the inspector's property name. The three numbers are copied into its
    // out-parameters.
    const char *Property;
    long double Increment, Min, Max;
};
const TKXFloatRange FloatRanges[] = {
    {"PenWidth", 0.01L, 0.01L, 10},
    {"Distance", 0.01L, 0, 8},
    {"BarWidth", 0.01L, 0.2L, 4},
    {"BHeight", 0.01L, 0.2L, 200},
    {"Ratio", 0.05L, 1, 6},
};

} // namespace

// ---------------------------------------------------------------------------------------
// Editor, inspector and label events

void TKXMainCommands::KXEditorSelectChange(TObject *)
{
    // Runs on every selection change, so each row's enabled state follows the current count. A
    // count of zero disables every row.
    const int32_t n = FEditor->GetSelectedCount();
    for (const TKXEnableRow &row : EnableRows)
        A(row.Action)->setEnabled(n >= row.Least);
}

// Takes only the two separators from the locale; all other fields keep TKXFormatSettings'
// defaults.
TKXFormatSettings TKXMainCommands::FormatSettingsOf(const QLocale &Locale)
{
    TKXFormatSettings s;
    s.DecimalSeparator = Locale.decimalPoint().toStdString();
    s.ThousandSeparator = Locale.groupSeparator().toStdString();
    return s;
}

// Builds "width x height unit", with the unit written only after the second number. With a point
// and comma locale, 1234.5 by 30 in millimetres gives "1,234.50 x 30.00 mm". Any unit other than
// inch or cm prints as mm.
QString TKXMainCommands::SizeText(long double X, long double Y, TKXUnits Units, const QLocale &Locale)
{
    const char *second = "###,##0.00 mm";
    if (Units == TKXUnits::unINCH)
        second = "###,##0.00 inch";
    else if (Units == TKXUnits::unCM)
        second = "###,##0.00 cm";
    const TKXFormatSettings s = FormatSettingsOf(Locale);
    return QString::fromStdString(FormatFloat("###,##0.00 x ", double(X), s) + FormatFloat(second, double(Y), s));
}

void TKXMainCommands::KXEditorLabelMouseMove(TObject *, int32_t, int32_t, long double XValue, long double YValue)
{
    // Panel 4 follows the pointer's position, as the editor reports it, in the label's current
    // units.
    FStatBar.SetPanelText(4, SizeText(XValue, YValue, FLabel->Units()));
}

// Select chooses between the selection's pop-up and the editor's pop-up. With nothing selected and
// nothing copied, no menu opens.
void TKXMainCommands::KXEditorRightMouse(TObject *, bool Select, int32_t, int32_t, int32_t PosX, int32_t PosY)
{
    const bool copied = FEditor->ElementsCopied();
    if (Select) {
        // Forgetting the copy is offered only when something has been copied.
        A("EditEmptyCopy")->setEnabled(copied);
        FRibbon.PopupMenuSelected()->popup(QPoint(PosX, PosY));
    } else if (copied) {
        // This branch is reached only when elements are copied, so Paste is enabled without a
        // further test.
        A("EditPaste")->setEnabled(true);
        FRibbon.PopEditor()->popup(QPoint(PosX, PosY));
    }
}

void TKXMainCommands::KXInspectorFloatEdit(TObject *, const AnsiString &PropertyName, long double &Increment,
                                           long double &MinValue, long double &MaxValue)
{
    // A property missing from the table leaves the three out-parameters as the caller set them.
    for (const TKXFloatRange &r : FloatRanges)
        if (PropertyName == r.Property) {
            Increment = r.Increment;
            MinValue = r.Min;
            MaxValue = r.Max;
            return;
        }
}

void TKXMainCommands::KXLabUndoRedoEvent(TObject *, bool UndoEmpty, bool RedoEmpty)
{
    A("EditUndo")->setEnabled(!UndoEmpty);
    A("EditRedo")->setEnabled(!RedoEmpty);
}

// ---------------------------------------------------------------------------------------
// Status bar

void TKXMainCommands::UpdateStatusBar()
{
    // Filtering is offered only for a label bound to its own data with no external file linked.
    A("SelFiltro")->setEnabled(FLabel->LinkData() && FLabel->ExtFileType() == TKXExtFileType::efNone);
    // A saved filter of another table is dropped as soon as the label is bound elsewhere.
    if (FCurFilter > 0) {
        int32_t table = 0;
        QString name;
        try {
            // Reads the filter's table. A missing filter, or one made for a different table than
            // the label's, no longer fits.
            if (!ReadFilterHead(FCurFilter, table, name) || table != LabelTableId())
                ResetFilter();
        } catch (const EKxError &) {
            ResetFilter(); // a database that cannot be read has no filter to offer
        }
    }
    // Panel 2 shows the label stock's name and panel 3 its size; update repaints the drawn panel
    // as well.
    const TKXMeasure &m = *FLabel->Measure();
    FStatBar.SetPanelText(2, m.LabelName());
    FStatBar.SetPanelText(3, SizeText(m.Width(), m.Height(), FLabel->Units()));
    FStatBar.update();
}

void TKXMainCommands::StatBarDrawPanel(QPainter &Painter, const QRect &Rect)
{
    Painter.fillRect(Rect, FStatBar.palette().button());
    // Two 16-pixel pictures start at x+2 and x+24, so the text begins at x+48. A 200-pixel panel,
    // for example, leaves 150 pixels for the filter name.
    const int y = Rect.top() + 2;
    const bool bound = FLabel->LinkData();
    TKXActionList::Picture(bound ? QStringLiteral("DataLinked") : QStringLiteral("DataNone"))
        .paint(&Painter, QRect(Rect.left() + 2, y, 16, 16));
    TKXActionList::Picture(FCurFilter > 0 ? QStringLiteral("FilterOn") : QStringLiteral("FilterOff"))
        .paint(&Painter, QRect(Rect.left() + 24, y, 16, 16));
    Painter.setPen(FStatBar.palette().color(QPalette::ButtonText));
    Painter.drawText(QRect(Rect.left() + 48, Rect.top(), Rect.width() - 50, Rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, FCurFilterName);
}

void TKXMainCommands::StatBarMouseDown(int Panel)
{
    // Only a click on the drawn panel opens filter selection, and it runs through RunCommand.
    if (Panel == TKXStatusBar::DrawnPanel)
        RunCommand([this] { SelFiltroExecute(); });
}

} // namespace kx
