#pragma once

#include <QObject>

class AppContext;
class OrderListModel;
class QTimer;

// Asks the service about every pending order of the list, a pass every
// second tick of TimerOrder (or at the next tick after a submission), and
// writes each outcome into the order's row with its colour and sound.
//
// A pass waits for the service and between rows, so the list can change
// under it: it finds each row by its order number at the moment it writes,
// ends when the session changes or the list goes away, and never runs twice
// at once.
class OrderPoll : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickMs = 30000;
    // The pause after each order whose status was read, so the service is not
    // asked in a burst.
    static constexpr int RowSpacingMs = 200;
    inline static const QString CheckPath = QStringLiteral("/api/order/check.asp");

    OrderPoll(AppContext &context, OrderListModel &model, QObject *parent);

    QTimer *TimerOrder;
    // 0: the next tick only sets it to 1; 1 or more: the next tick runs a pass.
    qint16 OrderPollTicks = 0;

    bool passRunning() const { return m_passRunning; }

public slots:
    void onTimerOrder();

private:
    void runPass();
    // Writes the status the service read for the order in row; false when the
    // reply gave no status code.
    bool applyStatus(int row, const QString &reply);
    void showServiceWord(int row, const QString &reply);
    // Pumps events for ms milliseconds; false when the poll went away or the
    // windows are being unloaded meanwhile, which ends the pass.
    bool pause(int ms);

    AppContext &m_context;
    OrderListModel &m_model;
    bool m_passRunning = false;
};
