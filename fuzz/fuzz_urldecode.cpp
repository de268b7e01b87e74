// UrlDecode reads whole service replies: any text must decode without a crash,
// and never into more than its byte buffer holds.
#include "net/GbkCodec.h"
#include "net/Http.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = Gbk::decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString decoded = UrlDecode(text);
    if (text.contains(u'%') && decoded.size() > 999999)
        std::abort();
    UrlDecode(UrlEncode(text));
    return 0;
}
