#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

// The rows of the notice window's two lists, read from the service's replies.

struct NoticeRow
{
    QString id;
    QString title;
    QString time;   // as the list shows it: "mm/dd hh:nn"
    bool pinned = false;
    bool today = false;

    // Blue for a notice of today, else red for a pinned one; no colour otherwise.
    QColor titleColour() const;
};

struct BulletinRow
{
    QString corp;
    QString amount;
    QString recoverTime; // "yyyy-mm-dd hh:nn"
    QString reason;
};

namespace NoticeLists {

inline const QColor TimeColour{144, 153, 197};
inline const QColor TodayColour{0, 0, 255};
inline const QColor PinnedColour{255, 0, 0};
inline const QColor AmountColour{255, 0, 0};
inline const QColor StripeColour{227, 241, 226};

// One row per "<notice>" element; pinned notices go on top, each group in the
// order the portal sent. A missing value leaves its cell empty.
QList<NoticeRow> noticeRows(const QString &reply, const QDate &today);
// True when reply is the service's answer ("<status>" 0), whether or not it
// holds any row; false for no reply, an error page or a refusal.
bool isAnswer(const QString &reply);
// One row per "<ma>" element, in the order sent.
QList<BulletinRow> bulletinRows(const QString &reply);

} // namespace NoticeLists
