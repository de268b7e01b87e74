/*
 * Checks the entered fields before an order is prepared. Each check function tests its fields in a
 * fixed order and returns the first failure's message, or "" when everything passes. Single orders
 * end with the shared price, balance and key test. The batch check looks only at the count, the
 * amount and the key. The helpers split the batch text into lines, find bad lines and repeated
 * numbers, and add a landline's dash.
 */
#include "recharge/SubmitChecks.h"

#include "core/Money.h"
#include "recharge/NumberRules.h"

#include <optional>

namespace {
const QString kMaintenance = QStringLiteral("维护");
const QString kBalanceLow = QStringLiteral("账户余额可能不足,请先储值!");
const QString kKeyMissing = QStringLiteral("未插入正确的Vardo!");

// The text is trimmed before parsing, so " 50 " gives 50. Text that cannot be parsed, such as
// "abc" or "", gives nullopt.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// QQ and game amounts: a number above 0 and at most 10000.
bool amountInRange(const QString &amount)
{
    // "0" and "" fail. "10000" passes and "10000.01" fails.
    const auto value = number(amount);
    return value && *value > 0 && *value <= 10000;
}

// The price and key checks that end every single order's checks.
QString priceAndKey(const PriceState &price, const AccountState &account)
{
    // Maintenance is tested first, so its message wins over a low balance or a missing key.
    if (price.shown == kMaintenance)
        return QStringLiteral("维护商品不可下单");
    if (balanceBelow(account.balance, price.price))
        return kBalanceLow;
    if (keyMissing(account))
        return kKeyMissing;
    return QString();
}
} // namespace

bool keyMissing(const AccountState &account)
{
    bool ok = false;
    // An empty or non-numeric binding state fails the parse and counts as missing. Only state 1
    // needs a key id; any other number, such as "0", passes without one.
    const int bound = account.vardoBindState.trimmed().toInt(&ok);
    return !ok || (bound == 1 && account.vardoKeyId.isEmpty());
}

bool balanceBelow(const QString &balance, const QString &amount)
{
    return Money::fromText(balance) < Money::fromText(amount);
}

QString checkNumberOrder(const NumberOrderFields &f, const AccountState &account)
{
    if (f.number.isEmpty())
        return QStringLiteral("充值号码未输入");
    // A number needs at least 11 characters: "13800000000" passes and a 10-character entry fails.
    if (f.number.size() <= 10)
        return QStringLiteral("充值号码格式不正确");
    if (f.attribution.isEmpty())
        return QStringLiteral("归属地未获取到");
    if (!f.amountChosen)
        return QStringLiteral("充值金额未选择");
    return priceAndKey(f.price, account);
}

QString checkQQOrder(const QQOrderFields &f, const AccountState &account)
{
    if (f.number.isEmpty())
        return QStringLiteral("QQ号码未输入");
    // A QQ number needs at least 5 characters.
    if (f.number.size() <= 4)
        return QStringLiteral("QQ号码格式不正确");
    if (!f.productChosen)
        return QStringLiteral("充值产品未选择");
    if (f.amount.isEmpty())
        return QStringLiteral("充值金额未选择");
    if (!amountInRange(f.amount))
        return QStringLiteral("充值金额超出范围");
    if (f.areaAsked && !f.areaChosen)
        return QStringLiteral("游戏区服未选择");
    return priceAndKey(f.price, account);
}

QString checkGameOrder(const GameOrderFields &f, const AccountState &account)
{
    if (f.account.isEmpty())
        return QStringLiteral("游戏帐号未输入");
    if (f.amount.isEmpty())
        return QStringLiteral("充值金额未选择");
    if (!amountInRange(f.amount))
        return QStringLiteral("充值金额超出范围");
    if (f.areaAsked && !f.areaChosen)
        return QStringLiteral("游戏区服未选择");
    // The pass checks come after price, balance and key, so a pass error shows only once those
    // pass.
    if (const QString failed = priceAndKey(f.price, account); !failed.isEmpty())
        return failed;
    if (!f.pass.isEmpty() && !f.pass.contains(QLatin1Char('@')))
        return QStringLiteral("魔兽通行证必须是邮箱!");
    // With a pass given, the account may contain neither "@" nor ".".
    if (!f.pass.isEmpty() && (f.account.contains(QLatin1Char('@')) || f.account.contains(QLatin1Char('.'))))
        return QStringLiteral("魔兽帐号必须是英文数字下划线组成!");
    return QString();
}

QString checkBatch(const BatchFields &f, const AccountState &account)
{
    // The zero count is tested before the amount, and the 100 limit after it, so exactly 100 lines
    // pass. A batch has no price or balance check here.
    if (f.count == 0)
        return QStringLiteral("无有效充值号码提交");
    if (!f.amountChosen)
        return QStringLiteral("充值金额未选择");
    if (f.count > 100)
        return QStringLiteral("超出最大单次提交订单笔数");
    if (keyMissing(account))
        return kKeyMissing;
    return QString();
}

QStringList batchLines(QString text)
{
    // "a\r\nb\n" becomes ["a","b"]. Only one trailing break is cut, so "a\n\n" leaves an empty
    // last line for firstInvalidBatchLine to flag. An empty text gives one empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

int firstInvalidBatchLine(const QStringList &lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // The length is measured with dashes, 11 to 13 characters, and the dashes are removed
        // before the digit test. "010-12345678" (12 characters) passes.
        if (line.size() < 11 || line.size() > 13 || !NumberRules::readsAsNumber(QString(line).remove(QLatin1Char('-'))))
            return i;
    }
    return -1;
}

QList<std::pair<QString, int>> repeatedNumbers(const QStringList &numbers)
{
    QList<std::pair<QString, int>> repeated;
    for (int i = 0; i < numbers.size(); ++i) {
        const QString &number = numbers.at(i);
        // Later copies are skipped, so each repeated number is reported once, at its first
        // position. ["a","b","a","a"] gives [("a",3)].
        if (numbers.indexOf(number) != i)
            continue;
        if (const int times = int(numbers.count(number)); times > 1)
            repeated.append({number, times});
    }
    return repeated;
}

QString withLandlineDash(const QString &number)
{
    // Only numbers that start with "0" and have no dash yet are changed.
    if (!number.startsWith(QLatin1Char('0')) || number.contains(QLatin1Char('-')))
        return number;
    const bool shortCode = number.startsWith(QLatin1String("01")) || number.startsWith(QLatin1String("02"));
    const int at = shortCode ? 3 : 4;
    // "01012345678" becomes "010-12345678" and "05711234567" becomes "0571-1234567". A number no
    // longer than the split point is returned as it is.
    return number.size() > at ? number.left(at) + QLatin1Char('-') + number.mid(at) : number;
}
