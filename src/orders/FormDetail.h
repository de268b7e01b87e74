#pragma once

#include <QDialog>

class AppContext;
class ClickableLabel;
class FailureBalloon;
class QLabel;
class QLineEdit;
class QPushButton;

// "订单详情": every field of one order as the service holds it. The agent may
// change the sell price charged to the customer and a short remark; each
// change is sent at once with its "改" button. A failed order's status
// shows the failure reason in a balloon when clicked.
class FormDetail : public QDialog
{
    Q_OBJECT

public:
    // Shows the details of the order, modal. history: "1" when the order is
    // in the service's history store, else "0".
    static void showModal(AppContext &context, QWidget *parent, const QString &orderId, const QString &history);

    FormDetail(AppContext &context, QWidget *parent);

    static constexpr int RemarkMaxChars = 10;
    static inline const QString UnknownReason = QStringLiteral("未知原因");

    // The history flag the requests about this order carry.
    QString Tag;

    QLabel *OrderId;
    QLabel *Operator;
    QLabel *Account;
    QLineEdit *Parvalue;
    QLineEdit *Inprice;
    QLineEdit *Seprice;
    QPushButton *Command1;
    ClickableLabel *OStatus;
    QLabel *FStatus;
    QLabel *Addtime;
    QLabel *Rcvtime;
    QLabel *Source;
    QLineEdit *Remark;
    QPushButton *Command2;

    FailureBalloon *balloon() const { return m_balloon; }

public slots:
    // Asks the service for the order and fills every field.
    void loadOrder(const QString &orderId);
    void changeSellPrice();
    void changeRemark();
    void showFailureReason();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildControls();
    // Sends one change; true when the service took it, else its refusal is shown.
    bool sendChange(const QString &path, const QString &key, const QString &value);

    AppContext &m_context;
    FailureBalloon *m_balloon;
    // The sell price and the remark as the service sent them.
    QString m_receivedSeprice;
    QString m_receivedRemark;
    // Why the order failed, as the service sent it.
    QString m_failReason;
};
