// Addresses that the service sends are opened only when they are http or
// https web pages: the shell would run a program, a file or another
// protocol's handler just as readily.

#include "CannedHttpServer.h"
#include "GuiFixture.h"

#include "messages/FormPop.h"
#include "platform/Shell.h"
#include "settings/PrintPage.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"

#include <QTest>

// Checks the address check both directly through OpenUrl and through two screens that take their
// address from service replies.
class TestWebAddresses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void onlyWebAddressesOpen_data();
    void onlyWebAddressesOpen();
    void addressesFromTheService_data();
    void addressesFromTheService();
};

void TestWebAddresses::onlyWebAddressesOpen_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");

    QTest::newRow("http") << "http://example.test/a?b=1&c=2" << true;
    QTest::newRow("https, capitals") << "HTTPS://Example.test/" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("program path") << "C:\\Windows\\System32\\calc.exe" << false;
    QTest::newRow("program name") << "calc.exe" << false;
    QTest::newRow("network share") << "\\\\server\\share\\run.exe" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("other protocol") << "tencent://message/?uin=1" << false;
    QTest::newRow("ftp") << "ftp://example.test/" << false;
    // A matching scheme is not enough: an http address with no host is refused.
    QTest::newRow("http without host") << "http:///etc/passwd" << false;
    QTest::newRow("http look-alike") << "httpx://example.test/" << false;
    // Text that starts with dashes would be read as an option, so it must be refused even though
    // it contains a file address.
    QTest::newRow("option for the browser") << "--new-window=file:///" << false;
    QTest::newRow("empty") << "" << false;
}

void TestWebAddresses::onlyWebAddressesOpen()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);

    // Both values of the force argument must give the same answer for every address.
    for (const int force : {0, 1}) {
        ClientFolder folder;
        folder.context.OpenUrl(address, force);
        // An address counts as opened if the fake shell recorded either an opened document or a
        // started program, so a refused address must produce neither.
        const bool opened = !folder.shell().opened.isEmpty() || !folder.shell().started.isEmpty();
        QCOMPARE(opened, opens);
    }
}

void TestWebAddresses::addressesFromTheService_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");

    for (const char *caller : {"promotion", "print page"}) {
        QTest::addRow("%s, web page", caller) << caller << "http://example.test/offer" << true;
        QTest::addRow("%s, program", caller) << caller << "C:\\Windows\\System32\\cmd.exe" << false;
        QTest::addRow("%s, file", caller) << caller << "file:///C:/x.bat" << false;
    }
}

void TestWebAddresses::addressesFromTheService()
{
    QFETCH(QString, caller);
    QFETCH(QString, address);
    QFETCH(bool, opens);

    CannedHttpServer canned;
    // Both endpoints serve the same address, each inside its own tag, so whichever caller is
    // tested reads it from the reply it requests.
    canned.serve(QStringLiteral("/api/sys/popwindow.asp"), "<clickurl>" + address.toLatin1() + "</clickurl>");
    canned.serve(QStringLiteral("/api/sys/buyurl.asp"), "<printurl>" + address.toLatin1() + "</printurl>");
    ClientFolder folder;
    folder.setHosts(canned.host());

    if (caller == QLatin1String("promotion")) {
        FormPop form(folder.context, nullptr);
        // The pop-up form fetches its click address without blocking, so this waits for the
        // address to arrive before clicking.
        QTRY_COMPARE(form.clickUrl(), address);
        form.show();
        form.ucAniGIF1->clicked();
    } else {
        PrintPage page(folder.context, nullptr);
        page.onCommand4();
    }
    // Only opened documents are compared here, and an allowed address must reach the shell exactly
    // as it was served.
    QCOMPARE(folder.shell().opened, opens ? QStringList{address} : QStringList());
}

QTEST_MAIN(TestWebAddresses)
#include "test_web_addresses.moc"
