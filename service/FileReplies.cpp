#include "FileReplies.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr qint64 PieceBytes = 64 * 1024;

struct ByteRange
{
    qint64 first = 0;
    qint64 last = -1; // first > last: nothing of the file is asked for
};

qint64 number(const std::string &text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(text);
}

// The one range that "Range: bytes=..." asks for, within the file; nothing
// when there is no such header, it cannot be read, or it asks for several.
std::optional<ByteRange> askedRange(const httplib::Request &request, qint64 size)
{
    const std::string header = request.get_header_value("Range");
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos)
        return std::nullopt;
    const std::string bounds = header.substr(6);
    const size_t dash = bounds.find('-');
    if (dash == std::string::npos)
        return std::nullopt;
    const std::string from = bounds.substr(0, dash);
    const bool hasEnd = dash + 1 < bounds.size();
    const qint64 to = hasEnd ? number(bounds.substr(dash + 1)) : -1;
    if (from.empty()) { // the last "to" bytes
        if (to < 0)
            return std::nullopt;
        return ByteRange{std::max<qint64>(0, size - to), to == 0 ? -1 : size - 1};
    }
    const qint64 first = number(from);
    if (first < 0 || (hasEnd && (to < 0 || to < first))) // an end before the start makes it unreadable
        return std::nullopt;
    return ByteRange{first, hasEnd ? std::min(to, size - 1) : size - 1};
}

} // namespace

FileReplies::FileReplies(int maxAtOnce)
    : m_maxAtOnce(maxAtOnce)
{
}

bool FileReplies::send(const httplib::Request &request, httplib::Response &response, qint64 size,
                       const char *contentType, Reader read)
{
    const std::optional<ByteRange> range = askedRange(request, size);
    if (range && range->first > range->last) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return true;
    }
    if (++m_sending > m_maxAtOnce) {
        --m_sending;
        return false;
    }
    // Held by the reply until it is destroyed, sent or not.
    const auto slot = std::shared_ptr<std::atomic<int>>(&m_sending, [](std::atomic<int> *sending) { --*sending; });

    const qint64 first = range ? range->first : 0;
    const qint64 length = range ? range->last - range->first + 1 : size;
    if (range) {
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(range->first) + '-'
                                                 + std::to_string(range->last) + '/' + std::to_string(size));
    }
    response.set_content_provider(
        size_t(length), contentType, [slot, read, first](size_t offset, size_t left, httplib::DataSink &sink) {
            const QByteArray piece = read(first + qint64(offset), std::min<qint64>(qint64(left), PieceBytes));
            return !piece.isEmpty() && sink.write(piece.constData(), size_t(piece.size()));
        });
    return true;
}
