/*
 * Builds and runs the About box: icon, shadowed product name, version, a black link band, a video
 * link, and a comment form that opens on demand and posts a message to a feedback service. Presses
 * on the band and on the video picture reach the dialog's event filter, which opens the matching
 * page through RunCommand. Sending checks the fields, builds the address from FeedbackHost and a
 * JSON body, posts it and starts a single-shot timer. The reply's finished signal, or the timer's
 * abort, leads to Finished, which restores the cursor and reports the outcome. FReply holds the
 * one message in flight.
 */
#include "windows/about/KXAbout.h"

#include "core/KXError.h"
#include "dialogs/KXModal.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"
#include "ribbon/KXActionList.h"
#include "settings/KXHelp.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#ifndef ZANTOR_VERSION
#error "The build names the program's version (ZANTOR_VERSION)"
#endif

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this wrapper at file scope. It
// registers the "app" resources so the ":/icons/..." paths used below resolve.
static void InitAboutQrc() { Q_INIT_RESOURCE(app); }

namespace kx {

// The version text comes from the build macro; the #error above stops a build that does not define
// it.
QString ProgramVersion() { return QStringLiteral(ZANTOR_VERSION); }

namespace {

const QString ProductName = QStringLiteral("ZANTOR WIN");

// The product name drawn twice, the grey copy 2 pixels down and right as its shadow.
class TKXShadowTitle : public QWidget {
public:
    // The minimum size leaves 8 pixels beyond the text's width and 6 beyond the line height, room
    // for the shadow's 2-pixel offset.
    explicit TKXShadowTitle(QWidget *Parent) : QWidget(Parent)
    {
        QFont f = font();
        f.setPointSize(22);
        f.setBold(true);
        setFont(f);
        setMinimumSize(fontMetrics().horizontalAdvance(ProductName) + 8, fontMetrics().height() + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        // The shadow is drawn first, so the blue copy painted 2 pixels up and left covers it where
        // they overlap.
        const int base = fontMetrics().ascent() + 1;
        p.setPen(QColor(160, 160, 160));
        p.drawText(3, base + 2, ProductName);
        p.setPen(QColor(0, 70, 160));
        p.drawText(1, base, ProductName);
    }
};

// The year the program was built ("Dec 12 2026" ends in it).
QString BuildYear() { return QString::fromLatin1(__DATE__).right(4); }

// Character classes of the e-mail check.
bool IsAtomChar(char32_t C)
{
    // Beyond Latin-1 only letters and digits count. Space, control codes and 127 are refused, as
    // are the listed specials; every other code from 33 to 255 is allowed.
    if (C > 255)
        return QChar::isLetterOrNumber(C);
    if (C < 33 || C == 127)
        return false;
    switch (C) {
    case '"': case '(': case ')': case ',': case '.': case '/': case ':': case ';':
    case '<': case '>': case '@': case '[': case '\\': case ']':
        return false;
    default:
        return true;
    }
}
// Within quotes, beyond Latin-1 any printable character is allowed. Otherwise everything is
// allowed except the quote, carriage return (13) and the backslash, which IsValidEmail handles
// itself: the backslash escapes and the quote closes.
bool IsQuotedChar(char32_t C)
{
    if (C > 255)
        return QChar::isPrint(C);
    return C != '"' && C != 13 && C != '\\';
}
// ASCII letters are folded to lower case by setting bit 0x20, so 'A' (0x41) becomes 'a' (0x61).
// '@' (0x40) becomes 0x60, which falls outside 'a'..'z'.
bool IsLetter(char32_t C) { return C < 128 ? ((C | 0x20) >= 'a' && (C | 0x20) <= 'z') : QChar::isLetter(C); }
bool IsDigit(char32_t C) { return C >= '0' && C <= '9'; }

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

TAboutBox::TAboutBox(QWidget *Parent) : QDialog(Parent)
{
    InitAboutQrc();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QString()); // the box has no caption of its own
    const TKXMessages &m = Msgs();
    // The three addresses are copied once, at construction; option changes made while the box is
    // open are not seen.
    FeedbackHost = Opcions().FeedbackHost;
    WebPage = Opcions().WebPage;
    VideoPage = Opcions().VideoPage;
    setFixedWidth(460);

    auto *column = new QVBoxLayout(this);
    // With no size constraint, the layout does not hold the dialog to its hint, so ButComentsClick
    // can set the taller OpenHeight.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    // Icon, name with its shadow, version.
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/zantorwin.svg")).pixmap(64, 64));
    head->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(new TKXShadowTitle(this));
    LabVersion = new QLabel(QStringLiteral("v. ") + ProgramVersion(), this);
    LabVersion->setObjectName(QStringLiteral("LabVersion"));
    titles->addWidget(LabVersion);
    head->addLayout(titles, 1);
    column->addLayout(head);

    Comments = new QLabel(m.KXMabout, this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setWordWrap(true);
    column->addWidget(Comments);

    // The black band: logo, address, year notice; pointing at it underlines the address.
    Band = new QWidget(this);
    Band->setObjectName(QStringLiteral("Band"));
    Band->setAutoFillBackground(true);
    QPalette dark = Band->palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    Band->setPalette(dark);
    Band->setCursor(Qt::PointingHandCursor);
    auto *band = new QHBoxLayout(Band);
    auto *logo = new QLabel(Band);
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setPixmap(QIcon(QStringLiteral(":/icons/zantorwin.svg")).pixmap(28, 28));
    // Without a web page address configured, the band shows the product name instead.
    LabURL = new QLabel(WebPage.isEmpty() ? ProductName : WebPage, Band);
    LabURL->setObjectName(QStringLiteral("LabURL"));
    auto *year = new QLabel(QStringLiteral("\u00A9 ") + BuildYear(), Band);
    year->setObjectName(QStringLiteral("LabYear"));
    band->addWidget(logo);
    band->addWidget(LabURL, 1);
    band->addWidget(year);
    // The band and each of its three children are filtered, so a press or hover anywhere on the
    // band reaches eventFilter, which recognises the children by their parent.
    for (QWidget *w : {static_cast<QWidget *>(Band), static_cast<QWidget *>(logo), static_cast<QWidget *>(LabURL),
                       static_cast<QWidget *>(year)})
        w->installEventFilter(this);
    column->addWidget(Band);

    auto *buttons = new QHBoxLayout;
    LabVideo = new QLabel(this);
    LabVideo->setObjectName(QStringLiteral("LabVideo"));
    LabVideo->setPixmap(TKXActionList::Picture(QStringLiteral("LinkYouTube")).pixmap(32, 32));
    LabVideo->setCursor(Qt::PointingHandCursor);
    LabVideo->setToolTip(QStringLiteral("Video tutorials"));
    LabVideo->installEventFilter(this);
    buttons->addWidget(LabVideo);
    buttons->addStretch(1);
    ButComents = new QPushButton(m.KXTSendMsg, this);
    ButComents->setObjectName(QStringLiteral("ButComents"));
    ButClose = new QPushButton(m.KXTfoclose, this);
    ButClose->setObjectName(QStringLiteral("ButClose"));
    buttons->addWidget(ButComents);
    buttons->addWidget(ButClose);
    column->addLayout(buttons);

    // The comment form, hidden until "Send comments".
    PanComents = new QWidget(this);
    PanComents->setObjectName(QStringLiteral("PanComents"));
    auto *form = new QGridLayout(PanComents);
    form->setContentsMargins(0, 0, 0, 0);
    LabName = new QLabel(m.KXTnewname, PanComents);
    LabName->setObjectName(QStringLiteral("LabName"));
    LabCompany = new QLabel(m.KXTCompany, PanComents);
    LabCompany->setObjectName(QStringLiteral("LabCompany"));
    LabEmail = new QLabel(QStringLiteral("Email:"), PanComents);
    LabEmail->setObjectName(QStringLiteral("LabEmail"));
    LabComents = new QLabel(m.KXTComments, PanComents);
    LabComents->setObjectName(QStringLiteral("LabComents"));
    EdName = new QLineEdit(PanComents);
    EdName->setObjectName(QStringLiteral("EdName"));
    EdCompany = new QLineEdit(PanComents);
    EdCompany->setObjectName(QStringLiteral("EdCompany"));
    EdEmail = new QLineEdit(PanComents);
    EdEmail->setObjectName(QStringLiteral("EdEmail"));
    MemComents = new QPlainTextEdit(PanComents);
    MemComents->setObjectName(QStringLiteral("MemComents"));
    ButSend = new QPushButton(m.KXTSendMsg, PanComents);
    ButSend->setObjectName(QStringLiteral("ButSend"));
    for (QLineEdit *e : {EdName, EdCompany, EdEmail})
        e->setMaxLength(200);
    form->addWidget(LabName, 0, 0);
    form->addWidget(LabCompany, 0, 1);
    form->addWidget(EdName, 1, 0);
    form->addWidget(EdCompany, 1, 1);
    form->addWidget(LabEmail, 2, 0, 1, 2);
    form->addWidget(EdEmail, 3, 0, 1, 2);
    form->addWidget(LabComents, 4, 0, 1, 2);
    form->addWidget(MemComents, 5, 0, 1, 2);
    form->addWidget(ButSend, 6, 1, Qt::AlignRight);
    form->setRowStretch(5, 1);
    PanComents->hide();
    column->addWidget(PanComents, 1);

    FNet = new QNetworkAccessManager(this);
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    // The flag is set before the abort, so Finished counts the send as failed whatever the aborted
    // reply reports.
    connect(FTimer, &QTimer::timeout, this, [this] {
        FTimedOut = true;
        if (FReply)
            FReply->abort(); // finishes the reply, with an error
    });

    connect(ButClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButComents, &QPushButton::clicked, this, [this] { ButComentsClick(); });
    // Send goes through ConnectCommand, unlike the other buttons; ButSendClick throws EKxError
    // when no feedback address can be built.
    ConnectCommand(ButSend, &QPushButton::clicked, [this] { ButSendClick(); });
    connect(EdName, &QLineEdit::textChanged, this, [this] { CheckFields(); });
    connect(EdEmail, &QLineEdit::textChanged, this, [this] { CheckFields(); });
    connect(MemComents, &QPlainTextEdit::textChanged, this, [this] { CheckFields(); });

    ButClose->setDefault(true);
    // Fits the height to the layout's hint while the comment form is still hidden.
    resize(width(), sizeHint().height());
}

TAboutBox::~TAboutBox()
{
    // A message still on its way is dropped without a word: the person closed the box.
    if (FReply) {
        // Disconnecting first keeps the finished signal raised by abort from running Finished on a
        // box being destroyed. deleteLater frees the reply once control is back in the event loop.
        disconnect(FReply, nullptr, this, nullptr);
        FReply->abort();
        FReply->deleteLater();
        FReply = nullptr;
    }
    // Restores the override cursor if a send set it; otherwise the wait cursor would outlive the
    // box.
    EndSending();
}

// ---------------------------------------------------------------------------------------
// Links

bool TAboutBox::eventFilter(QObject *Watched, QEvent *Event)
{
    // True for the band itself and for its direct children: the logo, the address and the year.
    const bool band = Watched == Band || Watched->parent() == Band;
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
            if (band)
                RunCommand([this] { OpenWebPage(); });
            else if (Watched == LabVideo)
                RunCommand([this] { OpenVideoPage(); });
            // Every filtered widget is the band, one of its children, or LabVideo, so a left press
            // always opens a page and is consumed here.
            return true;
        }
        break;
    case QEvent::Enter:
        if (band) {
            QFont f = LabURL->font();
            f.setUnderline(true);
            LabURL->setFont(f);
        }
        break;
    case QEvent::Leave:
        // Only the band's own Leave removes the underline; a Leave from one of its children is
        // ignored.
        if (Watched == Band) {
            QFont f = LabURL->font();
            f.setUnderline(false);
            LabURL->setFont(f);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TAboutBox::OpenWebPage()
{
    // An empty address throws EKxError with KXENoWebPage; fromUserInput completes an address
    // written without a scheme.
    if (WebPage.isEmpty())
        throw EKxError(Msgs().KXENoWebPage.toStdString());
    OpenUrl(QUrl::fromUserInput(WebPage));
}

void TAboutBox::OpenVideoPage()
{
    // Same rule for the video page, with KXENoVideoPage.
    if (VideoPage.isEmpty())
        throw EKxError(Msgs().KXENoVideoPage.toStdString());
    OpenUrl(QUrl::fromUserInput(VideoPage));
}

// ---------------------------------------------------------------------------------------
// The comment form

void TAboutBox::ButComentsClick()
{
    // The form opens once; the button that called this is hidden from then on.
    if (PanComents->isVisible())
        return;
    ButComents->hide();
    PanComents->show();
    // Grows about its centre: up by half of what it gains (rounded toward zero).
    const int grow = OpenHeight - height();
    // Example: height 200 and OpenHeight 500 give grow 300, so the box moves up 150. A shrink of 5
    // gives -5 / 2 = -2, moving it down 2.
    move(x(), y() - grow / 2);
    resize(width(), OpenHeight);
    EdName->setFocus();
}

void TAboutBox::SetCaptionRed(QLabel *Caption, bool Red)
{
    // The caption's WindowText colour is switched between red and black; the company field has no
    // check.
    QPalette p = Caption->palette();
    p.setColor(QPalette::WindowText, Red ? QColor(Qt::red) : QColor(Qt::black));
    Caption->setPalette(p);
}

// Runs on every edit of name, e-mail and comments. A caption turns red while its field is empty,
// and the e-mail caption also while the address fails IsValidEmail.
void TAboutBox::CheckFields()
{
    SetCaptionRed(LabName, EdName->text().isEmpty());
    SetCaptionRed(LabComents, MemComents->toPlainText().isEmpty());
    SetCaptionRed(LabEmail, EdEmail->text().isEmpty() || !IsValidEmail(EdEmail->text()));
}

QUrl TAboutBox::FeedbackUrl(const QString &Host)
{
    QString host = Host.trimmed();
    if (host.isEmpty())
        return {};
    if (!host.contains(QStringLiteral("://")))
        host = QStringLiteral("https://") + host;
    // Trailing slashes are dropped so the appended path never starts with a doubled '/'.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const QUrl url(host + QStringLiteral("/api/Msg"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return url;
}

QByteArray TAboutBox::FeedbackBody(const QString &Name, const QString &Email, const QString &Company,
                                   const QString &Info)
{
    // Builds a compact JSON object; an empty company is sent as "-".
    QJsonObject o;
    o.insert(QStringLiteral("name"), Name);
    o.insert(QStringLiteral("email"), Email);
    o.insert(QStringLiteral("company"), Company.isEmpty() ? QStringLiteral("-") : Company);
    o.insert(QStringLiteral("info"), Info);
    o.insert(QStringLiteral("tipo"), 6);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void TAboutBox::ButSendClick()
{
    // A second press while a message is on its way does nothing.
    if (Sending())
        return;
    // The fields are checked in form order (name, e-mail, comments); the first failing one gets a
    // red caption and the focus, and nothing is sent.
    if (EdName->text().isEmpty()) {
        SetCaptionRed(LabName, true);
        EdName->setFocus();
        return;
    }
    if (EdEmail->text().isEmpty() || !IsValidEmail(EdEmail->text())) {
        SetCaptionRed(LabEmail, true);
        EdEmail->setFocus();
        return;
    }
    if (MemComents->toPlainText().isEmpty()) {
        SetCaptionRed(LabComents, true);
        MemComents->setFocus();
        return;
    }
    const QUrl url = FeedbackUrl(FeedbackHost);
    // The throw comes before the busy cursor and the disabled button, so a missing address leaves
    // the form as it was.
    if (url.isEmpty())
        throw EKxError(Msgs().KXENoFeedbackHost.toStdString());

    QApplication::setOverrideCursor(Qt::WaitCursor);
    FBusyCursor = true;
    ButSend->setEnabled(false);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,");
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Cleared for each send, so an earlier timeout does not mark this one as failed.
    FTimedOut = false;
    FReply = FNet->post(request, FeedbackBody(EdName->text(), EdEmail->text(), EdCompany->text(),
                                              MemComents->toPlainText()));
    connect(FReply, &QNetworkReply::finished, this, [this] { Finished(); });
    // FeedbackTimeout bounds the wait; when it runs out, the timeout handler aborts the reply.
    FTimer->start(FeedbackTimeout);
}

void TAboutBox::Finished()
{
    // FReply is cleared and the timer stopped first. A timeout arriving later then finds no reply
    // to abort, and a later send can start.
    QNetworkReply *reply = FReply;
    FReply = nullptr;
    FTimer->stop();
    if (!reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Success needs no timeout, no network error, a 2xx status and an answer body that parses as
    // JSON.
    const QByteArray answer = reply->isOpen() ? reply->readAll() : QByteArray();
    const bool transportOk = !FTimedOut && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    QJsonParseError parse;
    QJsonDocument::fromJson(answer, &parse);
    const bool ok = transportOk && status >= 200 && status < 300 && parse.error == QJsonParseError::NoError;
    EndSending();
    if (ok) {
        Prompts().ShowInfo(Msgs().KXMsgSended); // Send stays disabled: the message is there
    } else {
        // On failure Send is enabled again so the person can retry; the form keeps its text.
        ButSend->setEnabled(true);
        Prompts().ShowError(Msgs().KXEMsgSended);
    }
}

void TAboutBox::EndSending()
{
    // The flag pairs each setOverrideCursor with exactly one restore, even though both Finished
    // and the destructor call this.
    if (FBusyCursor) {
        FBusyCursor = false;
        QApplication::restoreOverrideCursor();
    }
}

// ---------------------------------------------------------------------------------------
// The e-mail check

bool TAboutBox::IsValidEmail(const QString &Value)
{
    enum class S { Start, Atom, Quoted, QuotedChar, AfterQuote, LocalPeriod, ExpectDomain, Domain, Hyphen };
    S state = S::Start;
    int domainParts = 1;
    const QList<uint> chars = Value.toUcs4();
    // An empty address is refused at once.
    if (chars.isEmpty())
        return false;
    for (const uint u : chars) {
        const char32_t c = char32_t(u);
        switch (state) {
        case S::Start:
            if (IsAtomChar(c))
                state = S::Atom;
            else if (c == '"')
                state = S::Quoted;
            else
                return false;
            break;
        case S::Atom:
            if (c == '@')
                state = S::ExpectDomain;
            else if (c == '.')
                state = S::LocalPeriod;
            else if (!IsAtomChar(c))
                return false;
            break;
        case S::Quoted:
            if (c == '\\')
                state = S::QuotedChar;
            else if (c == '"')
                state = S::AfterQuote;
            else if (!IsQuotedChar(c))
                return false;
            break;
        case S::QuotedChar:
            state = S::Quoted;
            break;
        case S::AfterQuote:
            if (c == '@')
                state = S::ExpectDomain;
            else if (c == '.')
                state = S::LocalPeriod;
            else
                return false;
            break;
        case S::LocalPeriod:
            if (IsAtomChar(c))
                state = S::Atom;
            else if (c == '"')
                state = S::Quoted;
            else
                return false;
            break;
        case S::ExpectDomain:
            // A domain label may start with a digit ("163.com").
            if (IsLetter(c) || IsDigit(c))
                state = S::Domain;
            else
                return false;
            break;
        case S::Domain:
            if (c == '.') {
                state = S::ExpectDomain;
                ++domainParts;
            } else if (c == '-') {
                state = S::Hyphen;
            } else if (!IsLetter(c) && !IsDigit(c)) {
                return false;
            }
            break;
        case S::Hyphen:
            if (IsLetter(c) || IsDigit(c))
                state = S::Domain;
            else if (c != '-')
                return false;
            break;
        }
    }
    // The text must end inside a domain label (not after a dot or hyphen) and the domain must have
    // at least two labels.
    return state == S::Domain && domainParts >= 2;
}

// ---------------------------------------------------------------------------------------

void AboutExecute(QWidget *Parent)
{
    // The box lives on the stack for the modal run; its result is not used.
    TAboutBox box(Parent);
    designer::RunModal(box);
}

} // namespace kx
