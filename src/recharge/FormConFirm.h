#pragma once

#include <QDialog>
#include <QString>

class AppContext;
class ClickableLabel;
class Down;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The confirmation dialog "充值确认" shown before every order is sent. It shows
// the product, the number and the amount, offers a sell price to record with
// the order, asks for the transaction password and can look up the owner and
// balance of a mobile number. OK hands back, in the session, OrderConfirmed,
// PayPass (the password's MD5 short form), OrderSellPrice and RememberPass.
// A remembered password shows as sixteen asterisks and is only its digest.
class FormConFirm : public QDialog
{
    Q_OBJECT

public:
    static inline const QString RememberedMask = QStringLiteral("****************");
    // The key of the number-information request on the dialog's own Down1.
    static inline const QString QueryKey = QStringLiteral("111111111111111111");
    static inline const QString QueryPrompt = QStringLiteral("点击查询");
    // 确认 with a sell price that is not a price: the box keeps it and says why.
    static inline const QString SellPriceRefusedText =
        QStringLiteral("销售价格只能填写数字和小数点,如 50 或 49.5");

    // owner: the main window, beside which the dialog opens.
    FormConFirm(AppContext &context, QWidget *owner);

    // What is about to be recharged: product, number or account (also the
    // tooltip), and the amount text with its unit (" 元").
    void fill(const QString &type, const QString &account, const QString &amount);

    QLabel *LabelType;
    QLabel *LabelAccount;
    ClickableLabel *MbInfo;
    ClickableLabel *QCount;
    ClickableLabel *ErrInfo;
    QLabel *LabelAmount;
    ClickableLabel *PriceDown;
    QLineEdit *SellPrice;
    QLineEdit *PassWord;
    QCheckBox *Remember;
    QPushButton *CommandOK;
    QTimer *Timer1;
    Down *Down1;

    // The sell price offered for an amount: one yuan more on phone and data
    // orders of 30 yuan or less when the SePriceAdd setting asks for it.
    static QString defaultSellPrice(const QString &type, double amount, bool addOne);

public slots:
    void onCommandOK();
    void onMbInfo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void connectControls();
    void load();
    void activate();
    void placeBesideOwner();
    void showQueryCount();
    void refreshQueryCount();
    void stepQueryAnimation();
    void onQueryReply(const QString &reply, const QString &key);
    bool typeHasCarrier() const;

    AppContext &m_context;
    QWidget *m_owner;
    // The digest that OK hands back: the remembered one, or that of the typed password.
    QString m_passwordDigest;
    bool m_activated = false;
};
