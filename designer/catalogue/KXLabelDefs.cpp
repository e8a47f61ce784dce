/*
 * Edits a text list of label stock definitions, one line per stock, which TKXLabelDefsFile splits
 * into fields. Ini reads the person's list, or a seed file beside the program when none exists,
 * and builds one tree node per line: eleven child rows for a usable line, a grey row for any
 * other. Edits in the controls or the tree go through SetField, which rewrites the line in FFile,
 * flags it changed and refreshes the node; closing saves it. "Set as current" copies one line into
 * the open label's measures. The shared Editing flag silences handlers while the dialog sets its
 * own controls, and a drawn diagram highlights the measure being edited.
 */
#include "catalogue/KXLabelDefs.h"

#include "catalogue/KXPaperSizes.h"
#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "core/KXError.h"
#include "core/KXUtils.h"
#include "document/KXDesignerServices.h"
#include "document/KXSetup.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kx::designer {

namespace {

constexpr int KeyRole = Qt::UserRole + 1;   // the row's diagram key (-1: an unusable line)
constexpr int FieldRole = Qt::UserRole + 2; // the field a child row shows
// The paper name plus ten measure rows, matching FieldOfChild and KeyOfChild.
constexpr int ChildCount = 11;

// Empty until SetSeedFile sets it; SeedFile then falls back to the program's folder.
QString &SeedPath()
{
    static QString path;
    return path;
}

// The field of child row Child (0 the paper name, then fields 4 to 13), which is also its key
// but for the paper name (key 3).
int FieldOfChild(int Child) { return Child == 0 ? int(sfPaperName) : Child + 3; }
// Child 0 gets key 3 (the sheet icon), and children 1 to 10 get keys 4 to 13, which are their
// fields.
int KeyOfChild(int Child) { return Child + 3; }

// Row must be an index into PaperSizeTable; the table's names are read as Latin-1 bytes.
QString PaperName(int Row)
{
    const auto &name = PaperSizeTable[size_t(Row)].Name;
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The letter of each diagram key (4..13), 0 for the rest.
char LetterOfKey(int Key)
{
    // The pairs 8, 9 and 12, 13 take their letters in reverse order, so the letters follow the
    // diagram rather than the key order.
    switch (Key) {
    case 4: return 'A';
    case 5: return 'B';
    case 6: return 'C';
    case 7: return 'D';
    case 9: return 'E';
    case 8: return 'F';
    case 10: return 'G';
    case 11: return 'H';
    case 13: return 'I';
    case 12: return 'J';
    default: return 0;
    }
}

// The tree's pictures, 22 x 22, by key: a rectangle and a circle for the stocks, a sheet for
// the paper name, the measure's letter for the others.
const QIcon &KeyIcon(int Key)
{
    // Built once, on the first call. Key 2 matches no branch and has no letter, so it stays a
    // blank transparent picture.
    static std::array<QIcon, 14> icons;
    static bool made = false;
    if (!made) {
        made = true;
        for (int k = 0; k < 14; ++k) {
            QPixmap pix(22, 22);
            pix.fill(Qt::transparent);
            QPainter p(&pix);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
            p.setBrush(QColor(0xE2, 0xE2, 0xC7));
            if (k == 0) {
                p.drawRect(QRectF(3.5, 6.5, 15, 10));
            } else if (k == 1) {
                p.drawEllipse(QRectF(4.5, 4.5, 13, 13));
            } else if (k == 3) {
                p.setBrush(Qt::white);
                p.drawRect(QRectF(5.5, 2.5, 11, 16));
            } else if (const char letter = LetterOfKey(k)) {
                p.setBrush(Qt::white);
                p.drawRoundedRect(QRectF(2.5, 2.5, 17, 17), 3, 3);
                QFont f(QStringLiteral("Arial"));
                f.setPixelSize(12);
                f.setBold(true);
                p.setFont(f);
                p.drawText(QRect(2, 2, 18, 18), Qt::AlignCenter, QString(QLatin1Char(letter)));
            }
            p.end();
            icons[size_t(k)] = QIcon(pix);
        }
    }
    // Out-of-range keys such as -1 fall back to the nearest icon.
    return icons[size_t(std::clamp(Key, 0, 13))];
}

// The picture of the sheet's measures, a copy of the diagram.
class TKXDiagramBox : public QWidget {
public:
    // The fixed size matches the 250x220 image the dialog draws into.
    TKXDiagramBox(const QImage &Image, QWidget *Parent) : QWidget(Parent), FImage(Image) { setFixedSize(250, 220); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, FImage);
    }

private:
    // A reference to the dialog's image, so each repaint shows what DrawDiagram last drew.
    const QImage &FImage;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

TFLabelDefs::TFLabelDefs(QWidget *Parent) : QDialog(Parent), FBackBmp(250, 220, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("FLabelDefs"));
    // The controls get their texts later, from Translate, which Ini calls.
    BuildControls();
}

TFLabelDefs::~TFLabelDefs()
{
    // Set before clearing, so the currentItemChanged and itemChanged signals that clearing raises
    // are ignored.
    Editing = true;
    TV->clear();
}

QString TFLabelDefs::SeedFile()
{
    if (!SeedPath().isEmpty())
        return SeedPath();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/labels.dls");
}

void TFLabelDefs::SetSeedFile(const QString &Path) { SeedPath() = Path; }

void TFLabelDefs::BuildControls()
{
    TV = new QTreeWidget(this);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setColumnCount(4);
    TV->setIndentation(25);
    TV->setIconSize(QSize(22, 22));
    TV->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only items with the editable flag can be edited in place: stock names and the two counts.
    TV->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    TV->setUniformRowHeights(true);
    TV->header()->setStretchLastSection(false);
    const int widths[] = {240, 120, 120, 120};
    for (int i = 0; i < 4; ++i)
        TV->setColumnWidth(i, widths[i]);
    TV->setMinimumWidth(620);
    QFont bold = TV->font();
    bold.setBold(true);
    // The whole tree is bold; MakeNode sets unusable lines back to regular italic.
    TV->setFont(bold);

    // Each editor is stored in FEditors under its field number, which is how OnChange, LoadStock,
    // TVChange and SetIncrements find it.
    auto spin = [this](const char *Name, int Field, double Max) {
        auto *e = new TKxSpinEditFloat(this);
        e->setObjectName(QLatin1String(Name));
        e->SetMinValue(0);
        e->SetMaxValue(Max);
        e->SetDigits(2);
        FEditors[size_t(Field)] = e;
        return e;
    };
    EdLabName = new QLineEdit(this);
    EdLabName->setObjectName(QStringLiteral("EdLabName"));
    cBoxUnits = new QComboBox(this);
    cBoxUnits->setObjectName(QStringLiteral("cBoxUnits"));
    CBoxPaperName = new QComboBox(this);
    CBoxPaperName->setObjectName(QStringLiteral("CBoxPaperName"));
    RaBuRect = new QRadioButton(this);
    RaBuRect->setObjectName(QStringLiteral("RaBuRect"));
    RaBuCircle = new QRadioButton(this);
    RaBuCircle->setObjectName(QStringLiteral("RaBuCircle"));
    SpEdFloatPaWidth = spin("SpEdFloatPaWidth", sfPaperWidth, 10000);
    SpEdFloatPaHeight = spin("SpEdFloatPaHeight", sfPaperHeight, 10000);
    SpEdFloatWidth = spin("SpEdFloatWidth", sfWidth, 10000);
    SpEdFloatHeight = spin("SpEdFloatHeight", sfHeight, 10000);
    SpEdFloatDiHor = spin("SpEdFloatDiHor", sfDiHor, 50);
    SpEdFloatDiVer = spin("SpEdFloatDiVer", sfDiVer, 50);
    SpEdFloatLeftMar = spin("SpEdFloatLeftMar", sfMarLeft, 100);
    SpEdFloatTopMar = spin("SpEdFloatTopMar", sfMarTop, 100);
    SpinEdNuVer = spin("SpinEdNuVer", sfNuVer, 50);
    SpinEdNuHor = spin("SpinEdNuHor", sfNuHor, 50);
    // The row and column counts are whole numbers, at least 1.
    for (TKxSpinEditFloat *count : {SpinEdNuVer, SpinEdNuHor}) {
        count->SetDigits(0);
        count->SetMinValue(1);
        count->SetIncrement(1);
    }
    // Kept disabled until UpdatePaperEditors finds the user-defined paper or an unknown name.
    SpEdFloatPaWidth->setEnabled(false);
    SpEdFloatPaHeight->setEnabled(false);
    ButAddDef = new QPushButton(this);
    ButAddDef->setObjectName(QStringLiteral("ButAddDef"));
    ButDeleteDef = new QPushButton(this);
    ButDeleteDef->setObjectName(QStringLiteral("ButDeleteDef"));
    ButSetCurrent = new QPushButton(this);
    ButSetCurrent->setObjectName(QStringLiteral("ButSetCurrent"));
    // Not auto-default, so Enter in an editor does not press these buttons.
    for (QPushButton *b : {ButAddDef, ButDeleteDef, ButSetCurrent})
        b->setAutoDefault(false);
    LabCurrent = new QLabel(this);
    LabCurrent->setObjectName(QStringLiteral("LabCurrent"));
    PBSizes = new TKXDiagramBox(FBackBmp, this);
    PBSizes->setObjectName(QStringLiteral("PBSizes"));

    // Layout: the tree on the left, the editors and the diagram on the right.
    auto labelled = [this](QGridLayout *G, int Row, int Col, const char *Name, QWidget *W) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(Name));
        l->setBuddy(W);
        G->addWidget(l, Row, Col);
        G->addWidget(W, Row, Col + 1);
    };
    auto group = [this](const char *Name) {
        auto *g = new QGroupBox(this);
        g->setObjectName(QLatin1String(Name));
        return g;
    };
    QGroupBox *gName = group("GBoxName");
    auto *gn = new QGridLayout(gName);
    gn->addWidget(EdLabName, 0, 0, 1, 2);
    labelled(gn, 1, 0, "LabUnits", cBoxUnits);
    QGroupBox *gPaper = group("GBoxPaper");
    auto *gp = new QGridLayout(gPaper);
    labelled(gp, 0, 0, "LabPaperName", CBoxPaperName);
    labelled(gp, 1, 0, "LabPaWidth", SpEdFloatPaWidth);
    labelled(gp, 2, 0, "LabPaHeight", SpEdFloatPaHeight);
    QGroupBox *gType = group("GBoxType");
    auto *gt = new QHBoxLayout(gType);
    gt->addWidget(RaBuRect);
    gt->addWidget(RaBuCircle);
    QGroupBox *gDim = group("GBoxDim");
    auto *gd = new QGridLayout(gDim);
    labelled(gd, 0, 0, "LabWidth", SpEdFloatWidth);
    labelled(gd, 1, 0, "LabHeight", SpEdFloatHeight);
    QGroupBox *gSep = group("GBoxSep");
    auto *gs = new QGridLayout(gSep);
    labelled(gs, 0, 0, "LabHor", SpEdFloatDiHor);
    labelled(gs, 1, 0, "LabVer", SpEdFloatDiVer);
    QGroupBox *gMar = group("GBoxMarg");
    auto *gm = new QGridLayout(gMar);
    labelled(gm, 0, 0, "LabLeft", SpEdFloatLeftMar);
    labelled(gm, 1, 0, "LabTop", SpEdFloatTopMar);
    QGroupBox *gDis = group("GBoxDis");
    auto *gdi = new QGridLayout(gDis);
    labelled(gdi, 0, 0, "LabRows", SpinEdNuHor);
    labelled(gdi, 1, 0, "LabCols", SpinEdNuVer);
    auto *legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("LabLegend"));

    auto *editors = new QGridLayout;
    editors->addWidget(gName, 0, 0);
    editors->addWidget(gPaper, 0, 1);
    editors->addWidget(gType, 1, 0);
    editors->addWidget(gDim, 1, 1);
    editors->addWidget(gSep, 2, 0);
    editors->addWidget(gMar, 2, 1);
    editors->addWidget(gDis, 3, 0);
    auto *diagram = new QHBoxLayout;
    diagram->addWidget(PBSizes);
    diagram->addWidget(legend, 1, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButAddDef);
    buttons->addWidget(ButDeleteDef);
    buttons->addStretch(1);
    buttons->addWidget(ButSetCurrent);
    auto *right = new QVBoxLayout;
    right->addLayout(editors);
    right->addLayout(diagram);
    right->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(TV, 1);
    left->addLayout(buttons);
    left->addWidget(LabCurrent);
    auto *all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);

    // Handlers: each does nothing while the dialog fills its own controls.
    connect(TV, &QTreeWidget::currentItemChanged, this, [this] { TVChange(); });
    // Only column 0 holds editable text.
    connect(TV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item, int Column) {
        if (Column == 0)
            TVEdited(Item);
    });
    // textEdited fires only on typing, not on setText, so LoadStock's filling does not write the
    // field.
    connect(EdLabName, &QLineEdit::textEdited, this, [this](const QString &Text) { SetField(sfName, Text); });
    connect(cBoxUnits, &QComboBox::currentIndexChanged, this, [this](int Index) {
        // Clearing the combo gives index -1, which must not be written as a unit.
        if (Editing || !CanEdit() || Index < 0)
            return;
        SetField(sfUnits, QString::number(Index));
        SetIncrements();
    });
    connect(CBoxPaperName, &QComboBox::currentIndexChanged, this, [this](int Index) { PaperChosen(Index); });
    // Both buttons raise toggled on a switch; only the one turned on writes the type.
    connect(RaBuRect, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            SetField(sfType, QStringLiteral("0"));
    });
    connect(RaBuCircle, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            SetField(sfType, QStringLiteral("1"));
    });
    // Covers every field from the paper width to the last count, since each has an editor. Text
    // that does not parse yet is not written, and counts are written as whole numbers.
    for (int f = sfPaperWidth; f <= sfNuHor; ++f) {
        TKxSpinEditFloat *e = FEditors[size_t(f)];
        e->OnChange = [this, e, f] {
            if (Editing || !CanEdit())
                return;
            long double v = 0;
            if (!e->TryValue(v))
                return;
            if (f == sfNuVer || f == sfNuHor)
                SetField(f, QString::number(e->AsInteger()));
            else
                SetField(f, TKXLabelDefsFile::Shortest(double(v)));
        };
    }
    ConnectCommand(ButAddDef, &QPushButton::clicked, [this] { ButAddDefClick(); });
    ConnectCommand(ButDeleteDef, &QPushButton::clicked, [this] { ButDeleteDefClick(); });
    ConnectCommand(ButSetCurrent, &QPushButton::clicked, [this] { ButSetCurrentClick(); });
}

QString TFLabelDefs::T(const char *Key, const QString &English) const
{
    // Without a label document, the English text is shown.
    return FKxLab ? FKxLab->DialogText(Key, English) : English;
}

void TFLabelDefs::Translate()
{
    {
        // The paper names as stored (a translation may name them).
        CBoxPaperName->clear();
        // With a translation, the stored name is the key and "-" the fallback, so a name with no
        // translation is shown as stored. The item data keeps the stored name for findData.
        const bool translated = FKxLab && !FKxLab->IniTranslate().isEmpty();
        for (size_t i = 0; i < PaperSizeTable.size(); ++i) {
            const QString name = PaperName(int(i));
            QString shown = name;
            if (translated) {
                const QString text = T(name.toLatin1().constData(), QStringLiteral("-"));
                if (text != QLatin1String("-"))
                    shown = text;
            }
            CBoxPaperName->addItem(shown, name);
        }
        // No paper is shown until a line loads; Ini calls this with Editing set, so the index
        // change writes nothing.
        CBoxPaperName->setCurrentIndex(-1);
    }
    setWindowTitle(T("KxLabDefs", QStringLiteral("Label's list")));
    // The combo's index is the stored units value (0 to 2), as SetField and LoadStock use it.
    cBoxUnits->clear();
    cBoxUnits->addItems({T("KxMM", QStringLiteral("mm")), T("KxINCH", QStringLiteral("inches")),
                         T("KxCM", QStringLiteral("cm"))});
    auto label = [this](const char *Name, const QString &Text) {
        if (auto *l = findChild<QLabel *>(QLatin1String(Name)))
            l->setText(Text);
    };
    auto box = [this](const char *Name, const QString &Text) {
        if (auto *g = findChild<QGroupBox *>(QLatin1String(Name)))
            g->setTitle(Text);
    };
    label("LabUnits", T("KxUnits", QStringLiteral("Units")));
    label("LabPaperName", T("KxName", QStringLiteral("Name")));
    label("LabPaWidth", QStringLiteral("A : ") + T("KXPaperWidth", QStringLiteral("Paper width")));
    label("LabPaHeight", QStringLiteral("B : ") + T("KXPaperHeight", QStringLiteral("Paper height")));
    label("LabWidth", QStringLiteral("C : ") + T("KxWidth", QStringLiteral("Width")));
    label("LabHeight", QStringLiteral("D : ") + T("KxHeight", QStringLiteral("Height")));
    label("LabHor", QStringLiteral("F : ") + T("KxHor", QStringLiteral("Horizontal")));
    label("LabVer", QStringLiteral("E : ") + T("KxVer", QStringLiteral("Vertical")));
    label("LabLeft", QStringLiteral("G : ") + T("KxLeft", QStringLiteral("Left: ")));
    label("LabTop", QStringLiteral("H : ") + T("KxTop", QStringLiteral("Top: ")));
    label("LabRows", QStringLiteral("I : ") + T("KxRow", QStringLiteral("Rows")));
    label("LabCols", QStringLiteral("J : ") + T("KxCol", QStringLiteral("Columns")));
    box("GBoxName", T("KxName", QStringLiteral("Name")));
    box("GBoxPaper", T("KxPaper", QStringLiteral("Paper")));
    box("GBoxType", T("KxLabelType", QStringLiteral("Label Type")));
    box("GBoxDim", T("KxDim", QStringLiteral("Dimensions")));
    box("GBoxSep", T("KxSep", QStringLiteral("Separation")));
    box("GBoxMarg", T("KxPrMarg", QStringLiteral("Margins")));
    box("GBoxDis", T("KxDis", QStringLiteral("Distribution")));
    RaBuRect->setText(T("KxRect", QStringLiteral("Rectangle")));
    RaBuCircle->setText(T("KxCircle", QStringLiteral("Circle")));
    ButAddDef->setText(T("KxAdd", QStringLiteral("&Add")));
    ButDeleteDef->setText(T("KxDelete", QStringLiteral("Delete")));
    ButSetCurrent->setText(T("KxSetCurrent", QStringLiteral("Set as current")));
    const QStringList legend = {
        QStringLiteral("A : ") + T("KXPaperWidth", QStringLiteral("Paper width")),
        QStringLiteral("B : ") + T("KXPaperHeight", QStringLiteral("Paper height")),
        QStringLiteral("C : ") + T("KXLabelWidth", QStringLiteral("Label width")),
        QStringLiteral("D : ") + T("KXLabelHeight", QStringLiteral("Label height")),
        QStringLiteral("E : ") + T("KxGridY", QStringLiteral("Vertical distance")),
        QStringLiteral("F : ") + T("KxGridX", QStringLiteral("Horizontal distance")),
        QStringLiteral("G : ") + T("KXLMargin", QStringLiteral("Left margin")),
        QStringLiteral("H : ") + T("KXTMargin", QStringLiteral("Top margin")),
        QStringLiteral("I : ") + T("KxRow", QStringLiteral("Rows")),
        QStringLiteral("J : ") + T("KxCol", QStringLiteral("Columns")),
    };
    label("LabLegend", legend.join(QLatin1Char('\n')));
    TV->setHeaderLabels({T("KxLabName", QStringLiteral("Label's name")), T("KxPaperType", QStringLiteral("Paper's type")),
                         T("KxPaperSize", QStringLiteral("Paper Size")), T("KxLabelSize", QStringLiteral("Label Size"))});
    ShowCurrentLabel();
}

void TFLabelDefs::ShowCurrentLabel()
{
    if (!FKxLab) {
        LabCurrent->clear();
        return;
    }
    const TKXMeasure &m = *FKxLab->Measure();
    // Clamped, so a units value outside the combo still names a listed unit.
    const int units = std::clamp(int(FKxLab->Units()), 0, cBoxUnits->count() - 1);
    auto number = [](float Value) { return QString::number(double(Value), 'f', 2); };
    // Example result: "Current label: 60.00 x 35.00 mm, 2 x 5", with the vertical count before the
    // horizontal one.
    LabCurrent->setText(QStringLiteral("%1: %2 x %3 %4, %5 x %6")
                            .arg(T("KxCurrentLabel", QStringLiteral("Current label")), number(m.Width()),
                                 number(m.Height()), cBoxUnits->itemText(units))
                            .arg(m.NuVer())
                            .arg(m.NuHor()));
}

void TFLabelDefs::Ini(TKXLab &Lab)
{
    // -1 means no row, so the first TVChange finds the row changed and loads it.
    FCurrentRow = FOldRow = FCurrentVal = FOldVal = -1;
    Editing = true;
    FKxLab = &Lab;
    Translate();

    // May be empty; Save then refuses with MsgNoPlace.
    FTargetPath = Lab.LabelDefs();
    FFile = TKXLabelDefsFile();
    FChanged = false;
    FMayWrite = true;
    QString problem;
    // What a write of the list cut short left beside it, as program.ini's leftovers at start.
    TKXLabelDefsFile::RemoveStaleTemporaries(FTargetPath);
    // When the person's own list fails to read, FFile stays empty and FMayWrite is false, so that
    // empty list is never saved over it.
    if (!FTargetPath.isEmpty() && QFileInfo::exists(FTargetPath)) {
        FSourcePath = FTargetPath;
        try {
            FFile = TKXLabelDefsFile::Read(FSourcePath);
        } catch (const EKxError &e) {
            // The person's own list stays as it is on disk.
            FMayWrite = false;
            problem = QString::fromUtf8(e.what());
        }
    } else if (QFileInfo(SeedFile()).isFile()) {
        FSourcePath = SeedFile();
        try {
            FFile = TKXLabelDefsFile::Read(FSourcePath);
        } catch (const EKxError &e) {
            problem = QString::fromUtf8(e.what());
        }
    }
    ButDeleteDef->setEnabled(!FFile.Lines.isEmpty());

    TV->setUpdatesEnabled(false);
    TV->clear();
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(FFile.Lines.size());
    for (int i = 0; i < FFile.Lines.size(); ++i)
        nodes << MakeNode(i, TKXLabelDefsFile::SplitLine(FFile.Lines[i]));
    TV->addTopLevelItems(nodes);
    TV->setUpdatesEnabled(true);
    DrawDiagram();
    PBSizes->update();
    // Cleared before setCurrentItem, so currentItemChanged runs TVChange and loads row 0.
    Editing = false;
    if (TV->topLevelItemCount() > 0)
        TV->setCurrentItem(TV->topLevelItem(0));
    else
        LoadStock(-1);
    TV->setFocus();
    // Shown after the dialog is filled, so the tree is ready behind the message.
    if (!problem.isEmpty())
        Prompts().ShowError(QString(MsgNotRead).replace(QLatin1String("%1"), problem));
}

void TFLabelDefs::done(int Result)
{
    // Saves on every close, accept or cancel alike. An error is shown, but the dialog closes
    // anyway.
    try {
        Save();
    } catch (const EKxError &e) {
        Prompts().ShowError(QString::fromUtf8(e.what()));
    }
    QDialog::done(Result);
}

void TFLabelDefs::Save()
{
    // Nothing is written without changes, or when the person's own list could not be read.
    if (!FChanged || !FMayWrite)
        return;
    if (FTargetPath.isEmpty()) {
        FChanged = false; // said once
        throw EKxError(MsgNoPlace.toStdString());
    }
    // Creates the list's folder when it does not exist yet.
    QDir().mkpath(QFileInfo(FTargetPath).absolutePath());
    FFile.Write(FTargetPath);
    FChanged = false;
    // The person's own file from now on.
    FSourcePath = FTargetPath;
}

// ---------------------------------------------------------------------------------------
// The tree

bool TFLabelDefs::Usable(const QStringList &Fields)
{
    // A line with too few fields, or a type that is not the number 0 or 1, is unusable.
    int type = 0;
    return Fields.size() >= StockFieldCount && TKXLabelDefsFile::TryInt(Fields[sfType], type) && (type == 0 || type == 1);
}

// Top-level index equals line index: lines are added at the end with their node and deleted
// together with it.
QTreeWidgetItem *TFLabelDefs::StockNode(int I) const { return TV->topLevelItem(I); }

// Linear search by field; unusable lines have no children, so it returns null for them.
QTreeWidgetItem *TFLabelDefs::FieldNode(int I, int Field) const
{
    QTreeWidgetItem *node = StockNode(I);
    if (!node)
        return nullptr;
    for (int c = 0; c < node->childCount(); ++c)
        if (node->child(c)->data(0, FieldRole).toInt() == Field)
            return node->child(c);
    return nullptr;
}

// Reads FFile.Lines[Index] for unusable lines, so the caller must have stored the line first, as
// ButAddDefClick does.
QTreeWidgetItem *TFLabelDefs::MakeNode(int Index, const QStringList &Fields) const
{
    auto *node = new QTreeWidgetItem;
    if (!Usable(Fields)) {
        // The raw line is shown after UnusableText, and the tooltip names the problem; the row
        // cannot be edited.
        node->setText(0, UnusableText + QLatin1Char(' ') + FFile.Lines[Index]);
        node->setData(0, KeyRole, -1);
        node->setForeground(0, QColor(0x80, 0x80, 0x80));
        QFont f = TV->font();
        f.setItalic(true);
        f.setBold(false);
        node->setFont(0, f);
        node->setToolTip(0, QString(MsgUnusable).replace(QLatin1String("%1"), StockProblem(Fields)));
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return node;
    }
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    QList<QTreeWidgetItem *> children;
    for (int c = 0; c < ChildCount; ++c) {
        auto *child = new QTreeWidgetItem;
        const int field = FieldOfChild(c);
        child->setData(0, FieldRole, field);
        child->setData(0, KeyRole, KeyOfChild(c));
        child->setIcon(0, KeyIcon(KeyOfChild(c)));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Only the counts are editable in the tree; the other fields change through the controls.
        if (field == sfNuVer || field == sfNuHor)
            flags |= Qt::ItemIsEditable;
        child->setFlags(flags);
        children << child;
    }
    node->addChildren(children);
    FillNode(node, Fields);
    return node;
}

void TFLabelDefs::FillNode(QTreeWidgetItem *Node, const QStringList &Fields) const
{
    // Skips unusable nodes, whose KeyRole is -1.
    if (Node->data(0, KeyRole).toInt() < 0)
        return;
    // Any type other than 1 shows as a rectangle. The node's key becomes 0 or 1, which has no
    // letter, so selecting a stock highlights no measure.
    const int type = TKXLabelDefsFile::ParseInt(Fields[sfType]) == 1 ? 1 : 0;
    Node->setData(0, KeyRole, type);
    Node->setIcon(0, KeyIcon(type));
    Node->setText(0, Fields[sfName]);
    Node->setText(1, Fields[sfPaperName]);
    Node->setText(2, Fields[sfPaperWidth] + QStringLiteral(" x ") + Fields[sfPaperHeight]);
    Node->setText(3, Fields[sfWidth] + QStringLiteral(" x ") + Fields[sfHeight]);
    for (int c = 0; c < Node->childCount(); ++c)
        Node->child(c)->setText(0, Fields[FieldOfChild(c)]);
}

bool TFLabelDefs::CanEdit() const
{
    // FOldRow equal to FCurrentRow means LoadStock has put this row in the controls and
    // FParseList, so a write lands on the line shown.
    return FCurrentRow >= 0 && FCurrentRow < FFile.Lines.size() && FOldRow == FCurrentRow && Usable(FParseList);
}

void TFLabelDefs::TVChange()
{
    if (Editing)
        return;
    QTreeWidgetItem *item = TV->currentItem();
    if (!item)
        return;
    Editing = true;
    // 0 or 1 for a stock, 3 to 13 for a child row, -1 for an unusable line.
    FCurrentVal = item->data(0, KeyRole).toInt();
    QTreeWidgetItem *stock = item->parent() ? item->parent() : item;
    FCurrentRow = TV->indexOfTopLevelItem(stock);
    if (item->parent()) {
        const int field = item->data(0, FieldRole).toInt();
        // The paper name has its combo rather than an entry in FEditors.
        if (field == sfPaperName)
            CBoxPaperName->setFocus();
        else if (QWidget *editor = FEditors[size_t(field)])
            editor->setFocus();
    }
    // The diagram is redrawn only when the highlighted key changes.
    if (FCurrentVal != FOldVal) {
        FOldVal = FCurrentVal;
        DrawDiagram();
        PBSizes->update();
    }
    if (FCurrentRow != FOldRow)
        LoadStock(FCurrentRow);
    Editing = false;
}

// The controls show line Row (-1: none); an unusable line leaves them empty and disabled.
void TFLabelDefs::LoadStock(int Row)
{
    // The caller's Editing state is kept and restored, so a caller already inside an update stays
    // there.
    const bool was = Editing;
    Editing = true;
    FOldRow = Row;
    FParseList = Row >= 0 && Row < FFile.Lines.size() ? TKXLabelDefsFile::SplitLine(FFile.Lines[Row]) : QStringList();
    const bool usable = Usable(FParseList);
    // The paper size editors are left out; they are disabled below or decided by
    // UpdatePaperEditors.
    for (QWidget *w : std::initializer_list<QWidget *>{EdLabName, cBoxUnits, CBoxPaperName, RaBuRect, RaBuCircle,
                                                       SpEdFloatWidth, SpEdFloatHeight, SpEdFloatDiHor, SpEdFloatDiVer,
                                                       SpEdFloatLeftMar, SpEdFloatTopMar, SpinEdNuVer, SpinEdNuHor,
                                                       ButSetCurrent})
        w->setEnabled(usable);
    if (!usable) {
        EdLabName->clear();
        cBoxUnits->setCurrentIndex(-1);
        CBoxPaperName->setCurrentIndex(-1);
        for (TKxSpinEditFloat *e : FEditors)
            if (e)
                e->setText(QString());
        SpEdFloatPaWidth->setEnabled(false);
        SpEdFloatPaHeight->setEnabled(false);
        Editing = was;
        return;
    }
    EdLabName->setText(FParseList[sfName]);
    int units = -1;
    // A units value outside 0 to 2, or not a number, shows no unit.
    cBoxUnits->setCurrentIndex(TKXLabelDefsFile::TryInt(FParseList[sfUnits], units) && units >= 0 && units <= 2 ? units : -1);
    // Matched against the stored name, not the shown one; an unknown name gives -1, which
    // UpdatePaperEditors treats like the user paper.
    CBoxPaperName->setCurrentIndex(CBoxPaperName->findData(FParseList[sfPaperName]));
    const bool circle = TKXLabelDefsFile::ParseInt(FParseList[sfType]) == 1;
    RaBuCircle->setChecked(circle);
    RaBuRect->setChecked(!circle);
    // The fields from the paper width to the top margin take floats; the counts are set as
    // integers below.
    for (int f = sfPaperWidth; f <= sfMarTop; ++f)
        FEditors[size_t(f)]->SetValue(TKXLabelDefsFile::ParseFloat(FParseList[f]));
    SpinEdNuVer->SetAsInteger(TKXLabelDefsFile::ParseInt(FParseList[sfNuVer]));
    SpinEdNuHor->SetAsInteger(TKXLabelDefsFile::ParseInt(FParseList[sfNuHor]));
    // Called after the units are set, because the step depends on them.
    SetIncrements();
    UpdatePaperEditors();
    Editing = was;
}

void TFLabelDefs::SetField(int Field, const QString &Value)
{
    if (Editing || !CanEdit())
        return;
    // Held while FillNode sets item texts, so the itemChanged signal does not call TVEdited back.
    Editing = true;
    FParseList[Field] = Value;
    // The whole line is rebuilt from the fields, so FFile holds the edit at once and Save needs no
    // extra step.
    FFile.Lines[FCurrentRow] = TKXLabelDefsFile::JoinFields(FParseList);
    FChanged = true;
    FillNode(StockNode(FCurrentRow), FParseList);
    Editing = false;
}

void TFLabelDefs::SetIncrements()
{
    // 0.01 for mm (index 0); 0.05 for inches, cm and no unit.
    const long double step = cBoxUnits->currentIndex() == 0 ? 0.01L : 0.05L;
    for (int f = sfPaperWidth; f <= sfMarTop; ++f) {
        FEditors[size_t(f)]->SetDigits(2);
        FEditors[size_t(f)]->SetIncrement(step);
    }
    for (TKxSpinEditFloat *count : {SpinEdNuVer, SpinEdNuHor}) {
        count->SetDigits(0);
        count->SetIncrement(1);
    }
}

// The sheet's own size may be typed for the user-defined paper, and for a paper name that is
// none of the table's (kept as the person wrote it).
void TFLabelDefs::UpdatePaperEditors()
{
    // Usable is checked, so an unusable line keeps both editors disabled.
    const int row = CBoxPaperName->currentIndex();
    const bool user = Usable(FParseList) && (row == PaperUserRow || row < 0);
    SpEdFloatPaWidth->setEnabled(user);
    SpEdFloatPaHeight->setEnabled(user);
}

void TFLabelDefs::PaperChosen(int Index)
{
    if (Editing || !CanEdit() || Index < 0)
        return;
    SetField(sfPaperName, PaperName(Index));
    // The table's size is converted into the line's units; no units counts as 0. Example: a width
    // of 210 becomes InternalToUnits(21000, units).
    if (Index != PaperUserRow) {
        const TKXPaperSize &p = PaperSizeTable[size_t(Index)];
        const auto units = TKXUnits(std::max(0, cBoxUnits->currentIndex()));
        // The editors are set under Editing, so OnChange does not write; the values are then
        // written once each, as the editors round them.
        Editing = true;
        SpEdFloatPaWidth->SetValue(InternalToUnits(std::lround(p.Width * 100.0), units));
        SpEdFloatPaHeight->SetValue(InternalToUnits(std::lround(p.Height * 100.0), units));
        Editing = false;
        SetField(sfPaperWidth, TKXLabelDefsFile::Shortest(double(SpEdFloatPaWidth->Value())));
        SetField(sfPaperHeight, TKXLabelDefsFile::Shortest(double(SpEdFloatPaHeight->Value())));
    }
    // Called after the name is written, so choosing the user paper or a table paper switches the
    // size editors at once.
    UpdatePaperEditors();
}

void TFLabelDefs::TVEdited(QTreeWidgetItem *Item)
{
    if (Editing || !Item)
        return;
    QTreeWidgetItem *stock = Item->parent() ? Item->parent() : Item;
    // Edits on a row other than the loaded one are ignored.
    if (TV->indexOfTopLevelItem(stock) != FCurrentRow || !CanEdit())
        return;
    const QString text = Item->text(0);
    if (!Item->parent()) {
        SetField(sfName, text);
        // The name is copied to the edit box under Editing, so textEdited and SetField do not run
        // twice.
        Editing = true;
        EdLabName->setText(text);
        Editing = false;
        return;
    }
    const int field = Item->data(0, FieldRole).toInt();
    if (field != sfNuVer && field != sfNuHor)
        return;
    int v = 0;
    // Only 1 to 50 is accepted, the range of the count editors: "0" or "60" restores the old text
    // and shows an error, "3" is written.
    if (!TKXLabelDefsFile::TryInt(text, v) || v < 1 || v > 50) {
        Editing = true;
        Item->setText(0, FParseList[field]);
        Editing = false;
        Prompts().ShowError(QString(MsgBadCount).replace(QLatin1String("%1"), text));
        return;
    }
    SetField(field, QString::number(v));
    Editing = true;
    FEditors[size_t(field)]->SetAsInteger(v);
    Editing = false;
}

// ---------------------------------------------------------------------------------------
// Commands

void TFLabelDefs::ButAddDefClick()
{
    if (!FKxLab)
        return;
    // -1 blocks SetField while the line is added, and makes the new row load as a change.
    FOldRow = -1;
    const TKXMeasure &m = *FKxLab->Measure();
    using F = TKXLabelDefsFile;
    // The new line copies the open label's units, paper and measures, with two decimals.
    const QStringList fields = {
        QStringLiteral("New label"),
        QString::number(int(FKxLab->Units())),
        m.PaperName(),
        QString::number(int(m.LabelType())),
        F::TwoDecimals(m.PaperWidth()),
        F::TwoDecimals(m.PaperHeight()),
        F::TwoDecimals(m.Width()),
        F::TwoDecimals(m.Height()),
        F::TwoDecimals(m.DiHor()),
        F::TwoDecimals(m.DiVer()),
        F::TwoDecimals(m.MarLeft()),
        F::TwoDecimals(m.MarTop()),
        QString::number(m.NuVer()),
        QString::number(m.NuHor()),
    };
    FFile.Append(F::JoinFields(fields, {sfName, sfPaperName}));
    FChanged = true;
    const int row = int(FFile.Lines.size()) - 1;
    Editing = true;
    // Editing is set so that adding the node raises no handler.
    TV->addTopLevelItem(MakeNode(row, fields));
    Editing = false;
    TV->setCurrentItem(StockNode(row));
    // Selecting the new node normally loads it through TVChange; otherwise it is loaded directly
    // here.
    if (FOldRow != row) {
        FCurrentRow = -1;
        TVChange();
    }
    ButDeleteDef->setEnabled(true);
}

void TFLabelDefs::ButDeleteDefClick()
{
    QTreeWidgetItem *item = TV->currentItem();
    if (!item)
        return;
    if (Prompts().Message(MsgAskDelete, windowTitle(), mbYesNo, TKXMsgIcon::Question) != idYes)
        return;
    // Deletes the whole stock even when a child row is selected.
    QTreeWidgetItem *stock = item->parent() ? item->parent() : item;
    const int row = TV->indexOfTopLevelItem(stock);
    if (row < 0 || row >= FFile.Lines.size())
        return;
    Editing = true;
    FFile.Remove(row);
    FChanged = true;
    // The trackers are reset, so the item the tree makes current next loads as a new row.
    FCurrentRow = FOldRow = -1;
    FParseList.clear();
    // Deleting the node removes it from the tree. Its signals arrive under Editing, so TVChange
    // runs after the flag is cleared.
    delete stock;
    Editing = false;
    if (TV->currentItem())
        TVChange();
    else
        LoadStock(-1);
}

void TFLabelDefs::ButSetCurrentClick()
{
    if (!FKxLab || FCurrentRow < 0 || FCurrentRow >= FFile.Lines.size())
        return;
    // The problem message is thrown to the caller rather than shown here.
    const QStringList f = FParseList;
    const QString problem = StockProblem(f);
    if (!problem.isEmpty())
        throw EKxError(QString(MsgUnusable).replace(QLatin1String("%1"), problem).toStdString());
    int paper = PaperSizeRow(f[sfPaperName].toStdString());
    // The paper index chooses both the printer's paper code and where AssignStock takes the sheet
    // size from.
    if (paper < 0)
        paper = PaperUserRow; // "User" or any name the table lacks: the sheet's own size
    TKXCustomEditor *editor = FKxLab->Editor();
    // EndUpdate(true) runs even when AssignStock throws, pairing the BeginUpdate below; with no
    // editor, neither is called.
    struct TUpdate {
        TKXCustomEditor *Ed;
        ~TUpdate()
        {
            if (Ed)
                Ed->EndUpdate(true);
        }
    };
    {
        TUpdate update{editor};
        if (editor)
            editor->BeginUpdate();
        AssignStock(f, paper);
    }
    ShowCurrentLabel();
    if (FKxLab->OnSheetAssigned)
        FKxLab->OnSheetAssigned();
}

void TFLabelDefs::AssignStock(const QStringList &Fields, int Paper)
{
    using F = TKXLabelDefsFile;
    const QStringList &f = Fields;
    const int paper = Paper;
    // The units are set before any measure is written.
    FKxLab->SetUnits(TKXUnits(F::ParseInt(f[sfUnits])));
    TKXMeasure &m = *FKxLab->Measure();
    m.SetPaperName(f[sfPaperName]);
    FKxLab->PrintInfo()->SetPaperSize(int16_t(PaperSizeTable[size_t(paper)].PaperCode));
    // The user paper takes the sheet size from the line; a table paper takes its size from the
    // table in millimetres.
    if (paper == PaperUserRow) {
        m.SetPaperWidth(float(F::ParseFloat(f[sfPaperWidth])));
        m.SetPaperHeight(float(F::ParseFloat(f[sfPaperHeight])));
    } else {
        m.SetPaperSizeMM(PaperSizeTable[size_t(paper)].Width, PaperSizeTable[size_t(paper)].Height);
    }
    m.SetLabelType(TZantorType(F::ParseInt(f[sfType])));
    m.SetWidth(float(F::ParseFloat(f[sfWidth])));
    m.SetHeight(float(F::ParseFloat(f[sfHeight])));
    m.SetDiHor(float(F::ParseFloat(f[sfDiHor])));
    m.SetDiVer(float(F::ParseFloat(f[sfDiVer])));
    m.SetMarLeft(float(F::ParseFloat(f[sfMarLeft])));
    m.SetMarTop(float(F::ParseFloat(f[sfMarTop])));
    m.SetNuVer(F::ParseInt(f[sfNuVer]));
    m.SetNuHor(F::ParseInt(f[sfNuHor]));
}

// ---------------------------------------------------------------------------------------
// The diagram

char TFLabelDefs::HighlightedLetter() const
{
    const char letter = LetterOfKey(FCurrentVal);
    return letter == 'I' || letter == 'J' ? 0 : letter;
}

void TFLabelDefs::DrawDiagram()
{
    QPainter p(&FBackBmp);
    p.fillRect(FBackBmp.rect(), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, FBackBmp.width() - 1, FBackBmp.height() - 1);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(QColor(0xE2, 0xE2, 0xC7));
    // Four 70x70 labels in a 2x2 grid: 40 pixels apart across (90 to 130), 20 pixels apart down
    // (90 to 110).
    for (const QPoint corner : {QPoint(20, 20), QPoint(130, 20), QPoint(130, 110), QPoint(20, 110)})
        p.drawRect(QRect(corner, QSize(70, 70)));
    // Each line spans its measure. Examples: F runs from x 90 to 130 across the column gap, E from
    // y 90 to 110, G from the left edge to the first label, H from the top edge to it, and C and D
    // lie inside the first label.
    const struct {
        int Key;
        char Letter;
        QLine Line;
        QPoint At;
        bool OnLabel;
    } dims[] = {
        {4, 'A', {1, 199, 249, 199}, {115, 193}, false}, {5, 'B', {225, 1, 225, 219}, {222, 99}, false},
        {6, 'C', {20, 76, 89, 76}, {47, 70}, true},      {7, 'D', {74, 20, 74, 89}, {72, 42}, true},
        {9, 'E', {165, 90, 165, 110}, {163, 93}, false}, {8, 'F', {90, 142, 130, 142}, {106, 136}, false},
        {10, 'G', {1, 30, 20, 30}, {7, 24}, false},      {11, 'H', {36, 1, 36, 20}, {34, 3}, false},
    };
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    for (const auto &d : dims) {
        // The measure whose key is selected is drawn in red, 2 pixels wide, with a bold letter;
        // keys without an entry highlight nothing.
        const bool on = d.Key == FCurrentVal;
        p.setPen(QPen(on ? QColor(255, 0, 0) : QColor(0x80, 0x80, 0x80), on ? 2 : 1));
        p.drawLine(d.Line);
        QFont f = font;
        f.setBold(on);
        p.setFont(f);
        const QFontMetrics fm(f);
        const QString letter(QLatin1Char(d.Letter));
        const QRect box(d.At, fm.size(0, letter));
        // The box behind the letter is filled with the label colour on a label and with white
        // elsewhere, hiding the line under the letter.
        p.fillRect(box, d.OnLabel ? QColor(0xE2, 0xE2, 0xC7) : QColor(Qt::white));
        p.setPen(on ? QColor(255, 0, 0) : QColor(Qt::black));
        p.drawText(box, Qt::AlignCenter, letter);
    }
}

} // namespace kx::designer
