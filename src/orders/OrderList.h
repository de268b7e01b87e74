#pragma once

#include "core/OrderListUpdates.h"

#include <QHash>
#include <QObject>

#include <optional>

class AppContext;
class FailureBalloon;
class OrderListModel;
class OrderListView;
class OrderPoll;
class QAction;
class QMenu;
class QWidget;

// The order list of the main window: the view ListView1 over the orders
// model, its loading from the service, the poll of pending orders, the
// failure balloon and the context menu mnuTable. It plays the context's
// orderList role while it exists.
class OrderList : public QObject, public OrderListUpdates
{
    Q_OBJECT

public:
    OrderList(AppContext &context, QWidget *frame, QObject *parent);
    ~OrderList() override;

    // The eight columns, sized to the view's width at this moment; the three
    // that only carry data are hidden.
    void createColumns();
    // The balloon that shows why an order failed.
    void createBalloon();

    // Replaces the whole list with the orders of one day ("" = yesterday and
    // today) for one URL-encoded number ("" = all). A failed request leaves it
    // empty, but for the orders submitted while it was on its way: they keep
    // their rows until a load that knows them.
    void LoadOrderList(const QString &number, const QString &day) override;

    // OrderListUpdates
    void addSubmittedOrder(const OrderRecord &order) override;
    void acceptOrder(const QString &orderId, const std::optional<QString> &operatorText,
                     const std::optional<QString> &tranId) override;
    void removeOrder(const QString &orderId) override;
    void pollAtNextTick() override;
    bool awaitsOutcome(const QString &orderId) const override;

    OrderListView *view() const { return m_view; }
    OrderListModel *model() const { return m_model; }
    OrderPoll *poll() const { return m_poll; }
    FailureBalloon *balloon() const { return m_balloon; }

    QMenu *mnuTable;
    QAction *mnuCopy;
    QAction *mnuPBook;
    QAction *mnuTs;
    QAction *mnuDetail;
    QAction *mnuPrint;
    QAction *mnuGain;

public slots:
    void onCopyNumber();
    void onAddToPhoneBook();
    void onComplain();
    void onShowDetails();
    void onPrint();
    void onProfitStatistics();

private:
    void buildMenu(QWidget *owner);

    void onRowClicked();
    void onPointerOverRow(int row);
    void onRightButtonPressed(const QPoint &globalPos);
    void onRowDoubleClicked();

    AppContext &m_context;
    OrderListModel *m_model;
    OrderListView *m_view;
    OrderPoll *m_poll;
    FailureBalloon *m_balloon = nullptr;
    // Counts the loads started, so that only the latest one fills the list.
    quint64 m_loadsStarted = 0;
    // The orders submitted here that no load has shown yet, each with the
    // count of loads started when it was submitted.
    QHash<QString, quint64> m_submittedSince;
};
