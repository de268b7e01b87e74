// Every typing filter of the client, fed with key presses the way the window
// system delivers them: to the active window, which hands each one to its
// focus widget. A filter placed where such presses never pass (the line edit
// inside an editable combo box, which the box feeds directly) shows here.

#include "ServiceFixture.h"

#include "phonebook/FormBook.h"
#include "recharge/AmountBox.h"
#include "recharge/FormConFirm.h"
#include "recharge/GameFrame.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/QQFrame.h"
#include "recharge/RechargePanel.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace {

// Gives field the focus in its active window and types text through that
// window, one key press and release per character.
void typeThroughWindow(QWidget *field, const QString &text)
{
    QWidget *window = field->window();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    field->setFocus(Qt::OtherFocusReason);
    QVERIFY(field->hasFocus());
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

QString textOf(const QWidget *field)
{
    if (const auto *box = qobject_cast<const QComboBox *>(field))
        return box->currentText();
    if (const auto *edit = qobject_cast<const QLineEdit *>(field))
        return edit->text();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return plain->toPlainText();
    return QString();
}

void choose(QComboBox *box, const QString &entry)
{
    // A game off the hot list is reached through "显示全部游戏".
    if (box->findText(entry) < 0 && box->findText(GameFrame::AllGames) >= 0)
        choose(box, GameFrame::AllGames);
    const int index = box->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TestTypingFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { stopService(m_service); }
    void mainWindowFields_data();
    void mainWindowFields();
    void mobileNumberAsPasted_data();
    void mobileNumberAsPasted();
    void fullWidthDigitsTyped();
    void phoneBookNumber();
    void sellPrice_data();
    void sellPrice();

private:
    std::unique_ptr<ServiceProcess> m_service;
};

void TestTypingFilters::initTestCase()
{
    MessageBox::setScripted(true);
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
}

void TestTypingFilters::mainWindowFields_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("product"); // chosen before typing; "" keeps the first
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Mobile: digits and dash") << 0 << "" << "Mobile" << "1a3 8-.#" << "138-";
    QTest::newRow("batch: digits, dash and Enter") << 0 << "batch" << "PlMobile" << "13a8-\r9." << "138-\n9";
    QTest::newRow("QQNum: digits") << 1 << "" << "QQNum" << "12-34x." << "1234";
    QTest::newRow("QQAmount: letters") << 1 << "" << "QQAmount" << "ab" << "";
    QTest::newRow("QQAmount: point") << 1 << "" << "QQAmount" << "1.5" << "15";
    QTest::newRow("QQAmount: mixed") << 1 << "" << "QQAmount" << "x9.9" << "99";
    QTest::newRow("QQAmount: five digits") << 1 << "" << "QQAmount" << "1234567" << "12345";
    QTest::newRow("QQAmount: leading zero") << 1 << "" << "QQAmount" << "05" << "5";
    QTest::newRow("QQAmount: locked") << 1 << "QQ会员" << "QQAmount" << "23a" << "1";
    QTest::newRow("GameAmount: letters and point") << 2 << "网易一卡通" << "GameAmount" << "a1.5b" << "15";
    QTest::newRow("GameAmount: locked") << 2 << "剑侠情缘网络版叁" << "GameAmount" << "23" << "15";
    QTest::newRow("GameAccount: account characters") << 2 << "" << "GameAccount" << "ab#1.@_ -" << "ab1.@_";
    QTest::newRow("GameAccount: any key for 起凡一卡通") << 2 << "起凡一卡通" << "GameAccount" << "ab#1 -" << "ab#1-";
}

void TestTypingFilters::mainWindowFields()
{
    QFETCH(int, tab);
    QFETCH(QString, product);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    Client client(*m_service);
    FormMain &main = client.openLoggedIn();
    RechargePanel &panel = main.recharge();
    panel.TabStrip1->setCurrentIndex(tab);
    if (product == QLatin1String("batch"))
        panel.phone->SwitchPL->click();
    else if (product == QStringLiteral("QQ会员")) {
        panel.qq.build()->ComboType->setCurrentIndex(1);
        emit panel.qq.build()->ComboType->activated(1);
    } else if (!product.isEmpty())
        choose(panel.game.build()->GameName, product);

    auto *target = main.findChild<QWidget *>(field);
    QVERIFY(target);
    // A free amount is typed into an empty box; a locked one keeps its offer.
    if (auto *amount = qobject_cast<AmountBox *>(target); amount && !amount->locked())
        amount->setEditText(QString());
    typeThroughWindow(target, typed);
    QCOMPARE(textOf(target), expected);
}

void TestTypingFilters::mobileNumberAsPasted_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full-width digits") << QStringLiteral("１３９１２３４５６７８") << "13912345678";
    QTest::newRow("the client's own grouping") << "139-1234-5678" << "13912345678";
    QTest::newRow("grouped by blanks") << "139 1234 5678" << "13912345678";
    QTest::newRow("landline") << "010-62345678" << "010-62345678";
}

// What the 充值号码 box holds after a paste is the number the service looks up.
void TestTypingFilters::mobileNumberAsPasted()
{
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    Client client(*m_service);
    PhoneCreditFrame &phone = *client.openLoggedIn().recharge().phone;
    phone.Mobile->setFocus(Qt::OtherFocusReason);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(phone.Mobile, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(phone.Mobile->text(), expected);
}

// Full-width digits typed (an input method's full-width mode) are digits.
void TestTypingFilters::fullWidthDigitsTyped()
{
    Client client(*m_service);
    PhoneCreditFrame &phone = *client.openLoggedIn().recharge().phone;
    phone.Mobile->setFocus(Qt::OtherFocusReason);
    for (const QChar c : QStringLiteral("１３９１２３４５６７８"))
        QTest::sendKeyEvent(QTest::Click, phone.Mobile, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(phone.Mobile->text(), QStringLiteral("13912345678"));
}

void TestTypingFilters::phoneBookNumber()
{
    ClientFolder folder;
    FormBook book(folder.context, nullptr);
    typeThroughWindow(book.Mobile, QStringLiteral("010-6x2 /3."));
    QCOMPARE(book.Mobile->text(), QStringLiteral("010-623"));
}

void TestTypingFilters::sellPrice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("price") << "49.5" << true;
    QTest::newRow("whole yuan") << "50" << true;
    QTest::newRow("below zero") << "-1" << false;
    QTest::newRow("exponent") << "1e9" << false;
    QTest::newRow("letters") << "5a1" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("point alone") << "." << false;
}

// The sell price keeps what was typed; 确认 refuses what is not a price, saying why.
void TestTypingFilters::sellPrice()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    ClientFolder folder;
    FormConFirm dialog(folder.context, nullptr);
    dialog.fill(QStringLiteral("上海移动"), QStringLiteral("13912345678"), QStringLiteral("50 元"));
    dialog.show(); // the default sell price is written when the dialog first shows
    dialog.SellPrice->clear();
    typeThroughWindow(dialog.SellPrice, typed);
    QCOMPARE(dialog.SellPrice->text(), typed);

    dialog.PassWord->setText(QStringLiteral("123456"));
    MessageBox::clearRecords();
    dialog.CommandOK->click();
    QCOMPARE(folder.context.session.OrderConfirmed, taken);
    QCOMPARE(dialog.SellPrice->text(), typed);
    if (taken) {
        QCOMPARE(folder.context.session.OrderSellPrice, typed);
        QVERIFY(MessageBox::records().isEmpty());
    } else {
        QCOMPARE(MessageBox::records().size(), 1);
        QCOMPARE(MessageBox::records().first().text, FormConFirm::SellPriceRefusedText);
        QVERIFY(dialog.isVisible());
    }
}

QTEST_MAIN(TestTypingFilters)
#include "test_typing_filters.moc"
