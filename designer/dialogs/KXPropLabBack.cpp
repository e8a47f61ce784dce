// The label properties dialog's BackLabel page: the frame drawn about every label and the
// label's background (style, gradient colours, picture, printed or not).
#include "dialogs/KXPropLab.h"

#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "dialogs/KXPropEditor.h"
#include "dialogs/KXPropLabInternal.h"
#include "document/KXBaseLab.h"
#include "editor/KXEditor.h" // the swatch's header needs the editor whole
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx::designer {

using namespace proplab;

// Builds the background page's controls and wires them so that a person's edits go straight to the
// label's frame and background surface. BuildBackPage has to run before ConnectBackPage, because
// the connections use the widget pointers it sets. Each handler tests FIntro. ShowBack and
// ShowBackStyle hold a TIntro while they fill the controls, so their fills write nothing back. A
// picture path, whether typed into EditImage or picked in the file chooser, ends in
// ApplyImagePath. After the background takes the path, the field and the style list are filled
// again from what the background kept.
void TFPropLab::BuildBackPage()
{
    QWidget *p = TabBack;
    GpBoxFrame = new QGroupBox(p);
    GpBoxFrame->setObjectName(QStringLiteral("GpBoxFrame"));
    ComBoxStyle = new QComboBox(GpBoxFrame);
    ComBoxStyle->setObjectName(QStringLiteral("ComBoxStyle"));
    SpEdFloatD1 = NumberField(GpBoxFrame, "SpEdFloatD1", 0, 100, false);
    SpEdFloatD2 = NumberField(GpBoxFrame, "SpEdFloatD2", 0, 100, false);
    SpEdFloatPenWidth = NumberField(GpBoxFrame, "SpEdFloatPenWidth", 0, 200, false);
    SpEdFloatRadio = NumberField(GpBoxFrame, "SpEdFloatRadio", 0, 200, false);
    ShCoFrame = new TKXColorSwatch(GpBoxFrame);
    ShCoFrame->setObjectName(QStringLiteral("ShCoFrame"));
    ShCoFrame->setFixedSize(35, 18);
    LabFrameType = Caption(GpBoxFrame, ComBoxStyle, "LabFrameType");
    LabD1 = Caption(GpBoxFrame, SpEdFloatD1, "LabD1");
    LabD2 = Caption(GpBoxFrame, SpEdFloatD2, "LabD2");
    LabPenWidth = Caption(GpBoxFrame, SpEdFloatPenWidth, "LabPenWidth");
    LabRadio = Caption(GpBoxFrame, SpEdFloatRadio, "LabRadio");
    LabCoFrame = Caption(GpBoxFrame, nullptr, "LabCoFrame");
    {
        // There are four columns of caption and field. Column 4 is empty and stretches, so extra
        // width goes to the right and the fields keep their size.
        auto *g = new QGridLayout(GpBoxFrame);
        g->addWidget(LabFrameType, 0, 0);
        g->addWidget(ComBoxStyle, 0, 1);
        g->addWidget(LabCoFrame, 0, 2);
        g->addWidget(ShCoFrame, 0, 3);
        g->addWidget(LabD1, 1, 0);
        g->addWidget(SpEdFloatD1, 1, 1);
        g->addWidget(LabD2, 1, 2);
        g->addWidget(SpEdFloatD2, 1, 3);
        g->addWidget(LabPenWidth, 2, 0);
        g->addWidget(SpEdFloatPenWidth, 2, 1);
        g->addWidget(LabRadio, 2, 2);
        g->addWidget(SpEdFloatRadio, 2, 3);
        g->setColumnStretch(4, 1);
    }

    GpBoxImage = new QGroupBox(p);
    GpBoxImage->setObjectName(QStringLiteral("GpBoxImage"));
    EditImage = new QLineEdit(GpBoxImage);
    EditImage->setObjectName(QStringLiteral("EditImage"));
    BitBtnImage = new QToolButton(GpBoxImage);
    BitBtnImage->setObjectName(QStringLiteral("BitBtnImage"));
    BitBtnImage->setText(QStringLiteral("..."));
    CkBoxBackPrint = new QCheckBox(GpBoxImage);
    CkBoxBackPrint->setObjectName(QStringLiteral("CkBoxBackPrint"));
    ShCoBackFrom = new TKXColorSwatch(GpBoxImage);
    ShCoBackFrom->setObjectName(QStringLiteral("ShCoBackFrom"));
    ShCoBackTo = new TKXColorSwatch(GpBoxImage);
    ShCoBackTo->setObjectName(QStringLiteral("ShCoBackTo"));
    ComBoxBackStyle = new QComboBox(GpBoxImage);
    ComBoxBackStyle->setObjectName(QStringLiteral("ComBoxBackStyle"));
    LabGradientFrom = Caption(GpBoxImage, nullptr, "LabGradientFrom");
    LabGradientTo = Caption(GpBoxImage, nullptr, "LabGradientTo");
    LabBackStyle = Caption(GpBoxImage, ComBoxBackStyle, "LabBackStyle");
    {
        auto *g = new QGridLayout(GpBoxImage);
        auto *path = new QHBoxLayout;
        path->addWidget(EditImage, 1);
        path->addWidget(BitBtnImage);
        // The path field and its browse button share one row that spans all four columns. Only the
        // field grows.
        g->addLayout(path, 0, 0, 1, 4);
        g->addWidget(LabBackStyle, 1, 0);
        g->addWidget(ComBoxBackStyle, 1, 1, 1, 3);
        g->addWidget(LabGradientFrom, 2, 0);
        g->addWidget(ShCoBackFrom, 2, 1);
        g->addWidget(LabGradientTo, 2, 2);
        g->addWidget(ShCoBackTo, 2, 3);
        g->addWidget(CkBoxBackPrint, 3, 0, 1, 4);
        g->setColumnStretch(4, 1);
    }
    auto *page = new QVBoxLayout(p);
    page->addWidget(GpBoxFrame);
    page->addWidget(GpBoxImage);
    page->addStretch();
}

void TFPropLab::ConnectBackPage()
{
    // Only indices 0 to 2 are frame styles. The value -1 comes from a cleared list, and it is
    // ignored like any index past 2.
    connect(ComBoxStyle, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (FIntro || Index < 0 || Index > 2)
            return;
        FKxLab->Frame()->SetStyle(TKXFrameStyle(Index));
    });
    // Gives each length field its own OnChange, which calls the frame setter passed as a member
    // pointer. It writes only when FieldNumber reads a number out of the field's text.
    const auto length = [this](TKxSpinEditFloat *Edit, void (TKXFrame::*Set)(float)) {
        Edit->OnChange = [this, Edit, Set] {
            long double v;
            if (!FIntro && FieldNumber(Edit, v))
                (FKxLab->Frame()->*Set)(float(v));
        };
    };
    length(SpEdFloatD1, &TKXFrame::SetDist1);
    length(SpEdFloatD2, &TKXFrame::SetDist2);
    length(SpEdFloatPenWidth, &TKXFrame::SetPenWidth);
    length(SpEdFloatRadio, &TKXFrame::SetRadio);
    // Pressing a swatch opens the colour chooser. The lambda says which property of the frame or
    // background gets the chosen colour.
    ShCoFrame->OnMouseDown = [this] {
        ChooseColor(ShCoFrame, [this](TColor C) { FKxLab->Frame()->SetColor(C); });
    };
    ShCoBackFrom->OnMouseDown = [this] {
        ChooseColor(ShCoBackFrom, [this](TColor C) { FKxLab->BackSurf()->SetColor(C); });
    };
    ShCoBackTo->OnMouseDown = [this] {
        ChooseColor(ShCoBackTo, [this](TColor C) { FKxLab->BackSurf()->SetToColor(C); });
    };
    connect(ComBoxBackStyle, &QComboBox::currentIndexChanged, this, [this](int Index) {
        // An index of -1 means the list was cleared, not a choice, so nothing is written.
        if (FIntro || Index < 0)
            return;
        // The background refuses a style its shape or its missing picture cannot show; the
        // list shows what it kept.
        FKxLab->BackSurf()->SetStyle(TKXBackStyle(Index));
        ShowBackStyle();
    });
    connect(CkBoxBackPrint, &QCheckBox::toggled, this, [this](bool On) {
        if (!FIntro)
            FKxLab->BackSurf()->SetPrint(On);
    });
    // The path is taken when editing ends (Enter, or the focus leaves), not letter by letter:
    // a half-typed path names a folder or nothing.
    connect(EditImage, &QLineEdit::editingFinished, this, [this] {
        if (!FIntro)
            ApplyImagePath();
    });
    connect(BitBtnImage, &QToolButton::clicked, this, [this] { BitBtnImageClick(); });
}

void TFPropLab::ShowBack()
{
    // Under TIntro, the signals raised by setCurrentIndex and setChecked reach the handlers, but
    // the handlers write nothing to the label.
    TIntro intro(FIntro);
    const TKXFrame &f = *FKxLab->Frame();
    const TKXBackSurf &b = *FKxLab->BackSurf();
    ShCoBackFrom->SetColor(b.Color());
    ShCoBackTo->SetColor(b.ToColor());
    ShCoFrame->SetColor(f.Color());
    SpEdFloatD1->SetValue(f.Dist1());
    SpEdFloatD2->SetValue(f.Dist2());
    SpEdFloatPenWidth->SetValue(f.PenWidth());
    SpEdFloatRadio->SetValue(f.Radio());
    // The list's rows follow the order of the style enumeration, so the style's ordinal is its
    // row.
    ComBoxStyle->setCurrentIndex(Ord(f.Style()));
    // ShowBackStyle holds its own TIntro. It sets FIntro back to true when it ends, and the outer
    // TIntro restores the original value.
    ShowBackStyle();
    CkBoxBackPrint->setChecked(b.Print());
    EditImage->setText(b.FileImage());
}

void TFPropLab::ShowBackStyle()
{
    TIntro intro(FIntro);
    ComBoxBackStyle->setCurrentIndex(Ord(FKxLab->BackSurf()->Style()));
}

void TFPropLab::ChooseColor(TKXColorSwatch *Swatch, const std::function<void(TColor)> &Apply)
{
    if (!FKxLab)
        return;
    TKXColor color = Swatch->Color();
    // When the person cancels the chooser, both the swatch and the label keep their old colour.
    if (!Prompts().ChooseColor(color))
        return;
    Swatch->SetColor(color);
    Apply(color);
}

// An emptied path takes the picture away; a path that names no file is reported and
// changes nothing; a file that is no readable picture is reported by the background, which
// then holds no file.
void TFPropLab::ApplyImagePath()
{
    TKXBackSurf &b = *FKxLab->BackSurf();
    const QString path = EditImage->text();
    // editingFinished also fires when the focus leaves a field that was not changed. This test
    // keeps that case from running a command or showing a message.
    if (path == b.FileImage())
        return;
    // QFileInfo resolves a relative path against the current directory. An empty path passes this
    // test and removes the picture.
    if (!path.isEmpty() && !QFileInfo(path).isFile()) {
        Prompts().ShowError(QStringLiteral("IMAGE NOT FOUND : ") + path);
        return;
    }
    // The change goes through RunCommand. If the file does not load as a picture, the background
    // reports it and holds no file, so the next lines read the result back instead of trusting the
    // path.
    RunCommand([&] { b.SetFileImage(path); });
    TIntro intro(FIntro);
    EditImage->setText(b.FileImage());
    // Gaining or losing a picture can change which background style the background keeps.
    ShowBackStyle();
}

void TFPropLab::BitBtnImageClick()
{
    if (!FKxLab)
        return;
    // The pictures the background reads: raster files through Qt's readers, Windows
    // metafiles through the picture loader.
    const std::vector<TKXFileFilter> filters = {
        {QStringLiteral("All"), QStringLiteral("*.jpg;*.jpeg;*.png;*.bmp;*.emf;*.wmf")},
        {QStringLiteral("JPEG Image File"), QStringLiteral("*.jpg")},
        {QStringLiteral("JPEG Image File"), QStringLiteral("*.jpeg")},
        {QStringLiteral("PNG Image File"), QStringLiteral("*.png")},
        {QStringLiteral("Bitmaps"), QStringLiteral("*.bmp")},
        {QStringLiteral("EMF Enhanced Metafile"), QStringLiteral("*.emf")},
        {QStringLiteral("WMF Metafile"), QStringLiteral("*.wmf")},
    };
    int index = 1;
    QString file = FKxLab->BackSurf()->FileImage();
    // With no picture set, the chooser opens in the label's images folder.
    if (file.isEmpty())
        file = FKxLab->ImagesDir();
    // A cancelled chooser or an empty choice changes nothing.
    if (!Prompts().OpenFile(GpBoxImage->title(), filters, index, file) || file.isEmpty())
        return;
    {
        // The chosen path goes into the field first, because ApplyImagePath reads the path from
        // EditImage. The TIntro ends with this block, before the path is applied.
        TIntro intro(FIntro);
        EditImage->setText(file);
    }
    ApplyImagePath();
}

} // namespace kx::designer
