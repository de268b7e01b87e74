#include "receipts/FormPrint.h"

#include "core/AppContext.h"
#include "core/OrderRecord.h"
#include "core/PrinterChoice.h"
#include "platform/DefaultPrinter.h"
#include "ui/AppFont.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/NestedLoops.h"
#include "ui/Twips.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kLeft = 120;
constexpr int kRight = 2640;
constexpr int kCaptionLeft = 240;
constexpr int kValueLeft = 1140;
constexpr int kLineHeight = 300;
constexpr int kLines[] = {480, 2400};
constexpr int kTwipsPerPoint = 20;
constexpr int kHeaderPoints = 12;
constexpr int kSmallestHeaderPoints = 6;
constexpr int kTextPoints = 9;
// A value too long for its room at 9 pt wraps and is drawn smaller, whole:
// the service takes game accounts of up to 120 characters.
constexpr int kSmallestValuePoints = 3;
// A value's room: the caption's row and the space down to the next row.
constexpr int kValueAbove = 60;
constexpr int kValueHeight = 420;
// The caption bar beside the title: the window's icon and its close button.
constexpr int kCaptionBarAllowance = 80;
// The strip below the paper that repeats the caption's instruction.
constexpr int kHintHeight = 300;

const QString kDefaultShop = QStringLiteral("Tovalu智能充值系统");
const QString kDefaultContact = QStringLiteral("本系统由Tovalu提供技术支持");

// Errors of the print job, numbered as the agent's support knows them.
constexpr int kPrinterError = 482;
constexpr int kNoPrinterInfo = 484;

QFont receiptFont(const QString &family, int points, bool bold)
{
    QFont font(family);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// How a label's text is drawn, on screen and on paper: a value wraps at any
// character (an account has no blanks to wrap at).
int drawFlags(const QLabel *label)
{
    return int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWrapAnywhere) : 0);
}

// The label's font as the printer draws it, in twips.
QFont paperFont(const QLabel *label)
{
    QFont font = label->font();
    font.setPixelSize(label->font().pointSize() * kTwipsPerPoint);
    return font;
}

QRect twipsRect(const QRect &pixels)
{
    return QRect(toTwips(pixels.x()), toTwips(pixels.y()), toTwips(pixels.width()), toTwips(pixels.height()));
}

// Draws the label's text a point smaller at a time, down to smallest, until
// the whole text fits its room as the printed page draws it.
void fitText(QLabel *label, int largest, int smallest)
{
    QFont font = label->font();
    const QRectF room = twipsRect(label->geometry());
    for (int points = largest; points >= smallest; --points) {
        font.setPointSize(points);
        label->setFont(font);
        const QRectF needed = QFontMetricsF(paperFont(label)).boundingRect(room, drawFlags(label), label->text());
        if (needed.width() <= room.width() && needed.height() <= room.height())
            return;
    }
}

// A value of the receipt, drawn as the printed page draws it: wrapped at any
// character when it needs more than one line.
class ValueLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(), drawFlags(this), text());
    }
};
} // namespace

void FormPrint::printOrder(AppContext &context, QWidget *parent, const OrderRecord &order)
{
    auto *receipt = new FormPrint(context, parent);
    receipt->fill(order);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred = receipt->frameGeometry();
        centred.moveCenter(screen->availableGeometry().center());
        receipt->move(centred.topLeft());
    }
    NestedLoops::exec(receipt); // deletes the window when it closes
}

void FormPrint::testPrint(AppContext &context, QWidget *parent)
{
    if (!PrinterChoice::anyChosen(context)) {
        MessageBox::warning(parent, QStringLiteral("请先设置默认打印机"));
        return;
    }
    // Built, never shown, and printed once: not on the stack, since a window
    // may be unloaded, and without the timer, which would print it again
    // while a failure box is open.
    QPointer<FormPrint> receipt = new FormPrint(context, parent);
    if (!receipt)
        return;
    receipt->Timer1->stop();
    receipt->printReceipt();
    delete receipt.data();
}

FormPrint::FormPrint(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    Controls::setUpForm(this, QStringLiteral("FormPrint"), QStringLiteral("打印小票(双击窗体打印)"), WidthTwips,
                        HeightTwips);
    // The caption is the receipt's one instruction, and must be read whole:
    // where the font is wider than designed, the window grows around the paper.
    if (!designedFont()) {
        QFont bold = font();
        bold.setBold(true);
        setFixedWidth(qMax(width(), QFontMetrics(bold).horizontalAdvance(windowTitle()) + kCaptionBarAllowance));
    }
    m_paper = new QWidget(this);
    m_paper->setObjectName(QStringLiteral("Paper"));
    m_paper->setGeometry((width() - twips(WidthTwips)) / 2, 0, twips(WidthTwips), twips(HeightTwips));
    // A window manager draws the caption in its own font beside its own
    // buttons and may cut it ("打印小… 打印)"): the instruction it carries is
    // said inside the window too, below the paper, and is not printed.
    setFixedHeight(twips(HeightTwips + kHintHeight));
    PrintHint = new QLabel(PrintHintText, this);
    PrintHint->setObjectName(QStringLiteral("PrintHint"));
    PrintHint->setGeometry(0, twips(HeightTwips), width(), twips(kHintHeight));
    PrintHint->setAlignment(Qt::AlignCenter);
    // The receipt is white paper, whatever skin the client wears.
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("FormPrint { background: white; } QLabel { color: black; background: transparent; }"
                                 " QFrame#Line1, QFrame#Line2 { background: black; }"
                                 " QLabel#PrintHint { color: #555555; border-top: 1px dotted #999999; }"));
    buildControls();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &FormPrint::onTimer1);
    load();
}

void FormPrint::buildControls()
{
    const QFont text = receiptFont(songTiFamily(), kTextPoints, true);
    auto label = [&](const QString &name, const QString &caption, const QRect &rect, Qt::Alignment align) {
        QLabel *control = Controls::label(m_paper, name, caption, rect);
        control->setFont(text);
        control->setAlignment(align | Qt::AlignVCenter);
        return control;
    };
    const int width = WidthTwips;
    PrintShop = label(QStringLiteral("PrintShop"), kDefaultShop, {0, 120, width, 360}, Qt::AlignHCenter);
    PrintShop->setFont(receiptFont(heiTiFamily(), kHeaderPoints, false));

    const QString captions[] = {QStringLiteral("充值产品:"), QStringLiteral("充值号码:"), QStringLiteral("充值金额:"),
                                QStringLiteral("充值时间:")};
    const QString samples[] = {QStringLiteral("测试打印"), QStringLiteral("13000000000"), QStringLiteral("1 元"),
                               QStringLiteral("12/12 12:12")};
    const QString names[] = {QStringLiteral("PrintItem"), QStringLiteral("PrintNum"), QStringLiteral("PrintAmount"),
                             QStringLiteral("PrintDate")};
    QLabel *values[4];
    for (int i = 0; i < 4; ++i) {
        const int top = 600 + 480 * i;
        label(QStringLiteral("Caption_%1").arg(i), captions[i], {kCaptionLeft, top, kValueLeft - kCaptionLeft, kLineHeight},
              Qt::AlignLeft);
        auto *value = new ValueLabel(samples[i], m_paper);
        Controls::place(value, names[i], {kValueLeft, top - kValueAbove, kRight - kValueLeft, kValueHeight});
        value->setFont(text);
        value->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        value->setWordWrap(true);
        values[i] = value;
    }
    PrintItem = values[0];
    PrintNum = values[1];
    PrintAmount = values[2];
    PrintDate = values[3];

    for (int i = 0; i < 2; ++i) {
        auto *line = new QFrame(m_paper);
        Controls::place(line, QStringLiteral("Line%1").arg(i + 1), {kLeft, kLines[i], kRight - kLeft, 15});
    }
    PrintContact = label(QStringLiteral("PrintContact"), kDefaultContact, {0, 2520, width, kLineHeight}, Qt::AlignHCenter);
    PrintTVL = label(QStringLiteral("PrintTVL"), QStringLiteral("Tovalu充值系统提供技术支持"), {0, 2880, width, kLineHeight},
                     Qt::AlignHCenter);
}

void FormPrint::load()
{
    const Settings &settings = m_context.settings;
    if (!PrinterChoice::chosenIsDefault(m_context))
        MessageBox::warning(parentWidget(), QStringLiteral("默认打印机未设置或被更改,请先设置"));
    const QString shop = settings.ReadIni(QLatin1String(IniKey::ShopName));
    PrintShop->setText(shop.isEmpty() ? kDefaultShop : shop);
    fitHeader();
    const QString contact = settings.ReadIni(QLatin1String(IniKey::ShopContact));
    PrintContact->setText(contact.isEmpty() ? kDefaultContact : contact);
    fitText(PrintContact, kTextPoints, kSmallestHeaderPoints);
    if (settings.ReadIni(QLatin1String(IniKey::NoPreview)) == QLatin1String("1"))
        Timer1->start();
}

void FormPrint::fitHeader()
{
    fitText(PrintShop, kHeaderPoints, kSmallestHeaderPoints);
}

void FormPrint::fill(const OrderRecord &order)
{
    PrintItem->setText(order.operators);
    PrintNum->setText(order.account);
    PrintAmount->setText(order.parvalue + QStringLiteral(" 元"));
    const QDateTime added = QDateTime::fromString(order.addtime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    PrintDate->setText(added.isValid() ? added.toString(QStringLiteral("MM/dd hh:mm")) : order.addtime);
    for (QLabel *value : {PrintItem, PrintNum, PrintAmount, PrintDate})
        fitText(value, kTextPoints, kSmallestValuePoints);
}

void FormPrint::mouseDoubleClickEvent(QMouseEvent *)
{
    printReceipt();
}

void FormPrint::onTimer1()
{
    Timer1->stop();
    printReceipt();
    close();
}

bool FormPrint::printReceipt()
{
    const auto result =
        m_context.printer->print(windowTitle(), [this](QPrinter &printer) { return render(printer); });
    if (result == DefaultPrinter::PrintResult::Printed)
        return true;
    const int error = result == DefaultPrinter::PrintResult::NoPrinter ? kNoPrinterInfo : kPrinterError;
    const QString description = error == kNoPrinterInfo ? QStringLiteral("无法获取默认打印机的信息,请检查打印机设置")
                                                         : QStringLiteral("打印机错误");
    MessageBox::failure(this, QStringLiteral("%1:%2").arg(error).arg(description));
    return false;
}

bool FormPrint::render(QPrinter &printer) const
{
    // The whole paper is the page: a printer's unprintable margins do not move the receipt.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(WidthTwips, HeightTwips) / kTwipsPerPoint, QPageSize::Point,
                                  QStringLiteral("Receipt"), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The page is drawn in twips, the unit the receipt is designed in.
    const qreal scale = printer.resolution() / 1440.0;
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    for (const QLabel *label : m_paper->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        painter.setFont(paperFont(label));
        painter.drawText(twipsRect(label->geometry()), drawFlags(label), label->text());
    }
    painter.setPen(QPen(Qt::black, 15));
    for (const int top : kLines)
        painter.drawLine(kLeft, top, kRight, top);
    return painter.end();
}
