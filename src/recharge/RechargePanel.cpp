#include "recharge/RechargePanel.h"

#include "core/AppContext.h"
#include "core/OrderRecord.h"
#include "recharge/AmountBox.h"
#include "recharge/BatchFrame.h"
#include "recharge/FlowFrame.h"
#include "recharge/GameFrame.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/PriceLabel.h"
#include "recharge/ProductChoice.h"
#include "recharge/QQFrame.h"
#include "recharge/VoiceReadout.h"
#include "ui/AppFont.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

namespace {
constexpr int kFrameWidthTwips = 4455;
constexpr int kFrameHeightTwips = 2250;
const QRect kTabStripTwips(120, 1200, 4455, 285);
const QString kLogInFirst = QStringLiteral("请先登录");

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

void setTextColour(QLineEdit *field, const QColor &colour)
{
    field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; }").arg(colour.name()));
}

// Chooses the entry of a list that reads text and runs its choice; a text
// that is not in the list changes nothing.
template<typename Choose>
void chooseEntry(QComboBox *list, const QString &text, Choose choose)
{
    const int index = list->findText(text);
    if (index < 0)
        return;
    list->setCurrentIndex(index);
    choose();
}
} // namespace

RechargePanel::RechargePanel(AppContext &context, QWidget *mainWindow)
    : QObject(mainWindow)
    , m_context(context)
{
    voice = new VoiceReadout(*context.sound, this);
    buildTabs(mainWindow);

    connect(phone, &PhoneCreditFrame::batchRequested, this, [this] {
        FrameCZ[0]->hide();
        showFrame(4);
        batch.build()->selectFirstAmount();
    });
    connect(batch.frame(), &BatchFrame::singleRequested, this, [this] {
        FrameCZ[4]->hide();
        showFrame(0);
    });
    connect(qq.frame(), &QQFrame::layoutChanged, this, [this](bool withArea) {
        emit orderListTopChanged(withArea ? VoucherOrderListTopTwips : OrderListTopTwips);
    });

    context.rechargeFrames.provide(*this);
}

RechargePanel::~RechargePanel()
{
    m_context.rechargeFrames.withdraw(*this);
}

void RechargePanel::enableSubmit()
{
    phone->CommandMb->setEnabled(true);
}

void RechargePanel::buildTabs(QWidget *mainWindow)
{
    TabStrip1 = new QTabBar(mainWindow);
    Controls::place(TabStrip1, QStringLiteral("TabStrip1"), kTabStripTwips);
    TabStrip1->setExpanding(true);
    TabStrip1->setDrawBase(false);
    for (const QString &caption : {QStringLiteral("话费充值"), QStringLiteral("QQ充值"), QStringLiteral("游戏充值"),
                                   QStringLiteral("流量充值")})
        TabStrip1->addTab(caption);
    TabStrip1->setAccessibleName(QStringLiteral("充值类型"));
    TabStrip1->installEventFilter(this);
    fitTabStrip();

    phone = new PhoneCreditFrame(m_context, *voice, mainWindow);
    qq = new QQFrame(m_context, *voice, mainWindow);
    game = new GameFrame(m_context, mainWindow);
    flow = new FlowFrame(m_context, *voice, mainWindow);
    batch = new BatchFrame(mainWindow);
    FrameCZ = {phone, qq.frame(), game.frame(), flow.frame(), batch.frame()};
    for (int i = 0; i < int(FrameCZ.size()); ++i) {
        QFrame *frame = FrameCZ[i];
        frame->setObjectName(QStringLiteral("FrameCZ_%1").arg(i));
        frame->setGeometry(twips(FrameLeftTwips), twips(FrameTopTwips), twips(kFrameWidthTwips),
                           twips(kFrameHeightTwips));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
        // The frames wait for the first login; the batch frame is reached
        // only from the phone-credit frame.
        frame->setEnabled(i == 4);
    }
    prepareNumberField(phone->Mobile);
    flow.whenBuilt(this, [this](FlowFrame *frame) { prepareNumberField(frame->FlowAccount); });
    qq.whenBuilt(this, [this](QQFrame *frame) { prepareNumberField(frame->QQNum); });
    game.whenBuilt(this, [this](GameFrame *frame) { prepareNumberField(frame->GameAccount); });

    connect(TabStrip1, &QTabBar::currentChanged, this, &RechargePanel::onTabChanged);
    showFrame(0);
}

void RechargePanel::selectTab(int index)
{
    if (TabStrip1->currentIndex() == index)
        onTabChanged(index);
    else
        TabStrip1->setCurrentIndex(index);
}

void RechargePanel::onTabChanged(int index)
{
    showFrame(index);
    switch (index) {
    case PhoneTab:
        // A QQ frame not built yet has nothing to put back.
        if (QQFrame *frame = qq.ifBuilt()) {
            frame->selectFirstType();
            frame->showNormalLayout();
        }
        break;
    case QQTab:
        qq.build()->selectFirstType();
        break;
    case GameTab:
        game.build()->showHotGames();
        break;
    case FlowTab:
        flow.build()->ComboFlow->setCurrentIndex(0);
        break;
    }
}

void RechargePanel::showFrame(int index)
{
    for (int i = 0; i < int(FrameCZ.size()); ++i) {
        FrameCZ[i]->move(twips(FrameLeftTwips), twips(FrameTopTwips));
        FrameCZ[i]->setVisible(i == index);
    }
}

void RechargePanel::selectFirstChannel()
{
    phone->selectFirstChannel();
}

void RechargePanel::limitAmountBoxes()
{
    qq.whenBuilt(this, [](QQFrame *frame) { frame->QQAmount->lineEdit()->setMaxLength(5); });
    game.whenBuilt(this, [](GameFrame *frame) { frame->GameAmount->lineEdit()->setMaxLength(5); });
}

// As designed: the prompt is the fields' first text, not a change. A frame
// built after a login goes through the same prompt and reset as the fields
// built with the window did, so it looks (and its amounts are) as theirs.
void RechargePanel::prepareNumberField(NumberField *field)
{
    {
        const QSignalBlocker blocker(field);
        field->setText(kLogInFirst);
        setTextColour(field, Qt::red);
    }
    if (m_numberFieldsReset)
        resetNumberField(field);
}

void RechargePanel::resetNumberField(NumberField *field)
{
    field->clear();
    setTextColour(field, Qt::black);
}

// Only what is built: a login builds no frame the agent has not opened.
void RechargePanel::resetNumberFields()
{
    m_numberFieldsReset = true;
    for (NumberField *field : builtNumberFields())
        resetNumberField(field);
}

void RechargePanel::clearAnsweredNumber(const QString &account)
{
    const auto digits = [](QString number) { return number.remove(QLatin1Char('-')); };
    for (NumberField *field : builtNumberFields()) {
        if (field->text().isEmpty() || digits(field->text()) != digits(account))
            continue;
        field->clear();
        setTextColour(field, Qt::black);
    }
}

void RechargePanel::enableFrames()
{
    for (int i = 0; i < 4; ++i)
        FrameCZ[i]->setEnabled(true);
}

void RechargePanel::clearNumberFields()
{
    for (NumberField *field : builtNumberFields())
        field->clear();
}

int RechargePanel::tabForProduct(const QString &product)
{
    if (containsAny(product, {"移动", "联通", "电信", "固话"}))
        return PhoneTab;
    if (containsAny(product, {"盛大", "完美"}))
        return GameTab;
    if (containsAny(product, {"腾讯", "钻", "QQ", "点券"}))
        return QQTab;
    return GameTab;
}

// The tab is selected first, so its own work is done before the fields are set.
void RechargePanel::reorder(const OrderRecord &order)
{
    QPointer<RechargePanel> alive(this);
    const int tab = tabForProduct(order.operators);
    selectTab(tab);
    if (!alive)
        return;
    if (tab == PhoneTab) {
        phone->Mobile->setText(order.account);
        phone->Mobile->setFocus(Qt::OtherFocusReason);
    } else if (tab == QQTab) {
        chooseEntry(qq.build()->ComboPid, order.operators, [this] { qq.build()->product().choose(); });
        if (!alive)
            return;
        qq.build()->QQNum->setText(order.account);
        qq.build()->QQNum->setFocus(Qt::OtherFocusReason);
        qq.build()->QQAmount->setEditText(order.parvalue);
    } else {
        chooseEntry(game.build()->GameName, order.operators, [this] { game.build()->onGameChosen(); });
        if (!alive)
            return;
        game.build()->GameAccount->setText(order.account);
        game.build()->GameAccount->setFocus(Qt::OtherFocusReason);
        game.build()->GameAmount->setEditText(order.parvalue);
    }
}

void RechargePanel::putPhoneNumber(const QString &number)
{
    if (FrameCZ[0]->isHidden())
        selectTab(PhoneTab);
    phone->Mobile->setText(number);
    phone->Mobile->setFocus(Qt::OtherFocusReason);
}

// The mouse over a frame's background hides a shown price again, one label per move.
bool RechargePanel::eventFilter(QObject *watched, QEvent *event)
{
    // A skin attached or removed changes the tabs' height: once the strip has taken it in.
    if (watched == TabStrip1 && event->type() == QEvent::StyleChange) {
        QMetaObject::invokeMethod(this, &RechargePanel::fitTabStrip, Qt::QueuedConnection);
        return false;
    }
    if (event->type() == QEvent::MouseMove && m_context.settings.HidePrice == 1)
        hidePricesAgain();
    return QObject::eventFilter(watched, event);
}

// The strip was designed for 宋体 9 pt; where the font's lines are taller
// it grows upward to its tabs' height, its lower edge on the frames as designed.
void RechargePanel::fitTabStrip()
{
    const QRect designed(twips(kTabStripTwips.x()), twips(kTabStripTwips.y()), twips(kTabStripTwips.width()),
                         twips(kTabStripTwips.height()));
    const int height = designedFont() ? designed.height() : qMax(designed.height(), TabStrip1->sizeHint().height());
    TabStrip1->setGeometry(designed.x(), designed.bottom() + 1 - height, designed.width(), height);
}

// BigNum and SePriceAdd are read where they are used; the prices on show
// follow HidePrice at once.
void RechargePanel::followSettings()
{
    for (PriceLabel *label : builtPriceLabels())
        label->followHidePrice();
}

void RechargePanel::hidePricesAgain()
{
    for (PriceLabel *label : builtPriceLabels()) {
        if (label->hideAgain())
            return;
    }
}

QList<NumberField *> RechargePanel::builtNumberFields() const
{
    QList<NumberField *> fields{phone->Mobile};
    if (QQFrame *frame = qq.ifBuilt())
        fields.append(frame->QQNum);
    if (GameFrame *frame = game.ifBuilt())
        fields.append(frame->GameAccount);
    if (FlowFrame *frame = flow.ifBuilt())
        fields.append(frame->FlowAccount);
    return fields;
}

// A frame not built yet has shown no price.
QList<PriceLabel *> RechargePanel::builtPriceLabels() const
{
    QList<PriceLabel *> labels{phone->MbPrice};
    if (QQFrame *frame = qq.ifBuilt())
        labels.append(frame->QQPrice);
    if (GameFrame *frame = game.ifBuilt())
        labels.append(frame->GamePrice);
    if (FlowFrame *frame = flow.ifBuilt())
        labels.append(frame->MbPrice2);
    return labels;
}
