// The wizard that links a label to an external data file: welcome, file (the file, and the
// separator and header row of a text file or the sheet or table of a workbook or Access
// database), fields (the fields to use and the field that gives the copies of each record)
// and a view of the data.
//
// The file is examined when the file field is left, when one is picked with the browse
// button and, should the field still hold something else, on Next; every change of file
// empties the sheet box. Next is refused, with a message, without a file of a known kind,
// without a sheet or table, when the file cannot be read, without a checked field, and for
// a repetition field whose name a label file cannot store (it keeps that name in
// Windows-1252). Files are only read; the data view is read-only.
//
// After Finish (Accepted) the caller reads the results; nothing reaches the label before.
#pragma once

#include "core/KXTypes.h"

#include <QString>
#include <QStringList>
#include <QWizard>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableView;
class QToolButton;
class QWizardPage;

namespace kx {

class TKXAdoDataSet;
class TKXCsvDataSet;
class TKXCustomLab;
class TKXDataSet;

namespace designer {
class TKXRecordModel;
}

class TFWizardExtFile : public QWizard {
public:
    enum TPage { PaginaInicioId = 0, PaginaSelecArchivoId = 1, PageCamposId = 2, PageVerDatosId = 3 };

    // Lab: the label being linked (its link fields, first dataset definition and repetition
    // field preset the pages); read only here.
    explicit TFWizardExtFile(const TKXCustomLab &Lab, QWidget *Parent = nullptr);
    ~TFWizardExtFile() override;

    // --- Results (read after Finish) ---------------------------------------------------
    // The file named in the file field when Finish was pressed, absolute.
    QString ExtFileName() const;
    TKXExtFileType ExtFileType() const { return FExtFileType; }
    TKXExtSeparator ExtSeparator() const { return FExtSeparator; }
    bool HasHeader() const { return FHasHeader; }
    // The sheet or table as listed; for a text file its name without folder.
    const QString &ExtTableDisplay() const { return FExtTableDisplay; }
    QString ConnectionString() const;
    QChar Separator() const;
    // The checked fields in list order.
    QStringList CheckedFields() const;
    // The repetition field's name; empty for "None".
    QString FieldRepetition() const;
    // The last connection attempt to a workbook or Access file failed.
    bool ErrorDatos() const { return FErrorDatos; }

    // --- Steps (the page buttons run them; tests may too) --------------------------------
    void CheckExtFile();
    bool PaginaSelecArchivoNextButtonClick();
    bool PageCamposNextButtonClick();
    // The browse button: a file dialog through the prompts.
    void BrowseClick();

    // --- Controls, owned by the widget tree -------------------------------------------------
    QWizardPage *PaginaInicio = nullptr;
    QWizardPage *PaginaSelecArchivo = nullptr;
    QWizardPage *PageCampos = nullptr;
    QWizardPage *PageVerDatos = nullptr;
    QLineEdit *EdExtFileName = nullptr;
    QToolButton *BtBrowse = nullptr;
    QLabel *LabSeparaCampos = nullptr;
    QComboBox *CbSeparaCampos = nullptr;
    QCheckBox *CKIncludeHeader = nullptr;
    QLabel *LabHojaExcel = nullptr;
    QComboBox *CBHojaExcel = nullptr;
    QListWidget *CkListCampos = nullptr;
    QLabel *LabFiledRepe = nullptr;
    QComboBox *CBFiledRepe = nullptr;
    QTableView *DBGrid = nullptr;

    // The wizard's own datasets (the data view reads one of them).
    TKXCsvDataSet &CsvDataSetW() const { return *FCsvDataSetW; }
    TKXAdoDataSet &ADODataSetW() const { return *FADODataSetW; }
    designer::TKXRecordModel &DSData() const { return *FModel; }

    // What is said when the repetition field's name cannot be kept in a label file.
    static QString RepetitionNameText(const QString &Field);

private:
    void FormCreate();
    void EdExtFileNameEditingFinished();
    void FillFields(TKXDataSet &Data);
    void PageChanged(int Id);

    const TKXCustomLab &FLab;
    bool Intro = true;
    bool FErrorDatos = false;
    QString FExtFileName;
    QString FExtTableDisplay;
    QString FExamined; // the file name CheckExtFile last examined
    TKXExtSeparator FExtSeparator = TKXExtSeparator::esComa;
    TKXExtFileType FExtFileType = TKXExtFileType::efNone;
    bool FHasHeader = true;
    std::unique_ptr<TKXCsvDataSet> FCsvDataSetW;
    std::unique_ptr<TKXAdoDataSet> FADODataSetW;
    designer::TKXRecordModel *FModel = nullptr;
};

} // namespace kx
