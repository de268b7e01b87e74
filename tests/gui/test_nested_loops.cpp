// Windows and the nested loops they run: a message box, a dialog or a wait
// for the service is open when the windows are unloaded ("切换帐号", "退出系统",
// a finished update) or when the agent asks for the same window again. The
// boxes are real ones; what the agent does while one is open runs from a timer.

#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"

#include "app/FormTray.h"
#include "core/PrinterChoice.h"
#include "phonebook/FormBook.h"
#include "platform/DefaultPrinter.h"
#include "receipts/FormPrint.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/RechargePanel.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

// A default printer that is set but cannot be reached.
struct UnreachablePrinter final : DefaultPrinter
{
    QString current() const override { return QStringLiteral("Receipt,POS-58,USB001"); }
    QStringList installed() const override { return {current()}; }
    bool setCurrent(const QString &) override { return true; }
    bool select(QPrinter &) const override { return false; }
};

// Runs action on each modal window that comes up and passes test, until stop.
class ModalWatch
{
public:
    ModalWatch(std::function<bool(QWidget *)> test, std::function<void(QWidget *)> action)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, test, action] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || m_seen.contains(modal) || !test(modal))
                return;
            m_seen << modal;
            ++count;
            // From a timer of its own: the action may open a loop, and this
            // poll must go on meanwhile.
            QTimer::singleShot(0, modal, [action, modal] { action(modal); });
        });
        m_poll.start(20);
    }

    int count = 0;

private:
    QTimer m_poll;
    QList<QPointer<QWidget>> m_seen;
};

bool isMessageBox(QWidget *modal)
{
    return qobject_cast<QMessageBox *>(modal) != nullptr;
}

void clickButton(QWidget *button)
{
    QTest::mouseClick(button->window()->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(button->window(), button->rect().center()));
}

void answer(QWidget *box, QMessageBox::StandardButton which)
{
    clickButton(static_cast<QMessageBox *>(box)->button(which));
}

FormTray *tray(FormMain &main)
{
    return main.findChild<FormTray *>();
}

int formsNamed(const QString &name)
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += widget->objectName() == name;
    return count;
}

} // namespace

class TestNestedLoops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(false); }
    void init()
    {
        m_service = std::make_unique<ServiceProcess>();
        QVERIFY(m_service->start());
    }
    void cleanup() { stopService(m_service); }

    void testPrintFailingPrintsOnce();
    void quitWhileARefusalIsShown();
    void unloadWhileThePhoneBookRuns_data();
    void unloadWhileThePhoneBookRuns();
    void updateFinishedWhileTheQuitQuestionIsOpen();
    void hostingClickedTwiceWhileTheServiceIsSlow();

private:
    FormMain &mainWindow(Client &client)
    {
        FormMain &main = client.openLoggedIn();
        main.show();
        main.activateWindow();
        if (!QTest::qWaitForWindowActive(&main))
            qWarning("main window not active");
        return main;
    }

    std::unique_ptr<ServiceProcess> m_service;
};

// "测试打印" without preview on a printer that cannot be reached: one failure
// box, and the receipt's timer does not print again behind it.
void TestNestedLoops::testPrintFailingPrintsOnce()
{
    ClientFolder folder;
    folder.context.printer = std::make_unique<UnreachablePrinter>();
    folder.set(IniKey::PrinterName, QStringLiteral("Receipt,POS-58,USB001"));
    folder.set(IniKey::NoPreview, QStringLiteral("1"));
    QStringList texts;
    ModalWatch boxes(isMessageBox, [&texts](QWidget *box) {
        texts << static_cast<QMessageBox *>(box)->text();
        // The agent reads it; a 100 ms timer would fire meanwhile.
        QTimer::singleShot(400, box, [box] { answer(box, QMessageBox::Ok); });
    });
    FormPrint::testPrint(folder.context, nullptr);
    QTest::qWait(300);
    QCOMPARE(texts, QStringList{QStringLiteral("484:无法获取默认打印机的信息,请检查打印机设置")});
    QCOMPARE(formsNamed(QStringLiteral("FormPrint")), 0);
}

// "退出系统" from the tray while the refusal of an order is shown: the box
// ends, then every window goes.
void TestNestedLoops::quitWhileARefusalIsShown()
{
    Client client(*m_service);
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("force_status=999"));
    QPointer<FormMain> main = &mainWindow(client);
    PhoneCreditFrame &phone = *main->recharge().phone;
    phone.Mobile->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(phone.Mobile, QStringLiteral("13912345678"));
    phone.ComboAmount->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!phone.Attribution->text().isEmpty());

    QPointer<FormTray> about = tray(*main);
    ModalWatch refusal(isMessageBox, [about](QWidget *) { about->MenuExit->trigger(); });
    ShownDialog shown;
    answerNextDialog(shown);
    clickButton(phone.CommandMb);
    QVERIFY(shown.opened);
    QTRY_COMPARE(refusal.count, 1);
    QTRY_VERIFY(!main);
    QVERIFY(!about);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestNestedLoops::unloadWhileThePhoneBookRuns_data()
{
    QTest::addColumn<QString>("during");
    QTest::newRow("客户名或手机号为空 is shown") << "empty entry";
    QTest::newRow("从云端下载 waits for the service") << "download";
    QTest::newRow("从云端上传 waits for the service") << "upload";
    QTest::newRow("the import's file dialog is open") << "import";
}

// "切换帐号" while the phone book runs a box, a wait or a file dialog: they
// end as if cancelled, the book goes, the main window stays and the login
// dialog opens.
void TestNestedLoops::unloadWhileThePhoneBookRuns()
{
    QFETCH(QString, during);
    Client client(*m_service);
    QPointer<FormMain> main = &mainWindow(client);
    QPointer<FormTray> about = tray(*main);
    const auto changeAccount = [about] { about->MenuChange->trigger(); };
    m_service->admin(QStringLiteral("faults?path=/api/user/phonebook.asp&kind=slow&delay_ms=1500"));

    QPointer<FormBook> book;
    bool changed = false;
    ModalWatch watch([](QWidget *) { return true; }, [&](QWidget *modal) {
        if (auto *opened = qobject_cast<FormBook *>(modal)) {
            book = opened;
            if (during == QLatin1String("empty entry"))
                clickButton(opened->AddPhone);
            else if (during == QLatin1String("import"))
                clickButton(opened->ImportPhone);
            else if (during == QLatin1String("download"))
                opened->onDownload();
            else
                opened->onUpload();
            return;
        }
        if (qobject_cast<QFileDialog *>(modal)) {
            changed = true;
            changeAccount();
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        if (box->text().startsWith(QStringLiteral("导入号码文件格式"))) {
            answer(box, QMessageBox::Ok);
        } else if (box->text().startsWith(QStringLiteral("当前"))) {
            // Yes to the question; the agent changes the account while the service is slow.
            QTimer::singleShot(300, [&changed, changeAccount] {
                changed = true;
                changeAccount();
            });
            answer(box, QMessageBox::Yes);
        } else if (!changed) {
            changed = true;
            changeAccount();
        } else {
            answer(box, QMessageBox::Ok); // nothing else may still show
        }
    });
    client.folder.context.windows->showPhoneBook(QString());
    QTRY_VERIFY(changed);
    QTRY_VERIFY(!book);
    QVERIFY(main);
    QTRY_VERIFY(openForm(QStringLiteral("FormLogin")));
    QCOMPARE(formsNamed(QStringLiteral("FormBook")), 0);
}

// A self-update finishes while the agent is asked "是否要退出系统?": the
// question ends, every window goes, and with the main window gone the client
// ends (it does not hold on with no window and no icon).
void TestNestedLoops::updateFinishedWhileTheQuitQuestionIsOpen()
{
    Client client(*m_service);
    QPointer<FormMain> main = &mainWindow(client);
    QPointer<FormTray> about = tray(*main);
    QStringList asked;
    ModalWatch question(isMessageBox, [&asked, main](QWidget *box) {
        asked << static_cast<QMessageBox *>(box)->text();
        main->closeAllWindows(); // what the update does once its file is in place
    });
    main->windowHandle()->close(); // the close box
    QCOMPARE(asked, QStringList{QStringLiteral("是否要退出系统?")});
    QTRY_VERIFY(!main);
    QVERIFY(!about);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName() + widget->windowTitle()));
}

// "离线托管" clicked again while its window waits for the service to open:
// one window, asked for once.
void TestNestedLoops::hostingClickedTwiceWhileTheServiceIsSlow()
{
    Client client(*m_service);
    FormMain &main = mainWindow(client);
    m_service->admin(QStringLiteral("faults?path=/api/monitor/third.asp&kind=slow&delay_ms=800"));
    int mostAtOnce = 0;
    ModalWatch hosting([](QWidget *modal) { return modal->objectName() == QLatin1String("FormOffline"); },
                       [&mostAtOnce](QWidget *modal) {
                           mostAtOnce = qMax(mostAtOnce, formsNamed(QStringLiteral("FormOffline")));
                           QTimer::singleShot(200, modal, [modal] { modal->close(); });
                       });
    QToolButton *tool = main.Icon3;
    QTimer::singleShot(100, tool, [tool] { clickButton(tool); });
    clickButton(tool);
    QTRY_COMPARE(hosting.count, 1);
    QTest::qWait(1500);
    QCOMPARE(hosting.count, 1);
    QCOMPARE(mostAtOnce, 1);
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/monitor/third.asp")).size(), 1);
}

QTEST_MAIN(TestNestedLoops)
#include "test_nested_loops.moc"
