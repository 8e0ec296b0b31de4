#include "platform/modINI.h"
#include "screens/mail/MailSettings.h"

#include "support/LinkHarness.h"
#include <QtTest>

// The [Mail] section: what is taken, what is refused, and the password that
// is never taken from the settings file.
class TestMailSettings : public QObject
{
    Q_OBJECT
    std::optional<LinkHarness> m_h;

    QString writeIni(const QByteArray& content)
    {
        m_h.emplace().writeIni(content);
        return m_h->iniPath();
    }

private Q_SLOTS:
    // Every warning must be one a row expects.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void splitCommand_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("words") << "pass show mail" << true << QStringList{"pass", "show", "mail"};
        QTest::newRow("runs of spaces and tabs")
            << "secret-tool  lookup\tservice mail" << true
            << QStringList{"secret-tool", "lookup", "service", "mail"};
        QTest::newRow("quoted word keeps its spaces")
            << "\"/opt/my tools/pw\" \"a b\"" << true << QStringList{"/opt/my tools/pw", "a b"};
        QTest::newRow("escapes inside quotes")
            << "echo \"a\\\"b\\\\c\\$d\\`e\"" << true << QStringList{"echo", "a\"b\\c$d`e"};
        QTest::newRow("quotes join with the word around them")
            << "echo pre\"fix suf\"fix" << true << QStringList{"echo", "prefix suffix"};
        QTest::newRow("unclosed quote") << "echo \"abc" << false << QStringList();
        QTest::newRow("blank") << "   " << false << QStringList();
    }

    void splitCommand()
    {
        QFETCH(QString, line);
        QStringList got{QStringLiteral("left over")};
        QTEST(MailSettings::splitCommand(line, got), "ok");
        QTEST(got, "arguments");
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("warning"); // a pattern; empty: none
        QTest::newRow("nothing set") << QByteArray("[Settings]\nCommPort=1\n") << QString()
                                     << QString() << QStringList() << QString();
        QTest::newRow("all set")
            << QByteArray("[Mail]\nUrl=imaps://mail.example.org/INBOX\nUser=ann@example.org\n"
                          "PasswordCommand=pass show \"mail/example org\"\nCaFile=/etc/ca.pem\n")
            << "imaps://mail.example.org/INBOX"
            << "ann@example.org" << QStringList{"pass", "show", "mail/example org"} << QString();
        QTest::newRow("Password key ignored, with where to put it")
            << QByteArray("[Mail]\nUrl=pop3s://mail.example.org\nUser=ann\nPassword=hunter2\n")
            << "pop3s://mail.example.org"
            << "ann" << QStringList()
            << "\\[Mail\\] Password is ignored.*~/\\.netrc.*PasswordCommand";
        QTest::newRow("password in the Url dropped, its user taken")
            << QByteArray("[Mail]\nUrl=imaps://ann:hunter2@mail.example.org/INBOX\n")
            << "imaps://mail.example.org/INBOX"
            << "ann" << QStringList() << "\\[Mail\\] Url's password is ignored";
        QTest::newRow("User wins over the Url's user")
            << QByteArray("[Mail]\nUrl=imap://bob@mail.example.org:143/INBOX\nUser=ann\n")
            << "imap://mail.example.org:143/INBOX"
            << "ann" << QStringList() << QString();
        QTest::newRow("http is not a mailbox")
            << QByteArray("[Mail]\nUrl=https://mail.example.org/\n") << QString() << QString()
            << QStringList() << "Url = \"https://mail.example.org/\" is not an imaps://";
        QTest::newRow("bad address logged without its password")
            << QByteArray("[Mail]\nUrl=imapx://ann:hunter2@mail.example.org:99999/\n") << QString()
            << QString() << QStringList() << "Url = \"imapx://mail.example.org:99999/\" is not";
        QTest::newRow("unclosed quote in the command: netrc")
            << QByteArray("[Mail]\nUrl=imaps://h/INBOX\nPasswordCommand=pass \"show\n")
            << "imaps://h/INBOX" << QString() << QStringList() << "unclosed quote";
    }

    void load()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, warning);
        const modINI file(writeIni(ini));
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        const MailSettings s = MailSettings::load(file);
        QTEST(s.account.url, "url");
        QTEST(s.account.user, "user");
        QTEST(s.account.passwordCommand, "command");
        // A password never reaches the account from the settings file.
        QVERIFY(!s.account.url.contains(QLatin1String("hunter2")));
    }

    void caFileInHome()
    {
        const modINI file(writeIni("[Mail]\nCaFile=~/certs/home-ca.pem\n"));
        QCOMPARE(MailSettings::load(file).account.caFile, QDir::homePath() + "/certs/home-ca.pem");
    }
};

QTEST_GUILESS_MAIN(TestMailSettings)
#include "tst_mailsettings.moc"
