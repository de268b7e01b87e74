// The upgrade window against the reference service: prices, coupons, paying
// and declining.

#include "ServiceFixture.h"

#include "account/AccountPanel.h"
#include "account/SessionLogin.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"
#include "upgrade/FormLevelUp.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// Runs the upgrade window against a freshly started reference service and checks its price labels,
// recorded message boxes and the queries the service received. Each test calls openWindow, which
// sets the account's level, logs a client in and loads a FormLevelUp parented to the main window.
// Message boxes are scripted, so answers queued with setNextAnswer are used in order and every box
// shown is recorded for messages(). cleanup deletes the window, then the client, then stops the
// service.
class TestLevelUp : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<Client> m_client;
    // A QPointer goes null if the window is destroyed during a test, as after paying or declining,
    // so cleanup deletes nothing then and the isNull checks read no freed object.
    QPointer<FormLevelUp> m_window;

    FormLevelUp &openWindow(const QString &level = QStringLiteral("0"))
    {
        m_client = std::make_unique<Client>(*m_service);
        // The level is set before login, so the window's first levelinfo query asks with it; the
        // default "0" gives the prices from the bottom edition.
        setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("level=") + level);
        FormMain &main = m_client->openLoggedIn();
        m_window = new FormLevelUp(m_client->folder.context, &main);
        m_window->load();
        m_window->show();
        return *m_window;
    }
    static QStringList messages()
    {
        QStringList texts;
        // Title and text joined with '|' so a test can compare both in one string, as in
        // "警告|该折扣券已被使用".
        for (const auto &record : MessageBox::records())
            texts << record.title + QLatin1Char('|') + record.text;
        return texts;
    }
    QStringList queries(const char *path)
    {
        QStringList sent;
        for (const SentRequest &request : sentTo(*m_service, QLatin1String(path)))
            sent << request.query;
        return sent;
    }
    void typeCoupon(FormLevelUp &window, const QString &text)
    {
        window.CouPon->setFocus();
        window.CouPon->insert(text);
    }
    void leaveCoupon(FormLevelUp &window)
    {
        // A synthetic FocusOut sent straight to the box runs its leave check without moving focus
        // or needing the window to be active.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(window.CouPon, &out);
    }

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init()
    {
        MessageBox::clearRecords();
        m_service = std::make_unique<ServiceProcess>();
        QVERIFY(m_service->start());
    }
    void cleanup()
    {
        delete m_window;
        m_client.reset();
        stopService(m_service);
    }

    // Demo editions: Pelin 200/99, Zorin 500/299, Cadra 1000/599, Quill 2000/999 (list/offer yuan).
    void pricesAreTheStepsDifference_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("listPrice");
        QTest::addColumn<QString>("offerPrice");
        QTest::newRow("Tavo to Quill") << "0" << 0 << "2000" << "999";
        QTest::newRow("Tavo to Pelin") << "0" << 3 << "200" << "99";
        // From level 2 (Zorin), row 1 is Cadra: list 1000 - 500 = 500 and offer 599 - 299 = 300.
        // At level 0 the rows run from Quill at 0 down to Pelin at 3.
        QTest::newRow("Zorin to Cadra") << "2" << 1 << "500" << "300";
    }
    void pricesAreTheStepsDifference()
    {
        QFETCH(QString, level);
        QFETCH(int, row);
        QFETCH(QString, listPrice);
        QFETCH(QString, offerPrice);
        FormLevelUp &window = openWindow(level);
        window.LevelCombo->setCurrentIndex(row);
        QCOMPARE(window.LevelPrice->text(), listPrice);
        QCOMPARE(window.LevelActPrice->text(), offerPrice);
        QCOMPARE(window.ActType->text(), QStringLiteral("无"));
        QCOMPARE(window.ActStatus->text(), QStringLiteral("-"));
        const QStringList asked = queries("/api/sys/levelinfo.asp");
        // The first query is for the account's own level; the last carries the level id stored as
        // the picked row's data.
        QCOMPARE(asked.first(), QStringLiteral("userid=10001&levelid=") + level);
        QCOMPARE(asked.last(), QStringLiteral("userid=10001&levelid=%1").arg(window.LevelCombo->currentData().toInt()));
        // The picture comes through the window's own download control.
        QTRY_VERIFY(!window.LevelPicture->pixmap().isNull());
    }

    void topEditionsGetNoPaths()
    {
        FormLevelUp &window = openWindow(QStringLiteral("4"));
        // At the top level the combo has no rows, and the labels show that edition's own prices.
        QCOMPARE(window.LevelCombo->count(), 0);
        QCOMPARE(window.LevelPrice->text(), QStringLiteral("2000"));
        QCOMPARE(window.LevelActPrice->text(), QStringLiteral("999"));
    }

    void coupons_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QString>("offerPrice");
        QTest::addColumn<QString>("actType");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("left");
        // The spaces and the newline are dropped, leaving the 16-character code; 七折券 takes the
        // 2000 list price to 2000 × 0.7 = 1400.
        QTest::newRow("valid, pasted with blanks") << "TOVALU 2024\nSPRING" << false << "1400" << "七折券" << QStringList{}
                                                   << "TOVALU2024SPRING";
        QTest::newRow("used") << "TOVALU2023WINTER" << false << "999" << "无"
                              << QStringList{"警告|该折扣券已被使用"} << "TOVALU2023WINTER";
        // Fifteen characters are only refused on leaving: the box is emptied and the list price
        // 2000 is shown, not the 999 offer.
        QTest::newRow("15 characters, left") << "TOVALU2024SPRIN" << true << "2000" << "无"
                                             << QStringList{"警告|折扣券必须为16位代码!"} << "";
    }
    void coupons()
    {
        QFETCH(QString, typed);
        QFETCH(bool, leave);
        QFETCH(QString, offerPrice);
        QFETCH(QString, actType);
        QFETCH(QStringList, shown);
        QFETCH(QString, left);
        FormLevelUp &window = openWindow();
        typeCoupon(window, typed);
        if (leave)
            leaveCoupon(window);
        QCOMPARE(window.CouPon->text(), left);
        QCOMPARE(window.LevelActPrice->text(), offerPrice);
        QCOMPARE(window.ActType->text(), actType);
        QCOMPARE(messages(), shown);
    }

    void clearingTheCouponShowsTheListPrice()
    {
        FormLevelUp &window = openWindow();
        typeCoupon(window, QStringLiteral("TOVALU2024SPRING"));
        QCOMPARE(window.ActStatus->text(), QStringLiteral("未使用"));
        window.CouPon->clear();
        // Leaving an emptied box restores the list price 2000, with no warning.
        leaveCoupon(window);
        QCOMPARE(window.LevelActPrice->text(), QStringLiteral("2000"));
        QCOMPARE(window.ActType->text(), QStringLiteral("无"));
        QCOMPARE(window.ActStatus->text(), QStringLiteral("-"));
        QVERIFY(messages().isEmpty());
        // Another path resets the coupon.
        typeCoupon(window, QStringLiteral("TOVALU2024SPRING"));
        // Row 1 at level 0 is Cadra, whose offer 599 is shown once the coupon is dropped.
        window.LevelCombo->setCurrentIndex(1);
        QCOMPARE(window.CouPon->text(), QString());
        QCOMPARE(window.ActType->text(), QStringLiteral("无"));
        QCOMPARE(window.LevelActPrice->text(), QStringLiteral("599"));
    }

    // The agent picks another path while the prices of the one picked before
    // are still coming: the window shows, and "立即升级" asks with, the
    // prices of the path picked.
    void pricesOfAnEarlierPath()
    {
        FormLevelUp &window = openWindow();
        // Each levelinfo answer is held back 800 ms, so setCurrentIndex(1) is still waiting when
        // the timer picks row 3 at 200 ms.
        m_service->admin(QStringLiteral("faults?path=/api/sys/levelinfo.asp&kind=slow&delay_ms=800"));
        QTimer::singleShot(200, this, [&window] { window.LevelCombo->setCurrentIndex(3); });
        window.LevelCombo->setCurrentIndex(1);
        // After the first pick returns, the labels hold Pelin's 200/99 from the later pick and not
        // row 1's prices.
        QCOMPARE(window.LevelCombo->currentIndex(), 3);
        QCOMPARE(window.LevelPrice->text(), QStringLiteral("200"));
        QCOMPARE(window.LevelActPrice->text(), QStringLiteral("99"));

        MessageBox::setNextAnswer(MessageBox::No);
        window.LevelSubmit->click();
        QCOMPARE(messages().size(), 1);
        // The confirmation asks with the offer price of the row shown, 99.
        QVERIFY(messages().first().contains(QStringLiteral("花费99元")));
    }

    void payingOpensThePaymentPageSignedIn_data()
    {
        QTest::addColumn<QString>("coupon");
        QTest::addColumn<MessageBox::Answer>("paid");
        QTest::newRow("no coupon, not yet paid") << "" << MessageBox::No;
        QTest::newRow("coupon, paid") << "TOVALU2024SPRING" << MessageBox::Yes;
    }
    void payingOpensThePaymentPageSignedIn()
    {
        QFETCH(QString, coupon);
        QFETCH(MessageBox::Answer, paid);
        FormLevelUp &window = openWindow();
        // The override counts showLoginDialog calls, so the test can see whether a fresh login was
        // asked for.
        struct LoginDialogs : StandIn<WindowOpener>
        {
            using StandIn::StandIn;
            void showLoginDialog() override { ++shown; }
            int shown = 0;
        } logins(m_client->folder.context.windows);
        const int &loginsShown = logins.shown;
        if (!coupon.isEmpty())
            typeCoupon(window, coupon);
        MessageBox::clearRecords();
        // Two answers queued: Yes to the price question, then the row's answer to whether payment
        // is done.
        MessageBox::setNextAnswer(MessageBox::Yes);
        MessageBox::setNextAnswer(paid);
        window.LevelSubmit->click();

        // With the coupon the price is the 七折 1400, without it the 999 offer, both for Tavo to
        // Quill.
        const QString price = coupon.isEmpty() ? QStringLiteral("999") : QStringLiteral("1400");
        QCOMPARE(messages(), (QStringList{"提示|您是否想要花费" + price + "元，从Tavo版升级到Quill版！",
                                          QStringLiteral("询问|如已支付完成，点击确定重新登录后确定升级是否成功")}));
        const Session &session = m_client->session();
        // tolevel=4 is Quill; the coupon parameter stays empty when none was typed.
        const QString payment = m_client->folder.context.api.WebQuickLoginUrl(
            "/api/user/newup.asp?userid=10001&token=" + session.SessionToken + "&tolevel=4&coupon=" + coupon);
        // Forced into the fallback browser, whatever IEForce says.
        QCOMPARE(m_client->folder.shell().started, (QList<QStringList>{{fallbackBrowser(), payment}}));
        // Only a Yes to "paid?" asks for the login again and closes the window.
        QCOMPARE(loginsShown, paid == MessageBox::Yes ? 1 : 0);
        QCOMPARE(m_window.isNull() || !m_window->isVisible(), paid == MessageBox::Yes);
    }

    void decliningOffersTheSurvey_data()
    {
        QTest::addColumn<MessageBox::Answer>("answer");
        QTest::newRow("yes") << MessageBox::Yes;
        QTest::newRow("no") << MessageBox::No;
    }
    void decliningOffersTheSurvey()
    {
        QFETCH(MessageBox::Answer, answer);
        FormLevelUp &window = openWindow();
        MessageBox::setNextAnswer(answer);
        window.LevelKf->click();
        QCOMPARE(MessageBox::records().size(), 1);
        // A Yes opens this address with isopen=1 in the shell and sends nothing; a No opens
        // nothing and sends isopen=0 to the service itself. The window closes either way.
        const QString survey = QStringLiteral("http://") + m_service->host() + QStringLiteral("/api/sys/feedback.asp?userid=10001&isopen=");
        if (answer == MessageBox::Yes) {
            QCOMPARE(m_client->folder.shell().opened, QStringList{survey + QLatin1Char('1')});
            QVERIFY(queries("/api/sys/feedback.asp").isEmpty());
        } else {
            QVERIFY(m_client->folder.shell().opened.isEmpty());
            QCOMPARE(queries("/api/sys/feedback.asp"), QStringList{QStringLiteral("userid=10001&isopen=0")});
        }
        QVERIFY(m_window.isNull() || !m_window->isVisible());
    }

    void theBadgeOpensTheWindow()
    {
        m_client = std::make_unique<Client>(*m_service);
        FormMain &main = m_client->open();
        bool opened = false;
        // The zero timer fires inside the dialog's own event loop started by the click, so it
        // finds the open form, records its modality and rejects it, letting the emit return.
        QTimer::singleShot(0, [&] {
            if (auto *window = qobject_cast<FormLevelUp *>(openForm(QStringLiteral("FormLevelUp")))) {
                opened = window->isModal();
                window->reject();
            }
        });
        emit main.accountPanel().LevelTips->clicked();
        QVERIFY(opened);
    }
};

QTEST_MAIN(TestLevelUp)
#include "test_levelup.moc"
