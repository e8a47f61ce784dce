/*
 * Turns a help file name and a help context into HTML pages in a folder named after the help file,
 * and opens them with the desktop's handler. Failures throw EKxError with a message from Msgs.
 * TKXHelpKeys is an event filter: on a plain F1 it finds the nearest positive help context up the
 * widget's parents within its window and passes it to OnHelp. HH always clears CallHelp and
 * returns false, opening a page only for the contents and context commands.
 */
#include "settings/KXHelp.h"

#include "core/KXError.h"
#include "dialogs/KXHelpContext.h"
#include "settings/KXLanguage.h"
#include "settings/KXMessages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

namespace kx {

QString HelpTopicName(int32_t Context)
{
    // The context is zero-padded to five digits, so 42 becomes H00042.htm; the 99999 cap in HH
    // keeps every name at five digits.
    return QStringLiteral("H%1.htm").arg(Context, 5, 10, QLatin1Char('0'));
}

QString HelpFolder(const QString &HelpFile)
{
    const QFileInfo info(HelpFile);
    QString name = info.fileName();
    // A name that IsBareFileName rejects gives an empty folder, and both callers then return an
    // empty path, which OpenHelpPage reports with "?".
    if (!IsBareFileName(name))
        return QString();
    // "x/Help.chm" or "x/Help.CHM" becomes "x/Help/"; a name that is only ".chm" is left empty and
    // refused below.
    if (name.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive))
        name.chop(4);
    if (name.isEmpty())
        return QString();
    return info.path() + QLatin1Char('/') + name + QLatin1Char('/');
}

QString HelpContentsFile(const QString &HelpFile)
{
    const QString folder = HelpFolder(HelpFile);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("index.html");
}

QString HelpTopicFile(const QString &HelpFile, int32_t Context)
{
    const QString folder = HelpFolder(HelpFile);
    return folder.isEmpty() ? QString() : folder + HelpTopicName(Context);
}

// Without a program that opens it (no browser, no xdg-open) the desktop answers false and
// nothing shows: the person is told, with the page's address, so it can be opened by hand.
void OpenUrl(const QUrl &Url)
{
    if (!QDesktopServices::openUrl(Url))
        throw EKxError(FillMsg(Msgs().KXELinkNotOpened, Url.toDisplayString()).toStdString());
}

void OpenHelpPage(const QString &File)
{
    if (File.isEmpty() || !QFileInfo(File).isFile())
        throw EKxError(FillMsg(Msgs().KXEHelpMissing, File.isEmpty() ? QStringLiteral("?") : File).toStdString());
    // A file that exists but that the desktop cannot open gets its own message, distinct from a
    // missing file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(File)))
        throw EKxError(FillMsg(Msgs().KXEHelpNotOpened, File).toStdString());
}

bool HH(uint16_t Command, intptr_t Data, bool &CallHelp, const QString &HelpFile)
{
    CallHelp = false;
    // Contents needs Data 0 and a context must be 1 to 99999; any other command or value opens
    // nothing and returns false all the same.
    if (Command == HelpCommandContents && Data == 0)
        OpenHelpPage(HelpContentsFile(HelpFile));
    else if (Command == HelpCommandContext && Data > 0 && Data <= 99999)
        OpenHelpPage(HelpTopicFile(HelpFile, int32_t(Data)));
    return false;
}

int32_t TKXHelpKeys::ContextOf(const QObject *W)
{
    for (; W; W = W->parent()) {
        bool ok = false;
        // toInt with ok reports a missing or non-numeric property as not ok, so the walk moves on
        // to the parent.
        const int32_t context = W->property(designer::HelpContextProperty).toInt(&ok);
        if (ok && context > 0)
            return context;
        if (W->isWidgetType() && static_cast<const QWidget *>(W)->isWindow())
            break; // a dialog's context is its own, not its owner's
    }
    return 0;
}

bool TKXHelpKeys::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(Event);
    // Only a bare F1 counts; Shift+F1 and the like pass through.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    const int32_t context = ContextOf(Watched);
    // With no context or no handler, F1 goes on to the widget as usual.
    if (context <= 0 || !OnHelp)
        return false;
    OnHelp(context);
    // Returning true consumes the key, so the widget itself never sees this F1.
    return true;
}

} // namespace kx
