#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class Call;

// Paths of the service, matched without regard to case or a final "/" (the
// client writes "/page/Quicklogin/"), plus a few prefixes for files.
class Router
{
public:
    enum Method { Get = 1, Post = 2, GetOrPost = Get | Post };
    using Handler = std::function<void(Call &)>;

    struct Route
    {
        int methods = 0;
        Handler handler;
    };

    void add(const QString &path, int methods, Handler handler);
    void addPrefix(const QString &prefix, int methods, Handler handler);
    const Route *find(const QString &path) const;

private:
    QHash<QString, Route> m_routes;
    QList<QPair<QString, Route>> m_prefixes;
};
