// Reading an order-list reply as the order list does, from the bytes that
// arrive: GBK to text, the whole text percent-decoded, then the list fields
// of every "<order>" record read into the rows. The cost must grow linearly
// with the number of orders.
#include "OrderListReply.h"

#include "net/GbkCodec.h"
#include "net/Http.h"
#include "net/RecordFields.h"
#include "orders/OrderListLoad.h"

#include <benchmark/benchmark.h>

namespace {

constexpr QStringView kListFields[] = {u"orderid", u"tranid",  u"account", u"operators",
                                       u"parvalue", u"ostatus", u"addtime", u"faildesc"};

void setCounters(benchmark::State &state, qsizetype size)
{
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["input_Kchars"] = double(size) / 1024;
}

void BM_GbkDecodeOrderList(benchmark::State &state)
{
    const QByteArray bytes = Gbk::encode(orderListReply(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(Gbk::decode(bytes));
    setCounters(state, bytes.size());
}

void BM_UrlDecodeOrderList(benchmark::State &state)
{
    const QString reply = orderListReply(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(UrlDecode(reply));
    setCounters(state, reply.size());
}

// The eight fields of every record found in one pass, each value copied out.
void BM_SplitAndReadOrders(benchmark::State &state)
{
    const QString decoded = UrlDecode(orderListReply(int(state.range(0))));
    for (auto _ : state) {
        for (const QStringView field : recordFields(decoded, u"<order>", kListFields))
            benchmark::DoNotOptimize(field.toString());
    }
    setCounters(state, decoded.size());
}

// All of it, as the list reads a reply: from its GBK bytes to the rows.
void BM_LoadOrderListReply(benchmark::State &state)
{
    const QByteArray bytes = Gbk::encode(orderListReply(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(OrderListLoad::readReply(Gbk::decode(bytes)));
    setCounters(state, bytes.size());
}

} // namespace

BENCHMARK(BM_GbkDecodeOrderList)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_UrlDecodeOrderList)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SplitAndReadOrders)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadOrderListReply)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
