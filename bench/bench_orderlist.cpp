// The order list with a full page of orders: reading a 2,000-order reply and
// filling the list with it, the client's peak memory with that list, and the
// longest event-loop stall during a poll pass over 200 pending orders against
// tovalu-service.
#include "CannedHttpServer.h"
#include "OrderListReply.h"
#include "StallMeter.h"

#include "app/FormMain.h"
#include "core/AppContext.h"
#include "net/GbkCodec.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "orders/OrderList.h"
#include "orders/OrderListLoad.h"
#include "orders/OrderListModel.h"
#include "orders/OrderListView.h"
#include "orders/OrderPoll.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

namespace {

const QString kFormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");

QString binFolder()
{
    return QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

// From the reply's text to the rows: percent-decoding, splitting, the fields.
void BM_ReadOrderListReply(benchmark::State &state)
{
    const QString reply = orderListReply(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(OrderListLoad::readReply(reply));
    state.SetComplexityN(state.range(0));
}

// From the reply's bytes to the list on screen: GBK, reading, the model
// replaced and the view repainted.
void BM_FillOrderList(benchmark::State &state)
{
    const QByteArray bytes = Gbk::encode(orderListReply(int(state.range(0))));
    OrderListModel model;
    OrderListView view;
    view.setModel(&model);
    view.resize(316, 400);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        model.replaceAll(OrderListLoad::readReply(Gbk::decode(bytes)));
        view.viewport()->repaint();
    }
    state.SetComplexityN(state.range(0));
}

// The client's main window, shown, after a list load of 2,000 orders from a
// loopback server, in a process of its own; prints the peak resident size in KiB.
int clientWithOrders()
{
    CannedHttpServer server;
    server.setResponse(
        CannedHttpServer::response(200, Gbk::encode(orderListReply(2000)), "text/html; charset=gbk"));
    QTemporaryDir folder;
    AppContext context(folder.path(), {});
    context.api.setApiHost(server.host());
    context.session.SessionUserId = QStringLiteral("10001");
    context.session.SessionToken = QStringLiteral("0123456789abcdef0123456789abcdef");
    auto *main = new FormMain(context);
    main->show();
    context.orderList->LoadOrderList(QString(), QString());
    QCoreApplication::processEvents();
    main->ListView1->viewport()->repaint();
    const int rows = main->orderList()->model()->rowCount();
    delete main;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    printf("%d %ld\n", rows, usage.ru_maxrss);
    return rows == 2000 ? 0 : 1;
}

void BM_ClientPeakMemory(benchmark::State &state)
{
    double peakMiB = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--client-with-orders")});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the client did not list 2000 orders");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        peakMiB = std::max(peakMiB, figures.value(1).toDouble() / 1024);
    }
    state.counters["peak_rss_MiB"] = peakMiB;
}

// A poll pass over a list of 2,000 orders of which 200 are pending: ten the
// service has settled (each read, then the 200 ms pause) and 190 it does not
// know (refused, the pass goes on at once).
void BM_PollPass(benchmark::State &state)
{
    QProcess service;
    service.start(binFolder() + QStringLiteral("/tovalu-service"),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--settle-ms"),
                   QStringLiteral("3600000")});
    if (!service.waitForStarted(10000) || !service.waitForReadyRead(10000)) {
        state.SkipWithError("tovalu-service did not start");
        return;
    }
    const QByteArray line = service.readLine().trimmed();
    const QString host = QStringLiteral("127.0.0.1:") + QString::fromLatin1(line.mid(line.lastIndexOf(':') + 1));

    QTemporaryDir folder;
    AppContext context(folder.path(), {});
    context.api.setApiHost(host);
    const QString login =
        HttpGet(QStringLiteral("http://%1/api/user/login.asp?loginname=demo&password=49ba59abbe56e057&ver=167").arg(host));
    context.session.SessionUserId = TagValue(login, QStringLiteral("userid")).value_or(QString());
    context.session.SessionToken = TagValue(login, QStringLiteral("token")).value_or(QString());
    const QString identity =
        QStringLiteral("userid=%1&token=%2").arg(context.session.SessionUserId, context.session.SessionToken);

    auto *main = new FormMain(context);
    main->show();
    OrderListModel &model = *main->orderList()->model();
    OrderPoll &poll = *main->orderList()->poll();
    StallMeter meter;
    double longest = 0;
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<OrderListModel::Row> rows = OrderListLoad::readReply(orderListReply(2000));
        for (int i = 0; i < 200; ++i) {
            OrderListModel::Row &row = rows[i * 10];
            row[OrderListModel::Status] = QStringLiteral("已提交");
            row[OrderListModel::OrderId] = QStringLiteral("20240101%1").arg(++serial, 10, 10, QLatin1Char('0'));
            row[OrderListModel::TranId].clear();
            if (i % 20 == 0)
                HttpGet(QStringLiteral("http://%1/api/order/submit.asp?%2&orderid=%3&shoptype=1&account=13912345678"
                                       "&amount=50&partner=0&paypass=49ba59abbe56e057")
                            .arg(host, identity, row[OrderListModel::OrderId]));
        }
        // Each pass spends about 500 yuan of the demo account's balance.
        HttpPost(host, QStringLiteral("/_admin/accounts/flags"), kFormHeader,
                 QStringLiteral("loginname=demo&balance=100000"));
        HttpPost(host, QStringLiteral("/_admin/orders/settle"), QString(), QString());
        model.replaceAll(rows);
        state.ResumeTiming();

        meter.start();
        poll.OrderPollTicks = 1;
        poll.onTimerOrder();
        longest = std::max(longest, meter.stop());
        if (model.pendingOrders().size() != 190) {
            state.SkipWithError("the pass did not settle the ten known orders");
            break;
        }
    }
    state.counters["max_stall_ms"] = longest;
    delete main;
    service.terminate();
    service.waitForFinished(5000);
}

} // namespace

BENCHMARK(BM_ReadOrderListReply)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_FillOrderList)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ClientPeakMemory)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollPass)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--client-with-orders") == 0)
        return clientWithOrders();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
