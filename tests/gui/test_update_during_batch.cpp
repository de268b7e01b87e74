// An update that arrives while orders are on their way: the client is closed
// for the restart only once the batch has sent its last line and every answer
// has come, so no confirmed line is dropped.

#include "CannedHttpServer.h"
#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"
#include "UpdateSigning.h"

#include "core/ServiceApi.h"
#include "core/Settings.h"
#include "net/GbkCodec.h"
#include "recharge/BatchBox.h"
#include "recharge/BatchFrame.h"
#include "recharge/BatchQueue.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/RechargePanel.h"
#include "update/Updater.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
const QString kDownloadPath = QStringLiteral("/download/tovalu-168");
const QByteArray kNewExecutable = QByteArrayLiteral("\x7f" "ELF version 1.6.8");
const QByteArray kOldExecutable = QByteArrayLiteral("\x7f" "ELF version 1.6.7");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestUpdateDuringBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void installWaitsForTheBatch();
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
    CannedHttpServer versions;
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("config.ini")));
    settings.WriteIni(IniKey::PrimaryApiHost, versions.host());
    Session session;
    ServiceApi api(settings, session);
    versions.serve(QStringLiteral("/api/sys/version.asp"),
                   Gbk::encode(QStringLiteral("<status>0</status><verid>168</verid><verdesc>x</verdesc>"
                                              "<verurl>%1</verurl><vertime>2024-05-01</vertime><versign>%2</versign>")
                                   .arg(versions.url(kDownloadPath),
                                        UpdateSigning::signWithTestKey(168, kNewExecutable))));
    versions.serve(kDownloadPath, kNewExecutable);
    const QString exe = dir.filePath(QStringLiteral("tovalu"));
    {
        QFile file(exe);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kOldExecutable);
    }
    Updater updater(settings, api, main);
    updater.setExecutablePath(exe);
    updater.setClientVersion(1, 6, 7);
    QCOMPARE(updater.CheckForUpdate(0), 1);
    QTRY_COMPARE(versions.targets().filter(kDownloadPath).size(), 1);
    QTest::qWait(600);

    // The download has come, the batch still has lines: nothing installed, nothing closed.
    QVERIFY(client.main);
    QVERIFY(!main.isEnabled());
    QCOMPARE(fileBytes(exe), kOldExecutable);
    QCOMPARE(batch.waitingLines(), 4);

    for (int i = 0; i < 5 && client.main; ++i)
        QMetaObject::invokeMethod(batch.TimerBatch, "timeout");
    QTRY_VERIFY(!client.main);

    QCOMPARE(sentTo(service, QStringLiteral("/api/order/submit.asp")).size(), 5);
    QCOMPARE(fileBytes(exe), kNewExecutable);
    QCOMPARE(MessageBox::records().last().text, QStringLiteral("版本升级完成，请重新启动软件！"));
}

QTEST_MAIN(TestUpdateDuringBatch)
#include "test_update_during_batch.moc"
