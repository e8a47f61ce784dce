// The about box: the program's name and version (from the build), its description, the
// links to the web page and the video tutorials, and a comment form that posts a message
// to the feedback service.
//
// The comment form (name, company, e-mail, comment) opens under the upper part with "Send
// comments". While typing, the captions of the name, the e-mail and the comment turn red
// when their field is empty (the e-mail also when IsValidEmail refuses it) and black again
// otherwise. Send checks the fields in that order, marks the first bad one and focuses it.
//
// The message is one JSON object POSTed to <feedback host> + "/api/Msg":
//   {"name": .., "email": .., "company": .. ("-" when empty), "info": the comment, "tipo": 6}
// The request runs in the background: the window keeps painting, Send stays disabled and
// the busy cursor shows until the answer. Only a 2xx answer whose body is JSON is a success
// ("Message sended"; Send stays disabled for the rest of the run); a refused connection,
// another status, a body that is not JSON or no answer within FeedbackTimeout milliseconds
// is "Error sending message", and Send can be pressed again. Without a feedback host
// (program.ini "feedbackhost"; none by default) Send says that none is configured.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace kx {

// The program's version as the build gives it (CMake's project version, "2.81"): the about
// box, the status bar and the application object all show this one.
QString ProgramVersion();

class TAboutBox : public QDialog {
public:
    // The window's height once the comment form is open, pixels.
    static constexpr int OpenHeight = 510;
    // How long Send waits for an answer, milliseconds.
    static constexpr int DefaultTimeout = 15000;

    explicit TAboutBox(QWidget *Parent = nullptr);
    ~TAboutBox() override;

    // --- Upper part --------------------------------------------------------------------------
    QLabel *LabVersion = nullptr;
    QLabel *Comments = nullptr;
    QWidget *Band = nullptr;     // the black band: logo, web address, year notice
    QLabel *LabURL = nullptr;
    QLabel *LabVideo = nullptr;  // the video tutorials' icon
    QPushButton *ButComents = nullptr;
    QPushButton *ButClose = nullptr;
    // --- Comment form --------------------------------------------------------------------------
    QWidget *PanComents = nullptr;
    QLabel *LabName = nullptr;
    QLabel *LabCompany = nullptr;
    QLabel *LabEmail = nullptr;
    QLabel *LabComents = nullptr;
    QLineEdit *EdName = nullptr;
    QLineEdit *EdCompany = nullptr;
    QLineEdit *EdEmail = nullptr;
    QPlainTextEdit *MemComents = nullptr;
    QPushButton *ButSend = nullptr;

    // Opens the comment form: the window grows to OpenHeight, keeping its centre.
    void ButComentsClick();
    void ButSendClick();
    // A message is on its way.
    bool Sending() const { return FReply != nullptr; }

    // The feedback service's host ("https://example.org", "example.org:8443"; a host without
    // a scheme is reached over https); the setting "feedbackhost" at creation.
    QString FeedbackHost;
    // The web page and the video tutorials; the settings "webpage" and "videopage".
    QString WebPage;
    QString VideoPage;
    int FeedbackTimeout = DefaultTimeout;

    // The endpoint for Host: Host + "/api/Msg"; an empty URL for an empty or unusable host.
    static QUrl FeedbackUrl(const QString &Host);
    // The message's body (compact JSON).
    static QByteArray FeedbackBody(const QString &Name, const QString &Email, const QString &Company,
                                   const QString &Info);
    // An e-mail address as the form accepts it: a local part of atom characters separated by
    // single dots, or quoted text; "@"; two or more dot-separated domain parts of letters,
    // digits and inner hyphens. Letters of any script count as letters.
    static bool IsValidEmail(const QString &Value);

    void OpenWebPage();
    void OpenVideoPage();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CheckFields();
    void SetCaptionRed(QLabel *Caption, bool Red);
    void Finished();
    void EndSending();

    QNetworkAccessManager *FNet = nullptr;
    QNetworkReply *FReply = nullptr; // child of FNet while on its way
    QTimer *FTimer = nullptr;
    bool FTimedOut = false;
    bool FBusyCursor = false;
};

// The About command: the box, modally (RunModal), over Parent.
void AboutExecute(QWidget *Parent);

} // namespace kx
