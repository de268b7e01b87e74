// The XDG autostart entry that starts the client at logon, in a home of its own.

#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// m_home is one temporary folder for the whole class. init() empties and recreates it before every
// test, so each test starts from a bare home.
class TestAutostart : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QString readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    // HOME and XDG_CONFIG_HOME both point into m_home, so SystemAutostart writes only there. The
    // test that unsets XDG_CONFIG_HOME then falls to HOME's ".config".
    void init()
    {
        QVERIFY(m_home.isValid());
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(m_home.path()).filePath(QStringLiteral("xdg")).toUtf8());
    }

    void entryStartsTheExecutableHidden_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("execLine");
        QTest::newRow("plain") << "/opt/tovalu/tovalu" << "Exec=/opt/tovalu/tovalu /start";
        QTest::newRow("blank") << "/home/shop owner/tovalu" << "Exec=\"/home/shop owner/tovalu\" /start";
        QTest::newRow("percent") << "/opt/100%/tovalu" << "Exec=/opt/100%%/tovalu /start";
        QTest::newRow("dollar and quote") << "/opt/$x\"y/tovalu" << "Exec=\"/opt/\\\\$x\\\\\"y/tovalu\" /start";
        QTest::newRow("backslash") << "/opt/a\\b/tovalu" << "Exec=\"/opt/a\\\\\\\\b/tovalu\" /start";
    }
    void entryStartsTheExecutableHidden()
    {
        QFETCH(QString, executable);
        QFETCH(QString, execLine);
        SystemAutostart autostart(executable);
        QVERIFY(autostart.add());

        const QString entry = QDir(m_home.path()).filePath(QStringLiteral("xdg/autostart/tovalu.desktop"));
        QCOMPARE(autostart.entryPath(), entry);
        // If the entry cannot be read, readAll gives an empty string and the first compare fails.
        const QStringList lines = readAll(entry).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Name=tovalu")));
        QVERIFY2(lines.contains(execLine), qPrintable(lines.join(QLatin1Char('|'))));
    }

    void withoutXdgConfigHomeTheEntryGoesUnderDotConfig()
    {
        // With XDG_CONFIG_HOME unset, the XDG base directory rules fall back to $HOME/.config.
        qunsetenv("XDG_CONFIG_HOME");
        SystemAutostart autostart(QStringLiteral("/opt/tovalu/tovalu.bin"));
        QVERIFY(autostart.add());
        QVERIFY(QFile::exists(QDir(m_home.path()).filePath(QStringLiteral(".config/autostart/tovalu.desktop"))));
    }

    void anEntryIsReplacedWholeAndNothingElseIsLeft()
    {
        SystemAutostart autostart(QStringLiteral("/opt/tovalu/tovalu"));
        QDir().mkpath(QFileInfo(autostart.entryPath()).absolutePath());
        // Leftover bytes from a writer that did not truncate would show as trailing x's in the
        // compare below.
        QFile stale(autostart.entryPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(4096, 'x'));
        stale.close();

        QVERIFY(autostart.add());
        QCOMPARE(readAll(autostart.entryPath()), autostart.entryText());
        // The listing includes hidden files, so a temporary or backup file left beside the entry
        // would show up here.
        QCOMPARE(QDir(QFileInfo(autostart.entryPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("tovalu.desktop")});
    }

    void anUnwritableFolderIsReportedAndLeavesNoEntry()
    {
        // "autostart" taken by a plain file: the folder cannot be made.
        const QString xdg = QDir(m_home.path()).filePath(QStringLiteral("xdg"));
        QDir().mkpath(xdg);
        QFile blocker(QDir(xdg).filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        SystemAutostart autostart(QStringLiteral("/opt/tovalu/tovalu"));
        // add() must report the failure, and no partial entry may appear where the folder should
        // be.
        QVERIFY(!autostart.add());
        QVERIFY(!QFile::exists(autostart.entryPath()));
    }

    void removeTakesTheEntryAwayAndToleratesNone()
    {
        SystemAutostart autostart(QStringLiteral("/opt/tovalu/tovalu"));
        // Removing before any entry exists must pass quietly. Its result is not checked, only that
        // add() still works after it.
        autostart.remove();
        QVERIFY(autostart.add());
        QVERIFY(QFile::exists(autostart.entryPath()));
        autostart.remove();
        QVERIFY(!QFile::exists(autostart.entryPath()));
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
