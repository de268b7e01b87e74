/*
 * Handles the client's account calls: login, account information, balance, point collection,
 * machine and key binding, SMS codes and the stored phone book. addUserApi registers each of them
 * on the router. Every handler except login first resolves the session with requireSession and
 * returns at once when no account comes back. Replies are Tags strings whose status is 0 on
 * success and 1 on a refusal, with codes 2 and 222 for cases that need more from the user.
 * Password and key guesses go through FailureThrottle objects owned by Service, so failures are
 * counted across calls.
 */
#include "Api.h"
#include "Call.h"
#include "Router.h"
#include "Service.h"

#include <QRegularExpression>

namespace {

void login(Call &call, Service &service)
{
    Database &db = service.db();
    const QString loginname = call.param("loginname").trimmed();
    const QString password = call.param("password");
    // A name that is blank after trimming counts as missing.
    if (loginname.isEmpty() || password.isEmpty())
        return call.reply(Tags::status(1, QStringLiteral("请输入用户名和密码")));
    // A name of no account is answered as an account's would be, so that
    // names cannot be told apart by their answers.
    const auto account = Accounts::byLoginName(db, loginname);
    // Unknown names use a separate throttle, keyed by a hash of the lower-cased name. Repeated
    // guesses at a name are therefore counted whether or not an account has it.
    FailureThrottle &throttle = account ? service.loginThrottle() : service.unknownNames();
    const qint64 key = account ? account->id : qint64(qHash(loginname.toLower()));
    // The stored password is compared with the lower-cased input. A missing account is always
    // counted as wrong, so the throttle records a failure either way.
    switch (throttle.check(key, account && account->password == password.toLower(), Wire::nowMs())) {
    case FailureThrottle::Verdict::Right: break;
    case FailureThrottle::Verdict::Wrong: return call.reply(Tags::status(1, QStringLiteral("用户名或密码错误")));
    case FailureThrottle::Verdict::Locked: return call.reply(Tags::status(1, loginLocked(throttle)));
    }
    // This is reached only after a correct password. A non-empty refused text is returned with
    // status 2, and no session is opened.
    if (!account->refused.isEmpty())
        return call.reply(Tags::status(2, account->refused));

    // clockOffset shifts the reported server time by that many seconds for this account.
    const QDateTime serverTime = QDateTime::currentDateTime().addSecs(account->clockOffset);
    Tags tags = Tags::status(0, QStringLiteral("登录成功"));
    tags.add("userid", account->id)
        .add("token", Accounts::openSession(db, account->id))
        .add("systime", Wire::dateTime(serverTime));
    call.reply(tags);
}

// "0" not bound, "1" bound to the machine that asks, "2" bound to another one.
QString machineState(Service &service, const Account &account, const QString &mac)
{
    if (account.mac.isEmpty())
        return QStringLiteral("0");
    return service.machines().matches(account, mac) ? QStringLiteral("1") : QStringLiteral("2");
}

void information(Call &call, Service &service)
{
    const auto account = requireSession(call, service.db());
    if (!account)
        return;
    Tags tags = Tags::status(0);
    // mac reports the binding state code from machineState, not the stored address. ukey reports
    // only 0 or 1.
    tags.add("loginname", account->loginname)
        .add("mac", machineState(service, *account, call.param("mac")))
        .add("ukey", account->ukey.isEmpty() ? 0 : 1)
        .add("userlevel", account->level)
        .add("userpic", call.baseUrl() + QStringLiteral("/static/avatar.png"))
        .add("qcount", account->qcount)
        .add("discount", account->discount)
        .add("point", account->points)
        .add("mobile", account->maskedMobile());
    call.reply(tags);
}

void balance(Call &call, Database &db)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    call.reply(Tags::status(0).add("balance", Wire::money(account->balance)));
}

void pickPoints(Call &call, Database &db)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    // Zero or negative pending points are refused before any update runs.
    if (account->pendingPoints <= 0)
        return call.reply(Tags::status(1, QStringLiteral("暂无可提取的积分,充值成功后即可获得返利积分")));
    // pending_points is added inside SQL. The reply reports the value read before the update, and
    // picktime shows the previous pick, or "-" for a first pick.
    db.run("UPDATE accounts SET points = points + pending_points, pending_points = 0, last_pick = ? WHERE id = ?",
           Wire::dateTime(QDateTime::currentDateTime()), account->id);
    call.reply(Tags::status(0, QStringLiteral("积分提取成功"))
                   .add("point", account->pendingPoints)
                   .add("picktime", account->lastPick.isEmpty() ? QStringLiteral("-") : account->lastPick));
}

void safeBind(Call &call, Service &service)
{
    Database &db = service.db();
    const auto account = requireSession(call, db);
    if (!account)
        return;
    // Types 1 and 3 concern the machine address, 2 and 4 the key. Types 1 and 2 bind, 3 and 4
    // unbind. A missing or non-numeric bindtype becomes 0 and is refused below.
    const int type = int(call.params().integer(QStringLiteral("bindtype")).value_or(0));
    const QString data = call.param("binddata").trimmed();
    // Static, so each pattern is built once. A machine address must be exactly 16 hex digits and a
    // key exactly 32 characters.
    static const QRegularExpression machineShape = Wire::wholeValue("[0-9A-Fa-f]{16}");
    static const QRegularExpression keyShape = Wire::wholeValue("[!-~]{32}"); // printable, no blanks

    const bool machine = type == 1 || type == 3;
    if (type < 1 || type > 4)
        return call.reply(Tags::status(1, QStringLiteral("绑定类型不正确")));
    const QString bound = machine ? account->mac : account->ukey;
    const char *update = machine ? "UPDATE accounts SET mac = ? WHERE id = ?" : "UPDATE accounts SET ukey = ? WHERE id = ?";
    const QString what = machine ? QStringLiteral("硬件地址") : QStringLiteral("Vardo");
    // Asked only of a bound account. Wrong machine addresses and key ids count
    // against it (none given is no guess); while it may guess no more, no
    // address or key is taken for the bound one.
    using Verdict = FailureThrottle::Verdict;
    // Machine addresses are checked through service.machines() alone, without a throttle. Key ids
    // go through service.keys() and are compared with the bound key ignoring case.
    const auto verdict = [&] {
        if (machine)
            return service.machines().matches(*account, data) ? Verdict::Right : Verdict::Wrong;
        if (data.isEmpty())
            return Verdict::Wrong;
        return service.keys().check(account->id, bound.compare(data, Qt::CaseInsensitive) == 0, Wire::nowMs());
    };

    if (type == 1 || type == 2) {
        if (!(machine ? machineShape : keyShape).match(data).hasMatch())
            return call.reply(Tags::status(1, QStringLiteral("%1格式不正确,无法绑定").arg(what)));
        // An unbound account takes the new value without a check. A bound one is only rewritten
        // when the sent value matches, so moving to another machine or key needs an unbind first.
        switch (bound.isEmpty() ? Verdict::Right : verdict()) {
        case Verdict::Right: break;
        case Verdict::Wrong:
            return call.reply(Tags::status(1, QStringLiteral("帐号已绑定其他%1,请先解除绑定").arg(what)));
        case Verdict::Locked: return call.reply(Tags::status(1, keyLocked(service.keys())));
        }
        // Machine addresses are stored upper-cased, keys exactly as sent.
        db.run(update, machine ? data.toUpper() : data, account->id);
        return call.reply(Tags::status(0, QStringLiteral("绑定成功")));
    }
    if (bound.isEmpty())
        return call.reply(Tags::status(1, QStringLiteral("帐号未绑定%1").arg(what)));
    // Removing a binding away from the bound machine or key needs a fresh SMS check.
    if (verdict() != Verdict::Right && !account->smsVerified())
        return call.reply(Tags::status(222, QStringLiteral("非绑定%1上解除绑定,需要短信验证").arg(machine ? QStringLiteral("主机") : QStringLiteral("Vardo"))));
    // This point is reached only from the bound machine or key, or once account->smsVerified()
    // holds. Otherwise status 222 asks the client to run the SMS check first.
    db.run(update, QString(), account->id);
    call.reply(Tags::status(0, QStringLiteral("解除绑定成功")));
}

void smsCheck(Call &call, Service &service)
{
    Database &db = service.db();
    const auto account = requireSession(call, db);
    if (!account)
        return;
    // vcode being present, or sendtype 1, means a code is being checked. Any other request sends a
    // new code.
    const bool checking = call.params().has(QStringLiteral("vcode")) || call.param("sendtype") == QLatin1String("1");
    if (!checking) {
        if (account->mobile.isEmpty())
            return call.reply(Tags::status(1, QStringLiteral("帐号未绑定手机,无法发送验证码")));
        const Options &options = service.options();
        // Sends are counted over the last limitWindowS seconds. Once smsSends is reached the wait
        // is given in whole minutes, rounded up: 90 s reads as 2 minutes.
        if (Accounts::smsCodesSentSince(db, *account, Wire::nowMs() - qint64(options.limitWindowS) * 1000)
            >= options.smsSends)
            return call.reply(Tags::status(1, QStringLiteral("验证码发送过于频繁,请%1分钟后再试")
                                                  .arg((options.limitWindowS + 59) / 60)));
        Accounts::sendSmsCode(db, *account);
        return call.reply(Tags::status(0, QStringLiteral("验证码已发送")).add("mobile", account->maskedMobile()));
    }
    static const QRegularExpression sixDigits = Wire::wholeValue("\\d{6}");
    const QString code = call.param("vcode").trimmed();
    // Only exactly six digits reach checkSmsCode. Anything else is refused without touching the
    // stored code.
    if (!sixDigits.match(code).hasMatch())
        return call.reply(Tags::status(1, QStringLiteral("验证码必须为6位数字")));
    switch (Accounts::checkSmsCode(db, *account, code)) {
    case Accounts::SmsResult::Verified: return call.reply(Tags::status(0, QStringLiteral("验证成功")));
    case Accounts::SmsResult::Wrong: return call.reply(Tags::status(1, QStringLiteral("验证码错误")));
    case Accounts::SmsResult::NoCode: return call.reply(Tags::status(1, QStringLiteral("验证码已失效,请重新获取")));
    }
}

// Limits on an uploaded phone book: entry count and total characters of the trimmed text.
constexpr int PhoneBookLimit = 100;
constexpr int PhoneBookMaxChars = 4000;

void phoneBook(Call &call, Database &db)
{
    const auto account = requireSession(call, db);
    if (!account)
        return;
    const QString optype = call.param("optype");
    if (optype == QLatin1String("1")) {
        Tags tags = Tags::status(0);
        // optype 1 returns the stored book in the msg tag.
        return call.reply(tags.add("msg", account->phonebook));
    }
    if (optype != QLatin1String("2"))
        return call.reply(Tags::status(1, QStringLiteral("操作类型不正确")));
    const QString text = call.param("opdata").trimmed();
    // Entries are separated by spaces. Runs of spaces produce no empty entries, and the join below
    // stores the entries with single spaces.
    const QStringList entries = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Breaking either limit refuses the whole upload and nothing is stored.
    if (entries.size() > PhoneBookLimit || text.size() > PhoneBookMaxChars)
        return call.reply(Tags::status(1, QStringLiteral("云端号簿最多保存%1条记录").arg(PhoneBookLimit)));
    db.run("UPDATE accounts SET phonebook = ? WHERE id = ?", entries.join(QLatin1Char(' ')), account->id);
    call.reply(Tags::status(0, QStringLiteral("号簿上传成功,共%1条").arg(entries.size())));
}

} // namespace

void addUserApi(Router &router, Service &service)
{
    Database &db = service.db();
    // Handlers that need Service capture it by reference, so service must outlive the router's
    // handlers. The others receive only the database through withDatabase.
    router.add(QStringLiteral("/api/user/login.asp"), Router::GetOrPost, [&service](Call &call) { login(call, service); });
    router.add(QStringLiteral("/api/user/information.asp"), Router::GetOrPost,
               [&service](Call &call) { information(call, service); });
    router.add(QStringLiteral("/api/user/balance.asp"), Router::GetOrPost, withDatabase(db, balance));
    router.add(QStringLiteral("/api/user/pickjf.asp"), Router::GetOrPost, withDatabase(db, pickPoints));
    router.add(QStringLiteral("/api/user/safebind.asp"), Router::GetOrPost,
               [&service](Call &call) { safeBind(call, service); });
    router.add(QStringLiteral("/api/user/smscheck.asp"), Router::GetOrPost,
               [&service](Call &call) { smsCheck(call, service); });
    router.add(QStringLiteral("/api/user/phonebook.asp"), Router::Post, withDatabase(db, phoneBook));
}
