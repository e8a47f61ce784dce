// The main window's help commands: the guided tour (also at activation while the option
// ShowInfoHelp is on), the about box, the video tutorials, the help pages and F1 on a
// control with a help context.
#include "window/KXMainWindow.h"

#include "core/KXError.h"
#include "prompts/KXCommandRunner.h"
#include "ribbon/KXActionList.h"
#include "settings/KXHelp.h"
#include "settings/KXMessages.h"
#include "windows/about/KXAbout.h"
#include "windows/tour/KXHelpTour.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace kx {

void TFMain::BuildHelpCommands()
{
    auto command = [this](const char *Name, std::function<void()> Run) {
        ConnectCommand(FActions->Action(QString::fromLatin1(Name)), std::move(Run));
    };
    command("ActShowInfo", [this] { ActShowInfoExecute(); });
    command("About", [this] { AboutExecute(); });
    command("LinkYouTube", [this] { LinkYouTubeExecute(); });
    command("RibbonHelp", [this] { OpenHelpFile(); });

    // The application's help event: F1 in a control with a help context, in this window or
    // in a dialog over it.
    FHelpKeys = std::make_unique<TKXHelpKeys>();
    FHelpKeys->OnHelp = [this](int32_t Context) {
        RunCommand([this, Context] {
            bool callHelp = true;
            HH(HelpCommandContext, Context, callHelp);
        });
    };
    qApp->installEventFilter(FHelpKeys.get());
}

void TFMain::ActShowInfoExecute()
{
    if (FTour) {
        FTour->raise();
        return;
    }
    auto *tour = new TFHelp(*this);
    tour->setAttribute(Qt::WA_DeleteOnClose);
    FTour = tour;
    tour->Iniciar();
    tour->ShowModal();
}

TFHelp *TFMain::Tour() const { return FTour; }

void TFMain::AboutExecute() { kx::AboutExecute(this); }

void TFMain::LinkYouTubeExecute()
{
    const QString page = Opcions().VideoPage;
    if (page.isEmpty())
        throw EKxError(Msgs().KXENoVideoPage.toStdString());
    OpenUrl(QUrl::fromUserInput(page));
}

void TFMain::OpenHelpFile()
{
    bool callHelp = true;
    HH(HelpCommandContents, 0, callHelp);
}

bool TFMain::HH(uint16_t Command, intptr_t Data, bool &CallHelp) { return kx::HH(Command, Data, CallHelp, HelpFile()); }

void TFMain::changeEvent(QEvent *Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFMain::FormActivate()
{
    if (!FShowTour || !Opcions().ShowInfoHelp || FTour || FTourPending)
        return;
    // After the activation: the window has its final layout by then.
    FTourPending = true;
    QTimer::singleShot(0, this, [this] {
        FTourPending = false;
        if (Opcions().ShowInfoHelp && !FTour && isVisible())
            RunCommand([this] { ActShowInfoExecute(); });
    });
}

} // namespace kx
