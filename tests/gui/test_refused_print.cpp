// A receipt printer whose queue does not accept jobs: the print system's
// refusal is shown under "失败" with its number, with or without preview and
// for the settings' test print, on a CUPS scheduler of the test's own.

#include "GuiFixture.h"
#include "PrivateCups.h"

#include "core/OrderRecord.h"
#include "platform/DefaultPrinter.h"
#include "receipts/FormPrint.h"
#include "ui/MessageBox.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>

class TestRefusedPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedJobIsShown_data();
    void refusedJobIsShown();

private:
    // Started once for the whole run and left refusing jobs for every row; its output path must
    // still be absent when each row ends.
    PrivateCups m_cups;
};

// Chooses the path to the printer: the preview dialog, a direct print with NoPreview set, or the
// test print from the settings.
enum class Way { Preview, NoPreview, TestPrint };
Q_DECLARE_METATYPE(Way)

void TestRefusedPrint::initTestCase()
{
    // Scripted message boxes are recorded instead of blocking, which is how the end of each row
    // can read the single critical box.
    MessageBox::setScripted(true);
    QString why;
    if (!m_cups.start(&why))
        QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + why));
    // Jobs are refused before any row runs, so each of the three paths meets the same refusal.
    QVERIFY(m_cups.refuseJobs(true));
}

void TestRefusedPrint::refusedJobIsShown_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("double click on the preview") << Way::Preview;
    QTest::newRow("printed without preview") << Way::NoPreview;
    QTest::newRow("测试打印") << Way::TestPrint;
}

void TestRefusedPrint::refusedJobIsShown()
{
    QFETCH(Way, way);
    MessageBox::clearRecords();
    ClientFolder folder; // the system's own default printer: the refusing queue
    const QString entry = folder.context.printer->current();
    // Guards the premise: if the default printer did not resolve to the private queue, the error
    // would come from some other printer.
    QCOMPARE(DefaultPrinter::deviceName(entry), QLatin1String(PrivateCups::Queue));
    folder.set(IniKey::PrinterName, entry);
    // Only the Preview row leaves NoPreview empty; the other two rows store "1".
    folder.set(IniKey::NoPreview, way == Way::Preview ? QString() : QStringLiteral("1"));

    if (way == Way::TestPrint) {
        FormPrint::testPrint(folder.context, nullptr);
    } else {
        QPointer<FormPrint> shown;
        // A zero-delay shot fires only once an event loop runs, which here is inside printOrder,
        // so the lambda acts on the form that printOrder opened.
        QTimer::singleShot(0, this, [&] {
            shown = static_cast<FormPrint *>(openForm(QStringLiteral("FormPrint")));
            QVERIFY(shown);
            if (way == Way::NoPreview) {
                // Invoking Timer1's timeout starts the print at once instead of waiting for the
                // timer.
                QMetaObject::invokeMethod(shown->Timer1, "timeout");
                return;
            }
            // The double click on the preview at (20,20) prints; close() then lets printOrder
            // return.
            QTest::mouseDClick(shown, Qt::LeftButton, {}, QPoint(20, 20));
            shown->close();
        });
        OrderRecord order;
        order.account = QStringLiteral("13912345678");
        order.operators = QStringLiteral("广东移动");
        order.parvalue = QStringLiteral("100");
        order.addtime = QStringLiteral("2026-12-13 09:05:41");
        FormPrint::printOrder(folder.context, nullptr, order);
        // A null QPointer shows that the form was destroyed by the time printOrder returned.
        QVERIFY(!shown);
    }

    // Exactly one box: a second one would mean the refusal was reported twice or another message
    // appeared.
    QCOMPARE(MessageBox::records().size(), 1);
    const MessageBox::Record failure = MessageBox::records().constFirst();
    QCOMPARE(failure.icon, MessageBox::Critical);
    QCOMPARE(failure.title, QStringLiteral("失败"));
    QCOMPARE(failure.text, QStringLiteral("482:打印机错误"));
    // No file at the output path: the refused job produced no output from the queue.
    QVERIFY(!QFile::exists(m_cups.outputPath()));
}

QTEST_MAIN(TestRefusedPrint)
#include "test_refused_print.moc"
