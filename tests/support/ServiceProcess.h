#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// One tovalu-service on an ephemeral loopback port for the length of a test.
// Every call is synchronous; the destructor stops the process. A service that
// then ends with any status but 0 (killed, crashed, aborted by a sanitizer) or
// that printed a sanitizer's report fails the test running at that moment, or
// the whole test program when no test function runs.
class ServiceProcess
{
public:
    struct Response
    {
        int status = 0;        // 0 when no status line arrived
        QByteArray headers;    // raw header block, without the blank line
        QByteArray body;
        bool complete = false; // the connection ended after the announced length
    };

    // program: the service to start; tests of this fixture give a stand-in.
    explicit ServiceProcess(const QString &program = QStringLiteral(TOVALU_SERVICE_PATH));
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // Starts with --listen 127.0.0.1:0 plus extraArgs; false when no listening line came.
    bool start(const QStringList &extraArgs = {});
    // SIGTERM, then wait; returns the exit code (-1 when it had to be killed or
    // it crashed), which the caller judges: only a sanitizer's report then
    // still fails the test.
    int stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    QByteArray get(const QString &pathAndQuery);
    QByteArray post(const QString &pathAndQuery, const QByteArray &body);
    // POST to /_admin/<pathAndQuery> (the readers, requests() and lastSmsCode(), GET).
    QByteArray admin(const QString &pathAndQuery, const QByteArray &body = {});
    // extraHeaders: whole header lines, each ending in "\r\n" (a cookie, say).
    Response request(const QByteArray &method, const QString &pathAndQuery,
                     const QByteArray &body = {}, int timeoutMs = 10000, const QByteArray &extraHeaders = {});

    QJsonArray requests();
    void clearRequests();
    QString lastSmsCode(const QString &mobile = {});
    void settleAll();

    // What the service printed on stderr so far (its log).
    QByteArray log();

private:
    int finish();
    QByteArray sanitizerReport() const;

    QString m_program;
    QProcess m_process;
    bool m_killed = false;
    bool m_statusJudged = false;
    quint16 m_port = 0;
    QByteArray m_log;
};
