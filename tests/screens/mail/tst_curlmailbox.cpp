#include "platform/linux/mail/CurlMailbox.h"
#include "screens/mail/MailHeaders.h"
#include "support/DovecotServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <optional>

namespace {
QByteArray message(const QByteArray& from, const QByteArray& subject,
                   const QByteArray& date = "Sat, 5 Dec 2026 14:05:07 +0100")
{
    return "Return-Path: <x@example.org>\r\nFrom: " + from +
           "\r\nTo: you@example.org\r\nSubject: " + subject + "\r\nDate: " + date +
           "\r\nMessage-ID: <" + QByteArray::number(qHash(subject)) +
           "@example.org>\r\n\r\nHello.\r\n";
}

const QString LongSubject = QStringLiteral("Long ") + QString(195, QLatin1Char('x'));
} // namespace

// The mailbox against a real Dovecot: IMAP and POP3, implicit TLS and
// STARTTLS, the password sources, and what must be refused.
class TestCurlMailbox : public QObject
{
    Q_OBJECT
    DovecotServer m_server;

    QString url(const QString& kind, const QString& host = QStringLiteral("localhost")) const
    {
        if (kind == QLatin1String("imaps"))
            return QStringLiteral("imaps://%1:%2/INBOX").arg(host).arg(m_server.imapsPort());
        if (kind == QLatin1String("imap"))
            return QStringLiteral("imap://%1:%2/INBOX").arg(host).arg(m_server.imapPort());
        if (kind == QLatin1String("pop3s"))
            return QStringLiteral("pop3s://%1:%2").arg(host).arg(m_server.pop3sPort());
        return QStringLiteral("pop3://%1:%2").arg(host).arg(m_server.pop3Port());
    }

    MailAccount account(const QString& kind, const QByteArray& user) const
    {
        MailAccount a;
        a.url = url(kind);
        a.user = QString::fromUtf8(user);
        a.passwordCommand = {QStringLiteral("echo"), QStringLiteral("secret-") + a.user};
        a.caFile = m_server.caFile();
        return a;
    }

    // Waits on the event loop for a mailbox's answer.
    static void await(const std::function<void(Mailbox::Done)>& call, MailboxResult& out,
                      int timeoutMs = 20000)
    {
        auto got = std::make_shared<std::optional<MailboxResult>>();
        call([got](const MailboxResult& r) { *got = r; });
        QTRY_VERIFY_WITH_TIMEOUT(got->has_value(), timeoutMs);
        out = **got;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QList<DovecotServer::User> users;
        users.append({"empty", "secret-empty", {}});
        users.append({"fresh", "secret-fresh", {}});
        users.append({"one", "secret-one", {{message("Jm <jm@example.org>", "Hi")}}});
        DovecotServer::User many{"many", "secret-many", {}};
        many.messages.append({message("Carl <carl@example.org>", "Old news"), true});
        for (int i = 1; i <= 12; ++i) {
            many.messages.append(
                {message("\"Ann Example\" <ann@example.org>", "Unread " + QByteArray::number(i)),
                 false});
            if (i == 6)
                many.messages.append({message("Dan <dan@example.org>", "Read in between"), true});
        }
        many.messages.append({message("Eve <eve@example.org>", "Read last"), true});
        users.append(many);
        // More unread UIDs than one answer line of a search would carry;
        // the same mailbox for a server that offers no ESEARCH.
        DovecotServer::User huge{"huge", "secret-huge", {}};
        huge.messages.append({message("Carl <carl@example.org>", "Old news"), true});
        for (int i = 1; i <= 5000; ++i)
            huge.messages.append({message("Ann <ann@example.org>", "Unread " + QByteArray::number(i)),
                                  false});
        users.append(huge);
        huge.name = "plain";
        huge.password = "secret-plain";
        huge.extra = "userdb_imap_capability=IMAP4rev1 LITERAL+ IDLE";
        users.append(huge);
        users.append(
            {"long", "secret-long", {{message("Long <l@example.org>", LongSubject.toLatin1())}}});
        const QString why = m_server.start(users);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void check_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("subject");
        // imaps: in the end-to-end test of the mode, tst_mailmode.
        for (const char* kind : {"imap", "pop3s", "pop3"})
            QTest::newRow(kind) << kind << QByteArray("one") << qint64(1) << "Jm" << "Hi";
        // The oldest unread message, not the oldest message.
        QTest::newRow("imap: 12 unread of 15")
            << "imaps" << QByteArray("many") << qint64(12) << "Ann Example"
            << "Unread 1";
        // POP3 has no unread flag: every message counts, message 1 first.
        QTest::newRow("pop3: all 15") << "pop3s" << QByteArray("many") << qint64(15) << "Carl"
                                      << "Old news";
        QTest::newRow("imap: empty")
            << "imaps" << QByteArray("empty") << qint64(0) << QString() << QString();
        QTest::newRow("pop3: empty")
            << "pop3s" << QByteArray("empty") << qint64(0) << QString() << QString();
        QTest::newRow("imap: 5000 unread") << "imaps" << QByteArray("huge") << qint64(5000) << "Ann"
                                           << "Unread 1";
        QTest::newRow("imap without ESEARCH: 5000 unread")
            << "imaps" << QByteArray("plain") << qint64(5000) << "Ann"
            << "Unread 1";
        QTest::newRow("200-character subject")
            << "imaps" << QByteArray("long") << qint64(1) << "Long" << LongSubject;
    }

    void check()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, user);
        QFETCH(qint64, count);
        QFETCH(QString, from);
        QFETCH(QString, subject);

        const int unread = m_server.unreadFiles(user);
        CurlMailbox mailbox;
        MailboxResult r;
        await([&](Mailbox::Done d) { mailbox.signOn(account(kind, user), d); }, r);
        QVERIFY2(r.ok, qPrintable(r.error + m_server.log().right(600)));
        // Twice over the one sign-on: the second check finds the same.
        for (int round = 0; round < 2; ++round) {
            await([&](Mailbox::Done d) { mailbox.check(d); }, r);
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(r.count, count);
            QCOMPARE(r.headersRead, count > 0);
            const MailHeaders h = MailHeaders::parse(r.headers);
            QCOMPARE(h.from, from);
            QCOMPARE(h.subject, subject);
        }
        QCOMPARE(m_server.unreadFiles(user), unread); // reading never marks mail read
    }

    void passwordSources_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QByteArray>("netrc"); // empty: no file
        QTest::addColumn<int>("netrcMode");
        QTest::addColumn<QString>("failure"); // empty: signs on
        const QByteArray netrc = "machine other.example login x password y\n"
                                 "machine localhost login one password secret-one\n";
        QTest::newRow("command") << QStringList{"echo", "secret-one"} << QByteArray() << 0
                                 << QString();
        QTest::newRow("command: the first line only")
            << QStringList{"printf", "secret-one\\nsecond line\\n"} << QByteArray() << 0
            << QString();
        // What the command says is never part of a message: it may be the secret.
        QTest::newRow("command fails")
            << QStringList{"sh", "-c", "echo secret-one; echo secret-one >&2; exit 3"}
            << QByteArray() << 0 << "failed (exit code 3)";
        QTest::newRow("command says too much")
            << QStringList{"sh", "-c", "yes secret-one | head -c 100000000"} << QByteArray() << 0
            << "said more than 4096 bytes";
        QTest::newRow("address with a password")
            << QStringList{"imapx://one:secret-one@localhost/"} << QByteArray() << 0
            << "imapx://localhost/ is not";
        QTest::newRow("command missing") << QStringList{"/nonexistent/brellix-password"}
                                         << QByteArray() << 0 << "cannot be started";
        QTest::newRow("command prints nothing")
            << QStringList{"true"} << QByteArray() << 0 << "gave no password";
        QTest::newRow("command beats netrc")
            << QStringList{"echo", "wrong"} << netrc << 0600 << "Login denied";
        QTest::newRow("netrc") << QStringList() << netrc << 0600 << QString();
        QTest::newRow("netrc readable by others") << QStringList() << netrc << 0644 << "chmod 600";
        QTest::newRow("no netrc") << QStringList() << QByteArray() << 0 << "no password";
    }

    void passwordSources()
    {
        QFETCH(QStringList, command);
        QFETCH(QByteArray, netrc);
        QFETCH(int, netrcMode);
        QFETCH(QString, failure);

        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        if (!netrc.isEmpty()) {
            const QString path = home.filePath(QStringLiteral(".netrc"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(netrc), netrc.size());
            f.close();
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(netrcMode)) == 0);
        }
        MailAccount a = account(QStringLiteral("imaps"), "one");
        a.passwordCommand = command;
        if (command.value(0).startsWith(QLatin1String("imapx:")))
            a.url = command.takeFirst();
        CurlMailbox mailbox;
        MailboxResult r;
        await([&](Mailbox::Done d) { mailbox.signOn(a, d); }, r);
        if (failure.isEmpty()) {
            QVERIFY2(r.ok, qPrintable(r.error));
        } else {
            QVERIFY(!r.ok);
            QVERIFY2(r.error.contains(failure), qPrintable(r.error));
            QVERIFY2(!r.error.contains(QLatin1String("secret")), qPrintable(r.error));
        }
    }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("caFile"); // "ca", "other" or none
        QTest::addColumn<QString>("failure");
        const auto row = [](const char* name, const char* kind, const char* host,
                            const char* caFile, const char* failure) {
            QTest::newRow(name) << kind << host << caFile << failure;
        };
        const char* const local = "localhost";
        row("imaps: certificate from another CA", "imaps", local, "other", "certificate");
        row("pop3 STARTTLS: certificate from another CA", "pop3", local, "other", "certificate");
        row("no CaFile: the system's store does not know the test CA", "imaps", local, "",
            "certificate");
        row("imaps: certificate for another host name", "imaps", "127.0.0.1", "ca", "127.0.0.1");
    }

    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, host);
        QFETCH(QString, caFile);
        QFETCH(QString, failure);
        MailAccount a = account(kind, "one");
        a.url = url(kind, host);
        a.caFile = caFile.isEmpty()                ? QString()
                   : caFile == QLatin1String("ca") ? m_server.caFile()
                                                   : m_server.otherCaFile();
        CurlMailbox mailbox;
        MailboxResult r;
        await([&](Mailbox::Done d) { mailbox.signOn(a, d); }, r);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(failure), qPrintable(r.error));
        // Nothing can be checked without a sign-on.
        await([&](Mailbox::Done d) { mailbox.check(d); }, r);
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
        MailboxResult r;
        await([&](Mailbox::Done d) { mailbox.signOn(a, d); }, r);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(failure), qPrintable(r.error));
        for (QChar c : r.error)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7F, qPrintable(r.error));
        QVERIFY2(!received.contains("secret-one"), received.constData());
        QVERIFY2(!received.toUpper().contains("LOGIN") &&
                     !received.toUpper().contains("AUTHENTICATE"),
                 received.constData());
    }

    // A server that takes the connection and never says a word is given up
    // after the mailbox's time limit, without holding the event loop; ending
    // with a request under way does not wait for the server.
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
            MailboxResult r;
            await([&](Mailbox::Done d) { mailbox.signOn(a, d); }, r);
            QVERIFY2(!r.ok && r.error.contains(QLatin1String("Timeout"), Qt::CaseInsensitive),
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
    // IMAP: in the end-to-end test of the mode, tst_mailmode).
    void newMailSeenOverPop3()
    {
        const QByteArray user = "fresh";
        CurlMailbox mailbox;
        MailboxResult r;
        await([&](Mailbox::Done d) { mailbox.signOn(account(QStringLiteral("pop3s"), user), d); },
              r);
        QVERIFY2(r.ok, qPrintable(r.error));
        await([&](Mailbox::Done d) { mailbox.check(d); }, r);
        QCOMPARE(r.count, qint64(0));
        QFile f(m_server.maildir(user) + QStringLiteral("/new/1800000000.M1P1.brellix"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray m = message("New <n@example.org>", "Just in");
        QCOMPARE(f.write(m), m.size());
        f.close();
        await([&](Mailbox::Done d) { mailbox.check(d); }, r);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.count, qint64(1));
        QCOMPARE(MailHeaders::parse(r.headers).subject, QStringLiteral("Just in"));
    }

    // The failed login, with the server's reason (over IMAP: in
    // tst_mailmode).
    void wrongPasswordOverPop3()
    {
        MailAccount a = account(QStringLiteral("pop3s"), "one");
        a.passwordCommand = QStringList{QStringLiteral("echo"), QStringLiteral("not-the-password")};
        CurlMailbox mailbox;
        MailboxResult r;
        await([&](Mailbox::Done d) { mailbox.signOn(a, d); }, r);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QLatin1String("Login denied")), qPrintable(r.error));
        QVERIFY2(r.error.contains(QLatin1String("(server: ")) &&
                     r.error.contains(QLatin1String("Authentication failed")),
                 qPrintable(r.error));
    }
};

QTEST_GUILESS_MAIN(TestCurlMailbox)
#include "tst_curlmailbox.moc"
