/*
 * Loads a translation ini file and spreads its texts over the program: message strings into a
 * fresh TKXMessages handed to SetMsgs, the small dialogs' captions into the designer's text table,
 * and the main window's captions and hints onto objects found by name. The path is also handed to
 * the label and the inspector, which read their own texts from it. TKXLanguageMenu lists the
 * folder's language files as exclusive checkable entries. Choosing one stores its file name in
 * Opcions().LanguageFile before calling OnApplyLanguage, so ApplyLanguage then finds the new file
 * through LanguageFilePath. LanguageKeys and LanguageTargetNames report what the tables read and
 * reach.
 */
#include "settings/KXLanguage.h"

#include "core/KXIniFile.h"
#include "dialogs/KXDialogTexts.h"
#include "document/KXBaseLab.h"
#include "inspector/KXInspector.h"
#include "ribbon/KXActionList.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace kx {

namespace {

// ---------------------------------------------------------------------------------------
// What is read

// A message string: a member of TKXMessages, read from Section/Key with the member's
// English text as the default.
struct TMessageKey {
    const char *Section;
    const char *Key;
    // A pointer to member: ApplyLanguage writes through messages.*Member and passes the member's
    // value in a fresh TKXMessages as the default, so one row serves both as the key and as the
    // English fallback.
    QString TKXMessages::*Member;
};

using M = TKXMessages;
// Read in table order by ApplyLanguage. Several rows may share one Section/Key (such as "ndata"),
// and each fills its own member with the same text.
const TMessageKey MessageKeys[] = {
    {"language", "helpfile", &M::HelpFile},
    {"translate", "ndata", &M::NoData},
    {"translate", "ndata", &M::ErComData},
    {"translate", "KXTlabel", &M::KXTlabel},
    {"translate", "KXTRecentDocuments", &M::KXTRecentDocuments},
    {"translate", "KXTprprinter", &M::KXTprprinter},
    {"translate", "KXTprhintcopies", &M::KXTprhintcopies},
    // Window titles and buttons.
    {"translate", "KXTfodefdat", &M::KXTfodefdat},
    {"translate", "KXTfofilldat", &M::KXTfofilldat},
    {"translate", "KXTfoprogram", &M::KXTfoprogram},
    {"translate", "KXTfoselprint", &M::KXTfoselprint},
    {"translate", "KXTfoaddfield", &M::KXTfoaddfield},
    {"translate", "KXTbutok", &M::KXTbutok},
    {"translate", "KXTbutcancel", &M::KXTbutcancel},
    {"translate", "KXTnewname", &M::KXTnewname},
    {"translate", "KXTfoclose", &M::KXTfoclose},
    // Data definition.
    {"translate", "KXTfoaddtable", &M::KXTfoaddtable},
    {"translate", "KXTfodeletetable", &M::KXTfodeletetable},
    {"translate", "KXTfoaddfield", &M::KXTfoaddfieldButton},
    {"translate", "KXTfoaddfilter", &M::KXTfoaddfilter},
    {"translate", "KXTfoaddcondition", &M::KXTfoaddcondition},
    {"translate", "KXTfoeditfilter", &M::KXTfoeditfilter},
    {"translate", "KXTfodelfilter", &M::KXTfodelfilter},
    {"translate", "KXTfodeletefield", &M::KXTfodeletefield},
    {"translate", "KXTfonewtable", &M::KXTfonewtable},
    {"translate", "KXTfoaddlinktable", &M::KXTfoaddlinktable},
    {"translate", "KXTfotableexists", &M::KXTfotableexists},
    {"translate", "KXTfoselectable", &M::KXTfoselectable},
    {"translate", "KXTfoaskdeletefield", &M::KXTfoaskdeletefield},
    {"translate", "KXTfonamefield", &M::KXTfonamefield},
    {"translate", "KXTfonewfilter", &M::KXTfonewfilter},
    {"translate", "KXTfofieldtype", &M::KXTfofieldtype},
    {"translate", "KXTfofieldsize", &M::KXTfofieldsize},
    {"translate", "KXTfofieldtext", &M::KXTfofieldtext},
    {"translate", "KXTfofieldinteger", &M::KXTfofieldinteger},
    {"translate", "KXTfofielddate", &M::KXTfofielddate},
    {"translate", "KXTfofieldnote", &M::KXTfofieldnote},
    {"translate", "KXTfofieldecimal", &M::KXTfofieldecimal},
    {"translate", "KXTfofieldimage", &M::KXTfofieldimage},
    {"translate", "KXTfofieldcurrency", &M::KXTfofieldcurrency},
    {"translate", "KXTfofieldyesno", &M::KXTfofieldyesno},
    {"translate", "KXTfonewtablecap", &M::KXTfonewtablecap},
    {"translate", "KXTfonewfiltercap", &M::KXTfonewfiltercap},
    {"translate", "KXTfonewlinktablecap", &M::KXTfonewlinktablecap},
    // Data entry, filters, options.
    {"translate", "KXTfoactivetable", &M::KXTfoactivetable},
    {"translate", "KXTfoactivefilter", &M::KXTfoactivefilter},
    {"translate", "KXTLogicalAnd", &M::KXTLogicalAnd},
    {"translate", "KXTLogicalOr", &M::KXTLogicalOr},
    {"translate", "KXTNoFilter", &M::KXTNoFilter},
    {"translate", "KXTfodecimcur", &M::KXTfodecimcur},
    {"translate", "KXTfocursym", &M::KXTfocursym},
    {"translate", "KXTCurUnits", &M::KXTCurUnits},
    {"translate", "KXTFormat", &M::KXTFormat},
    {"translate", "KXTBackupDir", &M::KXTBackupDir},
    // Main window.
    {"translate", "KXTfountitled", &M::KXTfountitled},
    {"translate", "KXTBooleanTrue", &M::KXTBooleanTrue},
    {"translate", "KXTBooleanFalse", &M::KXTBooleanFalse},
    // The wizard's and the tour's buttons.
    {"dialogs", "bNext", &M::bNext},
    {"dialogs", "bPrior", &M::bPrior},
    {"dialogs", "KxCancel", &M::KxCancel},
    {"wizard", "KXWzdFinish", &M::KXWzdFinish},
    {"wizard", "KXWzdStart", &M::KXWzdStart},
    {"wizard", "KXWzdByComa", &M::KXWzdByComa},
    {"wizard", "KXWzdBySemicolons", &M::KXWzdBySemicolons},
    {"wizard", "KXWzdByPoint", &M::KXWzdByPoint},
    {"wizard", "KXWzdByTwoPoint", &M::KXWzdByTwoPoint},
    {"wizard", "KXWzdByTabulator", &M::KXWzdByTabulator},
    // Messages and errors.
    {"messages", "KXMabout", &M::KXMabout},
    {"messages", "KXMdatabase", &M::KXMdatabase},
    {"messages", "KXMcompacted", &M::KXMcompacted},
    {"messages", "KXMdeleteselection", &M::KXMdeleteselection},
    {"messages", "KXMsavechange", &M::KXMsavechange},
    {"messages", "KXMoverwrite", &M::KXMoverwrite},
    {"messages", "KXMselectable", &M::KXMselectable},
    {"messages", "KXMaskdeletetable", &M::KXMaskdeletetable},
    {"messages", "KXMaskdeletefield", &M::KXMaskdeletefield},
    {"messages", "KXMaskdeleterecord", &M::KXMaskdeleterecord},
    {"messages", "KXMaskdeletefilter", &M::KXMaskdeletefilter},
    {"messages", "KXMNolink", &M::KXMNolink},
    {"messages", "KXMaskcopydata", &M::KXMaskcopydata},
    {"messages", "KXMaskrecoverdata", &M::KXMaskrecoverdata},
    {"error", "KXEfieldexists", &M::KXEfieldexists},
    {"error", "KXEfilterexists", &M::KXEfilterexists},
    {"error", "KXEfiledontexists", &M::KXEfiledontexists},
    {"error", "KXEnotables", &M::KXEnotables},
    {"error", "KXEaddtable", &M::KXEaddtable},
    {"error", "KXEaddfield", &M::KXEaddfield},
    {"error", "KXEaddfilter", &M::KXEaddfilter},
    {"error", "KXEdeletefield", &M::KXEdeletefield},
    {"error", "KXEdeletetable", &M::KXEdeletetable},
    {"error", "KXEdeletefilter", &M::KXEdeletefilter},
    // Database copies, the about box, templates, external files.
    {"translate", "KXTCompany", &M::KXTCompany},
    {"translate", "KXTSendMsg", &M::KXTSendMsg},
    {"translate", "KXTComments", &M::KXTComments},
    {"translate", "KXTCopyDatabaseCreated", &M::KXTCopyDatabaseCreated},
    {"translate", "KXTCopyDatabaseRecovered", &M::KXTCopyDatabaseRecovered},
    {"messages", "KXMsgSended", &M::KXMsgSended},
    {"error", "KXEMsgSended", &M::KXEMsgSended},
    {"translate", "KXTTemplates", &M::KXTTemplates},
    {"translate", "KXTAddRootFolder", &M::KXTAddRootFolder},
    {"translate", "KXTAddToSelectFolder", &M::KXTAddToSelectFolder},
    {"translate", "KXTDeleteC", &M::KXTDeleteC},
    {"translate", "KXTRenameFolder", &M::KXTRenameFolder},
    {"translate", "KXTNewFolder", &M::KXTNewFolder},
    {"translate", "KXTLabelName", &M::KXTLabelName},
    {"translate", "KXTSaveCurrentAsTemplate", &M::KXTSaveCurrentAsTemplate},
    {"translate", "KXTSetCurrentFromTemplate", &M::KXTSetCurrentFromTemplate},
    {"messages", "KXMAskDeleteFolder", &M::KXMAskDeleteFolder},
    {"wizard", "KXWzdCaption", &M::KXWzdCaption},
    {"wizard", "KXWzdFileFldRep", &M::KXWzdFileFldRep},
    {"wizard", "KXWzdFileFldSep", &M::KXWzdFileFldSep},
    {"wizard", "KXWzdFileExcel", &M::KXWzdFileExcel},
    {"wizard", "KXWzdFileIncludeHeader", &M::KXWzdFileIncludeHeader},
    {"translate", "KXTNoFldRep", &M::KXTNoFldRep},
    {"translate", "KXTExcelSheetExtFile", &M::KXTExcelSheetExtFile},
    {"translate", "KXTAccessTableExtFile", &M::KXTAccessTableExtFile},
    // The record navigator's hints.
    {"navdata", "KXNFirstRecord", &M::KXNFirstRecord},
    {"navdata", "KXNPrevRecord", &M::KXNPrevRecord},
    {"navdata", "KXNNextRecord", &M::KXNNextRecord},
    {"navdata", "KXNLastRecord", &M::KXNLastRecord},
    {"navdata", "KXNInsertRecord", &M::KXNInsertRecord},
    {"navdata", "KXNDeleteRecord", &M::KXNDeleteRecord},
    {"navdata", "KXNEditRecord", &M::KXNEditRecord},
    {"navdata", "KXNPostRecord", &M::KXNPostRecord},
    {"navdata", "KXNCancelRecord", &M::KXNCancelRecord},
    {"navdata", "KXNRefreshRecord", &M::KXNRefreshRecord},
    // The file-data wizard's pages and messages.
    {"messages", "KXMSelectAlmostOne", &M::KXMSelectAlmostOne},
    {"messages", "KXMSelectExcelSheet", &M::KXMSelectExcelSheet},
    {"messages", "KXMSelectAccessTable", &M::KXMSelectAccessTable},
    // The data entry window and the database copies.
    {"messages", "KXMasklinkedrecords", &M::KXMasklinkedrecords},
    {"error", "KXEpicturefile", &M::KXEpicturefile},
    {"error", "KXEpicturesize", &M::KXEpicturesize},
    {"error", "KXERecordGone", &M::KXERecordGone},
    {"error", "KXEcopydata", &M::KXEcopydata},
    {"error", "KXErecoverdata", &M::KXErecoverdata},
    {"messages", "KXMSelectFile", &M::KXMSelectFile},
    {"messages", "KXMRepetitionName", &M::KXMRepetitionName},
    {"error", "KXEErrorOpenExcel", &M::KXEErrorOpenExcel},
    {"error", "KXEErrorOpenAccess", &M::KXEErrorOpenAccess},
    {"error", "KXEErrorOpenFile", &M::KXEErrorOpenFile},
    {"error", "KXEFileMissing", &M::KXEFileMissing},
    {"error", "KXEFileNotRegular", &M::KXEFileNotRegular},
    {"error", "KXEFileNotText", &M::KXEFileNotText},
    {"error", "KXEFileTooLarge", &M::KXEFileTooLarge},
    {"error", "KXEFileUnreadable", &M::KXEFileUnreadable},
    {"error", "KXEDataFileUnread", &M::KXEDataFileUnread},
    {"error", "KXENoRecordsFilter", &M::KXENoRecordsFilter},
    {"error", "KXENoRecords", &M::KXENoRecords},
    {"error", "KXETplBadName", &M::KXETplBadName},
    {"error", "KXETplExists", &M::KXETplExists},
    {"error", "KXETplNotCreated", &M::KXETplNotCreated},
    {"error", "KXETplNotRenamed", &M::KXETplNotRenamed},
    {"error", "KXETplNotDeleted", &M::KXETplNotDeleted},
    {"error", "KXETplOutside", &M::KXETplOutside},
    {"error", "KXETplNotMoved", &M::KXETplNotMoved},
    {"error", "KXETplNoRoot", &M::KXETplNoRoot},
    {"error", "KXETplNoFolder", &M::KXETplNoFolder},
    {"error", "KXEHelpMissing", &M::KXEHelpMissing},
    {"error", "KXEHelpNotOpened", &M::KXEHelpNotOpened},
    {"error", "KXELinkNotOpened", &M::KXELinkNotOpened},
    {"error", "KXENoFeedbackHost", &M::KXENoFeedbackHost},
    {"error", "KXENoVideoPage", &M::KXENoVideoPage},
    {"error", "KXENoWebPage", &M::KXENoWebPage},
    {"messages", "KXMaskdeletefieldfilters", &M::KXMaskdeletefieldfilters},
    {"error", "KXEsavefilter", &M::KXEsavefilter},
    {"translate", "KXTfonewfield", &M::KXTfonewfield},
    {"error", "KXEOpenTable", &M::KXEOpenTable},
    {"error", "KXEDatabaseLocked", &M::KXEDatabaseLocked},
    {"error", "KXETableChanged", &M::KXETableChanged},
    {"wizard", "KXWzdHFile1", &M::KXWzdHFile1},
    {"wizard", "KXWzdHFile2", &M::KXWzdHFile2},
    {"wizard", "KXWzdHFile3", &M::KXWzdHFile3},
    {"wizard", "KXWzdSFile1", &M::KXWzdSFile1},
    {"wizard", "KXWzdSFile2", &M::KXWzdSFile2},
    {"wizard", "KXWzdSFile3", &M::KXWzdSFile3},
    // The guided tour.
    {"help", "hlpIntro", &M::hlpIntro},
    {"help", "hlpMenuApp", &M::hlpMenuApp},
    {"help", "hlpEditor", &M::hlpEditor},
    {"help", "hlpTopBar", &M::hlpTopBar},
    {"help", "hlpElements", &M::hlpElements},
    {"help", "hlpData", &M::hlpData},
    {"help", "hlpDesign", &M::hlpDesign},
    {"help", "hlpPrint", &M::hlpPrint},
    {"help", "hlpInspec", &M::hlpInspec},
    {"help", "hlpRigth", &M::hlpRigth},
    {"help", "hlInfoHelp", &M::hlInfoHelp},
};

// A caption or a hint of the main window: the objects named Target below the window take
// the text of Section/Key, English when the key is missing.
// A plain caption shows no mnemonic: a ribbon group's caption that shares its key with a
// command's ("&Label settings").
enum class TTextKind { Caption, CaptionAndHint, Hint, PlainCaption };
struct TCaptionKey {
    const char *Section;
    const char *Key;
    // An object name. ApplyCaptions gives the text to every object below the root with this name,
    // actions and widgets alike; a name that matches nothing is skipped without error.
    const char *Target;
    // Read as UTF-8 and used only when the key is absent from the file; a key present with an
    // empty value gives an empty text instead.
    const char *English;
    // Rows that give only four fields set the caption alone.
    TTextKind Kind = TTextKind::Caption;
};

// Short names that keep the table rows on one line.
constexpr TTextKind Both = TTextKind::CaptionAndHint;
constexpr TTextKind HintOnly = TTextKind::Hint;
constexpr TTextKind Plain = TTextKind::PlainCaption;

// "&" marks the mnemonic.
const TCaptionKey CaptionKeys[] = {
    {"translate", "KXTlanguage", "Language", "Language"},
    {"translate", "KXTmncompactdata", "Compact", "Compact data"},
    // Insert tools.
    {"translate", "KXTobtext", "InsertText", "Text"},
    {"translate", "KXTobsymbol", "InsertSymbol", "Symbol"},
    {"translate", "KXTobrect", "InsertRect", "Rectangle"},
    {"translate", "KXTobline", "InsertLine", "Line"},
    {"translate", "KXTobimage", "InsertImage", "Image"},
    {"translate", "KXTobcomtext", "InsertCompoundText", "Composite text"},
    {"translate", "KXTobpara", "InsertParagraph", "Paragraph"},
    {"translate", "KXTobpoli", "InsertPolytext", "Politext"},
    {"translate", "KXTobbarcode", "InsertBarcode", "Barcode"},
    {"translate", "KXTobpdf417", "InsertPDF417", "2D PDF417"},
    {"translate", "KXTobqrcode", "InsertQRCode", "QR Code"},
    {"translate", "KXToblayout", "InsertLayout", "Layout"},
    {"translate", "KXTobselect", "InsertSelection", "Selection"},
    {"translate", "KXTobask", "InsertAsk", "Question - answer"},
    // The key's own name was the default, which showed "KxTable" on an English ribbon.
    {"dialogs", "KxTable", "InsertTable", "Table"},
    // Settings and views.
    {"translate", "KXTcfsize", "ConfSize", "&Label settings"},
    {"translate", "KXTcfeditor", "ConfEditor", "&Editor properties"},
    {"translate", "KXTcfoptions", "ConfOptions", "&Program options"},
    {"translate", "KXTcfback", "ConfBack", "&Background"},
    {"translate", "KXTcfdata", "ConfData", "&Data"},
    {"translate", "KXTcfprint", "ConfPrint", "Print-counters"},
    {"translate", "KXTcflist", "ConfLista", "Label list"},
    {"translate", "KXTzowidth", "ZoomWidth", "Fit width"},
    {"translate", "KXTzoall", "ZoomFitAll", "Fit all"},
    {"translate", "KXTmndefdata", "DataDef", "Define data"},
    {"translate", "KXTmnfilldata", "DataFill", "Fill data"},
    {"translate", "KXTmnabout", "About", "About ZANTOR WIN"},
    {"translate", "KXTmnalignse", "MenuAlign", "Align selection"},
    {"translate", "KXTunmm", "UnitsMM", "Millimeters"},
    {"translate", "KXTuncm", "UnitsCM", "Centimeters"},
    {"translate", "KXTuninch", "UnitsINCH", "Inches"},
    // Printing.
    {"translate", "KXTprprint", "Print", "Print"},
    {"translate", "KXTprpreview", "Preview", "Preview"},
    {"translate", "KXTprselprint", "SelPrinter", "Printer selection"},
    {"translate", "KXTprhintcopies", "RSECopies", "Copies number to print", HintOnly},
    // The printer box shows the printer's name; the word is its tip.
    {"translate", "KXTprprinter", "RCBPrinters", "Printer", HintOnly},
    // File.
    {"translate", "KXTfiopen", "FileOpen", "Open"},
    {"translate", "KXTfisave", "FileSave", "Save"},
    {"translate", "KXTfisaveas", "FileSaveAs", "Save As..."},
    {"translate", "KXTfinew", "FileNew", "New"},
    {"translate", "KXTprexit", "ProgramSalir", "Exit"},
    // Arrange: the hint is the caption.
    {"translate", "KXTszsamewidth", "SizeSameWidth", "Same width", Both},
    {"translate", "KXTszsameheight", "SizeSameHeight", "Same height", Both},
    {"translate", "KXTszspacehorz", "SizeSpaceHorz", "Space horizontally", Both},
    {"translate", "KXTszspacevert", "SizeSpaceVert", "Space vertically", Both},
    {"translate", "KXTszcenterhorz", "SizeCenterHorz", "Center horizontally", Both},
    {"translate", "KXTszcentervert", "SizeCenterVert", "Center vertically", Both},
    // Lines and the editor's switches.
    {"translate", "KXTliextend", "LinesExtend", "Extend Lines"},
    {"translate", "KXTlitrim", "LinesTrim", "Trim Lines"},
    {"translate", "KXTlijoin", "LinesJoin", "Join Lines"},
    {"translate", "edgrid", "Grid", "Grid"},
    {"translate", "edorto", "OrtoLines", "Ortogonals lines"},
    {"translate", "edreflines", "RefLines", "Show reference lines"},
    {"translate", "edmarks", "ShowMarks", "Show marks"},
    // Edit.
    {"translate", "KXTedcut", "EditCut", "Cut", Both},
    {"translate", "KXTedcopy", "EditCopy", "Copy", Both},
    {"translate", "KXTedpaste", "EditPaste", "Paste", Both},
    {"translate", "KXTedbtf", "EditBringToFront", "Bring To Front", Both},
    {"translate", "KXTedstb", "EditSendToBack", "Send To Back", Both},
    {"translate", "KXTedal", "EditAlignLeft", "Align Left"},
    {"translate", "KXTedar", "EditAlignRight", "Align Right"},
    {"translate", "KXTedat", "EditAlignTop", "Align Top"},
    {"translate", "KXTedab", "EditAlignBottom", "Align Bottom"},
    {"translate", "KXTedal", "EditAlignFirstLeft", "Align Left"},
    {"translate", "KXTedar", "EditAlignFirstRight", "Align Right"},
    {"translate", "KXTedat", "EditAlignFirstTop", "Align Top"},
    {"translate", "KXTedab", "EditAlignFirstBottom", "Align Bottom"},
    {"translate", "KXTedemptyc", "EditEmptyCopy", "Empty Copy"},
    {"translate", "KXTedundo", "EditUndo", "Undo"},
    {"translate", "KXTedredo", "EditRedo", "Redo"},
    {"translate", "KXTeddelete", "EditDelete", "Delete"},
    {"translate", "KXTroleft", "RotateLeft", "Rotate Left"},
    {"translate", "KXTroright", "RotateRight", "Rotate Right"},
    {"translate", "KXTSelFilter", "SelFiltro", "Select Filter"},
    {"translate", "KXTSelUnits", "SelUnits", "Select Units"},
    // Ribbon pages and groups.
    {"tabs", "KXAInsert", "RInsert", "Insert"},
    {"tabs", "KXAData", "RData", "Data"},
    {"tabs", "KXADesign", "RDesign", "Design"},
    {"tabs", "KXAPrinting", "RPrint", "Printing"},
    {"tabs", "KXATools", "RGTools", "Tools"},
    {"tabs", "KXAText", "RGText", "Text"},
    {"tabs", "KXADrawing", "RGFigures", "Drawing"},
    {"tabs", "KXABarcodes", "RGBarcodes", "Barcodes"},
    {"tabs", "KXAView", "RGView", "View"},
    {"tabs", "KXADatabase", "RGDataBase", "Database"},
    {"tabs", "KXAEditData", "RGData", "Edit Data"},
    {"tabs", "KXAEditor", "RGEditor", "Editor"},
    {"tabs", "KXAPrinting", "RGPrint", "Printing"},
    {"translate", "KXTcfsize", "RGSettings", "Label settings", Plain},
    {"dialogs", "KxFont", "RGFont", "Font"},
    // Data commands, templates, the help switch.
    {"translate", "KXTCopyDatabase", "CopyData", "Copy Database"},
    {"translate", "KXTRecoverData", "RecoverData", "Recover Database"},
    {"translate", "KXTLinkFile", "ExFile", "Link file"},
    {"translate", "KXTTemplates", "MenuTemplates", "Templates"},
    {"translate", "KXShowInfo", "ActShowInfo", "Show help info on screen", HintOnly},
    {"translate", "KXTmnfile", "AppMenuButton", "File"},
    {"translate", "KXTLinkYouTube", "LinkYouTube", "YouTube channel"},
};

// The small dialogs' captions whose key in the language file is not their own; no key:
// a text no language file gives (the name prompt's designed title).
struct TDialogKey {
    // The key of the designer's dialog-text table that this row redirects.
    const char *Table;
    // The key read in "translate"; null means the caption is never read, and ApplyLanguage and
    // LanguageKeys both skip it.
    const char *Key;
};
// Searched in order by DialogTextKey; the first row whose Table equals the key wins.
const TDialogKey DialogKeys[] = {
    {"KXTUnitMM", "KXTunmm"},
    {"KXTUnitCM", "KXTuncm"},
    {"KXTUnitInch", "KXTuninch"},
    {"KXTEditName", nullptr},
};

// Captions the program's own dialogs take through the small dialogs' table although the
// table has no row for them (the options dialog keeps its English texts itself).
struct TExtraDialogKey {
    const char *Section;
    const char *Key;
};
// Each Key is read from its Section and written to the designer table under that same Key, but
// only when the file holds it.
const TExtraDialogKey ExtraDialogKeys[] = {
    {"translate", "KXTfoprogram"},  {"translate", "KXTFormat"},     {"translate", "KXTFontToSelect"},
    {"translate", "KXTfocursym"},   {"translate", "KXTfodecimcur"}, {"translate", "KXTfodecimnum"},
    {"translate", "KXTBackupDir"},  {"tabs", "KXADatabase"},
};

// Where a caption of the small dialogs' table is read: the program's own texts ("KXT...")
// in "translate", the label library's ("Kx...") in "dialogs"; an empty key: nowhere.
std::pair<QString, QString> DialogTextKey(const QString &TableKey)
{
    // A listed key is always read from "translate": "KXTUnitMM" gives ("translate", "KXTunmm"),
    // and "KXTEditName" gives ("translate", empty).
    for (const TDialogKey &d : DialogKeys)
        if (TableKey == QLatin1String(d.Table))
            return {QStringLiteral("translate"), d.Key ? QString::fromLatin1(d.Key) : QString()};
    // Any other key is read under its own name. The prefix test keeps letter case, so "KXTfoo"
    // goes to "translate" while "KxFont", or even "KxTfoo", goes to "dialogs".
    const bool program = TableKey.startsWith(QLatin1String("KXT"));
    return {program ? QStringLiteral("translate") : QStringLiteral("dialogs"), TableKey};
}

// ---------------------------------------------------------------------------------------
// Reading

QString ReadText(const TKXIniFile &Ini, const QString &Section, const QString &Key, const QString &Default)
{
    // The ini module takes std::string keys; toStdString gives UTF-8.
    const std::string section = Section.toStdString();
    const std::string key = Key.toStdString();
    // Only a missing key falls back to Default. A key present with an empty value returns an empty
    // string, so a file can blank a text.
    if (!Ini.ValueExists(section, key))
        return Default;
    // The empty default here is never used, because existence was checked just above.
    QString value = QString::fromStdString(Ini.ReadString(section, key, std::string()));
    // The ini module trims values; quotes keep the blanks at the ends.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// A caption without its mnemonic marks, as a hint shows it: "&Data" -> "Data", "&&" -> "&".
QString WithoutMnemonic(const QString &Caption)
{
    // Built character by character; the reserve covers the worst case, where nothing is dropped.
    QString out;
    out.reserve(Caption.size());
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        // A single "&" is dropped. A trailing "&" has no follower and is dropped too: "Data&"
        // becomes "Data".
        if (Caption[i] == QLatin1Char('&')) {
            // For "&&", the first "&" is skipped and the second is appended, so "A&&B&c" becomes
            // "A&Bc".
            if (i + 1 < Caption.size() && Caption[i + 1] == QLatin1Char('&'))
                ++i;
            else
                continue;
        }
        out += Caption[i];
    }
    return out;
}

// The dynamic property of a language entry holding the language's display name.
constexpr char NameProperty[] = "LanguageName";

// A text for a menu entry: "&" shown as itself, not as a mnemonic mark.
QString MenuText(const QString &Name)
{
    // Doubles each "&" so the menu shows it literally: "R&D" becomes "R&&D", which displays as
    // "R&D" with nothing underlined. replace works on the local copy, and that copy is returned.
    QString out = Name;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// ---------------------------------------------------------------------------------------
// Applying to the window

// The tab widget a page belongs to (a page's parent is the tab widget's stack).
QTabWidget *TabsOfPage(QWidget *Page)
{
    // QTabWidget keeps its pages in an internal QStackedWidget. Both casts must succeed, so a
    // widget whose parent is not such a stack, or that has no parent at all, gives null.
    QWidget *stack = Page->parentWidget();
    if (!qobject_cast<QStackedWidget *>(stack))
        return nullptr;
    return qobject_cast<QTabWidget *>(stack->parentWidget());
}

void SetCaption(QObject *Target, const QString &Text)
{
    // Actions are handled first; any object that is neither an action nor a widget is ignored.
    if (auto *action = qobject_cast<QAction *>(Target)) {
        action->setText(Text);
        return;
    }
    auto *widget = qobject_cast<QWidget *>(Target);
    if (!widget)
        return;
    // The tab page test comes before the type tests, so a group box or label used as a tab page
    // gets its tab's text, not its own title.
    if (QTabWidget *tabs = TabsOfPage(widget)) {
        // The text goes on the tab, found by the page's index in that tab widget.
        tabs->setTabText(tabs->indexOf(widget), Text);
    } else if (auto *menu = qobject_cast<QMenu *>(widget)) {
        menu->setTitle(Text);
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        group->setTitle(Text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        // A button bound to an action shows the action's text, which its own entry sets.
        button->setText(Text);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(Text);
    } else {
        // A dock, or a ribbon group, which shows its window title as its caption.
        widget->setWindowTitle(Text);
    }
}

void SetHint(QObject *Target, const QString &Text)
{
    // Action hints go into both the tooltip and the status tip; a widget gets only a tooltip, and
    // other objects are ignored.
    if (auto *action = qobject_cast<QAction *>(Target)) {
        // The action list keeps the hint, to show it again when the action changes.
        action->setProperty(HintProperty, Text);
        action->setToolTip(Text);
        action->setStatusTip(Text);
    } else if (auto *widget = qobject_cast<QWidget *>(Target)) {
        widget->setToolTip(Text);
    }
}

// Each row's text is read once and then applied to every object the row names.
void ApplyCaptions(QWidget *Root, const TKXIniFile &Ini)
{
    for (const TCaptionKey &c : CaptionKeys) {
        const QString text = ReadText(Ini, QString::fromLatin1(c.Section), QString::fromLatin1(c.Key),
                                      QString::fromUtf8(c.English));
        // findChildren searches recursively by objectName and leaves out Root itself.
        for (QObject *target : Root->findChildren<QObject *>(QString::fromLatin1(c.Target))) {
            switch (c.Kind) {
            case TTextKind::Caption: SetCaption(target, text); break;
            case TTextKind::CaptionAndHint:
                SetCaption(target, text);
                // Both: "&Copy" sets the caption "&Copy" and the hint "Copy".
                SetHint(target, WithoutMnemonic(text));
                break;
            // A hint-only row leaves the caption alone: the printer box keeps showing the
            // printer's name, and "Printer" becomes its tip.
            case TTextKind::Hint: SetHint(target, WithoutMnemonic(text)); break;
            // "&Label settings" is shown as "Label settings" on the ribbon group, while the
            // command that reads the same key keeps its mnemonic.
            case TTextKind::PlainCaption: SetCaption(target, WithoutMnemonic(text)); break;
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Files

bool IsBareFileName(const QString &Name)
{
    // Empty, "." and ".." are rejected because joined to a folder they would name the folder
    // itself or its parent.
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    // With no slash, no backslash and no NUL, joining the name to a folder cannot reach another
    // folder: "en.ini" is accepted, "../en.ini" and "sub\\en.ini" are not.
    return !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\')) && !Name.contains(QChar(0));
}

bool LoadLanguageFile(const QString &Path, TKXIniFile &Ini)
{
    // Cleared first, so every failed return below leaves an empty ini, which callers read as
    // English.
    Ini = TKXIniFile();
    // Only regular files: a pipe or a device named like a language file would block or
    // never end.
    const QFileInfo info(Path);
    // A file over MaxLanguageFileSize is refused before it is opened at all.
    if (!info.isFile() || info.size() > MaxLanguageFileSize)
        return false;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The size is checked on what is read too: the file may have grown since.
    const QByteArray bytes = file.read(MaxLanguageFileSize + 1);
    if (bytes.size() > MaxLanguageFileSize)
        return false;
    // A parse error thrown as std::exception is caught and turned into a false return.
    try {
        Ini.LoadFromBytes(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const std::exception &) {
        // Reset again so that no partly parsed content remains.
        Ini = TKXIniFile();
        return false;
    }
    return true;
}

std::vector<TKXLanguageFile> ListLanguageFiles(const QString &Folder, const QString &Mask)
{
    std::vector<TKXLanguageFile> files;
    // Guards the empty name, since QDir("") would list the current directory.
    if (Folder.isEmpty())
        return files;
    QDir dir(Folder);
    // Name filters ignore letter case unless told otherwise.
    dir.setNameFilters({Mask});
    dir.setFilter(QDir::Files | QDir::Readable);
    // The menu order therefore follows file names without regard to letter case, not the display
    // names.
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : dir.entryInfoList()) {
        TKXIniFile ini;
        // Files that cannot be loaded or are too large are left out without notice.
        if (!LoadLanguageFile(info.filePath(), ini))
            continue;
        // The display name is [language] "name", or "english" when the file has none.
        files.push_back({ReadText(ini, QStringLiteral("language"), QStringLiteral("name"), QStringLiteral("english")),
                         info.fileName()});
    }
    return files;
}

// Returns empty when the stored name is not a bare file name, when no folder is set, or when the
// result is not a regular file within the size limit.
QString LanguageFilePath()
{
    const TOpcions &o = Opcions();
    if (!IsBareFileName(o.LanguageFile) || o.PathLanguages.isEmpty())
        return QString();
    QString path = QDir(o.PathLanguages).filePath(o.LanguageFile);
    // Used only when the exact spelling is missing. The first name in the listing that matches
    // without regard to case is taken; with no match the path stays as it was and the isFile test
    // below returns empty.
    if (!QFileInfo::exists(path)) {
        // The settings may spell the name in another letter case (they came from a system
        // whose file names ignore it): the file of the folder with that name is meant.
        const QStringList names = QDir(o.PathLanguages).entryList(QDir::Files);
        for (const QString &name : names)
            if (name.compare(o.LanguageFile, Qt::CaseInsensitive) == 0) {
                path = QDir(o.PathLanguages).filePath(name);
                break;
            }
    }
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxLanguageFileSize)
        return QString();
    return path;
}

// ---------------------------------------------------------------------------------------
// The menu

TKXLanguageMenu::TKXLanguageMenu(QMenu *Menu) : FMenu(Menu)
{
    // Owned by the menu. Because it is exclusive, checking one entry unchecks the one checked
    // before.
    FGroup = new QActionGroup(Menu);
    FGroup->setExclusive(true);
}

TKXLanguageMenu::~TKXLanguageMenu()
{
    // The entries call back into this object.
    if (FGroup) {
        // The entries' lambdas capture this but are connected with FMenu as the context, so they
        // would outlive this object as the menu's children; deleting them here ends those
        // connections.
        for (QAction *action : FGroup->actions())
            delete action;
        delete FGroup;
    }
}

QMenu *TKXLanguageMenu::Menu() const { return FMenu; }

// The checked entry, or null when none matched or after a rebuild.
QAction *TKXLanguageMenu::Languaje_Action() const { return FLanguajeAction; }

QList<QAction *> TKXLanguageMenu::Actions() const
{
    return FGroup ? FGroup->actions() : QList<QAction *>();
}

// Appends to the menu without clearing it; RebuildLanguageActions clears the menu first.
void TKXLanguageMenu::ScanLanguageFiles(const QString &Folder, const QString &Mask)
{
    if (!FMenu || !FGroup)
        return;
    for (const TKXLanguageFile &f : ListLanguageFiles(Folder, Mask)) {
        auto *action = new QAction(MenuText(f.Name), FMenu);
        action->setCheckable(true);
        // The file name in data is what SelLanguageExecute stores; the display name goes in
        // NameProperty for OnLanguageName.
        action->setData(f.FileName);
        action->setToolTip(f.FileName);
        action->setProperty(NameProperty, f.Name);
        FGroup->addAction(action);
        FMenu->addAction(action);
        // The connection lasts as long as both the action and FMenu exist.
        QObject::connect(action, &QAction::triggered, FMenu, [this, action] { SelLanguageExecute(action); });
        // Matching ignores letter case, like LanguageFilePath. If several files match, each is
        // checked in turn, and the last one scanned stays checked and becomes FLanguajeAction.
        if (f.FileName.compare(Opcions().LanguageFile, Qt::CaseInsensitive) == 0) {
            action->setChecked(true);
            FLanguajeAction = action;
            // Called during the scan, so it must be set beforehand for the current language's name
            // to reach its listener.
            if (OnLanguageName)
                OnLanguageName(f.Name);
        }
    }
}

void TKXLanguageMenu::RebuildLanguageActions()
{
    if (!FMenu || !FGroup)
        return;
    // Deleting an action also removes it from the group and the menu. FLanguajeAction is cleared
    // right after so it cannot point at a deleted entry.
    for (QAction *action : FGroup->actions())
        delete action;
    FLanguajeAction = nullptr;
    // Removes whatever else the menu still holds, such as entries added elsewhere.
    FMenu->clear();
    // Always rescans the configured folder with "*.ini".
    ScanLanguageFiles(Opcions().PathLanguages, QStringLiteral("*.ini"));
}

void TKXLanguageMenu::SelLanguageExecute(QAction *Sender)
{
    if (!Sender)
        return;
    const QString file = Sender->data().toString();
    // The entry in use: nothing to read again. The comparison is exact, so an entry that
    // matched the stored name only ignoring case reads its file once.
    if (file == Opcions().LanguageFile) {
        Sender->setChecked(true);
        return;
    }
    // Stored before the callbacks, because ApplyLanguage locates the file through Opcions().
    Opcions().LanguageFile = file;
    if (FLanguajeAction && FLanguajeAction != Sender)
        FLanguajeAction->setChecked(false);
    Sender->setChecked(true);
    FLanguajeAction = Sender;
    if (OnLanguageName)
        OnLanguageName(Sender->property(NameProperty).toString());
    // Runs last, after the menu state and the shown name have been updated.
    if (OnApplyLanguage)
        OnApplyLanguage();
}

// ---------------------------------------------------------------------------------------
// Applying

void ApplyLanguage(const TKXLanguageTargets &Targets)
{
    // An empty path leaves the ini empty, so every text below takes its English default.
    const QString path = LanguageFilePath();
    TKXIniFile ini;
    // A file found but unreadable is treated like a missing file: all texts in English.
    if (!path.isEmpty() && !LoadLanguageFile(path, ini))
        ini = TKXIniFile(); // unreadable: English, as a missing file

    // The message strings, from English each time.
    TKXMessages messages;
    for (const TMessageKey &k : MessageKeys)
        messages.*k.Member = ReadText(ini, QString::fromLatin1(k.Section), QString::fromLatin1(k.Key),
                                      messages.*k.Member);
    // The help file name is joined to the Help folder. A name that is not a bare file name reverts
    // to the default, so it cannot point outside that folder.
    if (!IsBareFileName(messages.HelpFile))
        messages.HelpFile = TKXMessages().HelpFile;
    SetMsgs(messages);

    // The small dialogs' captions.
    designer::ResetDialogTexts();
    for (const QString &tableKey : designer::DialogTextKeys()) {
        const auto [section, key] = DialogTextKey(tableKey);
        // Rows with no key, such as "KXTEditName", are never read.
        if (key.isEmpty())
            continue;
        const std::string section8 = section.toStdString();
        const std::string key8 = key.toStdString();
        // A key missing from the file leaves the table's text as the reset left it; a key present
        // with an empty value sets an empty text.
        if (ini.ValueExists(section8, key8))
            designer::SetDialogText(tableKey.toLatin1().constData(), ReadText(ini, section, key, QString()));
    }
    // The same rule applies to the extra keys, each written under its own key name.
    for (const TExtraDialogKey &k : ExtraDialogKeys)
        if (ini.ValueExists(k.Section, k.Key))
            designer::SetDialogText(k.Key, ReadText(ini, QString::fromLatin1(k.Section), QString::fromLatin1(k.Key),
                                                    QString()));

    // The window is optional; update() schedules a repaint after the captions change.
    if (Targets.Root) {
        ApplyCaptions(Targets.Root, ini);
        Targets.Root->update();
    }
    // The label and the inspector receive the path even when it is empty, and read their own texts
    // from it.
    if (Targets.Lab)
        Targets.Lab->SetIniTranslate(path);
    if (Targets.Inspector)
        Targets.Inspector->SetIniTranslate(path);
}

// Lists every Section/Key pair the tables read, in this order: messages, dialog table, extra
// dialog keys, captions. Shared keys appear once per row, and dialog rows with no key are left
// out.
std::vector<std::pair<QString, QString>> LanguageKeys()
{
    std::vector<std::pair<QString, QString>> keys;
    for (const TMessageKey &k : MessageKeys)
        keys.emplace_back(QString::fromLatin1(k.Section), QString::fromLatin1(k.Key));
    for (const QString &tableKey : designer::DialogTextKeys())
        if (const auto key = DialogTextKey(tableKey); !key.second.isEmpty())
            keys.push_back(key);
    for (const TExtraDialogKey &k : ExtraDialogKeys)
        keys.emplace_back(QString::fromLatin1(k.Section), QString::fromLatin1(k.Key));
    for (const TCaptionKey &c : CaptionKeys)
        keys.emplace_back(QString::fromLatin1(c.Section), QString::fromLatin1(c.Key));
    return keys;
}

// Each target object name appears once, in the order of its first row; repeated targets such as
// the alignment commands are added only once.
QStringList LanguageTargetNames()
{
    QStringList names;
    for (const TCaptionKey &c : CaptionKeys)
        if (!names.contains(QLatin1String(c.Target)))
            names << QString::fromLatin1(c.Target);
    return names;
}

} // namespace kx
