// Reading an order-list reply: the whole text is percent-decoded, split into
// "<order>" records and each record's list fields are read. The cost must
// grow linearly with the number of orders.
#include "OrderListReply.h"

#include "net/Http.h"
#include "net/Reply.h"

#include <benchmark/benchmark.h>

namespace {

const QStringList kListFields = {"orderid", "tranid", "account", "operators",
                                 "parvalue", "ostatus", "addtime", "faildesc"};

void readOrders(const QString &decoded, benchmark::State &state)
{
    for (const QString &record : splitRecords(decoded, QStringLiteral("<order>"))) {
        for (const QString &field : kListFields)
            benchmark::DoNotOptimize(TagValue(record, field));
    }
    benchmark::ClobberMemory();
    (void)state;
}

void setCounters(benchmark::State &state, const QString &reply)
{
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.counters["reply_Kchars"] = double(reply.size()) / 1024;
}

void BM_SplitAndReadOrders(benchmark::State &state)
{
    const QString decoded = UrlDecode(orderListReply(int(state.range(0))));
    for (auto _ : state)
        readOrders(decoded, state);
    setCounters(state, decoded);
}

void BM_UrlDecodeOrderList(benchmark::State &state)
{
    const QString reply = orderListReply(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(UrlDecode(reply));
    setCounters(state, reply);
}

void BM_LoadOrderListReply(benchmark::State &state)
{
    const QString reply = orderListReply(int(state.range(0)));
    for (auto _ : state)
        readOrders(UrlDecode(reply), state);
    setCounters(state, reply);
}

} // namespace

BENCHMARK(BM_SplitAndReadOrders)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_UrlDecodeOrderList)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadOrderListReply)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
