/*
 * Builds the print page of the settings dialog. It holds two length-limited receipt texts and a
 * no-preview box, which FormConfig loads and saves, and a printer list that fill rebuilds each
 * time the page is shown. Double-clicking a printer hands its entry to PrinterChoice; the
 * test-print button goes to FormPrint, and the buy button opens a link read from the service.
 */
#include "settings/PrintPage.h"

#include "core/AppContext.h"
#include "core/PrinterChoice.h"
#include "net/GbkValidator.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "receipts/FormPrint.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
QLineEdit *textBox(QWidget *page, const QString &name, const QString &caption, int top, int maxLength)
{
    // The label sits 40 twips below the top of its 340-high box so their text lines up.
    QLabel *label = Controls::label(page, QStringLiteral("Label") + name, caption + QLatin1Char(':'), {240, top + 40, 1800, 300});
    auto *box = new QLineEdit(page);
    // Named by its own caption, not by the page's group title.
    box->setAccessibleName(caption);
    label->setBuddy(box);
    Controls::place(box, name, {2100, top, 3200, 340});
    // The callers set the limits: 12 characters for the header text and 15 for the footer.
    box->setMaxLength(maxLength);
    box->setValidator(new GbkValidator(box));
    box->setToolTip(caption);
    return box;
}

QPushButton *button(QWidget *page, const QString &name, const QString &caption, const QRect &twipsRect)
{
    auto *control = new QPushButton(caption, page);
    Controls::place(control, name, twipsRect);
    return control;
}
} // namespace

PrintPage::PrintPage(AppContext &context, QWidget *parent)
    : QGroupBox(QStringLiteral("打印设置"), parent)
    , m_context(context)
{
    ShopName = textBox(this, QStringLiteral("ShopName"), QStringLiteral("小票头部自定义区"), 360, 12);
    ShopContact = textBox(this, QStringLiteral("ShopContact"), QStringLiteral("小票底部自定义区"), 800, 15);
    NoPreview = new QCheckBox(QStringLiteral("是否无需预览直接打印"), this);
    Controls::place(NoPreview, QStringLiteral("NoPreview"), {240, 1260, 5000, 300});

    Controls::label(this, QStringLiteral("LabelPrinters"), QStringLiteral("打印机列表:"), {240, 1700, 1300, 300});
    Controls::label(this, QStringLiteral("LabelChooseHint"), QStringLiteral("(双击设置默认打印机)"),
                    {1560, 1700, 2600, 300})
        ->setStyleSheet(QStringLiteral("color: gray;"));
    PrinterList = new QListWidget(this);
    Controls::place(PrinterList, QStringLiteral("PrinterList"), {240, 2040, 5060, 1400});
    PrinterList->setToolTip(QStringLiteral("打印机列表(双击设置默认打印机)"));
    TestPrint = button(this, QStringLiteral("TestPrint"), QStringLiteral("测试打印"), {240, 3600, 1200, 380});
    Controls::label(this, QStringLiteral("LabelBuy"), QStringLiteral("还没有小票打印机?"), {2500, 3640, 1800, 300})
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("点此购买"), {4340, 3600, 960, 380});

    connect(PrinterList, &QListWidget::itemDoubleClicked, this, &PrintPage::onChoose);
    connect(TestPrint, &QPushButton::clicked, this, &PrintPage::onTestPrint);
    connect(Command4, &QPushButton::clicked, this, &PrintPage::onCommand4);
}

void PrintPage::fill()
{
    PrinterList->clear();
    const QStringList entries = PrinterChoice::listEntries(*m_context.printer);
    const bool any = !entries.isEmpty();
    // With no printer, the list holds only the NoPrinter text, and both the list and Test Print
    // are disabled so that text can be neither chosen nor printed to.
    PrinterList->addItems(any ? entries : QStringList{NoPrinter});
    if (any)
        PrinterList->setCurrentRow(0);
    PrinterList->setEnabled(any);
    TestPrint->setEnabled(any);
}

void PrintPage::onChoose(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString entry = item->text();
    // Messages use window(), so they belong to the settings dialog rather than to this page.
    if (PrinterChoice::choose(m_context, entry))
        MessageBox::information(window(), entry + QStringLiteral("已设置为默认打印机"));
    else
        MessageBox::warning(window(), entry + QStringLiteral("无法设置为默认打印机"));
}

void PrintPage::onTestPrint()
{
    FormPrint::testPrint(m_context, window());
}

void PrintPage::onCommand4()
{
    // The dialog may close while the request waits: only the context is used after it.
    AppContext &context = m_context;
    // The link opens with the in-memory IEForce flag, which is the last applied value, not this
    // dialog's unsaved box; nothing opens when the reply has no printurl tag.
    const QString reply = HttpGet(context.api.apiUrl(QStringLiteral("/api/sys/buyurl.asp")));
    if (const auto url = TagValue(reply, QStringLiteral("printurl")))
        context.OpenUrl(*url, context.settings.IEForce);
}
