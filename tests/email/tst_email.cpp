/*
 * Exercises sending an e-mail from the call of SendEmail down to the octets on the wire, along
 * with the helpers that build headers, check addresses and judge replies. Sessions run either
 * against one real server, shared by all tests, whose saved files show what a receiver makes of
 * the mail, or against a scripted peer made inside the test, which shows the raw octets and
 * misbehaves on demand. Each test gets a new client control, while message boxes and dialogs are
 * caught by a handler and collected in a list. As the real server keeps its messages for the whole
 * run, a test works out the number of its message before it sends.
 */
#include "ErrPtnr.h"
#include "ErrorDialog.h"
#include "ModalSeam.h"
#include "ProgramFolder.h"
#include "ScriptedSmtpServer.h"
#include "SmtpReply.h"
#include "SmtpSink.h"
#include "SmtpText.h"
#include "TcpClient.h"
#include "modEMail.h"
#include "modSVGlobal.h"

#include <QHostAddress>
#include <QLocale>
#include <QSysInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <memory>

// Lets a QVariant hold the outcome, which is how the data table of refusalAtEachStep() carries it.
Q_DECLARE_METATYPE(MailOutcome)

namespace {

const QString host = QStringLiteral("127.0.0.1");
const QString fromAddress = QStringLiteral("leitstand@example.org");
const QString toAddress = QStringLiteral("meier@example.org");

// The complete transcript of an accepted session. `data` has to end with its own CRLF, since just
// the closing dot and "quit" are added after it.
QByteArray commandsBefore(const QByteArray &data)
{
    return "HELO alarm\r\nmail from:<leitstand@example.org>\r\nrcpt to:<meier@example.org>\r\ndata\r\n" + data
        + ".\r\nquit\r\n";
}

QByteArray headerOf(const QByteArray &data, const char *name)
{
    // The pattern wants a line break before the name, so the first line of the message, "From:",
    // cannot be found this way. It also stops at the end of the line, so of a folded header just
    // the first line comes back. Without a match the result is empty, which makes the comparisons
    // in the callers fail.
    const QRegularExpression line(QStringLiteral("\r\n") + QLatin1String(name) + QStringLiteral(": ([^\r\n]*)\r\n"));
    return line.match(QString::fromLatin1(data)).captured(1).toLatin1();
}

QByteArray dateLineOf(const QByteArray &data)
{
    return headerOf(data, "Date");
}

// RFC 5322 §3.6.4: "<" id-left "@" id-right ">", id-left a dot-atom-text, id-right a
// dot-atom-text or a no-fold-literal.
bool isMsgId(const QString &id)
{
    const QString atext = QStringLiteral("[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+");
    const QString dotAtom = atext + QStringLiteral("(\\.") + atext + u')' + u'*';
    const QRegularExpression msgId(QStringLiteral("^<") + dotAtom + QStringLiteral("@(") + dotAtom
                                   + QStringLiteral("|\\[[\\x21-\\x5a\\x5e-\\x7e]*\\])>$"));
    return msgId.match(id).hasMatch();
}

}

// The mail session against a real SMTP server and against scripted peers, all on loopback.
class TestEmail : public QObject
{
    Q_OBJECT

private:
    // One message box or dialog as the handler saw it. For an error dialog `text` holds its values
    // joined by "|", not the text of the request.
    struct Shown
    {
        ModalRequest::Kind kind;
        QString text;
        QString title;
        int style;
    };

    QTemporaryDir m_programFolder;
    // One process serves the whole class, because starting Python for every test would be slow.
    // Its messages add up from test to test.
    SmtpSink m_sink;
    // Made in init() and destroyed in cleanup(), so no connection or state of the control reaches
    // the next test or data row.
    std::unique_ptr<TcpClient> m_winsock;
    QList<Shown> m_shown;

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const Shown &s : m_shown)
            texts << s.text;
        return texts;
    }

    // The defaults describe a mail that should be accepted, so a test names only what it changes.
    // The account "alarm" is what the peers later see as the HELO name.
    MailOutcome send(const QString &port, const QString &subject = QStringLiteral("Pumpe 3 ausgefallen"),
              const QString &body = QString(), const QString &fromName = QStringLiteral("Leitstand"),
              const QString &toName = QStringLiteral("Meier"), const QString &to = toAddress)
    {
        return SendEmail(*m_winsock, host, port, QStringLiteral("alarm"), fromName, fromAddress, toName, to, subject,
                         body);
    }

    void verifyOneWaitMessage(const QString &text)
    {
        // Comparing the whole list demands exactly one message, and it comes first because first()
        // needs a list that isn't empty. A failed comparison returns from this helper alone: the
        // test is marked as failed, but its remaining lines still run.
        QCOMPARE(shownTexts(), QStringList{text});
        QCOMPARE(m_shown.first().title, QStringLiteral("Error"));
        QCOMPARE(m_shown.first().style, MsgBoxStyle::Information | MsgBoxStyle::OKOnly);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_programFolder.isValid());
        ProgramFolder::overrideForTesting(m_programFolder.path());
        // Takes the place of a user: each request is noted and answered with OK, so a session that
        // reports an error runs on without a click. The dialog's values are read here, while the
        // request is being handled.
        ModalSeam::setHandler([this](const ModalRequest &request) {
            Shown shown{request.kind, request.text, request.title, request.style};
            if (auto *dialog = qobject_cast<ErrorDialog *>(request.dialog))
                shown.text = dialog->errorValues().join(u'|');
            m_shown << shown;
            return MsgBoxResult::OK;
        });
        // The default wait can be checked only here, before the first init() shortens it.
        QCOMPARE(smtpReplyWaitMs(), 50000);
        QVERIFY2(m_sink.start(), qPrintable(m_sink.error()));
    }

    void cleanupTestCase()
    {
        // The handler captured `this`, so it has to go before the test object does.
        ModalSeam::setHandler({});
        ProgramFolder::overrideForTesting(QString());
    }

    // Runs before every test function and before every row of a data table. Messages, recorded
    // errors and the global reply buffer are emptied and the control is replaced, so that a test
    // sees just its own session. Ten seconds instead of the default fifty keep a hanging session
    // from holding up the run for long, yet leave the real server time to answer.
    void init()
    {
        ErrPtnr::resetForTesting();
        m_shown.clear();
        gSMTPResponse.clear();
        m_winsock = std::make_unique<TcpClient>();
        m_winsock->setObjectName(QStringLiteral("Winsock1"));
        connectWinsockEvents(*m_winsock);
        setSmtpReplyWaitMs(10000);
    }

    void cleanup()
    {
        // Scripted servers are locals of the test functions and are already gone at this point,
        // while the control lives until here. The wait is put back for tests that shortened it
        // further.
        m_winsock.reset();
        setSmtpReplyWaitMs(DefaultSmtpReplyWaitMs);
    }

    void acceptedMessageArrivesByteForByte()
    {
        // Saved messages count from 1, so with three already stored this one becomes number 4. The
        // count has to be taken before sending, as afterwards it includes the new message.
        const int n = m_sink.messageCount() + 1;
        const QDateTime before = QDateTime::currentDateTime();
        QCOMPARE(send(m_sink.portText()), MailOutcome::Accepted);
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));

        QCOMPARE(m_sink.saved(n, "envelope"), QByteArray("helo:alarm\nfrom:leitstand@example.org\nto:meier@example.org\n"));
        const QByteArray data = m_sink.saved(n, "data");
        const QByteArray date = dateLineOf(data);
        // The clock may pass to the next second while the mail is sent, so the date may match the
        // moment before or the moment after. That covers a session that spans one change of the
        // second, not a longer one.
        QVERIFY2(date == SmtpText::dateText(before).toLatin1() || date == SmtpText::dateText(after).toLatin1(),
                 date.constData());
        const QByteArray messageId = headerOf(data, "Message-ID");
        QVERIFY2(messageId.endsWith("@example.org>"), messageId.constData());
        // The comparison covers the whole message, including the order of the headers. After the
        // subject line come three bare line breaks: one separates headers from body, and two
        // follow the body, which is empty here. The closing dot belongs to the transfer and is not
        // part of what the server stores.
        QCOMPARE(data, "From: Leitstand <leitstand@example.org>\r\nDate: " + date + "\r\nMessage-ID: " + messageId
                           + "\r\nX-Mailer: Cindrel Mailer v 2.x\r\nTo: Meier <meier@example.org>\r\n"
                             "Subject: Pumpe 3 ausgefallen\r\n\r\n\r\n\r\n");
    }

    void umlautsArriveReadable()
    {
        const int n = m_sink.messageCount() + 1;
        QCOMPARE(send(m_sink.portText(), QStringLiteral("Störung Kühlanlage – Halle 2"), QString(),
                     QStringLiteral("Leitstand Süd"), QStringLiteral("Müller")), MailOutcome::Accepted);
        const QByteArray data = m_sink.saved(n, "data");
        // Each octet must be plain ASCII. The cast matters where char is signed: the first octet
        // of "ö", 0xC3, would be negative there and pass a test for less than 0x80.
        for (const char c : data)
            QVERIFY2(static_cast<unsigned char>(c) < 0x80, data.constData());
        QVERIFY(data.contains("\r\nSubject: =?UTF-8?B?"));
        // The "headers" part holds the values after decoding, so this shows that encoding and
        // decoding together give back the original text, the dash included.
        QCOMPARE(QString::fromUtf8(m_sink.saved(n, "headers")),
                 QStringLiteral("Subject:Störung Kühlanlage – Halle 2\nFrom:Leitstand Süd <leitstand@example.org>\n"
                                "To:Müller <meier@example.org>\n"));
    }

    void bodyLinesStartingWithADotAreStuffed()
    {
        // The same body is sent twice to see both sides of dot stuffing. The real server takes the
        // extra dots off again, so its copy shows "." and "..zwei" as written; the scripted one
        // keeps the raw octets ".." and "...zwei". Without the extra dot the first body line would
        // end the message. The bare line feed after it also has to arrive as CRLF.
        const int n = m_sink.messageCount() + 1;
        QCOMPARE(send(m_sink.portText(), QStringLiteral("Punkte"), QStringLiteral(".\n..zwei\r\nEnde")), MailOutcome::Accepted);
        QVERIFY(m_sink.saved(n, "data").endsWith("Subject: Punkte\r\n\r\n.\r\n..zwei\r\nEnde\r\n\r\n"));

        ScriptedSmtpServer server(ScriptedSmtpServer::Script::AcceptAll);
        QCOMPARE(send(server.portText(), QStringLiteral("Punkte"), QStringLiteral(".\n..zwei\r\nEnde")), MailOutcome::Accepted);
        QVERIFY(server.received().endsWith("\r\n\r\n..\r\n...zwei\r\nEnde\r\n\r\n.\r\nquit\r\n"));
    }

    void lineBreaksCannotAddHeadersOrRecipients()
    {
        const int n = m_sink.messageCount() + 1;
        // Line breaks are handled differently by field. In the subject a break turns into a blank,
        // in a name it vanishes, which gives "LeitstandX-Evil: 1", put in quotes because of the
        // colon, and at the end of the address it is dropped. The words may remain as text; what
        // must not happen is that a line of its own begins with them.
        QCOMPARE(send(m_sink.portText(), QStringLiteral("Alarm\r\nBcc: evil@example.org"), QString(),
                     QStringLiteral("Leitstand\nX-Evil: 1"), QStringLiteral("Meier"),
                     QStringLiteral("meier@example.org\r\n")), MailOutcome::Accepted);
        QCOMPARE(m_sink.saved(n, "envelope"), QByteArray("helo:alarm\nfrom:leitstand@example.org\nto:meier@example.org\n"));
        const QByteArray data = m_sink.saved(n, "data");
        QVERIFY(data.contains("\r\nSubject: Alarm Bcc: evil@example.org\r\n"));
        QVERIFY(data.startsWith("From: \"LeitstandX-Evil: 1\" <leitstand@example.org>\r\n"));
        QVERIFY(!data.contains("\r\nBcc:"));
        QVERIFY(!data.contains("\r\nX-Evil:"));
    }

    // A message text of several lines reads as one line in the subject, a blank where each
    // line break was; nothing of it becomes a command or a header.
    void lineBreaksInTheSubjectBecomeBlanks()
    {
        const int n = m_sink.messageCount() + 1;
        // If the breaks got through, the lone dot would end the message and the following lines
        // would be taken as commands. The message count shows that no second mail came about, and
        // the envelope that no other sender or recipient did.
        QCOMPARE(send(m_sink.portText(), QStringLiteral("Zeile 1\r\n.\r\nMAIL FROM:<evil@example.org>\r\nRCPT TO:<evil@example.org>")),
                 MailOutcome::Accepted);
        QCOMPARE(m_sink.messageCount(), n);
        QCOMPARE(m_sink.saved(n, "envelope"), QByteArray("helo:alarm\nfrom:leitstand@example.org\nto:meier@example.org\n"));
        QCOMPARE(m_sink.saved(n, "headers").left(m_sink.saved(n, "headers").indexOf('\n')),
                 QByteArray("Subject:Zeile 1 . MAIL FROM:<evil@example.org> RCPT TO:<evil@example.org>"));
    }

    void subjectLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        // A run of line breaks together with the blanks beside it becomes a single blank: "Zeile 1
        // \nZeile 2" gets no second one, and an empty line between adds none. A break at the very
        // end still leaves one blank behind.
        QTest::newRow("CRLF") << QStringLiteral("Zeile 1\r\nZeile 2") << QStringLiteral("Zeile 1 Zeile 2");
        QTest::newRow("LF") << QStringLiteral("Zeile 1\nZeile 2") << QStringLiteral("Zeile 1 Zeile 2");
        QTest::newRow("CR") << QStringLiteral("Zeile 1\rZeile 2") << QStringLiteral("Zeile 1 Zeile 2");
        QTest::newRow("an empty line between") << QStringLiteral("Zeile 1\r\n\r\nZeile 3")
                                               << QStringLiteral("Zeile 1 Zeile 3");
        QTest::newRow("blank already before") << QStringLiteral("Zeile 1 \nZeile 2") << QStringLiteral("Zeile 1 Zeile 2");
        QTest::newRow("folded: blank after") << QStringLiteral("Pumpe\r\n 3") << QStringLiteral("Pumpe 3");
        QTest::newRow("at the end") << QStringLiteral("Pumpe 3\r\n") << QStringLiteral("Pumpe 3 ");
        // The expected value encodes the text with the blank already in it, so the break has to be
        // replaced before the encoding. Done afterwards, it would be hidden inside the Base64 text
        // and come back on decoding.
        QTest::newRow("umlauts") << QStringLiteral("Störung\nHalle 2") << QStringLiteral("=?UTF-8?B?")
                + QString::fromLatin1(QStringLiteral("Störung Halle 2").toUtf8().toBase64()) + QStringLiteral("?=");
    }

    void subjectLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(SmtpText::headerValue(text), value);
    }

    // Two mails, two ids, each a msg-id a mail reader parses without a defect, of the sender's
    // domain and the moment it went out.
    void everyMailCarriesItsOwnMessageId()
    {
        QStringList ids;
        for (int i = 0; i < 2; ++i) {
            const int n = m_sink.messageCount() + 1;
            // Year down to milliseconds gives 17 digits of fixed width, so comparing the strings
            // compares the times. Both bounds are in UTC like the id itself; local time would be
            // off by the zone's offset.
            const QString before = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
            QCOMPARE(send(m_sink.portText()), MailOutcome::Accepted);
            const QString after = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
            const QString id = QString::fromLatin1(headerOf(m_sink.saved(n, "data"), "Message-ID"));
            QCOMPARE(m_sink.saved(n, "msgid"), id.toLatin1() + '\n'); // parsed alike, no defect
            QVERIFY2(isMsgId(id), qPrintable(id));
            const QRegularExpressionMatch parts =
                QRegularExpression(QStringLiteral("^<([0-9]{17})\\.[0-9a-f]{16}@example\\.org>$")).match(id);
            QVERIFY2(parts.hasMatch(), qPrintable(id));
            QVERIFY2(parts.captured(1) >= before && parts.captured(1) <= after, qPrintable(id));
            ids << id;
        }
        QVERIFY2(ids.at(0) != ids.at(1), qPrintable(ids.join(u' ')));
        // Mails made within the same millisecond differ by the random part alone.
        const QDateTime moment = QDateTime::currentDateTimeUtc();
        const QString first = SmtpText::messageId(moment, QStringLiteral("example.org"));
        const QString second = SmtpText::messageId(moment, QStringLiteral("example.org"));
        QVERIFY2(first != second, qPrintable(first + u' ' + second));
    }

    void messageIdDomain_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("domain"); // empty: this machine's host name
        // The rows follow the order of choice: the domain of the sender's address, then the
        // account if it can serve as a domain, then the host name. " alarm " counts once its
        // blanks are trimmed, whereas "Leitstand Nord" has a blank inside and is passed over. An
        // address literal keeps its brackets.
        QTest::newRow("sender's domain") << QStringLiteral("leitstand@example.org") << QStringLiteral("alarm.example.net")
                                         << QStringLiteral("example.org");
        QTest::newRow("in brackets") << QStringLiteral(" <leitstand@mail.example.org>") << QString()
                                     << QStringLiteral("mail.example.org");
        QTest::newRow("address literal") << QStringLiteral("leitstand@[192.0.2.7]") << QString()
                                         << QStringLiteral("[192.0.2.7]");
        QTest::newRow("no sender: the account") << QString() << QStringLiteral("alarm.example.net")
                                                << QStringLiteral("alarm.example.net");
        QTest::newRow("no domain: the account") << QStringLiteral("leitstand") << QStringLiteral(" alarm ")
                                                << QStringLiteral("alarm");
        QTest::newRow("neither: the host name") << QStringLiteral("leitstand@") << QStringLiteral("Leitstand Nord")
                                                << QString();
    }

    void messageIdDomain()
    {
        QFETCH(QString, from);
        QFETCH(QString, account);
        QFETCH(QString, domain);
        const QString machine = QSysInfo::machineHostName();
        // The expected value depends on the machine, so it is worked out here. A host name is
        // tested as the domain of a made-up address, which reuses the address check; if it fails,
        // "localhost" is expected. The id built below therefore has a valid right side on any
        // machine.
        if (domain.isEmpty())
            domain = SmtpText::isValidAddress(QStringLiteral("x@") + machine) ? machine : QStringLiteral("localhost");
        QCOMPARE(SmtpText::messageIdDomain(from, account), domain);
        const QString id = SmtpText::messageId(QDateTime::currentDateTimeUtc(), domain);
        QVERIFY2(isMsgId(id), qPrintable(id));
    }

    void dateText_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("expected");
        const QDate monday(2026, 12, 14);
        const QTime time(9, 5, 3);
        QTest::newRow("winter in Berlin") << QDateTime(monday, time, QTimeZone("Europe/Berlin"))
                                          << QStringLiteral("Mon, 14 Dec 2026 09:05:03 +0100");
        QTest::newRow("summer in Berlin") << QDateTime(QDate(2026, 7, 2), QTime(23, 59, 59), QTimeZone("Europe/Berlin"))
                                          << QStringLiteral("Thu, 02 Jul 2026 23:59:59 +0200");
        QTest::newRow("west of Greenwich") << QDateTime(monday, time, QTimeZone("America/New_York"))
                                           << QStringLiteral("Mon, 14 Dec 2026 09:05:03 -0500");
        // An offset of -12600 seconds is three and a half hours west. Hours and minutes must both
        // be counted from the absolute value to give "-0330"; rounding down to whole hours first
        // would give -4.
        QTest::newRow("half hours") << QDateTime(monday, time, QTimeZone(-(3 * 3600 + 1800)))
                                    << QStringLiteral("Mon, 14 Dec 2026 09:05:03 -0330");
        QTest::newRow("UTC") << QDateTime(QDate(2027, 3, 1), QTime(0, 0), QTimeZone::utc())
                             << QStringLiteral("Mon, 01 Mar 2027 00:00:00 +0000");
    }

    void dateText()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, expected);
        // A default-constructed QLocale copies the current default, which is put back before the
        // comparison: a failing QCOMPARE leaves the function at once and would hand the German
        // locale to the tests after it. Day and month names in a mail are English whatever the
        // locale, so "Mo" or "Dez" must not show up.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = SmtpText::dateText(moment);
        QLocale::setDefault(previous);
        QCOMPARE(text, expected);
    }

    void headerTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("mailbox");
        // The address loses blanks, line breaks and brackets around it and is then put in one pair
        // of brackets. A name stays bare if it can; a comma, which would otherwise separate two
        // recipients, calls for quotes, and a quote inside gets a backslash.
        QTest::newRow("plain") << QStringLiteral("Meier") << QStringLiteral("meier@example.org")
                               << QStringLiteral("Meier <meier@example.org>");
        QTest::newRow("no name") << QString() << QStringLiteral("meier@example.org")
                                 << QStringLiteral("<meier@example.org>");
        QTest::newRow("comma quoted") << QStringLiteral("Meier, Hans") << QStringLiteral("meier@example.org")
                                      << QStringLiteral("\"Meier, Hans\" <meier@example.org>");
        QTest::newRow("quote escaped") << QStringLiteral("Halle \"Nord\"") << QStringLiteral("h@example.org")
                                       << QStringLiteral("\"Halle \\\"Nord\\\"\" <h@example.org>");
        QTest::newRow("brackets and breaks") << QStringLiteral("A\r\nB") << QStringLiteral(" <a@example.org>\r\n")
                                             << QStringLiteral("AB <a@example.org>");
        // "Müller" is seven octets in UTF-8, 4D C3 BC 6C 6C 65 72, which give twelve Base64
        // characters with two "=" of padding. The name is encoded instead of quoted, and the
        // address stays readable outside the encoded word.
        QTest::newRow("umlaut") << QStringLiteral("Müller") << QStringLiteral("m@example.org")
                                << QStringLiteral("=?UTF-8?B?TcO8bGxlcg==?= <m@example.org>");
    }

    void headerTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, mailbox);
        QCOMPARE(SmtpText::mailbox(name, address), mailbox);
    }

    void longTextIsFoldedIntoShortEncodedWords()
    {
        QString subject;
        // Each round adds 14 octets of UTF-8, so 20 rounds make 280. An encoded word of 75
        // characters spends 12 on its frame, which leaves room for 60 Base64 characters or 45
        // octets, so at least seven words are needed. Two-octet and four-octet characters fall on
        // varying positions at the cuts.
        for (int i = 0; i < 20; ++i)
            subject += QStringLiteral("Störung 😀 ");
        const QString value = SmtpText::headerValue(subject);
        const QStringList words = value.split(u' ');
        QVERIFY(words.size() > 1);
        QByteArray decoded;
        const QRegularExpression word(QStringLiteral("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=$"));
        for (const QString &w : words) {
            QVERIFY2(w.size() <= 75, qPrintable(w));
            const QRegularExpressionMatch m = word.match(w);
            QVERIFY2(m.hasMatch(), qPrintable(w));
            const QByteArray bytes = QByteArray::fromBase64(m.captured(1).toLatin1());
            // Octets of a character cut in two would decode to replacement characters and encode
            // to something else, so the round trip would not give the same array.
            QVERIFY(QString::fromUtf8(bytes).toUtf8() == bytes); // no character cut in two
            // Joined without a blank, because white space between two neighbouring encoded words
            // is not part of the text. The subject's own blanks travel inside the words.
            decoded += bytes;
        }
        QCOMPARE(QString::fromUtf8(decoded), subject);
        QCOMPARE(SmtpText::headerValue(QStringLiteral("Pumpe\r\n 3")), QStringLiteral("Pumpe 3"));
    }

    void fullSessionOnScriptedServers_data()
    {
        QTest::addColumn<ScriptedSmtpServer::Script>("script");
        // Greeting, HELO, sender, recipient, data and end of message make six replies that the
        // client has to see before it sends "quit". In three pieces each that is 6 × 3 = 18
        // arrivals.
        QTest::addColumn<int>("leastArrivals");
        QTest::newRow("one packet per reply") << ScriptedSmtpServer::Script::AcceptAll << 6;
        // Seven replies in three pieces each; the last may meet the close.
        QTest::newRow("replies split over packets") << ScriptedSmtpServer::Script::SplitReplies << 18;
    }

    void fullSessionOnScriptedServers()
    {
        QFETCH(ScriptedSmtpServer::Script, script);
        QFETCH(int, leastArrivals);
        ScriptedSmtpServer server(script);
        // Attached before sending so that it catches the greeting as well. The count proves that
        // split replies really came in separate pieces and were not merged on the way; more
        // arrivals than the minimum are fine.
        QSignalSpy arrivals(m_winsock.get(), &TcpClient::dataArrival);
        QCOMPARE(send(server.portText()), MailOutcome::Accepted);
        QVERIFY2(arrivals.count() >= leastArrivals, QByteArray::number(arrivals.count()).constData());
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));
        const QByteArray received = server.received();
        // Cuts out the message: from behind the six octets of "data\r\n" up to and including the
        // CRLF before the closing dot. Date and message id differ on every run, so the cut-out
        // part is put back into the expected transcript, and the comparison then pins down every
        // octet around it.
        const qsizetype dataStart = received.indexOf("data\r\n") + 6;
        const QByteArray data = received.mid(dataStart, received.indexOf("\r\n.\r\n") + 2 - dataStart);
        QVERIFY(data.startsWith("From: Leitstand <leitstand@example.org>\r\nDate: "));
        QCOMPARE(received, commandsBefore(data));
        // The server learns of the close only when its events run, so the check is repeated for a
        // while instead of made once.
        QTRY_VERIFY(server.peerGone());
    }

    void refusedRecipientEndsTheSession()
    {
        ScriptedSmtpServer server(ScriptedSmtpServer::Script::RefuseRecipient);
        QCOMPARE(send(server.portText()), MailOutcome::Refused);
        verifyOneWaitMessage(QStringLiteral("SMTP service error, impromper response code. Code should have been: 250 "
                                            "Code recieved: 550 5.1.1 <nobody@example.org>: no such user\r\n"));
        // After the refusal comes "quit" and no "data", so no message text is handed over without
        // a recipient.
        QCOMPARE(server.received(),
                 QByteArray("HELO alarm\r\nmail from:<leitstand@example.org>\r\nrcpt to:<meier@example.org>\r\nquit\r\n"));
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));
        QTRY_VERIFY(server.peerGone());
    }

    // RFC 5321 §4.2.1: a 4yz reply at any step is a refusal for now, a 5yz one for good. The
    // session ends there with "quit" either way.
    void refusalAtEachStep_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<MailOutcome>("outcome");
        QTest::addColumn<QByteArray>("received");
        // Each transcript extends the one before by the next command, so a row needs just the
        // stage it stops at plus "quit". A greeting that refuses comes before HELO, which leaves
        // "quit" alone.
        const QByteArray helo = "HELO alarm\r\n";
        const QByteArray mail = helo + "mail from:<leitstand@example.org>\r\n";
        const QByteArray rcpt = mail + "rcpt to:<meier@example.org>\r\n";
        const QByteArray data = rcpt + "data\r\n";
        const MailOutcome later = MailOutcome::TryLater;
        const MailOutcome refused = MailOutcome::Refused;
        QTest::newRow("greeting 421") << QByteArray("greeting") << QByteArray("421 4.3.2 busy, try later\r\n") << later
                                      << QByteArray("quit\r\n");
        QTest::newRow("greeting 554") << QByteArray("greeting") << QByteArray("554 5.7.1 no service\r\n") << refused
                                      << QByteArray("quit\r\n");
        QTest::newRow("HELO 421") << QByteArray("helo") << QByteArray("421 4.4.5 too many connections\r\n") << later
                                  << helo + "quit\r\n";
        QTest::newRow("HELO 504") << QByteArray("helo")
                                  << QByteArray("504 5.5.2 <alarm>: Helo command rejected: need fully-qualified hostname\r\n")
                                  << refused << helo + "quit\r\n";
        QTest::newRow("mail from 451") << QByteArray("mail") << QByteArray("451 4.3.0 local error\r\n") << later
                                       << mail + "quit\r\n";
        QTest::newRow("mail from 550") << QByteArray("mail") << QByteArray("550 5.1.0 sender rejected\r\n") << refused
                                       << mail + "quit\r\n";
        QTest::newRow("rcpt to 450") << QByteArray("rcpt") << QByteArray("450 4.1.1 <meier@example.org>: try later\r\n")
                                     << later << rcpt + "quit\r\n";
        // The line starts with a 4 but holds no three-digit code, so it must not count as a
        // temporary refusal: the outcome is Refused, not TryLater.
        QTest::newRow("rcpt to, no reply code") << QByteArray("rcpt") << QByteArray("4 you, later\r\n") << refused
                                                << rcpt + "quit\r\n";
        QTest::newRow("data 452") << QByteArray("data") << QByteArray("452 4.3.1 insufficient storage\r\n") << later
                                  << data + "quit\r\n";
        QTest::newRow("data 554") << QByteArray("data") << QByteArray("554 5.5.1 no valid recipients\r\n") << refused
                                  << data + "quit\r\n";
        // No transcript here: by this stage the message has been sent, with a date and an id that
        // change on every run. The test looks at the end of the received octets instead.
        QTest::newRow("end of message 451") << QByteArray(".") << QByteArray("451 4.3.0 queue file write error\r\n")
                                            << later << QByteArray();
        QTest::newRow("end of message 552") << QByteArray(".") << QByteArray("552 5.3.4 message too big\r\n")
                                            << refused << QByteArray();
    }

    void refusalAtEachStep()
    {
        QFETCH(QByteArray, step);
        QFETCH(QByteArray, reply);
        QFETCH(MailOutcome, outcome);
        QFETCH(QByteArray, received);
        ScriptedSmtpServer server(ScriptedSmtpServer::Script::AcceptAll);
        // Set before sending, because the greeting is answered as soon as the connection is taken.
        server.refuseAt(step, reply);
        QCOMPARE(send(server.portText()), outcome);
        QCOMPARE(m_shown.size(), 1);
        // Only the end of the message is compared. The part before it names the code the client
        // expected, which depends on the step.
        QVERIFY2(m_shown.first().text.endsWith(QStringLiteral(" Code recieved: ") + QString::fromLatin1(reply)),
                 qPrintable(m_shown.first().text));
        if (step == ".")
            QVERIFY(server.received().endsWith("\r\n.\r\nquit\r\n"));
        else
            QCOMPARE(server.received(), received);
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));
    }

    void silentServerTimesOut()
    {
        // Overrides the ten seconds from init() for this test; cleanup() restores the default.
        setSmtpReplyWaitMs(300);
        ScriptedSmtpServer server(ScriptedSmtpServer::Script::Silent);
        QCOMPARE(send(server.portText()), MailOutcome::TryLater);
        verifyOneWaitMessage(QStringLiteral("SMTP service error, timed out while waiting for response"));
        // The client waits for the greeting before it says HELO, so the "quit" sent after the
        // timeout is the one thing the server hears.
        QCOMPARE(server.received(), QByteArray("quit\r\n"));
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));
        QTRY_VERIFY(server.peerGone());
    }

    void connectionLostInTheMiddle()
    {
        ScriptedSmtpServer server(ScriptedSmtpServer::Script::DropAfterSender);
        QCOMPARE(send(server.portText()), MailOutcome::TryLater);
        verifyOneWaitMessage(QStringLiteral("SMTP service error, connection closed while waiting for response"));
        // No "quit" follows, as the connection is already closed. The missing reply counts as
        // TryLater, unlike the refused recipient above.
        QCOMPARE(server.received(), QByteArray("HELO alarm\r\nmail from:<leitstand@example.org>\r\n"));
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));
    }

    void nextEmailAfterAFailureGoesOut()
    {
        // Both mails go through the same control, so the first session must leave it closed and no
        // remains of the 550 reply may be taken for an answer in the second. The list is emptied
        // in between, so the later check covers the second session alone.
        ScriptedSmtpServer refusing(ScriptedSmtpServer::Script::RefuseRecipient);
        QCOMPARE(send(refusing.portText()), MailOutcome::Refused);
        m_shown.clear();
        const int n = m_sink.messageCount() + 1;
        QCOMPARE(send(m_sink.portText(), QStringLiteral("Zweiter Versuch")), MailOutcome::Accepted);
        QCOMPARE(shownTexts(), QStringList());
        QVERIFY(m_sink.saved(n, "data").contains("\r\nSubject: Zweiter Versuch\r\n"));
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));
    }

    void refusedConnectionShowsTheSocketError()
    {
        // The listener is closed at the end of the block, which leaves a port number where nobody
        // answers and the connection is refused at once. The expected 10061 is the Winsock code
        // for a refused connection.
        quint16 port = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            port = closed.serverPort();
        }
        QCOMPARE(send(QString::number(port)), MailOutcome::TryLater);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Winsock Error number 10061\r\nConnection is forcefully rejected")});
        QCOMPARE(m_shown.first().title, QStringLiteral("Winsock Error"));
        QCOMPARE(m_shown.first().style, MsgBoxStyle::Exclamation | MsgBoxStyle::OKOnly);
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));
    }

    void floodingPeerEndsTheSession_data()
    {
        QTest::addColumn<ScriptedSmtpServer::Script>("script");
        QTest::addColumn<QByteArray>("sent"); // what the client got to say before it was cut off
        // `sent` tells how far the session came: a greeting without end is cut off before HELO,
        // while the other two scripts start to misbehave in the reply to HELO.
        QTest::newRow("greeting without a line end") << ScriptedSmtpServer::Script::FloodGreeting << QByteArray();
        QTest::newRow("continuation lines without end")
            << ScriptedSmtpServer::Script::EndlessReply << QByteArray("HELO alarm\r\n");
        QTest::newRow("a 600-octet line") << ScriptedSmtpServer::Script::OverlongLine << QByteArray("HELO alarm\r\n");
    }

    void floodingPeerEndsTheSession()
    {
        QFETCH(ScriptedSmtpServer::Script, script);
        QFETCH(QByteArray, sent);
        ScriptedSmtpServer server(script);
        QCOMPARE(send(server.portText()), MailOutcome::Refused);
        QCOMPARE(m_shown.size(), 1);
        const QString prefix = QStringLiteral("SMTP service error, response too long. Received: ");
        QVERIFY2(m_shown.first().text.startsWith(prefix), qPrintable(m_shown.first().text.left(300)));
        // The message quotes just the start of what came in: at most MaxExcerptChars and the three
        // dots. Without that limit a flood would end up in a message box.
        QVERIFY(m_shown.first().text.size() <= prefix.size() + SmtpReply::MaxExcerptChars + 3);
        QVERIFY(m_shown.first().text.endsWith(QStringLiteral("...")));
        QCOMPARE(server.received(), sent); // cut off: not even "quit"
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));
        QTRY_VERIFY(server.peerGone());
        // The flood stops by itself only beyond 150 MB, so a smaller figure shows that the client
        // ended it. For the single long line no flood runs and the figure stays 0.
        QVERIFY(server.flooded() < 150LL * 1024 * 1024);

        // The control is free for the next e-mail.
        m_shown.clear();
        const int n = m_sink.messageCount() + 1;
        QCOMPARE(send(m_sink.portText(), QStringLiteral("Danach")), MailOutcome::Accepted);
        QVERIFY(m_sink.saved(n, "data").contains("\r\nSubject: Danach\r\n"));
    }

    void replyLimits_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("status");
        const int incomplete = int(SmtpReply::Status::Incomplete);
        const int complete = int(SmtpReply::Status::Complete);
        const int tooLong = int(SmtpReply::Status::TooLong);
        QTest::newRow("nothing") << QByteArray() << incomplete;
        QTest::newRow("one line") << QByteArray("250 ok\r\n") << complete;
        QTest::newRow("line still open") << QByteArray("250 o") << incomplete;
        QTest::newRow("continued") << QByteArray("250-a\r\n250-b\r\n") << incomplete;
        QTest::newRow("continued and ended") << QByteArray("250-a\r\n250 b\r\n") << complete;
        // Without a hyphen after a code the line does not announce another one, so the reply is
        // complete, even with a bare line feed. Whether it means success is decided elsewhere.
        QTest::newRow("no SMTP") << QByteArray("hello\n") << complete;
        // A line may have 512 octets with its line end: 4 + 506 + 2 just fits, and one more "a"
        // makes 513. With a bare line feed the sum is 4 + 508 + 1 = 513, so the line end counts
        // with its real length.
        QTest::newRow("512 octets") << QByteArray("250 " + QByteArray(506, 'a') + "\r\n") << complete;
        QTest::newRow("513 octets") << QByteArray("250 " + QByteArray(507, 'a') + "\r\n") << tooLong;
        QTest::newRow("513 with a bare LF") << QByteArray("250 " + QByteArray(508, 'a') + "\n") << tooLong;
        // An unfinished line is judged by whether it can still end in time. At 510 octets the CRLF
        // fits exactly; at 511 it no longer does, so the reply is too long before any line end
        // arrives. If the last of the 511 octets is the CR, only the line feed is missing and the
        // line may still be complete.
        QTest::newRow("510 open") << QByteArray("250 " + QByteArray(506, 'a')) << incomplete;
        QTest::newRow("511 open") << QByteArray("250 " + QByteArray(507, 'a')) << tooLong;
        QTest::newRow("511 open, CR in") << QByteArray("250 " + QByteArray(506, 'a') + "\r") << incomplete;
        // The good last line does not make up for the long one before it: each line has to keep
        // the limit.
        QTest::newRow("long continuation")
            << QByteArray("250-" + QByteArray(600, 'a') + "\r\n250 b\r\n") << tooLong;
        QByteArray many;
        // Each line is short, so only the limit for the whole reply can stop this one. The loop
        // ends with the first line that goes past MaxReplyOctets.
        while (many.size() <= SmtpReply::MaxReplyOctets)
            many += "250-more\r\n";
        QTest::newRow("endless continuation") << many << tooLong;
    }

    void replyLimits()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, status);
        QCOMPARE(int(SmtpReply::examine(received)), status);
    }

    void longHeadersAreFolded_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("toName");
        QString words;
        while (words.size() < 10000)
            words += QStringLiteral("Pumpe 3 in Halle 12 ausgefallen, Druck 0 bar; ");
        words.truncate(10000);
        QString umlauts;
        while (umlauts.size() < 10000)
            umlauts += QStringLiteral("Störung Kühlanlage Süd ");
        umlauts.truncate(10000);
        QTest::newRow("10,000 characters of words") << words << QStringLiteral("Meier");
        // There is no blank to fold at, and a fold put into the middle of plain text would read
        // back as an extra blank. The comparison with the decoded header would notice that.
        QTest::newRow("10,000 characters without a blank") << QString(10000, u'x') << QStringLiteral("Meier");
        QTest::newRow("10,000 characters with umlauts") << umlauts << QStringLiteral("Meier");
        // 17 characters repeated 600 times make 10,200, enough to cut 10,000 from. This row puts
        // the load on the "To" line, where the address follows the name.
        QTest::newRow("a 10,000-character name")
            << QStringLiteral("Pumpe 3") << QStringLiteral("Hans Peter Meier ").repeated(600).left(10000).trimmed();
        QTest::newRow("a 200-character word") << QStringLiteral("Datei ") + QString(200, u'y') + QStringLiteral(" fehlt")
                                              << QStringLiteral("Meier");
    }

    void longHeadersAreFolded()
    {
        QFETCH(QString, subject);
        QFETCH(QString, toName);
        const int n = m_sink.messageCount() + 1;
        QCOMPARE(send(m_sink.portText(), subject, QString(), QStringLiteral("Leitstand"), toName), MailOutcome::Accepted);
        QCOMPARE(shownTexts(), QStringList());
        const QByteArray data = m_sink.saved(n, "data");
        // Splitting at the line feed leaves the CR on each line, hence 79 for 78 characters. It
        // also shows bare line feeds, since each line but the last has to end in CR. The last
        // piece is what follows the final line feed, and is excused by comparing addresses, which
        // works because the loop variable is a reference into the list.
        const QList<QByteArray> lines = data.split('\n');
        QVERIFY(lines.size() > 8);
        for (const QByteArray &line : lines) {
            QVERIFY2(line.size() <= 79, line.left(100).constData()); // 78 and the CR
            QVERIFY(line.isEmpty() || line.endsWith('\r') || &line == &lines.last());
        }
        const QString headers = QString::fromUtf8(m_sink.saved(n, "headers"));
        QCOMPARE(headers.section(u'\n', 0, 0), QStringLiteral("Subject:") + subject);
        QCOMPARE(headers.section(u'\n', 2, 2), QStringLiteral("To:") + toName + QStringLiteral(" <meier@example.org>"));
    }

    void headerFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("short") << QStringLiteral("Subject") << QStringLiteral("Pumpe 3") << QStringLiteral("Subject: Pumpe 3");
        // Ten characters, the blank included. "Subject: " takes 9 and seven of these without the
        // last blank take 69, together 78, which exactly fills a line. The eighth moves to the
        // next line, and the blank before it becomes the one that marks a continuation.
        const QString eight = QStringLiteral("abcdefghi ");
        QTest::newRow("folded before a blank")
            << QStringLiteral("Subject") << eight.repeated(8).trimmed()
            << QStringLiteral("Subject: ") + eight.repeated(7).trimmed() + QStringLiteral("\r\n abcdefghi");
        // 9 + 68 + 3 = 80 characters are over 78, but a fold before the blanks would make a line
        // of nothing but white space, so they stay.
        QTest::newRow("blanks at the end stay on the line")
            << QStringLiteral("Subject") << QString(68, u'a') + QStringLiteral("   ")
            << QStringLiteral("Subject: ") + QString(68, u'a') + QStringLiteral("   ");
        // The word runs to column 84, and the one place to fold before it is the blank behind the
        // colon, which would leave the name alone on its line. The first fold therefore comes
        // before "b".
        QTest::newRow("no fold right after the name")
            << QStringLiteral("Subject") << QString(75, u'a') + QStringLiteral(" b")
            << QStringLiteral("Subject: ") + QString(75, u'a') + QStringLiteral("\r\n b");
        // 998 characters without the CRLF are the hard limit for a line in a mail. "To: <" takes
        // 5, so 993 of the 1200 letters fit and 207 go to the next line behind an added blank. A
        // cut like this changes the text and is the last resort for a piece without a blank.
        QTest::newRow("an unbreakable piece is cut at 998")
            << QStringLiteral("To") << QStringLiteral("<") + QString(1200, u'a') + QStringLiteral("@example.org>")
            << QStringLiteral("To: <") + QString(993, u'a') + QStringLiteral("\r\n ") + QString(207, u'a')
                   + QStringLiteral("@example.org>");
    }

    void headerFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(SmtpText::headerField(name, value), field);
    }

    void addressCheck_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("meier@example.org") << true;
        QTest::newRow("dots and plus") << QStringLiteral("hans.meier+alarm@mail.example.org") << true;
        // Blanks and one pair of brackets around the address are accepted, matching mailbox(),
        // which strips them. Blanks inside it are not.
        QTest::newRow("blanks around") << QStringLiteral("  meier@example.org ") << true;
        QTest::newRow("in brackets") << QStringLiteral("<meier@example.org>") << true;
        QTest::newRow("host without dot") << QStringLiteral("leitstand@localhost") << true;
        QTest::newRow("address literal") << QStringLiteral("leitstand@[127.0.0.1]") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks only") << QStringLiteral("   ") << false;
        QTest::newRow("no at") << QStringLiteral("meier") << false;
        QTest::newRow("no local part") << QStringLiteral("@example.org") << false;
        QTest::newRow("no domain") << QStringLiteral("meier@") << false;
        QTest::newRow("two ats") << QStringLiteral("meier@@example.org") << false;
        QTest::newRow("blank inside") << QStringLiteral("hans meier@example.org") << false;
        QTest::newRow("blank in the domain") << QStringLiteral("meier@exa mple.org") << false;
        QTest::newRow("two dots") << QStringLiteral("hans..meier@example.org") << false;
        QTest::newRow("leading dot") << QStringLiteral(".meier@example.org") << false;
        QTest::newRow("empty label") << QStringLiteral("meier@example..org") << false;
        QTest::newRow("label with hyphen first") << QStringLiteral("meier@-example.org") << false;
        QTest::newRow("umlaut") << QStringLiteral("müller@example.org") << false;
        QTest::newRow("comma list") << QStringLiteral("a@example.org,b@example.org") << false;
        // One more than the 64 octets that SMTP allows before the "@".
        QTest::newRow("65-character local part") << QString(65, u'a') + QStringLiteral("@example.org") << false;
        // The domain has 126 × 2 + 3 = 255 characters and the address 257. Every label is short
        // and well formed, so nothing but a limit on the length can reject it.
        QTest::newRow("255 characters") << QStringLiteral("a@") + QStringLiteral("b.").repeated(126) + QStringLiteral("org")
                                        << false;
    }

    void addressCheck()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(SmtpText::isValidAddress(address), valid);
    }

    void malformedRecipientSendsNothing_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("  ");
        QTest::newRow("no domain") << QStringLiteral("meier");
        QTest::newRow("two addresses") << QStringLiteral("a@example.org b@example.org");
    }

    void malformedRecipientSendsNothing()
    {
        QFETCH(QString, to);
        // This peer would accept anything, so it has to be the client's own check that stops the
        // mail. No message is shown either; the outcome alone tells the caller.
        ScriptedSmtpServer server(ScriptedSmtpServer::Script::AcceptAll);
        QCOMPARE(send(server.portText(), QStringLiteral("Pumpe 3"), QString(), QStringLiteral("Leitstand"),
                      QStringLiteral("Meier"), to), MailOutcome::Refused);
        QCOMPARE(shownTexts(), QStringList());
        // Gives a connection made by mistake time to be reported to the server; counted right
        // away, 0 would prove little.
        QTest::qWait(50);
        QCOMPARE(server.connections(), 0);
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));
    }

    void busyControlSendsNothing()
    {
        ScriptedSmtpServer server(ScriptedSmtpServer::Script::AcceptAll);
        // Connects the control by hand, so that it is in use when SendEmail gets it. The wait is
        // needed because connecting finishes through the event loop.
        m_winsock->setRemoteHost(host);
        m_winsock->setRemotePort(server.portText());
        m_winsock->connectRemote();
        QTRY_COMPARE(m_winsock->state(), int(TcpClient::Connected));
        QCOMPARE(send(server.portText()), MailOutcome::TryLater);
        // The text is nothing but the control's state, 7 being the Winsock number for a connected
        // one. The outcome is TryLater, as the control may be free later on.
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("7")});
        QCOMPARE(m_shown.first().style, MsgBoxStyle::OKOnly);
        // Neither a command nor "quit" was sent and the connection is still open: a session that
        // was not started must not touch what somebody else opened.
        QCOMPARE(server.received(), QByteArray());
        QCOMPARE(m_winsock->state(), int(TcpClient::Connected));

        // The entry record: the declaration line, then the parameters in declaration order.
        const QStringList lines = ErrPtnr::callStackLines();
        // One declaration line and ten parameters. The check comes first because at(0) needs a
        // line to be there.
        QVERIFY(lines.size() >= 11);
        QVERIFY2(lines.at(0).endsWith(QStringLiteral(
                     " [modEMail] Sub SendEmail(WinSock As Control, MailServerName As String, ServerPort As String, "
                     "SMTPAccount As String, FromName As String, FromEmailAddress As String, ToName As String, "
                     "ToEmailAddress As String, EmailSubject As String, EmailBodyOfMessage As String)")),
                 qPrintable(lines.at(0)));
        // The control has no text value and appears as "[TYPE]"; the empty body leaves its line
        // ending right after the tab. The port is the one value that changes from run to run.
        QCOMPARE(lines.mid(1, 10),
                 (QStringList{QStringLiteral("\tWinSock:\t[TYPE]"), QStringLiteral("\tMailServerName:\t127.0.0.1"),
                              QStringLiteral("\tServerPort:\t") + server.portText(),
                              QStringLiteral("\tSMTPAccount:\talarm"), QStringLiteral("\tFromName:\tLeitstand"),
                              QStringLiteral("\tFromEmailAddress:\tleitstand@example.org"),
                              QStringLiteral("\tToName:\tMeier"), QStringLiteral("\tToEmailAddress:\tmeier@example.org"),
                              QStringLiteral("\tEmailSubject:\tPumpe 3 ausgefallen"),
                              QStringLiteral("\tEmailBodyOfMessage:\t")}));
    }

    void errorInTheSessionGoesToTheTrap()
    {
        // A port that is no number raises an error inside SendEmail itself, before any peer is
        // involved. It is reported through the error dialog instead of a message box, and the
        // handler joins the dialog's values with "|", which is why module and procedure are looked
        // for between those signs. The control must end up closed on this path too.
        QCOMPARE(send(QStringLiteral("smtp")), MailOutcome::Refused);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown.first().kind, ModalRequest::Kind::Dialog);
        QVERIFY2(m_shown.first().text.startsWith(QStringLiteral("380 (")), qPrintable(m_shown.first().text));
        QVERIFY2(m_shown.first().text.contains(QStringLiteral("|modEMail|SendEmail|")), qPrintable(m_shown.first().text));
        QCOMPARE(m_winsock->state(), int(TcpClient::Closed));
    }
};

QTEST_MAIN(TestEmail)
#include "tst_email.moc"
