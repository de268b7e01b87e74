// A self-update that arrives while the agent works: the client is closed for
// the restart only once the batch has sent its last line and every answer has
// come, so no confirmed line is dropped; while the file downloads the main
// window is disabled, but the notification icon's menu still answers.

#include "CannedHttpServer.h"
#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"
#include "UpdateSigning.h"

#include "account/FormLogin.h"
#include "app/FormTray.h"
#include "core/ServiceApi.h"
#include "core/Settings.h"
#include "net/GbkCodec.h"
#include "recharge/BatchBox.h"
#include "recharge/BatchFrame.h"
#include "recharge/BatchQueue.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/RechargePanel.h"
#include "update/Updater.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
const QString kDownloadPath = QStringLiteral("/download/tovalu-168");
const QByteArray kNewExecutable = QByteArrayLiteral("\x7f" "ELF version 1.6.8");
const QByteArray kOldExecutable = QByteArrayLiteral("\x7f" "ELF version 1.6.7");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stable version 1.6.8 offered by a service of its own to a client 1.6.7
// whose executable is a file in a temporary folder.
struct OfferedUpdate
{
    explicit OfferedUpdate(UpdateHost &host)
        : settings(dir.filePath(QStringLiteral("config.ini")))
        , api(settings, session)
        , exe(dir.filePath(QStringLiteral("tovalu")))
    {
        settings.WriteIni(IniKey::PrimaryApiHost, versions.host());
        versions.serve(QStringLiteral("/api/sys/version.asp"),
                       Gbk::encode(QStringLiteral("<status>0</status><verid>168</verid><verdesc>x</verdesc>"
                                                  "<verurl>%1</verurl><vertime>2024-05-01</vertime><versign>%2</versign>")
                                       .arg(versions.url(kDownloadPath),
                                            UpdateSigning::signWithTestKey(168, kNewExecutable))));
        versions.serve(kDownloadPath, kNewExecutable);
        QFile file(exe);
        if (file.open(QIODevice::WriteOnly))
            file.write(kOldExecutable);
        updater = std::make_unique<Updater>(settings, api, host);
        updater->setExecutablePath(exe);
        updater->setClientVersion(1, 6, 7);
    }

    CannedHttpServer versions;
    QTemporaryDir dir;
    Settings settings;
    Session session;
    ServiceApi api;
    QString exe;
    std::unique_ptr<Updater> updater;
};
} // namespace

class TestUpdateDuringBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void installWaitsForTheBatch();
    void trayMenuWhileDownloading_data();
    void trayMenuWhileDownloading();
};

void TestUpdateDuringBatch::installWaitsForTheBatch()
{
    ServiceProcess service;
    QVERIFY(service.start());
    Client client(service);
    FormMain &main = client.openLoggedIn();
    main.show();

    // Five lines confirmed; the first goes out at once, the rest one a second.
    const QStringList numbers{"13912345671", "13912345672", "13912345673", "13912345674", "13912345675"};
    BatchFrame &frame = *main.recharge().batch.build();
    main.recharge().phone->SwitchPL->click();
    frame.PlMobile->setPlainText(numbers.join(QLatin1Char('\n')));
    ShownDialog shown;
    answerNextDialog(shown);
    QTest::mouseClick(frame.CommandPl, Qt::LeftButton);
    QVERIFY(shown.opened);
    BatchQueue &batch = *main.findChild<BatchQueue *>();
    batch.TimerBatch->stop();
    QTRY_COMPARE(sentTo(service, QStringLiteral("/api/order/submit.asp")).size(), 1);

    // A stable version is found and downloaded meanwhile.
    OfferedUpdate offer(main);
    QCOMPARE(offer.updater->CheckForUpdate(0), 1);
    QTRY_COMPARE(offer.versions.targets().filter(kDownloadPath).size(), 1);
    QTest::qWait(600);

    // The download has come, the batch still has lines: nothing installed, nothing closed.
    QVERIFY(client.main);
    QVERIFY(!main.isEnabled());
    QCOMPARE(fileBytes(offer.exe), kOldExecutable);
    QCOMPARE(batch.waitingLines(), 4);

    for (int i = 0; i < 5 && client.main; ++i)
        QMetaObject::invokeMethod(batch.TimerBatch, "timeout");
    QTRY_VERIFY(!client.main);

    QCOMPARE(sentTo(service, QStringLiteral("/api/order/submit.asp")).size(), 5);
    QCOMPARE(fileBytes(offer.exe), kNewExecutable);
    QCOMPARE(MessageBox::records().last().text, QStringLiteral("版本升级完成，请重新启动软件！"));
}

void TestUpdateDuringBatch::trayMenuWhileDownloading_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("退出系统 ends the client, the old version kept") << "退出系统";
    QTest::newRow("切换帐号 opens the login, the download goes on") << "切换帐号";
}

// The download disables the main window; the notification icon's menu, which
// the main window carries, stays usable, and what it starts is usable too.
void TestUpdateDuringBatch::trayMenuWhileDownloading()
{
    QFETCH(QString, item);
    ServiceProcess service;
    QVERIFY(service.start());
    Client client(service);
    FormMain &main = client.openLoggedIn();
    main.show();
    OfferedUpdate offer(main);
    QCOMPARE(offer.updater->CheckForUpdate(0), 1);
    // The version reply came at once; the file comes a byte every 20 ms.
    offer.versions.setTrickle(20);
    QTRY_COMPARE(offer.versions.targets().filter(kDownloadPath).size(), 1);
    QVERIFY(!main.isEnabled());

    FormTray &about = *main.formTray();
    QVERIFY(about.Menu->isEnabled());
    QAction *chosen = item == QStringLiteral("退出系统") ? about.MenuExit : about.MenuChange;
    QCOMPARE(chosen->text(), item);
    chosen->trigger();

    if (item == QStringLiteral("退出系统")) {
        QTRY_VERIFY(!client.main);
        QCOMPARE(fileBytes(offer.exe), kOldExecutable);
        return;
    }
    QWidget *login = nullptr;
    QTRY_VERIFY((login = openForm(QStringLiteral("FormLogin"))));
    QVERIFY(login->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!client.main, 10000);
    QCOMPARE(fileBytes(offer.exe), kNewExecutable);
}

QTEST_MAIN(TestUpdateDuringBatch)
#include "test_update_during_batch.moc"
