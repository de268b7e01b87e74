#pragma once

#include "core/RechargeFrames.h"
#include "recharge/FrameOnDemand.h"

#include <QObject>

#include <array>

class AppContext;
class BatchFrame;
class FlowFrame;
class GameFrame;
class NumberField;
class PhoneCreditFrame;
class PriceLabel;
class QFrame;
class QQFrame;
class QTabBar;
class QWidget;
class VoiceReadout;

// The recharge area of the main window: the tab strip TabStrip1 with its four
// kinds of recharge and the five frames FrameCZ(0) to FrameCZ(4), built on the
// main window at the designed places. It plays the context's rechargeFrames
// role, by which the login, the order list and the phone book reach the frames.
// The phone-credit frame is shown at start; the other four build their
// controls when first shown or reached.
class RechargePanel : public QObject, public RechargeFrames
{
    Q_OBJECT

public:
    static constexpr int FrameLeftTwips = 120;
    static constexpr int FrameTopTwips = 1480;
    // The order list's top below the normal frames and below the taller QQ-voucher frame.
    static constexpr int OrderListTopTwips = 3840;
    static constexpr int VoucherOrderListTopTwips = 4140;
    enum Tab { PhoneTab, QQTab, GameTab, FlowTab };

    // The tab that sells an order's product, by the product text.
    static int tabForProduct(const QString &product);

    RechargePanel(AppContext &context, QWidget *mainWindow);
    ~RechargePanel() override;

    // Shows the frame of a tab (0 to 3) and runs the tab's own work, also when
    // the tab was already selected.
    void selectTab(int index);
    // The first sales channel, chosen when the main window loads.
    void selectFirstChannel();
    // The editable amount boxes take at most five characters.
    void limitAmountBoxes();
    // The four single-line number fields empty, black instead of the red
    // "请先登录" (a login); a frame built later starts so ...
    void resetNumberFields() override;
    void clearAnsweredNumber(const QString &account) override;
    // ... and the frames of the four tabs enabled.
    void enableFrames();
    // Empties Mobile, QQNum, GameAccount and FlowAccount, which forgets their
    // lookups (after the service answered a submission).
    void clearNumberFields();
    // An order of the list goes back into the form that sells its product.
    void reorder(const OrderRecord &order) override;
    // A number from the phone book into Mobile.
    void putPhoneNumber(const QString &number) override;
    // The settings dialog's Apply changed the flags: the frames follow them.
    void followSettings() override;
    // The account panel's counter found points-discount uses left.
    void enableSubmit() override;

    QTabBar *TabStrip1;
    std::array<QFrame *, 5> FrameCZ;
    PhoneCreditFrame *phone;
    BuiltOnUse<QQFrame> qq;
    BuiltOnUse<GameFrame> game;
    BuiltOnUse<FlowFrame> flow;
    BuiltOnUse<BatchFrame> batch;
    VoiceReadout *voice;

signals:
    // The order list's top in twips: lower while the QQ frame shows its area row.
    void orderListTopChanged(int topTwips);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTabs(QWidget *mainWindow);
    void onTabChanged(int index);
    void showFrame(int index);
    void hidePricesAgain();
    // The price labels and number fields of the frames built so far.
    QList<PriceLabel *> builtPriceLabels() const;
    QList<NumberField *> builtNumberFields() const;
    void prepareNumberField(NumberField *field);
    static void resetNumberField(NumberField *field);
    void fitTabStrip();

    AppContext &m_context;
    // A login has reset the number fields: frames built from now on start so.
    bool m_numberFieldsReset = false;
};
