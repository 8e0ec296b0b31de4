#include "platform/linux/mail/CurlMailbox.h"
#include "screens/mail/MailHeaders.h"
#include "support/DovecotServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <optional>

namespace {
QByteArray message(const QByteArray& from, const QByteArray& subject)
{
    // The first header's first letter shows where the block was cut.
    return "Subject: " + subject + "\r\nFrom: " + from + "\r\nMessage-ID: <" +
           QByteArray::number(qHash(subject)) + "@example.org>\r\n\r\nHello.\r\n";
}

// Waits on the event loop for a mailbox's answer.
MailboxResult await(const std::function<void(Mailbox::Done)>& call)
{
    std::optional<MailboxResult> got;
    call([&got](const MailboxResult& r) { got = r; });
    (void)QTest::qWaitFor([&] { return got.has_value(); }, 20000);
    return got.value_or(MailboxResult{});
}

const QString LongSubject = QStringLiteral("Long ") + QString(195, QLatin1Char('x'));
} // namespace

// The mailbox against a real Dovecot: IMAP and POP3, implicit TLS and
// STARTTLS, the password sources, and what must be refused.
class TestCurlMailbox : public QObject
{
    Q_OBJECT
    DovecotServer m_server;

    MailAccount account(const QString& kind, const QByteArray& user,
                        const QString& host = QStringLiteral("localhost")) const
    {
        const int port = kind == QLatin1String("imaps")   ? m_server.imapsPort()
                         : kind == QLatin1String("imap")  ? m_server.imapPort()
                         : kind == QLatin1String("pop3s") ? m_server.pop3sPort()
                                                          : m_server.pop3Port();
        MailAccount a;
        a.url = QStringLiteral("%1://%2:%3/%4")
                    .arg(kind, host)
                    .arg(port)
                    .arg(kind.startsWith(QLatin1String("imap")) ? "INBOX" : "");
        a.user = QString::fromUtf8(user);
        a.passwordCommand = {QStringLiteral("echo"), QStringLiteral("secret-") + a.user};
        a.caFile = m_server.caFile();
        return a;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DovecotServer::User many{"many", "secret-many", {}};
        many.messages.append({message("Carl <carl@example.org>", "Old news"), true});
        for (int i = 1; i <= 3; ++i)
            many.messages.append(
                {message("\"Ann Example\" <ann@example.org>", "Unread " + QByteArray::number(i))});
        many.messages.append({message("Dan <dan@example.org>", "Read last"), true});
        // More unread UIDs than one answer line of a search would carry;
        // the same mailbox for a server that offers no ESEARCH.
        DovecotServer::User huge{"huge", "secret-huge", {}};
        for (int i = 1; i <= 5000; ++i)
            huge.messages.append(
                {message("Ann <ann@example.org>", "Unread " + QByteArray::number(i))});
        DovecotServer::User plain = huge;
        plain.name = "plain";
        plain.password = "secret-plain";
        plain.extra = "userdb_imap_capability=IMAP4rev1 LITERAL+ IDLE";
        const QString why = m_server.start(
            {{"empty", "secret-empty", {}},
             {"fresh", "secret-fresh", {}},
             {"one", "secret-one", {{message("Jm <jm@example.org>", "Hi")}}},
             {"long", "secret-long", {{message("Long <l@example.org>", LongSubject.toLatin1())}}},
             many,
             huge,
             plain});
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void check_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("subject");
        // imaps with one message: in the end-to-end test of the mode, tst_mailmode.
        for (const char* kind : {"imap", "pop3"})
            QTest::newRow(kind) << kind << QByteArray("one") << qint64(1) << "Hi";
        // The oldest unread message, not the oldest message.
        QTest::newRow("imap: 3 unread of 5")
            << "imaps" << QByteArray("many") << qint64(3) << "Unread 1";
        // POP3 has no unread flag: every message counts, message 1 first.
        QTest::newRow("pop3: all 5") << "pop3s" << QByteArray("many") << qint64(5) << "Old news";
        QTest::newRow("imap: empty") << "imaps" << QByteArray("empty") << qint64(0) << QString();
        QTest::newRow("imap: 5000 unread")
            << "imaps" << QByteArray("huge") << qint64(5000) << "Unread 1";
        QTest::newRow("imap without ESEARCH")
            << "imaps" << QByteArray("plain") << qint64(5000) << "Unread 1";
        QTest::newRow("200-character subject")
            << "imaps" << QByteArray("long") << qint64(1) << LongSubject;
    }
    void check()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, user);
        QFETCH(qint64, count);
        const int unread = m_server.unreadFiles(user);
        CurlMailbox mailbox;
        MailboxResult r = await([&](Mailbox::Done d) { mailbox.signOn(account(kind, user), d); });
        QVERIFY2(r.ok, qPrintable(r.error + m_server.log().right(600)));
        // Twice over the one sign-on: the second check finds the same.
        for (int round = 0; round < 2; ++round) {
            r = await([&](Mailbox::Done d) { mailbox.check(d); });
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(r.count, count);
            QCOMPARE(r.headersRead, count > 0);
            QTEST(MailHeaders::parse(r.headers).subject, "subject");
        }
        QCOMPARE(m_server.unreadFiles(user), unread); // reading never marks mail read
    }

    void passwordSources_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("netrcMode");   // 0: no file
        QTest::addColumn<QString>("failure"); // empty: signs on
        QTest::newRow("command: the first line only")
            << QStringList{"printf", "secret-one\\nsecond line\\n"} << 0 << QString();
        // What the command says is never part of a message: it may be the secret.
        QTest::newRow("command fails")
            << QStringList{"sh", "-c", "echo secret-one; echo secret-one >&2; exit 3"} << 0
            << "failed (exit code 3)";
        QTest::newRow("command says too much")
            << QStringList{"sh", "-c", "yes secret-one | head -c 100000000"} << 0
            << "said more than 4096 bytes";
        QTest::newRow("address with a password")
            << QStringList{"imapx://one:secret-one@localhost/"} << 0 << "imapx://localhost/ is not";
        QTest::newRow("command missing")
            << QStringList{"/nonexistent/brellix-password"} << 0 << "cannot be started";
        QTest::newRow("command prints nothing") << QStringList{"true"} << 0 << "gave no password";
        // The server's reason comes with the refusal.
        QTest::newRow("command beats netrc")
            << QStringList{"echo", "wrong"} << 0600
            << "Login denied (server: [AUTH] Authentication failed";
        QTest::newRow("netrc") << QStringList() << 0600 << QString();
        QTest::newRow("netrc readable by others") << QStringList() << 0644 << "chmod 600";
        QTest::newRow("no netrc") << QStringList() << 0 << "no password";
    }
    void passwordSources()
    {
        QFETCH(QStringList, command);
        QFETCH(int, netrcMode);
        QFETCH(QString, failure);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        if (netrcMode) {
            const QString path = home.filePath(QStringLiteral(".netrc"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("machine other.example login x password y\n"
                    "machine localhost login one password secret-one\n");
            f.close();
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(netrcMode)) == 0);
        }
        MailAccount a = account(QStringLiteral("pop3s"), "one");
        a.passwordCommand = command;
        if (command.value(0).startsWith(QLatin1String("imapx:")))
            a.url = command.takeFirst();
        CurlMailbox mailbox;
        const MailboxResult r = await([&](Mailbox::Done d) { mailbox.signOn(a, d); });
        QVERIFY2(r.ok == failure.isEmpty() && r.error.contains(failure), qPrintable(r.error));
        QVERIFY2(!r.error.contains(QLatin1String("secret")), qPrintable(r.error));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("caFile"); // "ca", "other" or none
        QTest::addColumn<QString>("failure");
        QTest::newRow("imaps: another CA") << "imaps"
                                           << "localhost"
                                           << "other"
                                           << "certificate";
        QTest::newRow("pop3 STARTTLS: another CA") << "pop3"
                                                   << "localhost"
                                                   << "other"
                                                   << "certificate";
        QTest::newRow("no CaFile: the system's store does not know the test CA") << "imaps"
                                                                                 << "localhost"
                                                                                 << ""
                                                                                 << "certificate";
        QTest::newRow("imaps: another host name") << "imaps"
                                                  << "127.0.0.1"
                                                  << "ca"
                                                  << "127.0.0.1";
    }
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caFile);
        QFETCH(QString, failure);
        QFETCH(QString, host);
        MailAccount a = account(kind, "one", host);
        a.caFile = caFile.isEmpty()                ? QString()
                   : caFile == QLatin1String("ca") ? m_server.caFile()
                                                   : m_server.otherCaFile();
        CurlMailbox mailbox;
        MailboxResult r = await([&](Mailbox::Done d) { mailbox.signOn(a, d); });
        QVERIFY2(!r.ok && r.error.contains(failure), qPrintable(r.error));
        // Nothing can be checked without a sign-on.
        r = await([&](Mailbox::Done d) { mailbox.check(d); });
        QVERIFY(!r.ok);
        QCOMPARE(r.count, qint64(-1));
    }

    // A plain imap:// server that does not offer STARTTLS, or refuses it,
    // never sees the login or the password; its words reach the message
    // only as printable text.
    void startTlsMissing_data()
    {
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<QString>("failure");
        QTest::newRow("not offered") << QByteArray("IMAP4rev1 AUTH=PLAIN") << "STARTTLS";
        QTest::newRow("refused with terminal codes")
            << QByteArray("IMAP4rev1 STARTTLS AUTH=PLAIN") << "\\x1b[31mno\\x1b]0;owned\\x07";
    }
    void startTlsMissing()
    {
        QFETCH(QByteArray, capabilities);
        QFETCH(QString, failure);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QByteArray received;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = server.nextPendingConnection();
            s->write("* OK IMAP4rev1 ready\r\n");
            connect(s, &QTcpSocket::readyRead, s, [s, &received, capabilities] {
                const QByteArray data = s->readAll();
                received += data;
                for (const QByteArray& line : data.split('\n')) {
                    const QByteArray tag = line.split(' ').first();
                    if (line.toUpper().contains("CAPABILITY"))
                        s->write("* CAPABILITY " + capabilities + "\r\n" + tag + " OK done\r\n");
                    else if (line.toUpper().contains("STARTTLS"))
                        s->write(tag + " NO \x1b[31mno\x1b]0;owned\x07\r\n");
                    else if (!line.trimmed().isEmpty())
                        s->write(tag + " OK done\r\n");
                }
            });
        });
        MailAccount a = account(QStringLiteral("imap"), "one");
        a.url = QStringLiteral("imap://localhost:%1/INBOX").arg(server.serverPort());
        CurlMailbox mailbox;
        const MailboxResult r = await([&](Mailbox::Done d) { mailbox.signOn(a, d); });
        QVERIFY2(!r.ok && r.error.contains(failure), qPrintable(r.error));
        for (QChar c : r.error)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7F, qPrintable(r.error));
        const QByteArray upper = received.toUpper();
        QVERIFY2(!upper.contains("SECRET") && !upper.contains("LOGIN") &&
                     !upper.contains("AUTHENTICATE"),
                 received.constData());
    }

    // A server that never says a word is given up after the mailbox's time
    // limit, without holding the event loop; ending with a request under way
    // does not wait for the server.
    void silentServer()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        MailAccount a = account(QStringLiteral("imaps"), "one");
        a.url = QStringLiteral("imaps://localhost:%1/INBOX").arg(server.serverPort());
        QElapsedTimer clock;
        clock.start();
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(100);
        bool called = false;
        {
            CurlMailbox mailbox(1500);
            const MailboxResult r = await([&](Mailbox::Done d) { mailbox.signOn(a, d); });
            QVERIFY2(r.error.contains(QLatin1String("Timeout"), Qt::CaseInsensitive),
                     qPrintable(r.error));
            QVERIFY2(clock.elapsed() >= 1400 && clock.elapsed() < 6000,
                     qPrintable(QString::number(clock.elapsed())));
            QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks))); // the loop kept running
            while (server.hasPendingConnections())
                delete server.nextPendingConnection();
            mailbox.signOn(a, [&called](const MailboxResult&) { called = true; });
            QTRY_VERIFY(server.hasPendingConnections());
            clock.restart();
        }
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    // Mail that comes after the sign-on is seen by the next check (over
    // IMAP: in tst_mailmode).
    void newMailSeenOverPop3()
    {
        CurlMailbox mailbox;
        MailboxResult r = await(
            [&](Mailbox::Done d) { mailbox.signOn(account(QStringLiteral("pop3s"), "fresh"), d); });
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(await([&](Mailbox::Done d) { mailbox.check(d); }).count, qint64(0));
        QFile f(m_server.maildir("fresh") + QStringLiteral("/new/1800000000.M1P1.brellix"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(message("New <n@example.org>", "Just in"));
        f.close();
        r = await([&](Mailbox::Done d) { mailbox.check(d); });
        QCOMPARE(r.count, qint64(1));
        QCOMPARE(MailHeaders::parse(r.headers).subject, QStringLiteral("Just in"));
    }
};

QTEST_GUILESS_MAIN(TestCurlMailbox)
#include "tst_curlmailbox.moc"
