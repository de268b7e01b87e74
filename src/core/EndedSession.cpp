#include "core/EndedSession.h"

#include "ui/MessageBox.h"

EndedSession::EndedSession(const Session &session, Role<WindowOpener> &windows)
    : m_session(session)
    , m_windows(windows)
{
}

void EndedSession::report(const SessionKey &refusedFor)
{
    if (refusedFor.userId.isEmpty() || refusedFor != m_session.key() || refusedFor == m_asked)
        return;
    // Marked before asking: the calls refused while the question is open ask nothing more.
    m_asked = refusedFor;
    if (MessageBox::show(nullptr, MessageBox::Question, QStringLiteral("提示"), LoginQuestion, MessageBox::YesNo)
            == MessageBox::Yes
        && m_session.key() == refusedFor)
        m_windows->showLoginDialog();
}
