// The guided tour: an overlay over the whole main window (a child widget covering it, so no
// window manager or compositor is needed) that frames one part of the window after the
// other with a blue hot area and explains it in a word-wrapped text box, with Prior, Next
// and Close at its lower right. Only the frames, the text and the buttons are drawn; the
// window shows through. While it is open the window under it takes no mouse or keyboard
// input (its shortcuts included).
//
// Steps, in order: the introduction (a frame around the buttons), the application menu
// button (circle, no text), the same with its text, the design editor, the ribbon, each of
// its four pages (made the current one), the inspector panel three times, the right-hand
// column of buttons, its show-info button, and the end (nothing shown). Next shows the step
// Steps names and moves it one forward; Prior shows it and moves it one back, except that
// at ssLast (the show-info step on screen) it shows the step before that one; Next is
// disabled at ssLast, Prior at ssIni.
//
// For the inspector, the tour puts a text element on the label (ssInspec3) so that the
// inspector shows something, and takes it away again on the later steps and at the close.
// Both happen without undo records; the tour holds the element it added by its serial
// number (never by its identifier, which one of the person's own elements may share), and
// after taking it away puts back the selection and the label's modified flag as they were.
// Closing the tour turns the option ShowInfoHelp off and makes the Insert page current.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace kx {

class TFMain;
class TKXElement;

enum class THelpSteps : uint8_t {
    ssIni,
    ssShowMainMenu,
    ssInfoMainMenu,
    ssEditor,
    ssRibbon,
    ssRibbon1,
    ssRibbon2,
    ssRibbon3,
    ssRibbon4,
    ssInspec1,
    ssInspec2,
    ssInspec3,
    ssRigth,
    ssInfoHelp,
    ssLast,
};

class TFHelp : public QWidget {
public:
    // FormCreate: a child of Main (made visible by ShowModal); remembers the label's
    // modified flag; the button captions from the message strings.
    explicit TFHelp(TFMain &Main);
    ~TFHelp() override;

    // Covers the main window and shows the introduction; Steps becomes ssShowMainMenu.
    void Iniciar();
    // Shows the overlay over the window, on top of everything in it, with the focus on
    // Next. Returns at once; the overlay stays until it is closed (close()).
    void ShowModal();

    void ButNextClick();
    void ButPriorClick();

    // --- State, for the window and its tests ------------------------------------------------
    THelpSteps Steps() const { return FSteps; }
    // The step on screen (the last one shown).
    THelpSteps Shown() const { return FShown; }
    bool HotAreaVisible() const { return FHotVisible; }
    bool HotAreaCircle() const { return FHotCircle; }
    // In the overlay's coordinates, which are the main window's.
    QRect HotArea() const { return FHotArea; }
    // The demonstration element while it is on the label; null otherwise.
    TKXElement *DemoText() const;
    bool EtiquetaModificada() const { return FEtiquetaModificada; }

    QLabel *LabInfo = nullptr;
    QPushButton *ButPrior = nullptr;
    QPushButton *ButNext = nullptr;
    QPushButton *ButClose = nullptr;

    // Width of the red frame and of the hot area's pen, pixels.
    static constexpr int FrameWidth = 2;
    static constexpr int HotPen = 4;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Text: the text box gets Width and the wrapped text's height + 10; Centred: in the
    // middle of the window, else its top-left corner at (X, Y).
    void ShowText(const QString &Text, int X, bool Centred, int Width, int Y);
    void HideText();
    void ShowIntro();
    void ShowStep(THelpSteps Step);
    void UpdateButtons();
    void PlaceButtons();
    void SetHotArea(const QRect &Area, bool Circle);
    // The rectangle W covers, in the overlay's coordinates.
    QRect RectOver(const QWidget *W) const;
    QWidget *ShowInfoButton() const;
    void AddDemoText();
    void RemoveDemoText();
    void FormClose();

    TFMain &FMain;
    THelpSteps FSteps = THelpSteps::ssIni;
    THelpSteps FShown = THelpSteps::ssIni;
    bool FEtiquetaModificada = false;
    bool FClosed = false;
    QRect FHotArea;
    bool FHotCircle = false;
    bool FHotVisible = false;
    // The element the tour added (serial number; 0: none), and what it changed.
    uint64_t FDemoSerial = 0;
    bool FModifiedBeforeDemo = false;
    std::vector<uint64_t> FSelectionBeforeDemo;
};

} // namespace kx
