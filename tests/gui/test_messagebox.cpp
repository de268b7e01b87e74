// The message boxes show a service's texts as sent: plain text, never markup,
// each CR LF a line break.

#include "ui/MessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Both tests switch scripting off, so a real QMessageBox opens. A zero-delay timer queued before
// show() fires inside the box's modal loop, reads its label and accepts it.
class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void serviceTextIsShownAsSent_data();
    void serviceTextIsShownAsSent();
    void longTextIsCut_data();
    void longTextIsCut();
};

// Markup tags stay literal text, while CR LF and a lone CR both end up as a single \n.
void TestMessageBox::serviceTextIsShownAsSent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("comparison") << QStringLiteral("a<b>c") << QStringLiteral("a<b>c");
    QTest::newRow("line break tag") << QStringLiteral("<br>") << QStringLiteral("<br>");
    QTest::newRow("bold tag") << QStringLiteral("<b>余额不足</b>") << QStringLiteral("<b>余额不足</b>");
    QTest::newRow("markup and CR LF lines")
        << QStringLiteral("<p>新版更新内容:</p>\r\n1. 修复\r\n2. 改进")
        << QStringLiteral("<p>新版更新内容:</p>\n1. 修复\n2. 改进");
    QTest::newRow("lone CR") << QStringLiteral("第一行\r第二行") << QStringLiteral("第一行\n第二行");
}

void TestMessageBox::serviceTextIsShownAsSent()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    MessageBox::setScripted(false);

    Qt::TextFormat format = Qt::AutoText;
    QString labelText;
    // The timer only fires once show() has entered its modal loop, which would otherwise block the
    // test.
    QTimer::singleShot(0, [&] {
        // qt_msgbox_label is the object name QMessageBox gives its text label.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        format = label->textFormat();
        labelText = label->text();
        // Accepting ends the modal loop, so show() returns and the comparisons run.
        box->accept();
    });
    MessageBox::show(nullptr, MessageBox::Critical, QStringLiteral("失败"), text);

    // PlainText rather than AutoText, because Qt's auto-detection would render the tags as rich
    // text.
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(labelText, shown);
}

// Text is cut at 2000 characters or at 40 lines, whichever comes first, and … marks the cut. 39 CR
// LF lines plus a last line make exactly 40 and stay whole.
void TestMessageBox::longTextIsCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString line = QStringLiteral("余额不足\r\n");
    QTest::newRow("a million characters") << QString(1000000, u'x') << QString(2000, u'x') + QStringLiteral("…");
    // 1000 lines become 40: the first 39 keep their breaks, and the 40th loses its break and gains
    // the ellipsis.
    QTest::newRow("a thousand lines") << line.repeated(1000)
                                      << QStringLiteral("余额不足\n").repeated(39) + QStringLiteral("余额不足…");
    QTest::newRow("forty lines whole") << line.repeated(39) + QStringLiteral("余额不足")
                                       << QStringLiteral("余额不足\n").repeated(39) + QStringLiteral("余额不足");
}

// A service's <msg> of any length gives a box that opens at once and fits the screen.
void TestMessageBox::longTextIsCut()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    MessageBox::setScripted(false);

    QString labelText;
    int height = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        labelText = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
        height = box->height();
        box->accept();
    });
    MessageBox::show(nullptr, MessageBox::Warning, QStringLiteral("警告"), text);

    QCOMPARE(labelText, shown);
    // The box must also fit the available height of the primary screen; the failure message
    // carries the measured height.
    QVERIFY2(height <= QGuiApplication::primaryScreen()->availableGeometry().height(), qPrintable(QString::number(height)));
}

QTEST_MAIN(TestMessageBox)
#include "test_messagebox.moc"
