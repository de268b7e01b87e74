#pragma once

#include <QColor>
#include <QString>

// How an order's status code reads in the list, and the list's time format.
namespace OrderStatus {

inline const QString Submitted = QStringLiteral("已提交");
inline const QString Recharging = QStringLiteral("充值中");
inline const QString Succeeded = QStringLiteral("成功");
inline const QString Failed = QStringLiteral("失败");
inline const QString PartlyDone = QStringLiteral("部分到");

inline const QColor SucceededColour{76, 198, 6};
inline const QColor FailedColour{217, 16, 16};

// The status text of a code "0" to "4"; "" for any other code.
QString text(QStringView ostatus);
// The code of a status text ("" for a text that is not one of the five).
QString code(const QString &statusText);
// Green for success, red for failure and partial delivery, else no colour of its own.
QColor colour(const QString &statusText);
// Rows still waiting for their outcome are the ones the poll asks about.
bool isPending(const QString &statusText);

} // namespace OrderStatus
