#pragma once

#include "core/Session.h"
#include "recharge/ItemService.h"

#include <QString>

class AppContext;
class QWidget;

// A catalogue request (a number's lookup, a product list) that got no usable
// answer is told for what it is, not left to look like missing input ("归属地
// 未获取到", "充值产品未选择" at the next click): a service that cannot be
// reached is said so, a session the service ended asks to log in again.
namespace CatalogueFailure {

inline const QString NumberUnreachable = QStringLiteral("网络故障,无法获取号码归属地!");
inline const QString ProductsUnreachable = QStringLiteral("网络故障,无法获取充值产品!");

// True when outcome is a failure and the agent has been told: unreachableText
// under "失败", or the login question (once per session) for askedFor.
bool told(AppContext &context, QWidget *parent, const SessionKey &askedFor, ItemService::Outcome outcome,
          const QString &unreachableText);

} // namespace CatalogueFailure
