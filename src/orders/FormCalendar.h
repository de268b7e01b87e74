#pragma once

#include "orders/CalendarMonth.h"

#include <QDialog>

#include <array>

class AppContext;
class ClickableLabel;
class QComboBox;

// "日期设置": the date picker of the order search. A year and a month box
// over the month's days in a fixed grid of seven by day number; the days
// with orders are red with their count as tool tip. Changing the year or
// the month loads the counts of that month and keeps the picker open; a
// click on a day picks it and closes the picker.
class FormCalendar : public QDialog
{
    Q_OBJECT

public:
    FormCalendar(AppContext &context, QWidget *parent);

    QComboBox *cboyear;
    QComboBox *cbomonth;
    std::array<ClickableLabel *, CalendarMonth::Days> lblnumber;
    ClickableLabel *CalClose;
    // The day of the month that has the border (today's at first).
    int SelectedDay = 1;

    // The year and month chosen (0 when a box has no selection).
    int year() const;
    int month() const;

public slots:
    // The counts of the chosen month and the days it has; the selected day
    // is kept, or moved to the month's last day when the month is shorter.
    void loadMonth();
    // Picks this day of the chosen month and closes the picker.
    void pickDay(int day);

signals:
    // "yyyy-mm-dd".
    void dayPicked(const QString &day);

private:
    void buildControls();
    void showDay(int day, bool hasOrders, const QString &toolTip);
    void markSelected(int day);

    AppContext &m_context;
    // Counts the month loads started: only the latest one marks the days.
    quint64 m_loadsStarted = 0;
};
