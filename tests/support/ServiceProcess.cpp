/*
 * Drives one service process for a test. start() launches it on an ephemeral loopback port and
 * learns the port from a "listening" line on stdout. request() then speaks HTTP/1.1 to that port
 * over a fresh socket per call, and get(), post(), admin() and the admin readers all go through
 * it. The service's stderr gathers in m_log through log() and finish(). stop() and the destructor
 * both end the process through finish(), but only the destructor turns a status into a failure,
 * and a prior stop() leaves the status to the caller.
 */
#include "ServiceProcess.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

ServiceProcess::ServiceProcess(const QString &program)
    : m_program(program)
{
}

ServiceProcess::~ServiceProcess()
{
    // After stop(), finish() finds the process gone and returns the same code again, so only a
    // sanitizer report can still fail the test.
    const int status = finish();
    QByteArray fault;
    // Example: a service never stopped that exits with 3 gives "<program> ended with status 3";
    // after stop() that 3 is the caller's to judge.
    if (!m_statusJudged && status != 0)
        fault = m_program.toLocal8Bit() + (status < 0 ? QByteArray(" was killed or crashed")
                                                      : " ended with status " + QByteArray::number(status));
    const QByteArray report = sanitizerReport();
    if (!report.isEmpty())
        fault += (fault.isEmpty() ? m_program.toLocal8Bit() : QByteArray()) + " reported:\n" + report;
    if (fault.isEmpty())
        return;
    // Outside a test function there is no test to fail, so the program aborts, showing the log's
    // last 4000 bytes.
    if (!QTest::currentTestFunction())
        qFatal("%s\n%s", fault.constData(), m_log.right(4000).constData());
    // A sanitizer report already runs to the end of the log, so the log tail is added only when
    // there is none.
    if (report.isEmpty())
        fault += "; it printed:\n" + m_log.right(4000);
    QTest::qFail(fault.constData(), __FILE__, __LINE__);
}

bool ServiceProcess::start(const QStringList &extraArgs)
{
    QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
    args += extraArgs;
    // Separate channels keep stdout for the listening line and leave stderr, the log, to finish()
    // and log().
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(m_program, args);
    if (!m_process.waitForStarted(10000))
        return false;

    QElapsedTimer timer;
    timer.start();
    // Lines before the listening line are skipped. The loop returns false as soon as the process
    // stops without one, or after ten seconds in all.
    while (timer.elapsed() < 10000) {
        if (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("listening 127.0.0.1:")) {
                m_port = line.mid(line.lastIndexOf(':') + 1).toUShort();
                return m_port != 0;
            }
            continue;
        }
        if (m_process.state() != QProcess::Running)
            return false;
        m_process.waitForReadyRead(100);
    }
    return false;
}

int ServiceProcess::stop()
{
    m_statusJudged = true;
    return finish();
}

int ServiceProcess::finish()
{
    // Ten seconds to end on SIGTERM, then SIGKILL. m_killed stays set, so every later call also
    // returns -1.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_killed = true;
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    m_log += m_process.readAllStandardError();
    if (m_killed || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

// From the first line of an AddressSanitizer, LeakSanitizer or
// UndefinedBehaviorSanitizer report to the end of what the service printed.
QByteArray ServiceProcess::sanitizerReport() const
{
    // MultilineOption lets ^ match at any line start, so a report is found anywhere in the log,
    // such as a line "==1234==ERROR: AddressSanitizer: ..." or "x.cpp:10:5: runtime error: ...".
    static const QRegularExpression start(QStringLiteral("^(==\\d+==ERROR: \\w+Sanitizer|.*: runtime error: )"),
                                          QRegularExpression::MultilineOption);
    const QString text = QString::fromLocal8Bit(m_log);
    const QRegularExpressionMatch match = start.match(text);
    return match.hasMatch() ? text.mid(match.capturedStart()).toLocal8Bit() : QByteArray();
}

bool ServiceProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QByteArray ServiceProcess::get(const QString &pathAndQuery)
{
    return request("GET", pathAndQuery).body;
}

QByteArray ServiceProcess::post(const QString &pathAndQuery, const QByteArray &body)
{
    return request("POST", pathAndQuery, body).body;
}

QByteArray ServiceProcess::admin(const QString &pathAndQuery, const QByteArray &body)
{
    return request("POST", QStringLiteral("/_admin/") + pathAndQuery, body).body;
}

ServiceProcess::Response ServiceProcess::request(const QByteArray &method, const QString &pathAndQuery,
                                                 const QByteArray &body, int timeoutMs,
                                                 const QByteArray &extraHeaders)
{
    Response response;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    // A refused or slow connection gives the default Response: status 0, empty headers and body,
    // and complete false.
    if (!socket.waitForConnected(timeoutMs))
        return response;

    // Connection: close makes the service end the connection after its reply, which is how the
    // loop below knows the reply is over.
    QByteArray head = method + ' ' + pathAndQuery.toLatin1() + " HTTP/1.1\r\n"
                      "Host: " + host().toLatin1() + "\r\nConnection: close\r\n";
    if (method == "POST")
        head += "Content-Type: application/x-www-form-urlencoded\r\n";
    // A POST always announces its length, as Content-Length: 0 for an empty body; a GET does so
    // only when it carries a body.
    if (method != "GET" || !body.isEmpty())
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket.write(head + extraHeaders + "\r\n" + body);

    QByteArray raw;
    QElapsedTimer timer;
    timer.start();
    // Waits for the time left, at least 1 ms, until the peer closes or the timeout passes. The
    // readAll after the loop takes bytes that arrived together with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs) {
        if (socket.waitForReadyRead(qMax<qint64>(1, timeoutMs - timer.elapsed())))
            raw += socket.readAll();
    }
    raw += socket.readAll();

    const int split = raw.indexOf("\r\n\r\n");
    if (split < 0)
        return response;
    response.headers = raw.left(split);
    response.body = raw.mid(split + 4);
    // From "HTTP/1.1 200 OK" the second word, 200, is the status. A status line without a space
    // leaves 0.
    const QList<QByteArray> statusLine = response.headers.left(response.headers.indexOf("\r\n")).split(' ');
    if (statusLine.size() >= 2)
        response.status = statusLine.at(1).toInt();

    qsizetype announced = -1;
    // Split on '\n', each line keeps its carriage return, which trimmed() drops. If Content-Length
    // appears twice, the last one counts.
    for (const QByteArray &line : response.headers.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            announced = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    // Without Content-Length any body counts as complete. With "Content-Length: 10" and 7 bytes
    // received, complete is false.
    response.complete = announced < 0 || response.body.size() == announced;
    return response;
}

QJsonArray ServiceProcess::requests()
{
    // A body that is not a JSON array, or no reply at all, gives an empty array.
    return QJsonDocument::fromJson(request("GET", QStringLiteral("/_admin/requests")).body).array();
}

void ServiceProcess::clearRequests()
{
    admin(QStringLiteral("requests/clear"));
}

QString ServiceProcess::lastSmsCode(const QString &mobile)
{
    QString path = QStringLiteral("/_admin/sms/last");
    if (!mobile.isEmpty())
        path += QStringLiteral("?mobile=") + mobile;
    return QString::fromLatin1(request("GET", path).body.trimmed());
}

void ServiceProcess::settleAll()
{
    admin(QStringLiteral("orders/settle"));
}

QByteArray ServiceProcess::log()
{
    // What the service wrote before its last reply is already in the pipe.
    m_process.setReadChannel(QProcess::StandardError);
    // waitForReadyRead watches the current read channel, hence the switch to stderr and back.
    // Reading stops after 100 ms without new output.
    while (m_process.waitForReadyRead(100))
        m_log += m_process.readAllStandardError();
    m_process.setReadChannel(QProcess::StandardOutput);
    m_log += m_process.readAllStandardError();
    return m_log;
}
