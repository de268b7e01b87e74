#pragma once

#include "core/Role.h"
#include "core/Session.h"
#include "core/WindowOpener.h"

#include <QString>

// The service no longer takes the session (a call that carried it was
// answered with status 100 or 101, as when it expired or was ended): the
// order poll, the number lookup and the balance would otherwise fail in
// silence, leaving orders that look stuck. The agent is asked once per
// session whether to log in again; "是" opens the login dialog. A new login
// keeps the order list and its poll, which go on with the new session.
class EndedSession
{
public:
    static inline const QString LoginQuestion = QStringLiteral("登录已失效,是否重新登录?");

    EndedSession(const Session &session, Role<WindowOpener> &windows);

    // refusedFor: the session the refused call carried. Nothing is asked for
    // a session that is no longer the client's, nor twice for one session.
    void report(const SessionKey &refusedFor);

private:
    const Session &m_session;
    Role<WindowOpener> &m_windows;
    SessionKey m_asked;
};
