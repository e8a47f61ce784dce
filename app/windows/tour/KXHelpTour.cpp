/*
 * Implements the tour overlay declared in the header. The constructor builds the text box and the
 * three buttons, then installs an event filter on the whole application; that filter follows the
 * main window's resizes and holds back its keys. Iniciar and the two button handlers drive
 * ShowStep, which sets the hot area and text for one step, switches ribbon pages and adds or
 * removes the demonstration element. FSteps holds the step the next Next press shows, and FShown
 * holds the one on screen, which a resize redraws. FormClose and the destructor share the demo
 * cleanup, and FClosed keeps it from running twice.
 */
#include "windows/tour/KXHelpTour.h"

#include "component/KXLab.h"
#include "editor/KXEditor.h"
#include "elements/KXText.h"
#include "ribbon/KXRibbon.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"
#include "window/KXMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace kx {

namespace {

constexpr int ButtonGap = 8;   // pixels between the buttons and around them
// Given to the demonstration element only when no element of the label already has this
// identifier.
const QString DemoID = QStringLiteral("demotext");

// Forward wraps ssLast to ssIni and Back stops at ssIni. The handlers never call them past those
// ends, so the wrap is never reached from a button.
THelpSteps Forward(THelpSteps S) { return S == THelpSteps::ssLast ? THelpSteps::ssIni : THelpSteps(int(S) + 1); }
THelpSteps Back(THelpSteps S) { return S == THelpSteps::ssIni ? THelpSteps::ssIni : THelpSteps(int(S) - 1); }

// True when O is Ancestor itself or one of its descendants, found by walking the parent chain; a
// null O gives false.
bool Inside(const QObject *O, const QObject *Ancestor)
{
    for (; O; O = O->parent())
        if (O == Ancestor)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

TFHelp::TFHelp(TFMain &Main) : QWidget(&Main), FMain(Main)
{
    setObjectName(QStringLiteral("FHelp"));
    // No background is filled, so everything but the painted frames, box and buttons shows the
    // window beneath.
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay takes every click over the window: nothing under it reacts.
    setFocusPolicy(Qt::NoFocus);
    // Taken once, when the tour is made, before any demo element can change the flag.
    FEtiquetaModificada = FMain.KXLab().Modified();

    const TKXMessages &m = Msgs();
    LabInfo = new QLabel(this);
    LabInfo->setObjectName(QStringLiteral("LabInfo"));
    LabInfo->setWordWrap(true);
    LabInfo->setAlignment(Qt::AlignCenter);
    LabInfo->setAutoFillBackground(true);
    LabInfo->setFrameShape(QFrame::Box);
    // The box takes the tooltip colours of the overlay's palette.
    QPalette tip = LabInfo->palette();
    tip.setColor(QPalette::Window, palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, palette().color(QPalette::ToolTipText));
    LabInfo->setPalette(tip);
    LabInfo->hide();
    ButPrior = new QPushButton(m.bPrior, this);
    ButPrior->setObjectName(QStringLiteral("ButPrior"));
    ButNext = new QPushButton(m.bNext, this);
    ButNext->setObjectName(QStringLiteral("ButNext"));
    ButClose = new QPushButton(m.KXTfoclose, this);
    ButClose->setObjectName(QStringLiteral("ButClose"));
    connect(ButNext, &QPushButton::clicked, this, [this] { ButNextClick(); });
    connect(ButPrior, &QPushButton::clicked, this, [this] { ButPriorClick(); });
    connect(ButClose, &QPushButton::clicked, this, [this] { close(); });
    hide();
    // Installed on the application, so the filter sees events for every object: the main window's
    // resizes and keys sent to any of its widgets.
    qApp->installEventFilter(this);
}

TFHelp::~TFHelp()
{
    // Removed first, so no event reaches the filter while this object is being torn down.
    qApp->removeEventFilter(this);
    // A tour that goes with its window (the window closing, a test) leaves the label as a
    // close does.
    if (!FClosed)
        RemoveDemoText();
}

void TFHelp::Iniciar()
{
    HideText();
    FHotVisible = false;
    // The overlay covers the main window's whole client rect, so its coordinates are the window's.
    setGeometry(FMain.rect());
    PlaceButtons();
    ShowIntro();
    // The introduction, step ssIni, is already on screen, so the first Next press shows
    // ssShowMainMenu.
    FSteps = THelpSteps::ssShowMainMenu;
    UpdateButtons();
}

void TFHelp::ShowModal()
{
    show();
    raise();
    ButNext->setFocus();
}

void TFHelp::closeEvent(QCloseEvent *Event)
{
    FormClose();
    Event->accept();
}

void TFHelp::FormClose()
{
    // FormClose runs only once, whether from a close or from the destructor, which skips the
    // cleanup when this flag is set.
    if (FClosed)
        return;
    FClosed = true;
    RemoveDemoText();
    Opcions().ShowInfoHelp = false;
    if (QWidget *insert = FMain.Ribbon().Page(QStringLiteral("RInsert")))
        FMain.Ribbon().Pages()->setCurrentWidget(insert);
}

// While the tour is up the window takes no keys: a key for a widget of the window outside
// the tour is dropped, and no shortcut of the window fires.
bool TFHelp::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == &FMain && Event->type() == QEvent::Resize && isVisible()) {
        // Once the window has laid its parts out anew (it does so on this very event).
        QMetaObject::invokeMethod(
            this,
            [this] {
                setGeometry(FMain.rect());
                PlaceButtons();
                ShowStep(FShown);
            },
            Qt::QueuedConnection);
        // Not consumed, so the main window still handles its own resize.
        return false;
    }
    const QEvent::Type t = Event->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
        return false;
    // Only keys for widgets of the main window are held back; other top-level windows keep theirs.
    if (!isVisible() || !Watched->isWidgetType() || static_cast<QWidget *>(Watched)->window() != &FMain)
        return false;
    if (t == QEvent::ShortcutOverride) {
        Event->accept(); // the key goes to the focused widget, never to a shortcut
        // An accepted ShortcutOverride turns the key into a plain key event. The overlay's own
        // buttons then get it, while for any other widget returning true drops it.
        return Inside(Watched, this) ? false : true;
    }
    return !Inside(Watched, this);
}

// ---------------------------------------------------------------------------------------
// Drawing

void TFHelp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, FrameWidth));
    // Inset by half the pen so the 2-pixel frame lies wholly inside the widget: 1 pixel on each
    // side.
    p.drawRect(QRectF(rect()).adjusted(FrameWidth / 2.0, FrameWidth / 2.0, -FrameWidth / 2.0, -FrameWidth / 2.0));
    if (!FHotVisible)
        return;
    p.setPen(QPen(Qt::blue, HotPen));
    // Likewise for the 4-pixel hot pen: the hot rectangle shrinks by 2 on each side, so the stroke
    // stays within FHotArea.
    const QRectF hot = QRectF(FHotArea).adjusted(HotPen / 2.0, HotPen / 2.0, -HotPen / 2.0, -HotPen / 2.0);
    if (FHotCircle)
        p.drawEllipse(hot);
    else
        p.drawRect(hot);
}

void TFHelp::SetHotArea(const QRect &Area, bool Circle)
{
    FHotArea = Area;
    FHotCircle = Circle;
    FHotVisible = true;
    update();
}

void TFHelp::ShowText(const QString &Text, int X, bool Centred, int Width, int Y)
{
    // The wrap width is the box width less a 10-pixel margin and both frame edges, at least 20.
    // With Width 400 and a 1-pixel frame that is 388, and boundingRect returns the wrapped height.
    const QRect measured = LabInfo->fontMetrics().boundingRect(QRect(10, 10, std::max(Width - 10 - 2 * LabInfo->frameWidth(), 20), 16),
                                                               Qt::TextWordWrap | Qt::AlignCenter, Text);
    // The box height is the wrapped text's height, plus 10, plus the two frame edges.
    const int boxHeight = measured.height() + 10 + 2 * LabInfo->frameWidth();
    LabInfo->setText(Text);
    if (Centred)
        LabInfo->setGeometry((width() - Width) / 2, (height() - boxHeight) / 2, Width, boxHeight);
    else
        LabInfo->setGeometry(X, Y, Width, boxHeight);
    LabInfo->show();
    LabInfo->raise();
}

void TFHelp::HideText() { LabInfo->hide(); }

// ---------------------------------------------------------------------------------------
// Steps

QRect TFHelp::RectOver(const QWidget *W) const
{
    // A null widget gives an empty rectangle, which frames nothing.
    if (!W)
        return {};
    return QRect(W->mapTo(&FMain, QPoint(0, 0)), W->size());
}

QWidget *TFHelp::ShowInfoButton() const
{
    // The button is found by the object name of its default action; when none matches, the result
    // is null and the hot area is empty.
    for (auto *b : FMain.Ribbon().RightButtons()->findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("ActShowInfo"))
            return b;
    return nullptr;
}

void TFHelp::PlaceButtons()
{
    // All three buttons get the size of the largest hint among them.
    const QSize size = ButClose->sizeHint().expandedTo(ButNext->sizeHint()).expandedTo(ButPrior->sizeHint());
    const int y = height() - ButtonGap * 2 - size.height();
    // Laid out right to left, Close, Next, then Prior, one gap apart. With width 800 and buttons
    // 80 wide, Close sits at 704, Next at 616 and Prior at 528.
    int x = width() - ButtonGap * 2 - size.width();
    for (QPushButton *b : {ButClose, ButNext, ButPrior}) {
        b->setGeometry(x, y, size.width(), size.height());
        x -= size.width() + ButtonGap;
    }
}

void TFHelp::ShowIntro()
{
    ShowText(Msgs().hlpIntro, 0, true, 400, 0);
    const QRect prior = ButPrior->geometry();
    const QRect close = ButClose->geometry();
    // Frames the row of buttons with a margin of ButtonGap on every side, from Prior's left edge
    // to Close's right edge.
    SetHotArea(QRect(QPoint(prior.left() - ButtonGap, prior.top() - ButtonGap),
                     QPoint(close.right() + ButtonGap, prior.top() - ButtonGap + close.height() + 2 * ButtonGap - 1)),
               false);
}

void TFHelp::ShowStep(THelpSteps Step)
{
    const TKXMessages &m = Msgs();
    TKXRibbon &ribbon = FMain.Ribbon();
    // Recorded before drawing, so the resize handler redraws this same step.
    FShown = Step;
    // Makes the named ribbon page current when it exists; when it does not, the hot area is empty
    // but the text still shows.
    auto page = [&](const char *Name, const QString &Text, int Width) {
        QWidget *w = ribbon.Page(QString::fromLatin1(Name));
        if (w)
            ribbon.Pages()->setCurrentWidget(w);
        SetHotArea(RectOver(w), false);
        ShowText(Text, 0, true, Width, 0);
    };
    switch (Step) {
    case THelpSteps::ssIni:
        ShowIntro();
        break;
    case THelpSteps::ssShowMainMenu:
    case THelpSteps::ssInfoMainMenu: {
        // A circle around the application menu button.
        const QRect button = RectOver(ribbon.AppButton());
        // The side is the button's larger dimension plus one pen width on each side, so the stroke
        // clears the button; a 40 x 30 button gives 48.
        const int side = std::max(button.width(), button.height()) + 2 * HotPen;
        QRect circle(0, 0, side, side);
        circle.moveCenter(button.center());
        // The button sits in the window's corner: the circle moves in rather than out.
        circle.moveLeft(std::clamp(circle.left(), 0, std::max(0, width() - side)));
        circle.moveTop(std::clamp(circle.top(), 0, std::max(0, height() - side)));
        SetHotArea(circle, true);
        if (Step == THelpSteps::ssShowMainMenu)
            HideText();
        else
            ShowText(m.hlpMenuApp, circle.right(), false, 300, circle.bottom());
        break;
    }
    case THelpSteps::ssEditor: {
        const QRect hot = RectOver(&FMain.KXEditor());
        SetHotArea(hot, false);
        ShowText(m.hlpEditor, 0, true, 340, 0);
        // The centred box is then moved so that it sits centred on the editor instead of the
        // window.
        LabInfo->move(hot.center().x() - LabInfo->width() / 2, hot.center().y() - LabInfo->height() / 2);
        break;
    }
    case THelpSteps::ssRibbon:
        SetHotArea(RectOver(&ribbon), false);
        ShowText(m.hlpTopBar, 0, true, 340, 0);
        break;
    case THelpSteps::ssRibbon1:
        page("RInsert", m.hlpElements, 420);
        break;
    case THelpSteps::ssRibbon2:
        page("RData", m.hlpData, 400);
        break;
    case THelpSteps::ssRibbon3:
        page("RDesign", m.hlpDesign, 400);
        break;
    case THelpSteps::ssRibbon4:
        page("RPrint", m.hlpPrint, 320);
        break;
    case THelpSteps::ssInspec1:
        SetHotArea(RectOver(FMain.PanInspector()), false);
        HideText();
        break;
    case THelpSteps::ssInspec2:
        SetHotArea(RectOver(FMain.PanInspector()), false);
        ShowText(m.hlpInspec, 0, true, 400, 0);
        // The demo element exists only at ssInspec3; the steps around it, ssInspec2, ssRigth and
        // ssInfoHelp, take it away.
        RemoveDemoText();
        break;
    case THelpSteps::ssInspec3:
        SetHotArea(RectOver(FMain.PanInspector()), false);
        HideText();
        AddDemoText();
        break;
    case THelpSteps::ssRigth:
        SetHotArea(RectOver(ribbon.RightColumn()).adjusted(-2, -2, 0, 0), false);
        ShowText(m.hlpRigth, 0, true, 400, 0);
        RemoveDemoText();
        break;
    case THelpSteps::ssInfoHelp: {
        // A square around the show-info button of the right-hand column.
        const QRect button = RectOver(ShowInfoButton());
        // The square is at least 36 pixels. A 24 x 24 button gives max(24, 24, 28) + 8 = 36; only
        // the horizontal position is clamped.
        const int side = std::max({button.width(), button.height(), 36 - 2 * HotPen}) + 2 * HotPen;
        QRect square(0, 0, side, side);
        square.moveCenter(button.center());
        square.moveLeft(std::clamp(square.left(), 0, std::max(0, width() - side)));
        SetHotArea(square, false);
        ShowText(m.hlInfoHelp, 0, true, 300, 0);
        RemoveDemoText();
        break;
    }
    case THelpSteps::ssLast:
        // No SetHotArea call here, so update() is what repaints the overlay without the hot area.
        FHotVisible = false;
        HideText();
        update();
        break;
    }
}

void TFHelp::UpdateButtons()
{
    ButNext->setEnabled(FSteps != THelpSteps::ssLast);
    ButPrior->setEnabled(FSteps != THelpSteps::ssIni);
    // The focus stays on a button that can be pressed.
    if (QApplication::focusWidget() && !QApplication::focusWidget()->isEnabled())
        (ButNext->isEnabled() ? ButNext : ButClose)->setFocus();
}

void TFHelp::ButNextClick()
{
    if (FSteps == THelpSteps::ssLast)
        return;
    // Shows the step FSteps names and then advances it. Right after Iniciar, a press shows the
    // circle for ssShowMainMenu and FSteps becomes ssInfoMainMenu.
    ShowStep(FSteps);
    FSteps = Forward(FSteps);
    UpdateButtons();
}

void TFHelp::ButPriorClick()
{
    if (FSteps == THelpSteps::ssIni)
        return;
    // After the last step the window shows the step before the empty end: a press shows
    // the one before that, never the empty end itself.
    if (FSteps == THelpSteps::ssLast)
        FSteps = Back(Back(FSteps));
    // From ssLast, two Back calls give ssRigth, which is shown, and FSteps becomes ssInspec3.
    ShowStep(FSteps);
    FSteps = Back(FSteps);
    UpdateButtons();
}

// ---------------------------------------------------------------------------------------
// The demonstration element

TKXElement *TFHelp::DemoText() const
{
    // A serial of 0 means no demo element and returns null without a lookup.
    return FDemoSerial ? FMain.KXLab().ElementBySerial(FDemoSerial) : nullptr;
}

void TFHelp::AddDemoText()
{
    // At most one demo element at a time; a second call while it is on the label does nothing.
    if (DemoText())
        return;
    designer::TKXLab &lab = FMain.KXLab();
    designer::TKXEditor &editor = FMain.KXEditor();
    // The flag and the selection's serials are recorded before the insert, so RemoveDemoText can
    // put them back.
    FModifiedBeforeDemo = lab.Modified();
    FSelectionBeforeDemo.clear();
    for (const TKXElement *e : editor.ElementsSelected)
        FSelectionBeforeDemo.push_back(e->Serial());
    {
        // Neither the insertion nor its settings are undo steps: the element is the tour's.
        TKXRecordingOff off(lab);
        auto *text = lab.NewElement<TKXText>();
        FDemoSerial = text->Serial();
        // The identifier is set only when it is free, so the label never gets a second element
        // with it; this is why the tour tracks the element by its serial.
        if (!lab.ElementExists(DemoID))
            text->SetID(DemoID);
        text->SetText(QStringLiteral("ZANTOR WIN"));
        text->SetX1(10);
        text->SetY1(10);
    }
    // Selected so the inspector shows its properties.
    lab.SetSelected(DemoText());
    editor.UpdateEditor(true);
}

void TFHelp::RemoveDemoText()
{
    TKXElement *demo = DemoText();
    // Cleared before removal, so a later call finds no element and returns at once.
    FDemoSerial = 0;
    if (!demo)
        return;
    designer::TKXLab &lab = FMain.KXLab();
    designer::TKXEditor &editor = FMain.KXEditor();
    {
        TKXRecordingOff off(lab);
        lab.RemoveElement(demo, true, false);
    }
    // The selection the person had, as far as its elements are still there.
    std::vector<TKXElement *> selection;
    for (const uint64_t serial : FSelectionBeforeDemo)
        if (TKXElement *e = lab.ElementBySerial(serial))
            selection.push_back(e);
    FSelectionBeforeDemo.clear();
    // The first surviving element becomes the selection, or it is cleared when none is left; the
    // rest are added after it.
    editor.SetSelect(selection.empty() ? nullptr : selection.front());
    for (std::size_t i = 1; i < selection.size(); ++i)
        editor.AddToSelection(selection[i]);
    editor.UpdateEditor(true);
    // Restored after every change made here, so the label's modified flag ends as it was before
    // the demo.
    lab.SetModified(FModifiedBeforeDemo);
}

} // namespace kx
