#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the upgrade window offers and how it counts: the editions above the
// account's, and what a step costs as the difference of two editions' prices.
namespace UpgradeOffer {

struct Path
{
    QString caption; // "Tavo版->Quill版"
    int target;      // the edition code the path leads to
};

// The upgrades offered to an account of this edition, highest first; none
// for the top editions and for codes the client does not know.
QList<Path> pathsFrom(const QString &level);

// A price as the service writes it ("1280.00") in fen; nothing when it is not a number.
std::optional<qint64> toFen(const QString &price);
// Fen as a plain decimal number without trailing zeros: "400", "99.5", "-0.01".
QString plainYuan(qint64 fen);
// The price of a step with a coupon: 70 % of the list-price difference,
// cut to the fen the way the service charges it.
qint64 couponFen(qint64 listDifferenceFen);

// A coupon as typed or pasted, without line breaks and blanks.
QString cleanCoupon(QString text);
inline constexpr int CouponLength = 16;

} // namespace UpgradeOffer
