#include "Options.h"

#include <QHash>

#include <cstdio>

static const char Usage[] =
    "usage: tovalu-service [--listen HOST:PORT]... [--data DIR] [--request-log FILE]\n"
    "                      [--settle-ms N] [--update-file PATH] [--update-key PEM]\n"
    "                      [--header-timeout-ms N] [--idle-timeout-ms N] [--max-connections N]\n"
    "                      [--login-failures N] [--sms-sends N] [--limit-window-s N]\n"
    "  --listen HOST:PORT  address to serve (repeatable; port 0 picks a free port;\n"
    "                      default 127.0.0.1:8080)\n"
    "  --data DIR          keep the database in DIR (created and seeded on first start);\n"
    "                      without it a fresh demo database lives in memory\n"
    "  --request-log FILE  append every request to FILE, one JSON object a line\n"
    "  --settle-ms N       milliseconds an order spends submitted, then recharging (15000)\n"
    "  --update-file PATH  executable offered by the version check\n"
    "  --update-key PEM    Ed25519 private key that signs the update file\n"
    "  --header-timeout-ms N  time from a request's first byte to its header's end, and\n"
    "                         for a body besides a second per 16 KiB (5000)\n"
    "  --idle-timeout-ms N    time a connection may wait for its next request (5000)\n"
    "  --max-connections N    connections open at once; the longest idle makes room\n"
    "                         (4096, kept below the open-file limit)\n"
    "  --login-failures N     failed logins an account may have within the window, and\n"
    "                         wrong machine addresses, transaction passwords, key ids (10)\n"
    "  --sms-sends N          SMS codes an account may be sent within the window (5)\n"
    "  --limit-window-s N     the window of the two limits above, seconds (600)\n";

// Splits at the last colon so that IPv6 addresses keep their own colons: "[::1]:8080" gives host
// "::1" and port 8080. A colon at index 0 (":8080") or no colon at all is refused. So are an empty
// host such as "[]:80" and any port outside 0..65535.
static std::optional<Listener> parseListener(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || port < 0 || port > 65535 || host.isEmpty())
        return std::nullopt;
    return Listener{host, port};
}

// The options that take a whole number above 0, and where each goes.
using LimitSetter = void (*)(Options &, int);
static QHash<QString, LimitSetter> positiveLimits()
{
    return {
        {QStringLiteral("--header-timeout-ms"), [](Options &o, int n) { o.limits.headerTimeoutMs = o.limits.bodyGraceMs = n; }},
        {QStringLiteral("--idle-timeout-ms"), [](Options &o, int n) { o.limits.idleTimeoutMs = n; }},
        {QStringLiteral("--max-connections"), [](Options &o, int n) { o.limits.maxConnections = size_t(n); }},
        {QStringLiteral("--login-failures"), [](Options &o, int n) { o.loginFailures = n; }},
        {QStringLiteral("--sms-sends"), [](Options &o, int n) { o.smsSends = n; }},
        {QStringLiteral("--limit-window-s"), [](Options &o, int n) { o.limitWindowS = n; }},
    };
}

std::optional<Options> Options::parse(const QStringList &arguments)
{
    Options options;
    auto fail = [](const QString &why) -> std::optional<Options> {
        std::fprintf(stderr, "tovalu-service: %s\n%s", qPrintable(why), Usage);
        return std::nullopt;
    };
    // Index 0 is the program name and is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &name = arguments.at(i);
        // --help ends parsing at once, so options after it are neither read nor checked.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            options.help = true;
            return options;
        }
        // Every other option consumes the next argument, so "--listen" as the last word fails
        // here.
        if (i + 1 >= arguments.size())
            return fail(QStringLiteral("%1 needs a value").arg(name));
        const QString value = arguments.at(++i);
        if (name == QLatin1String("--listen")) {
            const auto listener = parseListener(value);
            if (!listener)
                return fail(QStringLiteral("bad listen address %1").arg(value));
            options.listeners.append(*listener);
        } else if (name == QLatin1String("--data")) {
            options.dataDir = value;
        } else if (name == QLatin1String("--request-log")) {
            options.requestLog = value;
        } else if (name == QLatin1String("--settle-ms")) {
            bool ok = false;
            options.settleMs = value.toInt(&ok);
            if (!ok || options.settleMs < 1)
                return fail(QStringLiteral("bad --settle-ms %1").arg(value));
        } else if (const auto limit = positiveLimits().value(name)) {
            bool ok = false;
            const int number = value.toInt(&ok);
            if (!ok || number < 1)
                return fail(QStringLiteral("bad %1 %2").arg(name, value));
            limit(options, number);
        } else if (name == QLatin1String("--update-file")) {
            options.updateFile = value;
        } else if (name == QLatin1String("--update-key")) {
            options.updateKey = value;
        } else {
            return fail(QStringLiteral("unknown option %1").arg(name));
        }
    }
    // The default listener is added only when no --listen was given. Repeating --listen adds more
    // addresses.
    if (options.listeners.isEmpty())
        options.listeners.append({QStringLiteral("127.0.0.1"), 8080});
    return options;
}

const char *Options::usage()
{
    return Usage;
}
