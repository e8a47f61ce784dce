// Help: plain HTML pages shipped beside the program and opened in the person's browser.
//
// The language file names a help file ([language] "helpfile", e.g. "ZANTOR-en.chm"); its
// pages are the folder of that name without ".chm" in the program's Help folder:
//
//   <program>/Help/ZANTOR-en/index.html     the table of contents
//   <program>/Help/ZANTOR-en/H00004.htm     topic 4 ("H" + the number as five digits)
//
// Pages open through QDesktopServices (the desktop's default browser; tests record the
// addresses with QDesktopServices::setUrlHandler). A page that is not there is an error
// naming the missing file.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

namespace kx {

// HH's commands.
inline constexpr uint16_t HelpCommandContents = 0; // Data 0: the table of contents
inline constexpr uint16_t HelpCommandContext = 1;  // Data: the topic's number

// "H00004.htm" for 4: "H", the number as five digits with leading zeros, ".htm".
QString HelpTopicName(int32_t Context);
// The folder of the pages of HelpFile (a path ending in the help file's name): the same
// folder and name without a final ".chm" (any letter case), with a closing "/". Empty when
// the name is not a bare file name.
QString HelpFolder(const QString &HelpFile);
// The pages themselves.
QString HelpContentsFile(const QString &HelpFile);
QString HelpTopicFile(const QString &HelpFile, int32_t Context);

// Opens an address in the desktop's default handler; EKxError giving the address when the
// desktop refuses (no program opens it).
void OpenUrl(const QUrl &Url);
// Opens the page File (a local file); EKxError naming the file when it is missing, or when
// the desktop refuses to open it.
void OpenHelpPage(const QString &File);

// The program's help request: Command HelpCommandContents with Data 0 opens the contents,
// HelpCommandContext opens topic Data; other commands do nothing. CallHelp becomes false
// (no other help handling follows) and the answer is false. Errors as OpenHelpPage.
bool HH(uint16_t Command, intptr_t Data, bool &CallHelp, const QString &HelpFile);

// F1 anywhere in the application: the focused widget, or the nearest of its parents,
// that carries a help context (designer/dialogs/KXHelpContext.h) has it handed to OnHelp
// and the key goes no further; F1 elsewhere is left alone. Install it on the application.
class TKXHelpKeys : public QObject {
public:
    explicit TKXHelpKeys(QObject *Parent = nullptr) : QObject(Parent) {}
    std::function<void(int32_t Context)> OnHelp;
    // The help context of W or of its nearest parent that has one; 0 when none has.
    static int32_t ContextOf(const QObject *W);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

} // namespace kx
