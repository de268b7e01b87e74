// The answer to an order empties the number field only while it still holds
// that order's number: the next customer's number, typed while the answer was
// on its way, stays.

#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"

#include "net/Down.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/QQFrame.h"
#include "recharge/RechargePanel.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

class TestAnsweredNumber : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void fieldEmptiedOnlyForItsOrder_data();
    void fieldEmptiedOnlyForItsOrder();
};

void TestAnsweredNumber::fieldEmptiedOnlyForItsOrder_data()
{
    QTest::addColumn<QString>("typedMeanwhile");
    QTest::addColumn<QString>("left");
    QTest::newRow("still the order's number: emptied") << QString() << QString();
    QTest::newRow("the next customer's number stays") << "13800138000" << "13800138000";
    QTest::newRow("part of the next number stays") << "1380" << "1380";
}

void TestAnsweredNumber::fieldEmptiedOnlyForItsOrder()
{
    QFETCH(QString, typedMeanwhile);
    QFETCH(QString, left);
    ServiceProcess service;
    QVERIFY(service.start());
    Client client(service);
    FormMain &main = client.openLoggedIn();
    main.show();
    PhoneCreditFrame &phone = *main.recharge().phone;
    QQFrame &qq = *main.recharge().qq.build();
    qq.QQNum->setText(QStringLiteral("123456"));

    QTest::keyClicks(phone.Mobile, QStringLiteral("13912345678"));
    phone.Mobile->setFocus(Qt::MouseFocusReason);
    phone.ComboAmount->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(phone.ComboAmount->count() > 0);
    service.admin(QStringLiteral("faults?path=/api/order/submit.asp&kind=slow&delay_ms=800"));
    ShownDialog shown;
    answerNextDialog(shown);
    phone.CommandMb->click();
    QVERIFY(shown.opened);

    // The agent serves the next customer while the answer is on its way.
    if (!typedMeanwhile.isNull())
        phone.Mobile->setText(typedMeanwhile);
    QTRY_COMPARE(main.Down1->outstandingReads(), 0);
    QTest::qWait(50);

    QCOMPARE(phone.Mobile->text(), left);
    QCOMPARE(qq.QQNum->text(), QStringLiteral("123456"));
}

QTEST_MAIN(TestAnsweredNumber)
#include "test_answered_number.moc"
