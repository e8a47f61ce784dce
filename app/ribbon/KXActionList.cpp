/*
 * Builds the main window's actions from a fixed command table. The constructor walks the table
 * once and makes one QAction per row, as a child of the list. Each action gets the row's caption,
 * a picture found by its name, checkability, hint and shortcut, and joins the tool, zoom or units
 * radio group that its flags name. Every action is kept both in table order and in a name map,
 * which Find and Action search. Retip derives the tooltip and status tip from the hint property or
 * the caption, and runs again whenever the action reports a change.
 */
#include "ribbon/KXActionList.h"

#include "core/KXError.h"

#include <QActionGroup>
#include <QFile>
#include <QKeySequence>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this helper stays at file scope. Both the
// constructor and the static Picture call it, so the ":/ribbon" files can be found even when
// Picture runs before any list exists.
static void InitAppQrc() { Q_INIT_RESOURCE(app); }

namespace kx {

namespace {

// Bit flags combined with | in a row's Flags. afTool, afZoom and afUnits each put the action into
// one of the three exclusive QActionGroups, and every row in the table that has one of them also
// has afCheck.
enum TKXActionFlag : unsigned {
    afNone = 0,
    afCheck = 1,     // checks itself when run
    afTool = 2,      // an insert tool: one of the tool group
    afZoom = 4,      // a zoom step: one of the zoom group
    afUnits = 8,     // a unit: one of the units group
};

// One row of the command table. Name becomes the action's objectName, the key that Find and Action
// look up, and the base of the picture file name, so changing a Name changes all three at once.
struct TKXActionDef {
    const char *Name;
    const char *Caption;
    const char *Hint; // null: the caption
    unsigned Flags;
    const char *Shortcut; // null: none
};

// The command table: every action of the main window, by name, with the program's English
// caption. The ribbon, the application menu, the right-hand column and the pop-up menus show
// them; a language file replaces the captions by these names.
const TKXActionDef ActionDefs[] = {
    // Application menu
    {"FileNew", "New", nullptr, afNone, nullptr},
    {"FileOpen", "Open", nullptr, afNone, nullptr},
    {"FileSave", "Save", nullptr, afNone, nullptr},
    {"FileSaveAs", "Save As...", nullptr, afNone, nullptr},
    {"MenuTemplates", "Templates", nullptr, afNone, nullptr},
    {"Preview", "Preview", "Preview the labels to print", afNone, nullptr},
    {"Print", "Print", "Print the labels", afNone, nullptr},
    {"Language", "Language", nullptr, afNone, nullptr},
    {"ConfOptions", "&Program options", nullptr, afNone, nullptr},
    {"LinkYouTube", "YouTube channel", nullptr, afNone, nullptr},
    {"About", "About ZANTOR WIN", nullptr, afNone, nullptr},
    {"ProgramSalir", "Exit", nullptr, afNone, nullptr},
    // Insert tools
    {"InsertSelection", "Selection", "Select and move elements", afCheck | afTool, nullptr},
    {"InsertText", "Text", nullptr, afCheck | afTool, nullptr},
    {"InsertCompoundText", "Composite text", nullptr, afCheck | afTool, nullptr},
    {"InsertAsk", "Question - answer", nullptr, afCheck | afTool, nullptr},
    {"InsertSymbol", "Symbol", nullptr, afCheck | afTool, nullptr},
    {"InsertParagraph", "Paragraph", nullptr, afCheck | afTool, nullptr},
    {"InsertPolytext", "Politext", nullptr, afCheck | afTool, nullptr},
    {"InsertTable", "Table", nullptr, afCheck | afTool, nullptr},
    {"InsertLine", "Line", nullptr, afCheck | afTool, nullptr},
    {"InsertRect", "Rectangle", nullptr, afCheck | afTool, nullptr},
    {"InsertImage", "Image", nullptr, afCheck | afTool, nullptr},
    {"InsertBarcode", "Barcode", nullptr, afCheck | afTool, nullptr},
    {"InsertPDF417", "2D PDF417", nullptr, afCheck | afTool, nullptr},
    {"InsertDataMatrix", "Data Matrix", nullptr, afCheck | afTool, nullptr},
    {"InsertQRCode", "QR Code", nullptr, afCheck | afTool, nullptr},
    {"InsertLayout", "Layout", nullptr, afCheck | afTool, nullptr},
    {"LinesExtend", "Extend Lines", "Extend lines to a reference line or rectangle", afCheck | afTool, nullptr},
    {"LinesTrim", "Trim Lines", "Trim lines at a reference line or rectangle", afCheck | afTool, nullptr},
    {"LinesJoin", "Join Lines", "Join two lines in a corner", afCheck | afTool, nullptr},
    // Arrange and edit
    {"EditDelete", "Delete", "Delete the selected elements", afNone, nullptr},
    {"EditBringToFront", "Bring To Front", nullptr, afNone, nullptr},
    {"EditSendToBack", "Send To Back", nullptr, afNone, nullptr},
    {"EditCut", "Cut", nullptr, afNone, "Ctrl+X"},
    {"EditCopy", "Copy", nullptr, afNone, "Ctrl+C"},
    {"EditPaste", "Paste", nullptr, afNone, "Ctrl+V"},
    {"EditEmptyCopy", "Empty Copy", "Forget the copied elements", afNone, nullptr},
    {"EditUndo", "Undo", nullptr, afNone, "Ctrl+Z"},
    {"EditRedo", "Redo", nullptr, afNone, "Ctrl+Y"},
    {"EditAlignLeft", "Align Left", "Align the selection to the left guide", afNone, nullptr},
    {"EditAlignTop", "Align Top", "Align the selection to the top guide", afNone, nullptr},
    {"EditAlignRight", "Align Right", "Align the selection to the right guide", afNone, nullptr},
    {"EditAlignBottom", "Align Bottom", "Align the selection to the bottom guide", afNone, nullptr},
    {"EditAlignFirstLeft", "Align Left", "Align left edges with the first selected element", afNone, nullptr},
    {"EditAlignFirstTop", "Align Top", "Align top edges with the first selected element", afNone, nullptr},
    {"EditAlignFirstRight", "Align Right", "Align right edges with the first selected element", afNone, nullptr},
    {"EditAlignFirstBottom", "Align Bottom", "Align bottom edges with the first selected element", afNone, nullptr},
    {"SizeSameWidth", "Same width", nullptr, afNone, nullptr},
    {"SizeSameHeight", "Same height", nullptr, afNone, nullptr},
    {"SizeSpaceHorz", "Space horizontally", nullptr, afNone, nullptr},
    {"SizeSpaceVert", "Space vertically", nullptr, afNone, nullptr},
    {"SizeCenterHorz", "Center horizontally", nullptr, afNone, nullptr},
    {"SizeCenterVert", "Center vertically", nullptr, afNone, nullptr},
    {"RotateLeft", "Rotate Left", "Turn the label a quarter to the left", afNone, nullptr},
    {"RotateRight", "Rotate Right", "Turn the label a quarter to the right", afNone, nullptr},
    // View
    {"ZoomAction", "100 %", "Zoom", afNone, nullptr},
    {"Zoom50", "50 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom75", "75 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom100", "100 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom125", "125 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom150", "150 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom175", "175 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom200", "200 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom250", "250 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom300", "300 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom350", "350 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom400", "400 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom450", "450 %", nullptr, afCheck | afZoom, nullptr},
    {"Zoom500", "500 %", nullptr, afCheck | afZoom, nullptr},
    {"ZoomWidth", "Fit width", nullptr, afCheck | afZoom, nullptr},
    {"ZoomFitAll", "Fit all", nullptr, afCheck | afZoom, nullptr},
    // Units (on no bar or menu: a language file and the units dialog name them)
    {"UnitsMM", "Millimeters", nullptr, afCheck | afUnits, nullptr},
    {"UnitsCM", "Centimeters", nullptr, afCheck | afUnits, nullptr},
    {"UnitsINCH", "Inches", nullptr, afCheck | afUnits, nullptr},
    // Editor
    {"ConfEditor", "&Editor properties", "Grid, guides, rulers and selection of the editor", afNone, nullptr},
    {"SelUnits", "Select Units", "Units of the label", afNone, nullptr},
    {"Grid", "Grid", nullptr, afCheck, nullptr},
    {"OrtoLines", "Ortogonals lines", "Lines move only across or down", afCheck, nullptr},
    {"RefLines", "Show reference lines", nullptr, afCheck, nullptr},
    {"ShowMarks", "Show marks", "Mark each element's anchor point", afCheck, nullptr},
    // Font of new texts
    {"FontBold", "Bold", nullptr, afCheck, nullptr},
    {"FontItalic", "Italic", nullptr, afCheck, nullptr},
    {"FontUnderline", "Underline", nullptr, afCheck, nullptr},
    {"FontColor", "Color", "Colour of the text", afNone, nullptr},
    // Label settings
    {"ConfSize", "&Label settings", "Label and sheet sizes", afNone, nullptr},
    {"ConfPrint", "Print-counters", "Printing range and counters", afNone, nullptr},
    {"ConfBack", "&Background", "Background and frame of the label", afNone, nullptr},
    {"ConfData", "&Data", "The data the label prints", afNone, nullptr},
    {"ConfLista", "Label list", "Choose a label stock from the list", afNone, nullptr},
    // Data
    {"DataDef", "Define data", nullptr, afNone, nullptr},
    {"DataFill", "Fill data", nullptr, afNone, nullptr},
    {"CopyData", "Copy Database", nullptr, afNone, nullptr},
    {"RecoverData", "Recover Database", nullptr, afNone, nullptr},
    {"Compact", "Compact data", nullptr, afNone, nullptr},
    {"ExFile", "Link file", nullptr, afNone, nullptr},
    {"SelFiltro", "Select Filter", "Print only the records a saved filter selects", afNone, nullptr},
    // Printing
    {"SelPrinter", "Printer selection", nullptr, afNone, nullptr},
    // Help
    {"ActShowInfo", "Show help info on screen", nullptr, afNone, nullptr},
    {"RibbonHelp", "Help", "Open the help", afNone, nullptr},
};

} // namespace

// The three groups are made before the loop so that each action can join one as soon as it exists.
// The actions and the groups are all children of this list, so Qt deletes them together with it.
TKXActionList::TKXActionList(QObject *Parent) : QObject(Parent)
{
    // The resources must be registered before Picture looks up the icons in the loop.
    InitAppQrc();
    FToolGroup = new QActionGroup(this);
    FZoomGroup = new QActionGroup(this);
    FUnitsGroup = new QActionGroup(this);
    FToolGroup->setObjectName(QStringLiteral("ToolGroup"));
    FZoomGroup->setObjectName(QStringLiteral("ZoomGroup"));
    FUnitsGroup->setObjectName(QStringLiteral("UnitsGroup"));
    // Row order fixes the order of Actions() and, because addAction appends, the order inside each
    // group. ToolActions and ZoomActions return that order, so the selection tool comes first only
    // because its row is first among the tools.
    for (const TKXActionDef &d : ActionDefs) {
        const QString name = QString::fromLatin1(d.Name);
        // Captions are read as UTF-8 and names as Latin-1. The icon given here is empty; it is
        // replaced as soon as the name is known.
        auto *a = new QAction(QIcon(), QString::fromUtf8(d.Caption), this);
        a->setObjectName(name);
        a->setIcon(Picture(name));
        // For example, Grid has only afCheck, so it toggles on its own without joining a group.
        // Zoom50 also joins the exclusive zoom group, so choosing it unchecks the other zoom
        // steps.
        a->setCheckable(d.Flags & afCheck);
        // A row without a hint sets no property at all, which makes Retip fall back to the
        // caption.
        if (d.Hint)
            a->setProperty(HintProperty, QString::fromUtf8(d.Hint));
        if (d.Shortcut) {
            // The key text is parsed in QKeySequence's portable form, e.g. "Ctrl+Z".
            a->setShortcut(QKeySequence(QString::fromLatin1(d.Shortcut)));
            // Active only while the focus is in a widget the action is added to (the editor,
            // by the window): a line edit keeps its own Ctrl+C, Ctrl+V, Ctrl+Z.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        // The group flags are tested separately, so a row with several group bits would join each
        // of those groups. In this table every row has at most one group bit.
        if (d.Flags & afTool)
            FToolGroup->addAction(a);
        if (d.Flags & afZoom)
            FZoomGroup->addAction(a);
        if (d.Flags & afUnits)
            FUnitsGroup->addAction(a);
        // FActions would keep every entry for a repeated name, while FByName would keep only the
        // last. The names in the table are all distinct, so both hold the same actions.
        FActions.push_back(a);
        FByName[name] = a;
        // The first tip is set directly because no change signal has fired yet. The lambda
        // captures the action, and the connection goes away when either the action or this list is
        // destroyed.
        Retip(a);
        // A new caption (a language) or hint changes the tip.
        connect(a, &QAction::changed, this, [this, a] { Retip(a); });
    }
}

// The hint wins over the caption. For example, InsertSelection's tip is "Select and move
// elements", while ConfOptions, which has no hint, gets "Program options" once the ampersand
// accelerator mark is stripped.
void TKXActionList::Retip(QAction *Action)
{
    QString tip = Action->property(HintProperty).toString();
    // This covers both a missing property, where toString gives an empty string, and a property
    // set to an empty hint.
    if (tip.isEmpty())
        tip = QString(Action->text()).remove(QLatin1Char('&'));
    // Setting the tip reports a change again; an equal tip ends it.
    if (Action->toolTip() != tip)
        Action->setToolTip(tip);
    // The status tip is checked on its own, so that only a tip that actually differs is written
    // and triggers another change signal.
    if (Action->statusTip() != tip)
        Action->setStatusTip(tip);
}

// Matches the exact name using QString's case-sensitive ordering in std::map, so "grid" does not
// find Grid.
QAction *TKXActionList::Find(const QString &Name) const
{
    const auto it = FByName.find(Name);
    return it == FByName.end() ? nullptr : it->second;
}

// Meant for names written in the program's code: a miss throws EKxError with the name in its
// message. Find is the non-throwing form, for names that may be absent.
QAction *TKXActionList::Action(const QString &Name) const
{
    if (QAction *a = Find(Name))
        return a;
    throw EKxError("No command named " + Name.toStdString());
}

// Copies the group's list into a new vector, in the order the actions were added, which is table
// order.
std::vector<QAction *> TKXActionList::ToolActions() const
{
    std::vector<QAction *> out;
    for (QAction *a : FToolGroup->actions())
        out.push_back(a);
    return out;
}

// Gives 50 % up to 500 %, then Fit width and Fit all. ZoomAction has no afZoom, so it is not among
// them.
std::vector<QAction *> TKXActionList::ZoomActions() const
{
    std::vector<QAction *> out;
    for (QAction *a : FZoomGroup->actions())
        out.push_back(a);
    return out;
}

// Static, so code such as the status bar painter can draw pictures without holding a list.
QIcon TKXActionList::Picture(const QString &Name)
{
    InitAppQrc();
    // The name goes straight into the path, e.g. "Grid" looks up ":/ribbon/Grid.svg".
    const QString file = QStringLiteral(":/ribbon/%1.svg").arg(Name);
    // A missing file yields a default QIcon(), whose isNull() is true, so callers can tell that
    // there is no picture.
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

} // namespace kx
