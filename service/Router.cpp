/*
 * Exact routes sit in a hash keyed by routeKey of the path, and prefix routes in a list lowercased
 * on entry. find tries the exact key first, then the prefixes against the lowercased path.
 */
#include "Router.h"

#include "Faults.h"

void Router::add(const QString &path, int methods, Handler handler)
{
    m_routes.insert(routeKey(path), {methods, std::move(handler)});
}

void Router::addPrefix(const QString &prefix, int methods, Handler handler)
{
    m_prefixes.append({prefix.toLower(), {methods, std::move(handler)}});
}

const Router::Route *Router::find(const QString &path) const
{
    const auto it = m_routes.constFind(routeKey(path));
    if (it != m_routes.cend())
        return &*it;
    const QString lower = path.toLower();
    // Prefixes are tried in the order added, and the first that matches wins.
    for (const auto &prefix : m_prefixes) {
        if (lower.startsWith(prefix.first))
            return &prefix.second;
    }
    return nullptr;
}
