// ZANTOR WIN: the data module, then the main window over it (the window's start uses the
// module), then the event loop. The window goes before the module.
#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "dialogs/KXEdText.h"
#include "dialogs/KXPropLab.h"
#include "dialogs/KXPropPara.h"
#include "dialogs/KXPropPoly.h"
#include "dialogs/KXPropSym.h"
#include "dialogs/KXPropTable.h"
#include "editor/KXEditor.h"
#include "prompts/KXPrompts.h"
#include "window/KXMainWindow.h"
#include "windows/about/KXAbout.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QTimer>

#include <memory>

using namespace kx;

namespace {

// ZANTOR_QUIT_AFTER_PAINT=1 ends the program once its window has painted for the first time
// (as a close would): the start-up benchmark times a whole start with it.
class TQuitAfterPaint : public QObject {
protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint && !FDone) {
            FDone = true;
            QTimer::singleShot(0, Watched, [Watched] { static_cast<QWidget *>(Watched)->close(); });
        }
        return false;
    }

private:
    bool FDone = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZANTOR WIN"));
    QApplication::setApplicationVersion(ProgramVersion());
    designer::RegisterSymbolDialog();
    designer::RegisterParagraphDialog();
    designer::RegisterTextDialog();
    designer::RegisterTableDialog();
    designer::RegisterPolyTextDialog();
    designer::RegisterLabelPropertiesDialog();

    std::unique_ptr<TDM> dm;
    try {
        dm = std::make_unique<TDM>();
    } catch (const EKxError &) {
        // No data root: the window says so and runs without data.
    }

    TKXStartOptions start;
    start.Arguments = app.arguments().mid(1);
    // ZANTOR_TOUR=0 starts without the guided tour whatever the settings say (the screenshot
    // script, which never closes the window, would otherwise always show it).
    start.ShowTour = qEnvironmentVariable("ZANTOR_TOUR") != QLatin1String("0");
    auto window = std::make_unique<TFMain>(dm.get(), start);
    // The window made the program's pictures available.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zantorwin.svg")));
    TQuitAfterPaint quitAfterPaint;
    if (qEnvironmentVariableIntValue("ZANTOR_QUIT_AFTER_PAINT") == 1)
        window->installEventFilter(&quitAfterPaint);
    window->show();
    window->KXEditor().setFocus();
    const int result = app.exec();
    window.reset();
    return result;
}
