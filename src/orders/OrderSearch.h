#pragma once

#include <QObject>

class AppContext;
class ClickableLabel;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The search frame FrameSearch above the tool bar: a number and a day, the
// search that reloads the order list with them, and the way to the web
// version's fuller order pages. The day comes from the date picker and
// reaches back two calendar months at most.
class OrderSearch : public QObject
{
    Q_OBJECT

public:
    // listArea: the order list's area, whose lower right corner the picker covers.
    OrderSearch(AppContext &context, QFrame &frame, QWidget &listArea);

    static constexpr int HeightTwips = 900;
    static inline const QString TooOldWarning = QStringLiteral("只支持查询近两个月内的订单!");

    QLabel *Label15;
    QLineEdit *CheckAccount;
    QLabel *Label17;
    QLineEdit *CheckDate;
    QPushButton *CheckButton;
    QLabel *Label16;
    ClickableLabel *WebOrder;

public slots:
    // Shows the frame, or hides it and empties both boxes.
    void toggle();
    // The date picker, modal; then the day is checked against today.
    void chooseDay();
    void search();
    void openWebOrders();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void removeBreaksAndBlanks();

    AppContext &m_context;
    QFrame &m_frame;
    QWidget &m_listArea;
};
