#include "dialogs/KXOpenDlg.h"

#include "core/KXFormat.h"
#include "dialogs/KXModal.h"
#include "document/KXBaseLab.h"
#include "platform/KXQtCanvas.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kx::designer {

// The picture of the previewed label: the label drawn, in proportion and centred, into an
// image of the widget's size, made when the label is handed over and again when the widget
// is resized; a paint only copies it.
class TKXLabelPicture : public QWidget {
public:
    explicit TKXLabelPicture(QWidget *Parent) : QWidget(Parent) {}

    // Label (not owned; null: no picture) is shown until the next call.
    void SetLabel(TKXCustomLab *Label)
    {
        FLabel = Label;
        Render();
        update();
    }
    bool HasPicture() const { return FLabel && !FImage.isNull(); }

protected:
    void resizeEvent(QResizeEvent *) override { Render(); }
    void paintEvent(QPaintEvent *) override
    {
        if (!HasPicture())
            return;
        QPainter painter(this);
        painter.drawImage(QPoint((width() - FImage.width()) / 2, (height() - FImage.height()) / 2), FImage);
    }

private:
    void Render()
    {
        FImage = QImage();
        if (!FLabel)
            return;
        const TKXMeasure &m = *FLabel->Measure();
        const QSize fitted = QSize(std::max(1, m.WidthInternal()), std::max(1, m.HeightInternal()))
                                 .scaled(size() - QSize(4, 4), Qt::KeepAspectRatio);
        if (fitted.isEmpty())
            return;
        FImage = QImage(fitted, QImage::Format_ARGB32_Premultiplied);
        FImage.fill(Qt::white);
        QPainter painter(&FImage);
        TKXQtCanvas canvas(painter, TKXMapping{});
        FLabel->PaintLabelPicture(canvas, fitted.width(), fitted.height());
    }

    TKXCustomLab *FLabel = nullptr;
    QImage FImage;
};

namespace {

const QString InvalidName = QStringLiteral("invalid file");

// Numbers of the panel: "#0.00" with a point, whatever the process-wide settings say.
QString PointNumber(double Value)
{
    static const TKXFormatSettings Point; // the built-in settings write "."
    return QString::fromStdString(FormatFloat("#0.00", Value, Point));
}

QLabel *PanelLine(QWidget *Parent, const char *Name, Qt::Alignment Align)
{
    auto *line = new QLabel(Parent);
    line->setObjectName(QLatin1String(Name));
    line->setAlignment(Align | Qt::AlignVCenter);
    // White on grey in a font of its own: the style's colours and fonts do not apply.
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::WindowText, Qt::white);
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    line->setFont(font);
    line->setTextFormat(Qt::PlainText);
    return line;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

TKXBaseOpenDialog::TKXBaseOpenDialog(QWidget *Parent) : QFileDialog(Parent), FLabel(std::make_unique<TKXCustomLab>())
{
    setObjectName(QStringLiteral("KXOpenDialog"));
    // Qt's own dialog: the platform's cannot take the panel.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilter(QStringLiteral("Label file (*.eti)"));
    setDefaultSuffix(QStringLiteral("eti"));
    // Label files written elsewhere are often "LABEL.ETI": the filter ignores letter case.
    setFilter(filter() & ~QDir::CaseSensitive);
    FLabel->SetMarkEmptyImage(false);
    BuildPreviewPanel();
    // Room for the file list beside the panel.
    resize(860, 480);
    ShowInvalid();
    connect(this, &QFileDialog::currentChanged, this, [this](const QString &Path) { DoSelectionChange(Path); });
}

TKXBaseOpenDialog::~TKXBaseOpenDialog()
{
    // The picture (a child, destroyed after the document) lets go of the document first.
    FImage->SetLabel(nullptr);
}

// The panel takes a column of its own right of the dialog's controls, over all their rows.
void TKXBaseOpenDialog::BuildPreviewPanel()
{
    FPreviewPanel = new QFrame(this);
    FPreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    FPreviewPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FPreviewPanel->setLineWidth(2);
    FPreviewPanel->setMinimumWidth(180);
    FPreviewPanel->setAutoFillBackground(true);
    QPalette face = FPreviewPanel->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    FPreviewPanel->setPalette(face);

    auto *column = new QVBoxLayout(FPreviewPanel);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    FLabName = PanelLine(FPreviewPanel, "LabName", Qt::AlignLeft);
    FLabSize = PanelLine(FPreviewPanel, "LabSize", Qt::AlignHCenter);
    FLabFile = PanelLine(FPreviewPanel, "LabFile", Qt::AlignHCenter);
    FImage = new TKXLabelPicture(FPreviewPanel);
    FImage->setObjectName(QStringLiteral("PreviewImage"));
    FImage->setMinimumSize(120, 90);
    column->addWidget(FLabName);
    column->addWidget(FLabSize);
    column->addWidget(FLabFile);
    column->addWidget(FImage, 1);

    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(FPreviewPanel, 0, grid->columnCount(), grid->rowCount(), 1);
    else
        layout()->addWidget(FPreviewPanel);
}

bool TKXBaseOpenDialog::Execute()
{
    FFileName.clear();
    // Each run starts without a choice: the dialog is kept between runs, and a file still
    // selected from the last one would be answered beside (or before) a name typed now.
    for (QAbstractItemView *view : findChildren<QAbstractItemView *>())
        view->clearSelection();
    if (auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->clear();
    if (RunModal(*this) != QDialog::Accepted)
        return false;
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return false;
    FFileName = files.constFirst();
    return true;
}

// ---------------------------------------------------------------------------------------
// The preview

void TKXBaseOpenDialog::DoSelectionChange(const QString &Path)
{
    // Present: a regular file (a folder, a device or a pipe named like a label is never
    // opened: reading a pipe would wait for a writer) that is not too large to read.
    const QFileInfo info(Path);
    if (Path.isEmpty() || !info.isFile() || info.size() > FMaxPreviewSize) {
        ShowInvalid();
        return;
    }
    try {
        FLabel->LoadLabel(info.absoluteFilePath(), true);
    } catch (const std::exception &) {
        ShowInvalid();
        return;
    }
    FLabName->setText(FLabel->Measure()->LabelName());
    FLabSize->setText(SizeLine(*FLabel));
    FLabFile->setText(VersionLine(FLabel->FileVersion()));
    FImage->SetLabel(FLabel.get());
}

// An invalid file also takes the picture away: the previous label's picture beside
// "invalid file" would pass for this file's.
void TKXBaseOpenDialog::ShowInvalid()
{
    FLabName->setText(InvalidName);
    FLabFile->setText(QStringLiteral("0"));
    FLabSize->setText(QStringLiteral("0 x 0"));
    FImage->SetLabel(nullptr);
}

QString TKXBaseOpenDialog::VersionLine(int32_t FileVersion)
{
    const double version = FileVersion >= 1000 ? FileVersion / 1000.0 : FileVersion / 10.0;
    return QStringLiteral(" Version: ") + PointNumber(version);
}

QString TKXBaseOpenDialog::SizeLine(const TKXCustomLab &Label)
{
    const TKXMeasure &m = *Label.Measure();
    QString unit;
    switch (Label.Units()) {
    case TKXUnits::unINCH: unit = QStringLiteral(" inch"); break;
    case TKXUnits::unCM: unit = QStringLiteral(" cm"); break;
    default: unit = QStringLiteral(" mm"); break;
    }
    return QStringLiteral(" (") + PointNumber(m.Width()) + QStringLiteral(" x ") + PointNumber(m.Height()) +
           QStringLiteral(")") + unit;
}

QString TKXBaseOpenDialog::NameText() const { return FLabName->text(); }
QString TKXBaseOpenDialog::SizeText() const { return FLabSize->text(); }
QString TKXBaseOpenDialog::VersionText() const { return FLabFile->text(); }
bool TKXBaseOpenDialog::HasPicture() const { return FImage->HasPicture(); }

} // namespace kx::designer
