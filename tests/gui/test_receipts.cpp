// Receipts: the window's texts and load-time check, printing by double click,
// by the NoPreview timer and as a test print, the printed page read back from
// its PDF, and the real print path through a CUPS scheduler of the test's own.

#include "GuiFixture.h"
#include "PrivateCups.h"

#include "app/FormMain.h"
#include "core/OrderRecord.h"
#include "core/PrinterChoice.h"
#include "platform/DefaultPrinter.h"
#include "receipts/FormPrint.h"
#include "ui/MessageBox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

// A default printer whose pages go to a PDF file.
struct PdfPrinter final : DefaultPrinter
{
    // entry is what current() reports and should match IniKey::PrinterName. installed() returns
    // printers. present=false makes select() fail, and accepts is what setCurrent() returns.
    // output is the PDF path. chosen records every setCurrent() call.
    QString entry = QStringLiteral("Receipt,POS-58,USB001");
    QStringList printers{QStringLiteral("Office,HP,LPT1"), QStringLiteral("Receipt,POS-58,USB001")};
    bool present = true;
    bool accepts = true;
    QString output;
    QStringList chosen;

    QString current() const override { return entry; }
    QStringList installed() const override { return printers; }
    bool setCurrent(const QString &choice) override
    {
        chosen << choice;
        return accepts;
    }
    // Instead of choosing a device, this makes the QPrinter write a PDF to output. It returns
    // false when present is cleared, which is how failedPrint makes printing fail.
    bool select(QPrinter &printer) const override
    {
        if (!present)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        return true;
    }
};

// A tick of a timer, without waiting for it.
void fire(QTimer *timer)
{
    // The timeout signal is emitted by name in this thread, so the connected slot runs now and the
    // timer's interval never matters.
    QMetaObject::invokeMethod(timer, "timeout");
}

struct Word
{
    QString text;
    QRectF box; // points, from the page's top left
};

// This waits up to 30 seconds and returns only standard output. A program that fails to start
// gives empty output, so callers then find no words.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

QList<Word> pdfWords(const QString &pdf)
{
    // pdftotext -bbox writes one <word> element per word, with its box in points. Captures 1 to 4
    // are xMin, yMin, xMax and yMax, and capture 5 is the text.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> words;
    const QString html = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    for (const QRegularExpressionMatch &m : word.globalMatch(html)) {
        words.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// The texts of the receipt, in reading order.
QStringList pdfTexts(const QString &pdf)
{
    QStringList texts;
    for (const Word &word : pdfWords(pdf))
        texts << word.text;
    return texts;
}

// Checks the PDF's one page of 2745 × 3240 twips and where its texts stand.
void checkPage(const QString &pdf, const QStringList &values)
{
    // pdfinfo must report exactly one page. Its size in points is converted to millimetres: 2745
    // twips is 137.25 pt, which is about 48.4 mm and rounds to 48; 3240 twips is 162 pt, which is
    // about 57.15 mm and rounds to 57.
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QCOMPARE(qRound(size.captured(1).toDouble() * 25.4 / 72), 48);
    QCOMPARE(qRound(size.captured(2).toDouble() * 25.4 / 72), 57);

    // Each text: its first word, where its centre should be (points), and whether it is centred in its area.
    struct Expected
    {
        QString text;
        qreal centreY;
        qreal centreX; // 0: starts at the caption column
    };
    // Twips divided by 20 give points, so dividing by 40 gives a midpoint. The page centre is
    // 68.625 pt. The value column runs from 1140 to 2640 twips, so its centre is 94.5 pt.
    const qreal pageCentre = 2745 / 40.0;
    const qreal valueCentre = (1140 + 2640) / 40.0;
    // Rows from the product to the footer lie 24 pt (480 twips) apart, from 37.5 pt down to 133.5
    // pt. A centreX of 0 marks a caption, which is checked at its left edge instead.
    const QList<Expected> expected{
        {values[0], 15, pageCentre},
        {QStringLiteral("充值产品:"), 37.5, 0}, {values[1], 37.5, valueCentre},
        {QStringLiteral("充值号码:"), 61.5, 0}, {values[2], 61.5, valueCentre},
        {QStringLiteral("充值金额:"), 85.5, 0}, {values[3], 85.5, valueCentre},
        {QStringLiteral("充值时间:"), 109.5, 0}, {values[4], 109.5, valueCentre},
        {values[5], 133.5, pageCentre},
        {QStringLiteral("Tovalu充值系统提供技术支持"), 151.5, pageCentre},
    };
    const QList<Word> words = pdfWords(pdf);
    QStringList joined;
    for (const Word &word : words) {
        joined << word.text;
        // Nothing runs off the paper's edges.
        QVERIFY2(word.box.left() >= 0 && word.box.right() <= 2745 / 20.0, qPrintable(word.text));
    }
    // Text extraction splits a line where its script changes ("本系统由 Tovalu
    // 提供技术支持"): texts are compared without blanks.
    QString rest = joined.join(QString());
    // rest is cut after each match, so a text found only before the previous one fails. That makes
    // the order of the list the reading order.
    for (const Expected &e : expected) {
        const QString wanted = QString(e.text).remove(QLatin1Char(' '));
        // In reading order: each text comes after the one before.
        const qsizetype at = rest.indexOf(wanted);
        QVERIFY2(at >= 0, qPrintable(e.text + QStringLiteral(" not in order in: ") + joined.join(QLatin1Char(' '))));
        rest = rest.mid(at + wanted.size());

        // Its first and last words at its height.
        QRectF left, right;
        for (const Word &word : words) {
            // A word counts as on this row if its centre is within 4 pt of the expected height.
            // left takes the first word the text starts with, and right the last word it ends
            // with.
            if (qAbs(word.box.center().y() - e.centreY) >= 4)
                continue;
            if (left.isNull() && wanted.startsWith(word.text))
                left = word.box;
            if (wanted.endsWith(word.text))
                right = word.box;
        }
        QVERIFY2(!left.isNull() && !right.isNull(), qPrintable(e.text + QStringLiteral(" not at its height")));
        // Captions must start within 2 pt of 12 pt (240 twips). Centred texts must have their
        // midpoint within 3 pt of the target.
        if (e.centreX == 0)
            QVERIFY2(qAbs(left.left() - 12) < 2, qPrintable(e.text));
        else
            QVERIFY2(qAbs((left.left() + right.right()) / 2 - e.centreX) < 3, qPrintable(e.text));
    }
}

// These are what a receipt shows before any order is filled in: header, product, number, amount,
// time and footer. printedLayout and testPrint compare against them.
const QStringList SampleValues{QStringLiteral("Tovalu智能充值系统"), QStringLiteral("测试打印"), QStringLiteral("13000000000"),
                               QStringLiteral("1 元"), QStringLiteral("12/12 12:12"),
                               QStringLiteral("本系统由Tovalu提供技术支持")};

} // namespace

class TestReceipts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void loadWarning_data();
    void loadWarning();
    void headerAndFooter_data();
    void headerAndFooter();
    void printedLayout_data();
    void printedLayout();
    void longValuesPrintWhole_data();
    void longValuesPrintWhole();
    void pdfTextNamesTheCharactersDrawn();
    void doubleClickPrintsAndStays();
    void instructionInsideTheWindow();
    void noPreviewPrintsAndCloses();
    void failedPrint_data();
    void failedPrint();
    void testPrint();
    void realPrintThroughCups();

private:
    // The PdfPrinter is installed into the context, which owns it, and PrinterName is set to its
    // entry, so the load-time check sees no change. The reference stays valid while the folder
    // lives.
    PdfPrinter &printer(ClientFolder &folder)
    {
        auto fixed = std::make_unique<PdfPrinter>();
        fixed->output = folder.dir.filePath(QStringLiteral("receipt.pdf"));
        folder.context.printer = std::move(fixed);
        folder.set(IniKey::PrinterName, QStringLiteral("Receipt,POS-58,USB001"));
        return static_cast<PdfPrinter &>(*folder.context.printer);
    }
    // The receipt prints addtime as month/day and hours:minutes in two words, as
    // doubleClickPrintsAndStays checks.
    static OrderRecord order()
    {
        OrderRecord record;
        record.account = QStringLiteral("13912345678");
        record.operators = QStringLiteral("广东移动");
        record.parvalue = QStringLiteral("100");
        record.addtime = QStringLiteral("2026-12-13 09:05:41");
        return record;
    }

    // The scheduler is started once for the whole run. When it is not, m_cupsWhy holds the reason,
    // and realPrintThroughCups skips with it.
    PrivateCups m_cups;
    bool m_cupsStarted = false;
    QString m_cupsWhy;
};

void TestReceipts::initTestCase()
{
    MessageBox::setScripted(true);
    // Page checks read the PDF through pdftotext and pdfinfo, so the run stops early without them.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is missing");
    // Before anything asks CUPS a question: the scheduler sets where the process's clients go.
    m_cupsStarted = m_cups.start(&m_cupsWhy);
}

void TestReceipts::init()
{
    MessageBox::clearRecords();
}

void TestReceipts::loadWarning_data()
{
    QTest::addColumn<QString>("systemDefault");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("warned");
    // There is no warning only when the system default equals the stored PrinterName. An empty
    // stored choice or an empty default warns.
    QTest::newRow("chosen here") << "Receipt,POS-58,USB001" << "Receipt,POS-58,USB001" << false;
    QTest::newRow("changed outside") << "Office,HP,LPT1" << "Receipt,POS-58,USB001" << true;
    QTest::newRow("never chosen here") << "Office,HP,LPT1" << "" << true;
    QTest::newRow("no default printer") << "" << "" << true;
}

void TestReceipts::loadWarning()
{
    QFETCH(QString, systemDefault);
    QFETCH(QString, chosen);
    QFETCH(bool, warned);
    ClientFolder folder;
    printer(folder).entry = systemDefault;
    folder.set(IniKey::PrinterName, chosen);
    // Constructing the window runs the check; it is never shown.
    FormPrint receipt(folder.context, nullptr);
    const QList<MessageBox::Record> shown = MessageBox::records();
    QCOMPARE(shown.size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(shown[0].icon, MessageBox::Warning);
        QCOMPARE(shown[0].title, QStringLiteral("警告"));
        QCOMPARE(shown[0].text, QStringLiteral("默认打印机未设置或被更改,请先设置"));
    }
}

void TestReceipts::headerAndFooter_data()
{
    QTest::addColumn<QString>("shopName");
    QTest::addColumn<QString>("shopContact");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("footer");
    // Empty shop settings fall back to the default header and footer. Set ones replace them, and
    // the fixed support line below stays the same.
    QTest::newRow("defaults") << "" << "" << "Tovalu智能充值系统" << "本系统由Tovalu提供技术支持";
    QTest::newRow("the shop's") << "老王便利店" << "电话 010-62345678" << "老王便利店" << "电话 010-62345678";
}

void TestReceipts::headerAndFooter()
{
    QFETCH(QString, shopName);
    QFETCH(QString, shopContact);
    QFETCH(QString, header);
    QFETCH(QString, footer);
    ClientFolder folder;
    printer(folder);
    folder.set(IniKey::ShopName, shopName);
    folder.set(IniKey::ShopContact, shopContact);
    FormPrint receipt(folder.context, nullptr);
    QCOMPARE(receipt.windowTitle(), QStringLiteral("打印小票(双击窗体打印)"));
    QCOMPARE(receipt.PrintShop->text(), header);
    QCOMPARE(receipt.PrintContact->text(), footer);
    QCOMPARE(receipt.PrintTVL->text(), QStringLiteral("Tovalu充值系统提供技术支持"));
    // Without NoPreview, the print timer is not started.
    QVERIFY(!receipt.Timer1->isActive());
}

void TestReceipts::printedLayout_data()
{
    QTest::addColumn<QString>("shopName");
    QTest::newRow("samples") << "";
    // Twelve characters, the longest name the settings take: the header is drawn smaller, whole.
    QTest::newRow("longest shop name") << "上海浦东张江话费充值总店";
}

void TestReceipts::printedLayout()
{
    QFETCH(QString, shopName);
    ClientFolder folder;
    PdfPrinter &pdf = printer(folder);
    folder.set(IniKey::ShopName, shopName);
    FormPrint receipt(folder.context, nullptr);
    // Nothing is filled, so the sample values are printed, with the shop name as header when one
    // is set.
    QVERIFY(receipt.printReceipt());
    QStringList values = SampleValues;
    if (!shopName.isEmpty())
        values[0] = shopName;
    checkPage(pdf.output, values);
}

void TestReceipts::longValuesPrintWhole_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("account");
    const QString wow = QStringLiteral("wow@example.com$player01");
    QTest::newRow("魔兽世界 account") << "魔兽世界" << wow;
    // The longest account the service takes (120 characters) and its longest product name.
    QTest::newRow("longest account") << "剑侠情缘网络版叁" << (wow + wow + wow + wow + wow).left(120);
    QTest::newRow("long product, mobile") << "剑侠情缘网络版叁" << "13912345678";
}

// A value too long for one line of its room is printed whole, on the paper and
// in its own row, in the preview as on paper: the longest shop texts the
// settings take too.
void TestReceipts::longValuesPrintWhole()
{
    QFETCH(QString, product);
    QFETCH(QString, account);
    ClientFolder folder;
    PdfPrinter &pdf = printer(folder);
    // The longest shop texts are set too, so long values share the page with a long header and
    // footer.
    folder.set(IniKey::ShopName, QStringLiteral("上海浦东张江话费充值总店"));
    folder.set(IniKey::ShopContact, QStringLiteral("本店地址上海浦东张江路一二三号"));
    FormPrint receipt(folder.context, nullptr);
    OrderRecord record = order();
    record.operators = product;
    record.account = account;
    receipt.fill(record);
    QVERIFY(receipt.printReceipt());

    const QList<Word> words = pdfWords(pdf.output);
    const QRectF page(0, 0, 2745 / 20.0, 3240 / 20.0);
    // Each value's room: right of the captions, from just above its row down to the next row.
    QStringList strays;
    // A row's room runs from just left of 1140 twips, 77 pt wide, and from 60 twips above the
    // row's top through one 24 pt row. For rowTop 600 that is 26 pt to 51 pt. Words whose centres
    // fall in that band are joined; any whose box pokes out is listed as a stray.
    const auto valueIn = [&](int rowTop) {
        const QRectF room(1140 / 20.0 - 1, (rowTop - 60) / 20.0 - 1, 1500 / 20.0 + 2, 480 / 20.0 + 1);
        QString text;
        for (const Word &word : words) {
            if (word.box.center().x() > room.left() && word.box.center().y() > room.top()
                && word.box.center().y() < room.bottom()) {
                if (!room.contains(word.box))
                    strays << word.text;
                text += word.text;
            }
        }
        return text;
    };
    // The product row starts at 600 twips and the number row at 1080 twips. The joined words must
    // equal the whole value, however many lines it wraps to.
    QCOMPARE(valueIn(600), product);
    QCOMPARE(valueIn(1080), account);
    QVERIFY2(strays.isEmpty(), qPrintable(strays.join(u' ') + QStringLiteral(" run out of their rooms")));
    QString all;
    for (const Word &word : words) {
        QVERIFY2(page.contains(word.box), qPrintable(word.text + QStringLiteral(" runs off the paper")));
        all += word.text;
    }
    QVERIFY2(all.contains(QStringLiteral("上海浦东张江话费充值总店")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("本店地址上海浦东张江路一二三号")), qPrintable(all));

    // The preview draws the same: each value within its label, whole.
    for (QLabel *value : {receipt.PrintItem, receipt.PrintNum}) {
        // This is the box the text needs when centred and wrapped anywhere. It must fit inside the
        // label's contents, so nothing is cut off in the preview.
        const QRect needed = QFontMetrics(value->font()).boundingRect(value->contentsRect(),
                                                                      Qt::AlignCenter | Qt::TextWrapAnywhere, value->text());
        QVERIFY2(value->contentsRect().contains(needed), qPrintable(value->text()));
    }
}

// The PDF's text is the characters printed, so a PDF receipt can be searched
// and copied: 金 is U+91D1, never the Kangxi radical ⾦ U+2FA6 drawn alike.
void TestReceipts::pdfTextNamesTheCharactersDrawn()
{
    ClientFolder folder;
    PdfPrinter &pdf = printer(folder);
    folder.set(IniKey::ShopName, QStringLiteral("深圳福田电子城"));
    FormPrint receipt(folder.context, nullptr);
    QVERIFY(receipt.printReceipt());
    // Plain pdftotext without boxes returns the page text as one string to search.
    const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf.output, QStringLiteral("-")}));
    for (const QString &expected : {QStringLiteral("充值金额:"), QStringLiteral("技术支持"), QStringLiteral("深圳福田电子城"),
                                    QStringLiteral("充值产品:"), QStringLiteral("充值时间:")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
    // Any character in U+2E80 to U+2FDF, the CJK radical blocks, fails the test.
    for (const QChar c : text)
        QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(QStringLiteral("radical in: ") + text));
}

void TestReceipts::doubleClickPrintsAndStays()
{
    ClientFolder folder;
    PdfPrinter &pdf = printer(folder);
    QStringList seen;
    // printReceipt opens the window modally and blocks, so the steps run from a zero-delay timer
    // inside that loop.
    QTimer::singleShot(0, this, [&] {
        auto *receipt = static_cast<FormPrint *>(openForm(QStringLiteral("FormPrint")));
        QVERIFY(receipt && receipt->isModal());
        QTest::mouseDClick(receipt, Qt::LeftButton, {}, QPoint(20, 20));
        seen = pdfTexts(pdf.output);
        QVERIFY(receipt->isVisible()); // the preview stays for another print
        receipt->close();
    });
    // The unparented FormMain sets the entry point that printReceipt opens through.
    new FormMain(folder.context); // sets the order list's entry point
    folder.context.windows->printReceipt(order());
    QCOMPARE(seen.mid(0, 4), (QStringList{"Tovalu智能充值系统", "充值产品:", "广东移动", "充值号码:"}));
    QVERIFY(seen.contains(QStringLiteral("13912345678")));
    // Extraction gives the amount and unit as two words, "100" and the unit, and splits the time
    // into date and clock.
    QCOMPARE(seen.mid(seen.indexOf(QStringLiteral("充值金额:")), 6),
             (QStringList{"充值金额:", "100", "元", "充值时间:", "12/13", "09:05"}));
}

// The caption's instruction, which a window manager may cut, is read whole
// inside the window, below the paper; it is not printed, and a double click on
// it prints.
void TestReceipts::instructionInsideTheWindow()
{
    ClientFolder folder;
    PdfPrinter &pdf = printer(folder);
    // The window is shown for real and waited on until exposed, so its layout has given the hint
    // and the paper their final geometry.
    auto *receipt = new FormPrint(folder.context, nullptr);
    receipt->show();
    QVERIFY(QTest::qWaitForWindowExposed(receipt));
    QLabel *hint = receipt->findChild<QLabel *>(QStringLiteral("PrintHint"));
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("双击窗体打印"));
    const QWidget *paper = receipt->findChild<QWidget *>(QStringLiteral("Paper"));
    // The hint sits below the paper and inside the window, and its text fits its width, so it is
    // not elided.
    QVERIFY(hint->geometry().top() >= paper->geometry().bottom());
    QVERIFY(receipt->rect().contains(hint->geometry()));
    QVERIFY(QFontMetrics(hint->font()).horizontalAdvance(hint->text()) <= hint->width());

    QTest::mouseDClick(hint, Qt::LeftButton, {}, hint->rect().center());
    const QStringList printed = pdfTexts(pdf.output);
    QVERIFY(printed.contains(QStringLiteral("充值产品:")));
    // A double click on the hint prints, but the hint's text is not on the printed page.
    QVERIFY2(!printed.join(QString()).contains(QStringLiteral("双击")), qPrintable(printed.join(u' ')));
    receipt->close();
}

void TestReceipts::noPreviewPrintsAndCloses()
{
    ClientFolder folder;
    PdfPrinter &pdf = printer(folder);
    // With NoPreview set, the window starts Timer1 at 100 ms. One tick prints and closes it, so
    // printOrder returns and the QPointer is null.
    folder.set(IniKey::NoPreview, QStringLiteral("1"));
    QPointer<FormPrint> shown;
    QTimer::singleShot(0, this, [&] {
        shown = static_cast<FormPrint *>(openForm(QStringLiteral("FormPrint")));
        QVERIFY(shown && shown->Timer1->isActive());
        QCOMPARE(shown->Timer1->interval(), 100);
        fire(shown->Timer1);
    });
    FormPrint::printOrder(folder.context, nullptr, order());
    QVERIFY(!shown);
    QVERIFY(pdfTexts(pdf.output).contains(QStringLiteral("广东移动")));
    // A successful print shows no message box.
    QVERIFY(MessageBox::records().isEmpty());
}

void TestReceipts::failedPrint_data()
{
    QTest::addColumn<bool>("noPreview");
    QTest::newRow("double click") << false;
    QTest::newRow("timer") << true;
}

// Both paths end with the window closed and a single Critical box. Its text starts with "484:" and
// has more after it.
void TestReceipts::failedPrint()
{
    QFETCH(bool, noPreview);
    ClientFolder folder;
    PdfPrinter &pdf = printer(folder);
    pdf.present = false;
    folder.set(IniKey::NoPreview, noPreview ? QStringLiteral("1") : QString());
    QPointer<FormPrint> shown;
    QTimer::singleShot(0, this, [&] {
        shown = static_cast<FormPrint *>(openForm(QStringLiteral("FormPrint")));
        if (noPreview) {
            fire(shown->Timer1);
        } else {
            // With the preview, a failed print does not close the window by itself; the test
            // closes it.
            QTest::mouseDClick(shown, Qt::LeftButton, {}, QPoint(20, 20));
            QVERIFY(shown->isVisible());
            shown->close();
        }
    });
    FormPrint::printOrder(folder.context, nullptr, order());
    QVERIFY(!shown); // closed either way
    QCOMPARE(MessageBox::records().size(), 1);
    const MessageBox::Record failure = MessageBox::records().constFirst();
    QCOMPARE(failure.icon, MessageBox::Critical);
    QCOMPARE(failure.title, QStringLiteral("失败"));
    QVERIFY2(failure.text.startsWith(QStringLiteral("484:")) && failure.text.size() > 4, qPrintable(failure.text));
}

void TestReceipts::testPrint()
{
    ClientFolder folder;
    PdfPrinter &pdf = printer(folder);
    // An empty PrinterName refuses the test print with one message, before anything is printed.
    folder.set(IniKey::PrinterName, QString());
    FormPrint::testPrint(folder.context, nullptr);
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().constFirst().text, QStringLiteral("请先设置默认打印机"));
    QVERIFY(!QFile::exists(pdf.output));

    MessageBox::clearRecords();
    folder.set(IniKey::PrinterName, pdf.entry);
    folder.set(IniKey::NoPreview, QStringLiteral("1"));
    // With a printer chosen and NoPreview set, the test print needs no window: none is left open
    // and no box is shown.
    FormPrint::testPrint(folder.context, nullptr);
    QVERIFY(MessageBox::records().isEmpty());
    QVERIFY(!openForm(QStringLiteral("FormPrint")));
    // A test print carries the sample values, laid out like any receipt.
    checkPage(pdf.output, SampleValues);
}

void TestReceipts::realPrintThroughCups()
{
    if (!m_cupsStarted)
        QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + m_cupsWhy));
    // Adding a second queue gives two installed entries, and the private scheduler's own queue
    // comes first.
    QVERIFY(m_cups.addQueue(QStringLiteral("Office")));
    ClientFolder folder; // the system's own default printer
    const QStringList entries = PrinterChoice::listEntries(*folder.context.printer);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(DefaultPrinter::deviceName(entries[0]), QLatin1String(PrivateCups::Queue));

    // The agent makes "Office" the default and then the receipt printer again.
    QVERIFY(PrinterChoice::choose(folder.context, entries[1]));
    // Choosing entries[1] makes Office the system default; choosing entries[0] makes the receipt
    // queue the default again and stores it as PrinterName.
    QCOMPARE(DefaultPrinter::deviceName(folder.context.printer->current()), QStringLiteral("Office"));
    QVERIFY(PrinterChoice::choose(folder.context, entries[0]));
    QCOMPARE(folder.context.printer->current(), entries[0]);
    QCOMPARE(folder.get(IniKey::PrinterName), entries[0]);
    MessageBox::clearRecords();

    FormPrint::testPrint(folder.context, nullptr);
    QVERIFY(MessageBox::records().isEmpty());
    // The job goes through the scheduler for real; its output file is checked like the PDFs.
    QVERIFY(m_cups.waitForOutput());
    checkPage(m_cups.outputPath(), SampleValues);
}

QTEST_MAIN(TestReceipts)
#include "test_receipts.moc"
