// The program's message strings: every text a window of the program shows that is not a
// caption of the main window itself, one member per key of the language file, named after
// the key, holding the English text until a language file is applied (KXLanguage.h). The
// windows read them through Msgs() when they open, so a change of language reaches a
// window the next time it opens. The guided tour's built-in texts are Spanish; the English
// language file (the program's default language) gives English ones.
//
// ShowMsg is the program's confirmation box: the prompts seam's message with its buttons
// worded by the language.
#pragma once

#include "prompts/KXPrompts.h"

#include <QString>

namespace kx {

struct TKXMessages {
    // --- Main window ---------------------------------------------------------------------
    QString NoData = QStringLiteral("Error opening database");      // "ndata": the database cannot be opened
    QString ErComData = QStringLiteral("Error compacting database"); // "ndata" too: compacting failed
    QString HelpFile = QStringLiteral("ZANTOR-en.chm");             // [language] "helpfile": a bare file name
    QString KXTlabel = QStringLiteral("LABEL");                     // the ribbon's document name
    QString KXTRecentDocuments = QStringLiteral("Recent Labels");
    QString KXTfountitled = QStringLiteral("Untitled.eti");
    QString KXTBooleanTrue = QStringLiteral("Yes");
    QString KXTBooleanFalse = QStringLiteral("No");
    QString KXTNoFilter = QStringLiteral("Not filtered");
    QString KXTTemplates = QStringLiteral("Templates");

    // --- Window titles and buttons -------------------------------------------------------
    QString KXTfodefdat = QStringLiteral("DEFINE DATA");
    QString KXTfofilldat = QStringLiteral("FILL DATA");
    QString KXTfoprogram = QStringLiteral("PROGRAM OPTIONS");
    QString KXTfoselprint = QStringLiteral("PRINTER SELECTION");
    QString KXTfoaddfield = QStringLiteral("ADD FIELD");       // the field dialog's title
    QString KXTbutok = QStringLiteral("&OK");
    QString KXTbutcancel = QStringLiteral("&CANCEL");
    QString KXTnewname = QStringLiteral("NAME");
    QString KXTfoclose = QStringLiteral("CLOSE");
    QString KXTprprinter = QStringLiteral("Printer");
    QString KXTprhintcopies = QStringLiteral("Copies number to print");

    // --- Data definition -----------------------------------------------------------------
    QString KXTfoaddtable = QStringLiteral("ADD TABLE");
    QString KXTfodeletetable = QStringLiteral("DELETE TABLE");
    QString KXTfoaddfieldButton = QStringLiteral("ADD FIELD"); // "KXTfoaddfield" again: the add-field button
    QString KXTfoaddfilter = QStringLiteral("ADD FILTER");
    QString KXTfoaddcondition = QStringLiteral("ADD CONDITION"); // the filter editor's button: one more condition
    QString KXTfoeditfilter = QStringLiteral("EDIT FILTER");
    QString KXTfodelfilter = QStringLiteral("DELETE FILTER");
    QString KXTfodeletefield = QStringLiteral("DELETE FIELD");
    QString KXTfonewtable = QStringLiteral("NEWTABLE");
    QString KXTfoaddlinktable = QStringLiteral("ADD LINKED TABLE");
    QString KXTfotableexists = QStringLiteral(": TABLE NAME ALREADY EXISTS");
    QString KXTfoselectable = QStringLiteral("SELECT A FIELD");
    QString KXTfoaskdeletefield = QStringLiteral(" and their data? ");
    QString KXTfonamefield = QStringLiteral("FIELD NAME");
    QString KXTfonewfilter = QStringLiteral("NEW FILTER");
    QString KXTfofieldtype = QStringLiteral("FIELD TYPE");
    QString KXTfofieldsize = QStringLiteral("FIELD SIZE");
    QString KXTfofieldtext = QStringLiteral("TEXT");
    QString KXTfofieldinteger = QStringLiteral("INTEGER NUMBER");
    QString KXTfofielddate = QStringLiteral("DATE - TIME");
    QString KXTfofieldnote = QStringLiteral("NOTE");
    QString KXTfofieldecimal = QStringLiteral("DECIMAL NUMBER");
    QString KXTfofieldimage = QStringLiteral("IMAGE");
    QString KXTfofieldcurrency = QStringLiteral("CURRENCY");
    QString KXTfofieldyesno = QStringLiteral("YES/NO");
    QString KXTfonewtablecap = QStringLiteral("NEW TABLE NAME");
    QString KXTfonewfiltercap = QStringLiteral("NEW FILTER NAME");
    QString KXTfonewlinktablecap = QStringLiteral("NAME NEW LINKED TABLE");
    QString KXTfonewfield = QStringLiteral("NEW FIELD"); // the name a new field is offered

    // --- Data entry, filters, options ----------------------------------------------------
    QString KXTfoactivetable = QStringLiteral("ACTIVE TABLE :");
    QString KXTfoactivefilter = QStringLiteral("ACTIVE FILTER :");
    QString KXTLogicalAnd = QStringLiteral("AND");
    QString KXTLogicalOr = QStringLiteral("OR");
    QString KXTfodecimcur = QStringLiteral("CURRENCY DECIMALS");
    QString KXTfocursym = QStringLiteral("CURRENCY SYMBOL");
    QString KXTCurUnits = QStringLiteral("Current Units");
    QString KXTFormat = QStringLiteral("Formats");
    QString KXTBackupDir = QStringLiteral("Backup Directory");

    // --- Database copies, about box, templates, external files ---------------------------
    QString KXTCompany = QStringLiteral("Company");
    QString KXTSendMsg = QStringLiteral("Send comments");
    QString KXTComments = QStringLiteral("Comments, questions, errors :");
    QString KXTCopyDatabaseCreated = QStringLiteral("Backup database created");
    QString KXTCopyDatabaseRecovered = QStringLiteral("Copy database recovered");
    QString KXTAddRootFolder = QStringLiteral("Add Root");
    QString KXTAddToSelectFolder = QStringLiteral("Add to selected");
    QString KXTDeleteC = QStringLiteral("Delete");
    QString KXTRenameFolder = QStringLiteral("Rename Folder");
    QString KXTNewFolder = QStringLiteral("New Folder");
    QString KXTLabelName = QStringLiteral("Label Name");
    QString KXTSaveCurrentAsTemplate = QStringLiteral("Save current as template");
    QString KXTSetCurrentFromTemplate = QStringLiteral("Set current from template");
    QString KXTNoFldRep = QStringLiteral("None");
    QString KXTExcelSheetExtFile = QStringLiteral("Excel Sheet:");
    QString KXTAccessTableExtFile = QStringLiteral("Access Table:");

    // --- [dialogs] and [wizard]: the file-data wizard and the guided tour ----------------
    QString bNext = QStringLiteral("Next");
    QString bPrior = QStringLiteral("Prior");
    QString KxCancel = QStringLiteral("Cancel");
    QString KXWzdFinish = QStringLiteral("Finish");
    QString KXWzdStart = QStringLiteral("Start");
    QString KXWzdByComa = QStringLiteral("by comma");
    QString KXWzdBySemicolons = QStringLiteral("by semicolons");
    QString KXWzdByPoint = QStringLiteral("by point");
    QString KXWzdByTwoPoint = QStringLiteral("by two points");
    QString KXWzdByTabulator = QStringLiteral("by tabulator");
    QString KXWzdCaption = QStringLiteral("Connect data from file ");
    QString KXWzdFileFldRep = QStringLiteral("Field repetition: ");
    QString KXWzdFileFldSep = QStringLiteral("Field separation: ");
    QString KXWzdFileExcel = QStringLiteral("Excel sheet: ");
    QString KXWzdFileIncludeHeader = QStringLiteral("Includes headers");
    QString KXWzdHFile1 = QStringLiteral("External file data");
    QString KXWzdHFile2 = QStringLiteral("File");
    QString KXWzdHFile3 = QStringLiteral("File fields");
    QString KXWzdSFile1 = QStringLiteral(
        "Select an external file (Excel, Access, csv or text), which extract data to be included on the label. "
        "If the file is of type text or csv, you need defined a header with the name of each column.");
    QString KXWzdSFile2 = QStringLiteral(
        "Select the file with the data. If the file is of type text or csv has to indicate the character used to "
        "separate fields. If an Excel file is necessary to indicate the page where we will read the data. If you "
        "use an Access database must specify the data table.");
    QString KXWzdSFile3 = QStringLiteral(
        "Select the fields you want to use to include on the label. When you insert a text element on the label "
        "must indicate the field you want to link and mark the database checkbox. You can also specify the field "
        "that you want to extract the print copies of each record.");

    // --- [messages] ----------------------------------------------------------------------
    QString KXMabout = QStringLiteral("ZANTOR WIN, Labels editor, check web for new updates");
    QString KXMdatabase = QStringLiteral("DATABASE");
    QString KXMcompacted = QStringLiteral("COMPACTED");
    QString KXMdeleteselection = QStringLiteral("DELETE SELECTED ELEMENTS?");
    QString KXMsavechange = QStringLiteral("Save changes to %s ?"); // FillMsg puts the file name at "%s"
    QString KXMoverwrite = QStringLiteral("Overwrite %s ?");        // likewise
    QString KXMselectable = QStringLiteral("SELECT A TABLE");
    QString KXMaskdeletetable = QStringLiteral("Delete table: ");
    QString KXMaskdeletefield = QStringLiteral("Delete field:");
    QString KXMaskdeleterecord = QStringLiteral("Delete record:");
    QString KXMaskdeletefilter = QStringLiteral("Delete filter:");
    QString KXMNolink = QStringLiteral("Before insert a table, you need to define a linked table to database.");
    QString KXMaskcopydata = QStringLiteral("Copy Database?");
    QString KXMaskrecoverdata = QStringLiteral("Replace current database");
    QString KXMsgSended = QStringLiteral("Message sended");
    QString KXMAskDeleteFolder = QStringLiteral("Delete folder and labels included ?");
    QString KXMSelectAlmostOne = QStringLiteral("Select at least one field");
    QString KXMSelectExcelSheet = QStringLiteral("Select Excel sheet to extract data");
    QString KXMSelectAccessTable = QStringLiteral("Select table to extract data");
    QString KXMSelectFile = QStringLiteral("Select the file to extract the data");
    QString KXMasklinkedrecords = QStringLiteral("Linked records deleted with it:");
    // The repetition field's name is kept in Windows-1252: %s a name it cannot hold.
    QString KXMRepetitionName = QStringLiteral(
        "The field \"%s\" cannot give the copies of each record: a label keeps that field's name in "
        "Windows-1252, which lacks some of its characters. Choose another field or rename the column.");

    // --- [error] -------------------------------------------------------------------------
    QString KXEfieldexists = QStringLiteral("FIELD NAME ALREADY EXISTS");
    QString KXEfilterexists = QStringLiteral("FILTER ALREADY EXISTS");
    QString KXEfiledontexists = QStringLiteral("Can not find the specified file");
    QString KXEnotables = QStringLiteral("NO TABLES DEFINED. YOU NEED ADD ALMOST ONE.");
    QString KXEaddtable = QStringLiteral("ERROR CREATING NEW TABLE");
    QString KXEaddfield = QStringLiteral("ERROR ADDING NEW FIELD");
    QString KXEaddfilter = QStringLiteral("ERROR ADDING NEW FILTER");
    QString KXEdeletefield = QStringLiteral("Error deleting field: ");
    QString KXEdeletetable = QStringLiteral("Error deleting table: ");
    QString KXEdeletefilter = QStringLiteral("ERROR DELETING FILTER: ");
    QString KXEMsgSended = QStringLiteral("Error sending message");
    QString KXEErrorOpenExcel = QStringLiteral("Error opening the Excel file");
    QString KXEErrorOpenAccess = QStringLiteral("Error opening data file Access");
    QString KXEErrorOpenFile = QStringLiteral("Error reading file data");
    // Linked files refused, and the templates window's refusals ("%1": the file, name or folder).
    QString KXEFileMissing = QStringLiteral("The file does not exist: %1");
    QString KXEFileNotRegular = QStringLiteral("Not a regular file: %1");
    QString KXEFileNotText = QStringLiteral("The file does not hold text, so it cannot be read as a CSV or text file: %1");
    QString KXEFileTooLarge = QStringLiteral("The file is larger than 2 GiB: %1");
    QString KXEFileUnreadable = QStringLiteral("The file cannot be read: %1");
    // A print or preview that stops before the printer ("%1": the label's data file, the filter).
    QString KXEDataFileUnread = QStringLiteral("The label's data file could not be read: %1");
    QString KXENoRecordsFilter = QStringLiteral("The filter \"%1\" selects no record: there is nothing to print.");
    QString KXENoRecords = QStringLiteral("The label's data holds no record: there is nothing to print.");
    QString KXETplBadName = QStringLiteral("\"%1\" can not be used as a name: it must not be empty, hold \"/\" or \"\\\", or be \".\" or \"..\".");
    QString KXETplExists = QStringLiteral("There is already a folder or file named \"%1\".");
    QString KXETplNotCreated = QStringLiteral("The folder \"%1\" could not be created.");
    QString KXETplNotRenamed = QStringLiteral("The folder could not be renamed to \"%1\".");
    QString KXETplNotDeleted = QStringLiteral("These could not be removed:");
    QString KXETplOutside = QStringLiteral("\"%1\" is not inside the templates folder.");
    QString KXETplNotMoved = QStringLiteral("The template could not be moved to \"%1\".");
    QString KXETplNoRoot = QStringLiteral("The templates folder \"%1\" could not be created.");
    QString KXETplNoFolder = QStringLiteral("There is no templates folder: the program found no place for its data.");
    // Help, links and feedback ("%s": the missing file).
    QString KXEHelpMissing = QStringLiteral("The help file is missing: %s");
    QString KXEHelpNotOpened = QStringLiteral("The help page could not be opened: %s");
    QString KXELinkNotOpened = QStringLiteral("The page could not be opened: %s");
    QString KXENoFeedbackHost =
        QStringLiteral("No address is configured for feedback messages (\"feedbackhost\" in program.ini).");
    QString KXENoVideoPage =
        QStringLiteral("No address is configured for the video tutorials (\"videopage\" in program.ini).");
    QString KXENoWebPage = QStringLiteral("No address is configured for the web page (\"webpage\" in program.ini).");
    // The define-data window and the filter editor.
    QString KXMaskdeletefieldfilters = QStringLiteral("Its conditions are removed from the filters:");
    QString KXEsavefilter = QStringLiteral("ERROR SAVING FILTER");
    QString KXEpicturefile = QStringLiteral("The file is not a picture the program can show:");
    QString KXEpicturesize = QStringLiteral("The picture file is larger than 20 MB:");
    // A write that found no row to change: another instance removed the record meanwhile.
    QString KXERecordGone = QStringLiteral("The record was deleted by another program.");
    QString KXEcopydata = QStringLiteral("The database copy was not made:");
    QString KXErecoverdata = QStringLiteral("The database was not replaced:");
    QString KXEOpenTable = QStringLiteral("ERROR OPENNING TABLE"); // followed by the tables' names
    QString KXEDatabaseLocked =
        QStringLiteral("Another program is using the database. Close it, or wait until it has finished, and try again.");
    // A table another program changed while it was open here ("%1": the table).
    QString KXETableChanged = QStringLiteral(
        "The table \"%1\" was changed by another program after it was opened here: its records are not read "
        "until the data is opened again.");

    // --- [navdata]: the record navigator's hints -----------------------------------------
    QString KXNFirstRecord = QStringLiteral("First record");
    QString KXNPrevRecord = QStringLiteral("Previous record");
    QString KXNNextRecord = QStringLiteral("Next record");
    QString KXNLastRecord = QStringLiteral("Last record");
    QString KXNInsertRecord = QStringLiteral("Insert record");
    QString KXNDeleteRecord = QStringLiteral("Delete record");
    QString KXNEditRecord = QStringLiteral("Edit record");
    QString KXNPostRecord = QStringLiteral("Writes changes");
    QString KXNCancelRecord = QStringLiteral("Cancels edits");
    QString KXNRefreshRecord = QStringLiteral("Refresh data");

    // --- [help]: the guided tour (Spanish unless a language file says otherwise) ----------
    QString hlpIntro = QStringLiteral(
        "A continuación se indican las diferentes opciones de la aplicación. Pulse los botones de la parte "
        "inferior : siguiente y anterior para guiarle por las opciones , y el botón cerrar para salir.");
    QString hlpMenuApp = QStringLiteral(
        "Menu de aplicación: acciones principales de añadir nueva etiqueta, guardar, guardar como, imprimir, "
        "previsualizar, opciones de programa y selección de plantillas.");
    QString hlpEditor = QStringLiteral(
        "Area de diseño de la etiqueta. Sitúe los elementos seleccionados sobre la misma. Puede aumentar y "
        "reducir la visión de la misma, así como girarla.");
    QString hlpTopBar = QStringLiteral(
        "Area superior. Se encuentran la mayoría de acciones para diseñar la etiqueta, dispone de cuatro "
        "pestañas que distintas funcionalidades.");
    QString hlpElements = QStringLiteral(
        "En la pestaña de Insertar, están los diferentes elementos que podemos añadir a la etiqueta. Cambiar la "
        "acción a selección de elementos y borrado. Zoom de la etiqueta, girar a derecha o izquierda y las "
        "acciones de deshacer y rehacer.");
    QString hlpData = QStringLiteral(
        "En esta pestaña podemos crear y asignar la base de datos que asociaremos a la etiqueta. También se "
        "pueden definir filtros a los datos para seleccionar determinados registros.");
    QString hlpDesign = QStringLiteral(
        "Configuramos las propiedades de la etiqueta: tamaño, tipo de papel, contadores, etc. Desde aquí se "
        "asignan las propiedades del editor: rejilla de fondo, ajustar a rejilla. Propiedades del tipo de texto "
        "que se asignan por defecto al insertar.");
    QString hlpPrint = QStringLiteral(
        "Aquí están las acciones de previsualizar e imprimir la etiqueta. Seleccionar la impresora y el número "
        "de copias que queremos.");
    QString hlpInspec = QStringLiteral(
        "Cuando se selecciona un elemento de la etiqueta, en la parte izquierda se muestran su propiedades para "
        "poderlas editar.");
    QString hlpRigth = QStringLiteral(
        "Acciones para ajustar la posición de los elementos seleccionados: alinear a izquierda, derecha, arriba "
        "o abajo. Espaciar regularmente de forma horizonal o vertical.");
    QString hlInfoHelp = QStringLiteral(
        "Si quiere visualizar este asistente de nuevo, pulse en el botón remarcado a su derecha.");

    bool operator==(const TKXMessages &) const = default;
};

// The strings in force: the English ones until a language is applied.
const TKXMessages &Msgs();
// Puts Value in force (the language module, after reading a file).
void SetMsgs(const TKXMessages &Value);

// Msg with Name in place of its first "%s"; every other character, another "%s", "%d" or
// a lone "%" included, stays as typed. A Msg without "%s" comes back unchanged.
QString FillMsg(const QString &Msg, const QString &Name);

// The program's confirmation box: Msg with the buttons of Buttons worded by the language
// ("KXTbutok", "KXTbutcancel", "KXTBooleanTrue", "KXTBooleanFalse"), the program's name as
// its caption, asked through Prompts(); answers idOK 1, idCancel 2, idYes 6 or idNo 7.
// HelpCtx is accepted for the callers' sake and not used: the box has no help button.
int ShowMsg(const QString &Msg, TKXMsgIcon DlgType, TKXMsgButtons Buttons, int HelpCtx = 0);

} // namespace kx
