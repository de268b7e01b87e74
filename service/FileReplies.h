#pragma once

#include <QByteArray>

#include <httplib.h>

#include <atomic>
#include <functional>

// Files sent piece by piece as the client reads them, never held whole in
// memory: the whole file (200), or the one byte range a request asks for (206;
// 416 with "Content-Range: bytes */SIZE" when it starts beyond the end). A
// Range that cannot be read is ignored. A request for several ranges gets the
// whole file once, so that overlapping ranges cannot multiply a reply. A client that reads slowly or never holds a
// worker while its file is sent, so at most maxAtOnce files are sent at once;
// a request beyond that is answered 503 at once, and the other workers stay
// free for everyone else.
class FileReplies
{
public:
    // Up to length bytes of the file from offset.
    using Reader = std::function<QByteArray(qint64 offset, qint64 length)>;

    explicit FileReplies(int maxAtOnce);

    // Answers with the file; false (and nothing done) when maxAtOnce are being sent.
    bool send(const httplib::Request &request, httplib::Response &response, qint64 size, const char *contentType,
              Reader read);

private:
    const int m_maxAtOnce;
    std::atomic<int> m_sending{0};
};
