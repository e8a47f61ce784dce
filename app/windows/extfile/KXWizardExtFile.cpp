/*
 * Links a label to an external data file through a four-page wizard: welcome, file (name plus
 * separator and header for text files, or the sheet or table list for Excel and Access), field
 * choice with an optional repetition field, and a read-only grid of the data. CheckExtFile
 * examines the typed name when it changes, and FExamined remembers the text last examined so the
 * same name is not examined twice. The file page's Next opens the CSV or ADO dataset, fills the
 * field lists and binds the grid model; the fields page's Next builds the grid's columns. Every
 * close or reopen of a dataset comes after the model is detached from it with SetDataSet(nullptr).
 * The caller reads the result through ExtFileName, ConnectionString, Separator, CheckedFields and
 * FieldRepetition.
 */
#include "windows/extfile/KXWizardExtFile.h"

#include "core/KXCodec1252.h"
#include "core/KXError.h"
#include "data/external/KXAdoDataSet.h"
#include "data/external/KXCsvDataSet.h"
#include "data/external/KXExtFile.h"
#include "dialogs/KXRecordModel.h"
#include "document/KXBaseLab.h"
#include "document/KXSetup.h"
#include "prompts/KXPrompts.h"
#include "settings/KXMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWizardPage>

#include <functional>

namespace kx {

namespace {

// A page whose Next runs a check first.
class TKXCheckedPage : public QWizardPage {
public:
    // Empty: Next is always allowed.
    std::function<bool()> Check;
    // Answering false keeps the wizard on this page, so a failed check has to show its own
    // message.
    bool validatePage() override { return !Check || Check(); }
};

QString Trimmed(QString Text)
{
    return Text.trimmed();
}

// A page's explanation, above its controls: the wizard's header has room for one line and
// these run to several.
QLabel *SubTitle(const QString &Text, QWidget *Page)
{
    auto *label = new QLabel(Text, Page);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Both working datasets are owned here and only opened on the file page's Next; FormCreate then
// loads the label's current link into the controls.
TFWizardExtFile::TFWizardExtFile(const TKXCustomLab &Lab, QWidget *Parent)
    : QWizard(Parent), FLab(Lab), FCsvDataSetW(std::make_unique<TKXCsvDataSet>(QStringLiteral("CsvDataSetW"))),
      FADODataSetW(std::make_unique<TKXAdoDataSet>(QStringLiteral("ADODataSetW")))
{
    setObjectName(QStringLiteral("FWizardExtFile"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage, true);
    const TKXMessages &m = Msgs();
    setWindowTitle(Trimmed(m.KXWzdCaption));

    // Welcome.
    PaginaInicio = new QWizardPage(this);
    PaginaInicio->setObjectName(QStringLiteral("PaginaInicio"));
    PaginaInicio->setTitle(m.KXWzdHFile1);
    {
        auto *lay = new QVBoxLayout(PaginaInicio);
        lay->addWidget(SubTitle(m.KXWzdSFile1, PaginaInicio));
        lay->addStretch();
    }

    // File.
    auto *filePage = new TKXCheckedPage;
    filePage->setParent(this);
    PaginaSelecArchivo = filePage;
    PaginaSelecArchivo->setObjectName(QStringLiteral("PaginaSelecArchivo"));
    PaginaSelecArchivo->setTitle(m.KXWzdHFile2);
    EdExtFileName = new QLineEdit(PaginaSelecArchivo);
    EdExtFileName->setObjectName(QStringLiteral("EdExtFileName"));
    BtBrowse = new QToolButton(PaginaSelecArchivo);
    BtBrowse->setObjectName(QStringLiteral("BtBrowse"));
    BtBrowse->setText(QStringLiteral("..."));
    LabSeparaCampos = new QLabel(Trimmed(m.KXWzdFileFldSep), PaginaSelecArchivo);
    CbSeparaCampos = new QComboBox(PaginaSelecArchivo);
    CbSeparaCampos->setObjectName(QStringLiteral("CbSeparaCampos"));
    // The items follow the ordinal order of TKXExtSeparator: FormCreate picks the item from
    // Ord(FExtSeparator) and the file page's Next turns the index back into a separator, so adding
    // or moving an item changes which separator is used.
    CbSeparaCampos->addItems({m.KXWzdByComa, m.KXWzdBySemicolons, m.KXWzdByPoint, m.KXWzdByTwoPoint, m.KXWzdByTabulator});
    CKIncludeHeader = new QCheckBox(m.KXWzdFileIncludeHeader, PaginaSelecArchivo);
    CKIncludeHeader->setObjectName(QStringLiteral("CKIncludeHeader"));
    LabHojaExcel = new QLabel(m.KXTExcelSheetExtFile, PaginaSelecArchivo);
    CBHojaExcel = new QComboBox(PaginaSelecArchivo);
    CBHojaExcel->setObjectName(QStringLiteral("CBHojaExcel"));
    {
        auto *lay = new QGridLayout(PaginaSelecArchivo);
        lay->addWidget(SubTitle(m.KXWzdSFile2, PaginaSelecArchivo), 0, 0, 1, 3);
        lay->addWidget(EdExtFileName, 1, 0, 1, 2);
        lay->addWidget(BtBrowse, 1, 2);
        lay->addWidget(LabSeparaCampos, 2, 0);
        lay->addWidget(CbSeparaCampos, 2, 1, 1, 2);
        lay->addWidget(CKIncludeHeader, 3, 1, 1, 2);
        lay->addWidget(LabHojaExcel, 4, 0);
        lay->addWidget(CBHojaExcel, 4, 1, 1, 2);
        lay->setColumnStretch(1, 1);
        lay->setRowStretch(5, 1);
    }
    // The file page's Next opens the chosen data; a refusal stays on the page.
    filePage->Check = [this] { return PaginaSelecArchivoNextButtonClick(); };
    connect(EdExtFileName, &QLineEdit::editingFinished, this, [this] { EdExtFileNameEditingFinished(); });
    connect(BtBrowse, &QToolButton::clicked, this, [this] { BrowseClick(); });

    // Fields.
    auto *fieldsPage = new TKXCheckedPage;
    fieldsPage->setParent(this);
    PageCampos = fieldsPage;
    PageCampos->setObjectName(QStringLiteral("PageCampos"));
    PageCampos->setTitle(m.KXWzdHFile3);
    CkListCampos = new QListWidget(PageCampos);
    CkListCampos->setObjectName(QStringLiteral("CkListCampos"));
    LabFiledRepe = new QLabel(Trimmed(m.KXWzdFileFldRep), PageCampos);
    CBFiledRepe = new QComboBox(PageCampos);
    CBFiledRepe->setObjectName(QStringLiteral("CBFiledRepe"));
    {
        auto *lay = new QGridLayout(PageCampos);
        lay->addWidget(SubTitle(m.KXWzdSFile3, PageCampos), 0, 0, 1, 2);
        lay->addWidget(CkListCampos, 1, 0, 1, 2);
        lay->addWidget(LabFiledRepe, 2, 0);
        lay->addWidget(CBFiledRepe, 2, 1);
        lay->setColumnStretch(1, 1);
    }
    fieldsPage->Check = [this] { return PageCamposNextButtonClick(); };

    // Data view.
    PageVerDatos = new QWizardPage(this);
    PageVerDatos->setObjectName(QStringLiteral("PageVerDatos"));
    PageVerDatos->setTitle(m.KXWzdHFile3);
    DBGrid = new QTableView(PageVerDatos);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Parented to the wizard, so Qt destroys it only after the dataset members are gone; the
    // destructor detaches it first.
    FModel = new designer::TKXRecordModel(this);
    DBGrid->setModel(FModel);
    {
        QFont bold = DBGrid->horizontalHeader()->font();
        bold.setBold(true);
        DBGrid->horizontalHeader()->setFont(bold);
        auto *lay = new QVBoxLayout(PageVerDatos);
        lay->addWidget(DBGrid);
    }

    setPage(PaginaInicioId, PaginaInicio);
    setPage(PaginaSelecArchivoId, PaginaSelecArchivo);
    setPage(PageCamposId, PageCampos);
    setPage(PageVerDatosId, PageVerDatos);
    setButtonText(QWizard::BackButton, m.bPrior);
    setButtonText(QWizard::CancelButton, m.KxCancel);
    setButtonText(QWizard::FinishButton, m.KXWzdFinish);
    // Only the Next button's text depends on the page.
    connect(this, &QWizard::currentIdChanged, this, [this](int Id) { PageChanged(Id); });
    resize(620, 460);
    // FormCreate needs every control built, and PageChanged is called by hand because
    // currentIdChanged has not yet fired for the start page.
    FormCreate();
    PageChanged(PaginaInicioId);
}

TFWizardExtFile::~TFWizardExtFile()
{
    // The grid forgets its dataset before the datasets go.
    FModel->SetDataSet(nullptr);
}

void TFWizardExtFile::PageChanged(int Id)
{
    const TKXMessages &m = Msgs();
    // The welcome page starts; the others go on.
    setButtonText(QWizard::NextButton, Id == PaginaInicioId ? m.KXWzdStart : m.bNext);
}

void TFWizardExtFile::FormCreate()
{
    // While Intro is set, EditingFinished does nothing, so loading the label's values does not
    // examine the file a second time.
    Intro = true;
    FExtFileType = FLab.ExtFileType();
    FExtTableDisplay = FLab.ExtTableDisplay();
    FExtFileName = FLab.ExtFileName();
    FHasHeader = FLab.ExtHasHeader();
    FExtSeparator = FLab.ExtSeparator();
    EdExtFileName->setText(FExtFileName);
    CKIncludeHeader->setChecked(FHasHeader);
    // The separator is shown by its ordinal, the same mapping the file page's Next reverses.
    CbSeparaCampos->setCurrentIndex(int(Ord(FExtSeparator)));
    // The file is examined before a sheet is chosen because CheckExtFile clears and fills the
    // sheet list.
    CheckExtFile();
    // With no saved sheet the first one is taken; a saved name not found in the list leaves the
    // combo at its own current item.
    if (FExtTableDisplay.isEmpty()) {
        if (CBHojaExcel->count() > 0)
            CBHojaExcel->setCurrentIndex(0);
    } else {
        const int i = CBHojaExcel->findText(FExtTableDisplay, Qt::MatchExactly);
        if (i >= 0)
            CBHojaExcel->setCurrentIndex(i);
    }
    Intro = false;
}

void TFWizardExtFile::EdExtFileNameEditingFinished()
{
    // Editing that ends on the text already examined, such as focus merely leaving the box, reads
    // nothing again.
    if (Intro || EdExtFileName->text() == FExamined)
        return;
    CheckExtFile();
}

void TFWizardExtFile::BrowseClick()
{
    const std::vector<TKXFileFilter> filters = {
        {QStringLiteral("Archivos Excel 2010"), QStringLiteral("*.xlsx")},
        {QStringLiteral("Archivos Excel 2003"), QStringLiteral("*.xls")},
        {QStringLiteral("Archivos separados por coma"), QStringLiteral("*.csv")},
        {QStringLiteral("Archivos de texto"), QStringLiteral("*.txt")},
        {QStringLiteral("Archivos Access"), QStringLiteral("*.mdb")},
    };
    int index = 1;
    QString name = EdExtFileName->text();
    // When OpenFile answers false the edit box and the examined file stay as they were.
    if (!Prompts().OpenFile(windowTitle(), filters, index, name))
        return;
    EdExtFileName->setText(name);
    FExtFileName = name;
    CheckExtFile();
}

void TFWizardExtFile::CheckExtFile()
{
    const TKXMessages &m = Msgs();
    // The trimmed name decides the kind and existence, while FExamined keeps the raw text so it
    // compares exactly with what the edit box holds.
    const QString name = EdExtFileName->text().trimmed();
    FExamined = EdExtFileName->text();
    FExtFileType = ExtFileTypeOf(name);
    // Another file: nothing of the last one's sheets may stay to be chosen.
    CBHojaExcel->clear();
    switch (FExtFileType) {
    case TKXExtFileType::efCsv:
    case TKXExtFileType::efTxt:
        LabSeparaCampos->show();
        CbSeparaCampos->show();
        CKIncludeHeader->show();
        LabHojaExcel->hide();
        CBHojaExcel->hide();
        // The model lets go of the dataset before the dataset is closed.
        FModel->SetDataSet(nullptr);
        FCsvDataSetW->Close();
        break;
    case TKXExtFileType::efExcelXls:
    case TKXExtFileType::efExcelXlsx:
    case TKXExtFileType::efAccess: {
        const bool access = FExtFileType == TKXExtFileType::efAccess;
        LabSeparaCampos->hide();
        CbSeparaCampos->hide();
        CKIncludeHeader->hide();
        LabHojaExcel->setText(access ? m.KXTAccessTableExtFile : m.KXTExcelSheetExtFile);
        LabHojaExcel->show();
        CBHojaExcel->show();
        // A missing file keeps the combo shown but empty, so the file page's Next asks for a sheet
        // instead of opening anything.
        if (!QFileInfo::exists(name))
            break;
        FErrorDatos = false;
        FModel->SetDataSet(nullptr);
        FADODataSetW->Close();
        QStringList tables;
        QString reason; // the reader's own words: why this file cannot be read
        // A reader that throws leaves tables empty; its message is kept as the reason shown below.
        try {
            tables = ListExtTables(FExtFileType, QFileInfo(name).absoluteFilePath());
        } catch (const std::exception &e) {
            FErrorDatos = true;
            reason = QString::fromUtf8(e.what()).trimmed();
        }
        if (FErrorDatos) {
            LabHojaExcel->hide();
            CBHojaExcel->hide();
            const QString &text = access ? m.KXEErrorOpenAccess : m.KXEErrorOpenExcel;
            // The reason is joined after a colon, as "text: reason"; without one the message
            // stands alone.
            Prompts().ShowError(reason.isEmpty() ? text : text + QStringLiteral(": ") + reason);
        } else {
            CBHojaExcel->addItems(tables);
        }
        break;
    }
    default:
        // No file yet, or one of no known kind: there is no sheet to choose.
        LabHojaExcel->hide();
        CBHojaExcel->hide();
        break;
    }
}

// Each field goes both into the check list, unchecked, and into the repetition combo, after the
// "no repetition" item the caller already put at index 0.
void TFWizardExtFile::FillFields(TKXDataSet &Data)
{
    for (int i = 0; i < Data.FieldCount(); ++i) {
        const QString name = Data.Fields(i).FieldName();
        auto *item = new QListWidgetItem(name, CkListCampos);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        CBFiledRepe->addItem(name);
    }
    // Preselection: a label without dataset definitions uses every field; one linked before
    // keeps the fields its first definition uses.
    const TKXDatasets &defs = FLab.Datasets();
    for (int i = 0; i < CkListCampos->count(); ++i) {
        QListWidgetItem *item = CkListCampos->item(i);
        // With no definitions every field is checked; otherwise a field is checked only when its
        // name equals the caption of a field of the first definition.
        bool on = defs.Count() == 0;
        if (!on)
            for (int f = 0; f < defs.Items(0)->Fields().Count(); ++f)
                if (defs.Items(0)->Fields().Items(f)->Caption == item->text())
                    on = true;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    const int rep = CBFiledRepe->findText(FLab.PrintInfo()->FieldRepetition(), Qt::MatchExactly);
    // Index 0 is the "no repetition" item, so a saved name not found (-1) also falls back to no
    // repetition.
    CBFiledRepe->setCurrentIndex(rep > 0 ? rep : 0);
}

bool TFWizardExtFile::PaginaSelecArchivoNextButtonClick()
{
    const TKXMessages &m = Msgs();
    // Typed text that never raised editingFinished is examined now, before its kind is relied on.
    if (EdExtFileName->text() != FExamined)
        CheckExtFile();
    // Both lists are rebuilt from scratch, so going back and pressing Next again does not
    // duplicate fields.
    CkListCampos->clear();
    CBFiledRepe->clear();
    CBFiledRepe->addItem(m.KXTNoFldRep);
    const QString file = ExtFileName();
    switch (FExtFileType) {
    case TKXExtFileType::efCsv:
    case TKXExtFileType::efTxt: {
        FModel->SetDataSet(nullptr);
        FADODataSetW->Close();
        FCsvDataSetW->Close();
        // A text file has no sheets: its display name is the file name without its folder.
        FExtTableDisplay = QFileInfo(file).fileName();
        // A combo with no current item (-1) is read as the first separator.
        FExtSeparator = TKXExtSeparator(uint8_t(std::max(0, CbSeparaCampos->currentIndex())));
        FHasHeader = CKIncludeHeader->isChecked();
        FCsvDataSetW->SetFileName(file);
        FCsvDataSetW->SetHasHeader(FHasHeader);
        FCsvDataSetW->SetSeparator(SeparatorChar(FExtSeparator));
        try {
            FCsvDataSetW->Open();
        } catch (const std::exception &e) {
            Prompts().ShowError(QString::fromStdString(e.what()));
            return false;
        }
        FillFields(*FCsvDataSetW);
        FModel->SetDataSet(FCsvDataSetW.get());
        return true;
    }
    case TKXExtFileType::efExcelXls:
    case TKXExtFileType::efExcelXlsx:
    case TKXExtFileType::efAccess: {
        const bool access = FExtFileType == TKXExtFileType::efAccess;
        // The combo is hidden when the last read failed, and has no current item when the file
        // held no sheet or does not exist.
        if (CBHojaExcel->isHidden() || CBHojaExcel->currentIndex() < 0) {
            Prompts().ShowInfo(access ? m.KXMSelectAccessTable : m.KXMSelectExcelSheet);
            return false;
        }
        FExtTableDisplay = CBHojaExcel->currentText();
        FModel->SetDataSet(nullptr);
        FCsvDataSetW->Close();
        FADODataSetW->Close();
        FADODataSetW->SetFile(FExtFileType, file);
        FADODataSetW->SetTableName(FExtTableDisplay);
        try {
            FADODataSetW->Open();
        } catch (const std::exception &e) {
            Prompts().ShowError(QString::fromStdString(e.what()));
            return false;
        }
        FillFields(*FADODataSetW);
        FModel->SetDataSet(FADODataSetW.get());
        return true;
    }
    default:
        Prompts().ShowInfo(m.KXMSelectFile);
        return false;
    }
}

bool TFWizardExtFile::PageCamposNextButtonClick()
{
    const QStringList fields = CheckedFields();
    if (fields.isEmpty()) {
        Prompts().ShowInfo(Msgs().KXMSelectAlmostOne);
        return false;
    }
    const QString rep = FieldRepetition();
    if (!IsAnsiText(rep.toStdU16String())) {
        Prompts().ShowError(RepetitionNameText(rep));
        return false;
    }
    // Without an opened dataset the page refuses without a message.
    TKXDataSet *data = FModel->DataSet();
    if (!data)
        return false;
    // The columns are rebuilt inside one update and the rows read again afterwards, so the grid
    // shows only the checked fields.
    FModel->BeginUpdate();
    FModel->ClearColumns();
    for (const QString &name : fields)
        if (TKXField *f = data->FindField(name))
            FModel->AddColumn(*f, name, TAlignment::taCenter, false);
    FModel->EndUpdate();
    FModel->Reload();
    // Widths by kind of data: texts wide, numbers and dates narrower; the repetition column
    // narrow (it is read like the others: a linked file is never written).
    for (int c = 0; c < int(fields.size()); ++c) {
        TKXField *f = data->FindField(fields[c]);
        if (!f)
            continue;
        const TKXFieldType t = f->DataType();
        int width = -1;
        // The repetition test comes first, so a text field chosen for repetition gets 70, not 140.
        if (!rep.isEmpty() && fields[c] == rep)
            width = 70;
        else if (IsStringFieldType(t) || IsMemoFieldType(t))
            width = 140;
        else if (IsIntegerFieldType(t) || IsFloatFieldType(t))
            width = 80;
        else if (IsDateTimeFieldType(t))
            width = 90;
        if (width > 0)
            DBGrid->setColumnWidth(c, width);
    }
    return true;
}

// Puts the field into the first %s of the message; for example "%s is not valid" with Qty gives
// "Qty is not valid". A message without %s gets ": Qty" appended instead.
QString TFWizardExtFile::RepetitionNameText(const QString &Field)
{
    QString text = Msgs().KXMRepetitionName;
    const int at = int(text.indexOf(QStringLiteral("%s")));
    return at < 0 ? text + QStringLiteral(": ") + Field : text.replace(at, 2, Field);
}

QString TFWizardExtFile::ExtFileName() const
{
    const QString name = EdExtFileName->text().trimmed();
    // An empty box gives an empty string, not a path built from the working folder.
    return name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
}

QString TFWizardExtFile::ConnectionString() const
{
    // Uses the file kind found by the last examination, which may predate edits made since.
    return ConnectionStringOf(FExtFileType, ExtFileName());
}

QChar TFWizardExtFile::Separator() const
{
    return SeparatorChar(FExtSeparator);
}

QStringList TFWizardExtFile::CheckedFields() const
{
    QStringList list;
    for (int i = 0; i < CkListCampos->count(); ++i)
        if (CkListCampos->item(i)->checkState() == Qt::Checked)
            list << CkListCampos->item(i)->text();
    return list;
}

QString TFWizardExtFile::FieldRepetition() const
{
    // Index 0 is the "no repetition" item, so it gives an empty name.
    return CBFiledRepe->currentIndex() > 0 ? CBFiledRepe->currentText() : QString();
}

} // namespace kx
