// The about box: the e-mail check as a table, the comment form's captions and checks, the
// feedback message against an HTTP server of the test on 127.0.0.1 (answering 200 with
// JSON, 500 with JSON, 200 with a page that is not JSON, and never), the missing feedback
// host, and the links, recorded through the desktop services.
#include "EditorFixture.h"
#include "ScriptedPrompts.h"
#include "UrlRecorder.h"

#include "settings/KXMessages.h"
#include "windows/about/KXAbout.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kx;

namespace {

// An HTTP server that reads one request and answers as its mode says.
class FeedbackServer {
public:
    enum class Answer { Ok, ServerError, NotJson, Never };

    // Listens on the loopback address at port 0, so the system picks a free port that Host() reads
    // back. Each pending connection is counted and gets its own readyRead handler. The socket is
    // the context of that connection, so the handler goes away with the socket.
    explicit FeedbackServer(Answer Mode) : FMode(Mode)
    {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
            // One newConnection signal can stand for several sockets, so the loop drains all of
            // them.
            while (QTcpSocket *s = FServer.nextPendingConnection()) {
                ++Connections;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Read(s); });
            }
        });
    }
    QString Host() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }

    // The count of accepted sockets; the bad-field test expects 0 to prove that no request left
    // the box.
    int Connections = 0;
    QByteArray Head;  // request line and headers
    QByteArray Body;  // the request's body, once whole
    // Set only once the whole body has arrived; the tests poll it to know the request reached the
    // server.
    bool Complete = false;

private:
    // Bytes arrive in chunks over several readyRead calls, so they are gathered in FBuffer.
    // Nothing is answered until the blank line ending the headers is seen and Content-Length bytes
    // follow it.
    void Read(QTcpSocket *S)
    {
        FBuffer += S->readAll();
        const qsizetype end = FBuffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Head = FBuffer.left(end);
        // Without a Content-Length header the length stays 0: the body is empty and the answer
        // goes out at once.
        qsizetype length = 0;
        for (const QByteArray &line : Head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // end + 4 is where the body starts. With end at 150 and 300 bytes buffered, 146 body bytes
        // are there, so a length of 200 waits for more.
        if (FBuffer.size() - end - 4 < length)
            return;
        // Exactly length bytes are taken as the body.
        Body = FBuffer.mid(end + 4, length);
        Complete = true;
        QByteArray status, type, content;
        switch (FMode) {
        case Answer::Ok:
            status = "200 OK", type = "application/json", content = "{\"id\":17,\"status\":\"stored\"}";
            break;
        case Answer::ServerError:
            status = "500 Internal Server Error", type = "application/json", content = "{\"error\":\"database down\"}";
            break;
        case Answer::NotJson:
            status = "200 OK", type = "text/html", content = "<html><body>Thanks!</body></html>";
            break;
        // The answer is never written and the socket stays open, so the client's own timeout must
        // end the send.
        case Answer::Never:
            return; // holds the connection open without a word
        }
        // The Content-Length comes from the content itself, and Connection: close tells the client
        // that nothing follows. disconnectFromHost after flush closes the socket once the bytes
        // are written.
        S->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                 QByteArray::number(content.size()) + "\r\nConnection: close\r\n\r\n" + content);
        S->flush();
        S->disconnectFromHost();
    }

    QTcpServer FServer;
    Answer FMode;
    QByteArray FBuffer;
};

// Reads the WindowText role of the label's palette; the tests compare it with black for a good
// field and red for a bad one.
QColor CaptionColor(const QLabel *L) { return L->palette().color(QPalette::WindowText); }

// Fixture for the form tests: default messages, so Msgs() texts match what the box shows, a shown
// box, and scripted prompts that record every message instead of showing it.
struct AboutBoxTest : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        SetMsgs(TKXMessages());
        box = std::make_unique<TAboutBox>();
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        // The box starts with the comment form closed, as the first form test shows on a fresh
        // box, so each test opens it first.
        QTest::mouseClick(box->ButComents, Qt::LeftButton);
    }
    void TearDown() override
    {
        // The box is destroyed before the cursor check, so a box destroyed in the middle of a send
        // must also give the cursor back.
        box.reset();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is restored";
    }
    // Sets the texts directly, with no key events; Company is empty unless given.
    void Fill(const QString &Name, const QString &Email, const QString &Comment, const QString &Company = {})
    {
        box->EdName->setText(Name);
        box->EdEmail->setText(Email);
        box->MemComents->setPlainText(Comment);
        box->EdCompany->setText(Company);
    }

    zt::TKXScriptedPrompts prompts;
    std::unique_ptr<TAboutBox> box;
};

TEST(AboutEmail, IsValidEmailAcceptsRealAddressesOnly)
{
    const struct {
        const char *Address;
        bool Valid;
        const char *Why;
    } cases[] = {
        {"ann@example.com", true, "letters, @, letters, dot, letters"},
        {"ann@example", false, "one domain part"},
        {"ann@example.com.", false, "a dot at the very end"},
        {"ann@163.com", true, "a domain part may start with a digit (real providers)"},
        {"ann@mail.163.com", true, "also a later one"},
        {"a-b--c@my-mail--x.com", true, "hyphens inside, also two in a row"},
        {"ann@example.com-", false, "a domain ending with a hyphen"},
        {"ann@example-.com", false, "a domain part ending with a hyphen"},
        {"ann@-example.com", false, "a domain part starting with a hyphen"},
        {"ann.@example.com", false, "a dot right before @"},
        {".ann@example.com", false, "a dot at the start"},
        {"ann..lee@example.com", false, "two dots in the local part"},
        {"ann.lee@example.com", true, "a dot inside the local part"},
        {"\"ann smith\"@example.com", true, "a quoted local part with a space"},
        {"\"ann\\\"s\"@example.com", true, "a quoted local part with an escaped quote"},
        {"\"ann@example.com", false, "an unclosed quote"},
        {"jos\xC3\xA9@correo.es", true, "a Latin-1 letter in the local part"},
        {"\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD@\xD0\xBF\xD0\xBE\xD1\x87\xD1\x82\xD0\xB0.\xD1\x80\xD1\x84", true,
         "Cyrillic letters are letters"},
        {"ann@\xE4\xBE\x8B\xE3\x81\x88.jp", true, "a Japanese domain"},
        {"\xF0\x9F\x98\x80@example.com", false, "an emoji is no letter"},
        {"ann@exa_mple.com", false, "an underscore in the domain"},
        {"ann@exa mple.com", false, "a space in the domain"},
        {"ann lee@example.com", false, "a space in an unquoted local part"},
        {"ann@@example.com", false, "two @"},
        {"@example.com", false, "no local part"},
        {"ann@", false, "no domain"},
        {"ann@.com", false, "an empty domain part"},
        {"", false, "empty"},
    };
    // The addresses are UTF-8 bytes, and fromUtf8 turns them into the characters the Why column
    // names. Each failure prints the address and its reason.
    for (const auto &c : cases)
        EXPECT_EQ(TAboutBox::IsValidEmail(QString::fromUtf8(c.Address)), c.Valid) << c.Address << ": " << c.Why;
}

// By the table: "/api/Msg" is appended without doubling a trailing slash, and a bare host gets
// https. A blank host, a scheme other than http or https, or a missing host gives an empty URL.
TEST(AboutEmail, FeedbackUrlIsTheHostsMessageEndpoint)
{
    const struct {
        const char *Host;
        const char *Url;
    } cases[] = {
        {"https://feedback.example.org", "https://feedback.example.org/api/Msg"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/api/Msg"},
        {"feedback.example.org", "https://feedback.example.org/api/Msg"},
        {"  ", ""},
        {"", ""},
        {"ftp://example.org", ""},
        {"http://", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TAboutBox::FeedbackUrl(QString::fromUtf8(c.Host)).toString(), QString::fromUtf8(c.Url)) << c.Host;
}

TEST_F(AboutBoxTest, UpperPartShowsTheBuildsVersionAndTheFormOpensAboutTheCentre)
{
    EXPECT_EQ(box->LabVersion->text(), QStringLiteral("v. " ZANTOR_VERSION));
    EXPECT_EQ(ProgramVersion(), QStringLiteral(ZANTOR_VERSION));
    EXPECT_EQ(box->Comments->text(), Msgs().KXMabout);
    EXPECT_TRUE(box->windowTitle().isEmpty());

    TAboutBox fresh;
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    EXPECT_FALSE(fresh.PanComents->isVisible());
    const int top = fresh.y(), height = fresh.height();
    ASSERT_LT(height, TAboutBox::OpenHeight);
    QTest::mouseClick(fresh.ButComents, Qt::LeftButton);
    EXPECT_EQ(fresh.height(), TAboutBox::OpenHeight);
    // The box grows about its centre: it is moved up by half of the growth. With a height of 300
    // and an OpenHeight of 500, y drops by 100.
    EXPECT_EQ(fresh.y(), top - (TAboutBox::OpenHeight - height) / 2);
    EXPECT_TRUE(fresh.PanComents->isVisible());
    EXPECT_FALSE(fresh.ButComents->isVisible());
    // Opening the form puts the focus on the name field.
    EXPECT_EQ(QApplication::focusWidget(), fresh.EdName);
}

// The caption colours follow each keystroke, with no Send press: name and comment turn red when
// empty, and the e-mail stays red until the address passes IsValidEmail.
TEST_F(AboutBoxTest, CaptionsTurnRedWhileTheirFieldIsEmptyOrTheAddressIsBad)
{
    QTest::keyClicks(box->EdName, "A");
    EXPECT_EQ(CaptionColor(box->LabName), QColor(Qt::black));
    QTest::keyClick(box->EdName, Qt::Key_Backspace);
    EXPECT_EQ(CaptionColor(box->LabName), QColor(Qt::red));

    QTest::keyClicks(box->EdEmail, "ann@example");
    EXPECT_EQ(CaptionColor(box->LabEmail), QColor(Qt::red));
    QTest::keyClicks(box->EdEmail, ".com");
    EXPECT_EQ(CaptionColor(box->LabEmail), QColor(Qt::black));

    QTest::keyClicks(box->MemComents, "x");
    EXPECT_EQ(CaptionColor(box->LabComents), QColor(Qt::black));
    QTest::keyClick(box->MemComents, Qt::Key_Backspace);
    EXPECT_EQ(CaptionColor(box->LabComents), QColor(Qt::red));
}

TEST_F(AboutBoxTest, SendStopsAtTheFirstBadFieldAndSendsNothing)
{
    FeedbackServer server(FeedbackServer::Answer::Ok);
    box->FeedbackHost = server.Host();
    const struct {
        const char *Name, *Email, *Comment;
        // A pointer to member, so the label is read from the live box at check time through .*.
        QLabel *TAboutBox::*Caption;
        QWidget *Field;
    } cases[] = {
        {"", "ann@example.com", "Hi", &TAboutBox::LabName, box->EdName},
        {"Ann", "", "Hi", &TAboutBox::LabEmail, box->EdEmail},
        {"Ann", "ann@example", "Hi", &TAboutBox::LabEmail, box->EdEmail},
        {"", "bad", "", &TAboutBox::LabName, box->EdName},
        {"Ann", "ann@example.com", "", &TAboutBox::LabComents, box->MemComents},
    };
    // The focus is first moved to EdCompany, so the focus check proves that Send moved it. The
    // fields are checked in the order name, e-mail, comment. That is why the fourth case, with all
    // three bad, flags the name.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + "|" + c.Email + "|" + c.Comment);
        Fill(QString::fromUtf8(c.Name), QString::fromUtf8(c.Email), QString::fromUtf8(c.Comment));
        box->EdCompany->setFocus();
        QTest::mouseClick(box->ButSend, Qt::LeftButton);
        EXPECT_EQ(CaptionColor((*box).*c.Caption), QColor(Qt::red));
        EXPECT_EQ(QApplication::focusWidget(), c.Field);
        EXPECT_FALSE(box->Sending());
        EXPECT_TRUE(box->ButSend->isEnabled());
    }
    // A short wait gives a stray connection time to arrive before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(server.Connections, 0);
    prompts.ExpectMessages(0);
}

// With no host, Send shows the KXENoFeedbackHost error, which names the feedbackhost setting, and
// no send starts.
TEST_F(AboutBoxTest, WithoutAFeedbackHostSendSaysSo)
{
    box->FeedbackHost.clear();
    Fill("Ann", "ann@example.com", "Hi");
    QTest::mouseClick(box->ButSend, Qt::LeftButton);
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_EQ(prompts.Errors()[0], Msgs().KXENoFeedbackHost);
    EXPECT_TRUE(prompts.Errors()[0].contains("feedbackhost"));
    EXPECT_FALSE(box->Sending());
    EXPECT_TRUE(box->ButSend->isEnabled());
}

TEST_F(AboutBoxTest, EachAnswerOfTheServerGetsItsMessage)
{
    using A = FeedbackServer::Answer;
    const struct {
        A Answer;
        bool Sent;
        const char *Why;
    } cases[] = {
        {A::Ok, true, "a 2xx answer with JSON"},
        {A::ServerError, false, "a server error, even with a JSON body"},
        {A::NotJson, false, "an answer that is no JSON"},
        {A::Never, false, "no answer within the timeout"},
    };
    // The person's quotes, backslashes and line breaks, and a company.
    const QString name = QStringLiteral("Ann \"the\" O'Neil");
    // The quotes, backslashes, newline, tab and brace check that the body escapes every character
    // as JSON requires.
    const QString comment = QStringLiteral("Line one with \"quotes\" and 'apostrophes'\nC:\\labels\\x.eti\n\tend }");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        // Each case builds its own box, so a Send button left disabled by an earlier case does not
        // carry over.
        TAboutBox box;
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(box.ButComents, Qt::LeftButton);
        FeedbackServer server(c.Answer);
        box.FeedbackHost = server.Host();
        // A short timeout keeps the Never case within the 5000 wait below.
        box.FeedbackTimeout = 400;
        box.EdName->setText(name);
        box.EdEmail->setText(QStringLiteral("ann@163.com"));
        box.EdCompany->setText(QStringLiteral("Acme & Sons"));
        box.MemComents->setPlainText(comment);
        prompts.ClearCalls();

        // The window keeps painting while the message is on its way.
        int paints = 0;
        // Counts the Paint events of the box and returns false, so painting still happens.
        struct PaintCounter : QObject {
            int *Count;
            explicit PaintCounter(int *C) : Count(C) {}
            bool eventFilter(QObject *, QEvent *E) override
            {
                if (E->type() == QEvent::Paint)
                    ++*Count;
                return false;
            }
        } counter(&paints);
        box.installEventFilter(&counter);
        QTest::mouseClick(box.ButSend, Qt::LeftButton);
        // Right after the click the send is under way: the button is disabled and the wait cursor
        // is set. The click returned, so the send does not block the event loop.
        ASSERT_TRUE(box.Sending());
        EXPECT_FALSE(box.ButSend->isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Once the server holds the whole request, the count is reset and a repaint is asked for.
        // Paints while the send is pending prove the event loop keeps running. In the Never case
        // the box must still be Sending when it paints.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.Complete; }, 3000));
        paints = 0;
        box.update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints > 0 || !box.Sending(); }, 3000));
        if (c.Answer == A::Never) {
            EXPECT_TRUE(box.Sending() && paints > 0) << "painted while waiting";
        }
        // The send then ends, through the server's answer or the timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box.Sending(); }, 5000));

        // The body is JSON with every field as typed.
        EXPECT_TRUE(server.Head.startsWith("POST /api/Msg HTTP/1.1\r\n")) << server.Head.constData();
        EXPECT_TRUE(server.Head.toLower().contains("content-type: application/json"));
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(server.Body, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << server.Body.constData();
        EXPECT_EQ(o.value("name").toString(), name);
        EXPECT_EQ(o.value("email").toString(), QStringLiteral("ann@163.com"));
        EXPECT_EQ(o.value("company").toString(), QStringLiteral("Acme & Sons"));
        EXPECT_EQ(o.value("info").toString(), comment);
        // The body holds exactly five keys, tipo among them with the value 6.
        EXPECT_EQ(o.value("tipo").toInt(), 6);
        EXPECT_EQ(o.size(), 5);

        // Only the 2xx JSON answer counts as sent. Then the info message is shown and Send stays
        // disabled. Any other outcome shows the error and enables Send again.
        if (c.Sent) {
            EXPECT_EQ(prompts.Infos(), QStringList{Msgs().KXMsgSended});
            EXPECT_TRUE(prompts.Errors().isEmpty());
            EXPECT_FALSE(box.ButSend->isEnabled()) << "sent once";
        } else {
            EXPECT_EQ(prompts.Errors(), QStringList{Msgs().KXEMsgSended});
            EXPECT_TRUE(prompts.Infos().isEmpty());
            EXPECT_TRUE(box.ButSend->isEnabled()) << "the person may send again";
        }
        // The override cursor is removed whatever the outcome.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(AboutBoxTest, AnEmptyCompanyIsSentAsADash)
{
    // FeedbackBody is static, so the JSON is built without a box; an empty company becomes "-".
    const QJsonObject o = QJsonDocument::fromJson(TAboutBox::FeedbackBody("A", "a@b.cd", "", "x")).object();
    EXPECT_EQ(o.value("company").toString(), QStringLiteral("-"));
}

TEST_F(AboutBoxTest, NoServerAtAllIsAnErrorAndSendCanBePressedAgain)
{
    quint16 port = 0;
    {
        // The probe closes at the end of the block, leaving a port that most likely has no
        // listener. A refused connection must give the same error as a bad answer.
        QTcpServer probe; // a port that was free a moment ago and now has nobody behind it
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    box->FeedbackHost = QStringLiteral("http://127.0.0.1:%1").arg(port);
    Fill("Ann", "ann@example.com", "Hi");
    QTest::mouseClick(box->ButSend, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->Sending(); }, 5000));
    EXPECT_EQ(prompts.Errors(), QStringList{Msgs().KXEMsgSended});
    EXPECT_TRUE(box->ButSend->isEnabled());
}

TEST_F(AboutBoxTest, ClosingWhileSendingDropsTheMessageQuietly)
{
    FeedbackServer server(FeedbackServer::Answer::Never);
    box->FeedbackHost = server.Host();
    Fill("Ann", "ann@example.com", "Hi");
    QTest::mouseClick(box->ButSend, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Complete; }, 3000));
    // The box is destroyed while the Never server still holds the request. The short wait lets
    // pending events run, and no message may appear. TearDown then checks that the cursor was
    // given back.
    box.reset();
    QTest::qWait(20);
    prompts.ExpectMessages(0);
}

TEST_F(AboutBoxTest, LinksOpenTheConfiguredPagesOrSayNoneIsConfigured)
{
    // Records the URLs passed to the desktop services instead of opening them.
    zt::UrlRecorder urls;
    box->WebPage = QStringLiteral("https://labels.example.org/zantor");
    box->VideoPage = QStringLiteral("https://video.example.org/playlist?list=abc");
    for (QWidget *w : {box->Band, static_cast<QWidget *>(box->LabURL), box->findChild<QWidget *>("Logo"),
                       box->findChild<QWidget *>("LabYear")}) {
        ASSERT_NE(w, nullptr);
        // Band, LabURL, Logo and LabYear each open WebPage. The click at (2, 2) lands inside even
        // a small widget.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2));
    }
    QTest::mouseClick(box->LabVideo, Qt::LeftButton);
    ASSERT_EQ(urls.Urls().size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(urls.Urls()[i], QUrl("https://labels.example.org/zantor"));
    EXPECT_EQ(urls.Urls()[4], QUrl("https://video.example.org/playlist?list=abc"));

    // With both pages cleared, the clicks open nothing, so the count stays 5. Each click shows its
    // own error, in click order.
    box->WebPage.clear();
    box->VideoPage.clear();
    QTest::mouseClick(box->LabURL, Qt::LeftButton);
    QTest::mouseClick(box->LabVideo, Qt::LeftButton);
    EXPECT_EQ(urls.Urls().size(), 5);
    EXPECT_EQ(prompts.Errors(), (QStringList{Msgs().KXENoWebPage, Msgs().KXENoVideoPage}));
}

} // namespace
