/*
 * Registers the system endpoints on the router. Most handlers answer through Call with Tags:
 * status 0 on success, and status 1 with a message on a refusal. version and download capture the
 * Service itself, and the others get the database through withDatabase. The version reply points
 * clients at a download name that the prefix route serves.
 */
#include "Api.h"
#include "Call.h"
#include "Catalogue.h"
#include "Service.h"

#include <algorithm>

namespace {

void version(Call &call, Service &service)
{
    // A missing verflag reads as -1 and, like any channel with no row, gets status 1.
    const int verflag = int(call.params().integer(QStringLiteral("verflag")).value_or(-1));
    Database::Query q = service.db().query("SELECT verid, verdesc, vertime, sign FROM versions WHERE verflag = ?",
                                           verflag);
    if (!q.next())
        return call.reply(Tags::status(1, QStringLiteral("版本通道不存在")));
    const QString verid = q.text(0);
    Tags tags = Tags::status(0);
    // verurl names the file after verid; verid 167 gives /download/tovalu-167.exe, which the
    // download prefix route answers.
    tags.add("verid", verid)
        .add("verdesc", q.text(1))
        .add("verurl", call.baseUrl() + QStringLiteral("/download/tovalu-%1.exe").arg(verid))
        .add("vertime", q.text(2));
    // The signature names the version the file is offered as.
    const QByteArray signature = service.update().signature(verid.toLongLong(), q.text(3));
    // versign is left out entirely when signature returns an empty array, rather than sent blank.
    if (!signature.isEmpty())
        tags.add("versign", QString::fromLatin1(signature));
    call.reply(tags);
}

void download(Call &call, Service &service)
{
    const UpdatePackage &update = service.update();
    // read adapts UpdatePackage::read to the offset and length callback that send takes.
    const auto read = [&update](qint64 offset, qint64 length) { return update.read(offset, length); };
    // Every name under the download prefix gets the same update file, whatever version the name
    // carries. A false return from send becomes a 503 page.
    if (!service.downloads().send(call.request(), call.response(), update.size(), "application/octet-stream", read))
        call.page(QStringLiteral("503 服务器繁忙"), QStringLiteral("<p>下载的人太多,请稍后再试。</p>"), 503);
}

void serverTest(Call &call, Database &)
{
    // Answers with a plain-text body 'ok' rather than a Tags reply.
    call.bytes("ok", "text/plain");
}

void shopLinks(Call &call, Database &)
{
    call.reply(Tags::status(0)
                   .add("printurl", call.baseUrl() + QStringLiteral("/umc/mall/detail/index.html?id=30001"))
                   .add("vdurl", call.baseUrl() + QStringLiteral("/umc/mall/detail/index.html?id=30002")));
}

void maintenanceList(Call &call, Database &)
{
    Tags tags = Tags::status(0);
    // The bulletins come from Catalogue for the current time on each call; the database plays no
    // part.
    for (const Catalogue::Bulletin &b : Catalogue::maintenance(QDateTime::currentDateTime())) {
        tags.open("ma")
            .add("corp", b.corp)
            .add("amount", b.amount)
            .add("recovertime", Wire::dateTime(b.recoverTime))
            .add("mlevel", b.reason)
            .close("ma");
    }
    call.reply(tags);
}

void promotion(Call &call, Database &)
{
    call.reply(Tags::status(0)
                   .add("imgurl", call.baseUrl() + QStringLiteral("/static/promo.gif"))
                   .add("clickurl", call.baseUrl() + QStringLiteral("/umc/mall/detail/index.html?id=20009")));
}

void editionPrices(Call &call, Database &)
{
    // A missing levelid reads as -1. An unknown one makes edition return null, which gets status
    // 1.
    const Catalogue::Edition *edition =
        Catalogue::edition(int(call.params().integer(QStringLiteral("levelid")).value_or(-1)));
    if (!edition)
        return call.reply(Tags::status(1, QStringLiteral("版本不存在")));
    // The activity link id is 20100 plus the edition code, so code 3 gives id 20103.
    call.reply(Tags::status(0)
                   .add("levelname", edition->name)
                   .add("levelprice", Wire::money(edition->listFen))
                   .add("levelactprice", Wire::money(edition->offerFen))
                   .add("levelimg", call.baseUrl() + QStringLiteral("/static/edition-%1.png").arg(edition->code))
                   .add("levelactlink",
                        call.baseUrl() + QStringLiteral("/umc/mall/detail/index.html?id=%1").arg(20100 + edition->code)));
}

void survey(Call &call, Database &)
{
    // Only isopen=1 gets the HTML survey page. Any other value, or none, gets a bare status 0
    // reply.
    if (call.param("isopen") != QLatin1String("1"))
        return call.reply(Tags::status(0));
    call.page(QStringLiteral("Tovalu升级调查问卷"),
              QStringLiteral("<form><p>您最希望新版本增加什么功能?</p><textarea rows=\"4\" cols=\"40\"></textarea>"
                             "<p>回答完毕请联系在线QQ客服领取抽奖机会。</p></form>"));
}

void couponCheck(Call &call, Database &db)
{
    // The coupon is trimmed before the length check, so surrounding blanks do not count, and the
    // 16 is counted in QString characters.
    const QString coupon = call.param("coupon").trimmed();
    if (coupon.size() != 16)
        return call.reply(Tags::status(1, QStringLiteral("折扣券必须为16位代码!")));
    // code is a TEXT primary key with SQLite's default binary collation, so the lookup is
    // case-sensitive.
    Database::Query q = db.query("SELECT acttype, used FROM coupons WHERE code = ?", coupon);
    if (!q.next())
        return call.reply(Tags::status(1, QStringLiteral("折扣券不存在")));
    // A used code is refused. This check does not itself mark an unused code as used.
    if (q.integer(1) != 0)
        return call.reply(Tags::status(1, QStringLiteral("该折扣券已被使用")));
    call.reply(Tags::status(0).add("acttype", q.text(0)).add("actstatus", QStringLiteral("未使用")));
}

void serviceAgents(Call &call, Database &)
{
    Tags tags = Tags::status(0);
    for (const Catalogue::ServiceAgent &agent : Catalogue::serviceAgents()) {
        // Each agent becomes one kf element, with kfonline sent as 1 or 0.
        tags.open("kf")
            .add("kfname", agent.name)
            .add("kfvalue", agent.contact)
            .add("kfonline", agent.online ? 1 : 0)
            .add("kftype", agent.kind)
            .close("kf");
    }
    call.reply(tags);
}

void notices(Call &call, Database &db)
{
    const int pagesize = call.pageSize(5, 50);
    // Newest first, with id breaking ties between notices of the same addtime. Pinned notices are
    // not sorted first; istop is only reported.
    Database::Query q = db.query("SELECT id, title, istop, addtime FROM notices ORDER BY addtime DESC, id DESC LIMIT ?",
                                 pagesize);
    Tags tags = Tags::status(0);
    while (q.next()) {
        tags.open("notice")
            .add("noticeid", q.integer(0))
            .add("title", q.text(1))
            .add("istop", q.integer(2))
            .add("addtime", q.text(3))
            .close("notice");
    }
    call.reply(tags);
}

} // namespace

void addSysApi(Router &router, Service &service)
{
    // Every withDatabase handler captures db by reference. Both the router and the database are
    // members of Service, and m_router is destroyed before m_db.
    Database &db = service.db();
    router.add(QStringLiteral("/api/sys/version.asp"), Router::Get, [&service](Call &call) { version(call, service); });
    // A prefix route: any path starting with /download/tovalu-, in any case, reaches download.
    router.addPrefix(QStringLiteral("/download/tovalu-"), Router::Get,
                     [&service](Call &call) { download(call, service); });
    router.add(QStringLiteral("/api/sys/vtest.asp"), Router::Get, withDatabase(db, serverTest));
    router.add(QStringLiteral("/api/sys/buyurl.asp"), Router::Get, withDatabase(db, shopLinks));
    router.add(QStringLiteral("/api/sys/maintenance.asp"), Router::Get, withDatabase(db, maintenanceList));
    router.add(QStringLiteral("/api/sys/popwindow.asp"), Router::Get, withDatabase(db, promotion));
    router.add(QStringLiteral("/api/sys/levelinfo.asp"), Router::Get, withDatabase(db, editionPrices));
    router.add(QStringLiteral("/api/sys/feedback.asp"), Router::Get, withDatabase(db, survey));
    router.add(QStringLiteral("/api/soft/actcheck.asp"), Router::Get, withDatabase(db, couponCheck));
    router.add(QStringLiteral("/api/sys/kflist.asp"), Router::Get, withDatabase(db, serviceAgents));
    router.add(QStringLiteral("/page/common/noticelist.asp"), Router::Get, withDatabase(db, notices));
}
