#include "ui/LeaveWork.h"

#include "ui/MessageBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

bool isRelease(QEvent::Type type)
{
    return type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease;
}

// The input of one window around its leave-work; all of leave-work's state.
//
// The rule: while the work runs, the presses, releases and keys that reach
// the window are held. If the work showed a message box, the agent was told
// something and decides again: the press that moved the focus (still on its
// way to its control) and the held input are dropped. Otherwise that press
// goes on and the held input follows in the order it came, from the event
// loop, until one of them opens a modal window (a confirmation, a box): what
// was held behind it is dropped, as the window system drops input that comes
// while such a window is open, so a double click makes one confirmation. A
// held release is always delivered: alone it does nothing, and it keeps the
// window's button state true. Work that starts while other work runs is done
// at once: the outer work already holds the input.
class HeldInput final : public QObject
{
public:
    HeldInput(QWindow *window, bool pressOnItsWay)
        : m_window(window)
        , m_pressOnItsWay(pressOnItsWay)
        , m_boxesBefore(MessageBox::shownCount())
    {
        s_working = this;
        qApp->installEventFilter(this);
    }

    // The work running now, if any.
    static bool working() { return s_working != nullptr; }

    // The work is done: decides what becomes of the press on its way and of
    // what was held, which goes on from the event loop.
    void workDone()
    {
        s_working = nullptr;
        if (MessageBox::shownCount() != m_boxesBefore)
            m_state = m_pressOnItsWay ? State::DroppingPress : State::Dropping;
        QTimer::singleShot(0, this, [this] { letGo(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        switch (m_state) {
        case State::Holding:
        case State::DroppingPress:
        case State::Dropping:
            if (!isInput(type) || !m_window)
                return false;
            // New input reaches the window first: it waits its turn.
            if (watched == m_window) {
                m_held.emplace_back(event->clone());
                return true;
            }
            // The press that moved the focus reaches its control only now.
            if (m_state == State::DroppingPress && isPress(type) && inWindow(watched)) {
                m_state = State::Dropping;
                return true;
            }
            return false;
        case State::Replaying:
            if (type == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()
                && static_cast<QWidget *>(watched)->isModal())
                m_state = State::ReleasesOnly;
            return false;
        case State::ReleasesOnly:
            return false;
        }
        return false;
    }

private:
    enum class State {
        Holding,       // the work runs, or is done without a box: input is held
        DroppingPress, // done after a box: input is held; the press on its way goes
        Dropping,      // done after a box: input is held, to be dropped
        Replaying,     // the held input goes on, one event after another
        ReleasesOnly,  // the held input goes, but for its releases
    };

    bool inWindow(QObject *watched) const
    {
        return watched->isWidgetType() && static_cast<QWidget *>(watched)->window()->windowHandle() == m_window;
    }

    void letGo()
    {
        m_state = m_state == State::Holding ? State::Replaying : State::ReleasesOnly;
        const std::vector<std::unique_ptr<QEvent>> held = std::move(m_held);
        for (const std::unique_ptr<QEvent> &event : held) {
            if (!m_window || (m_state == State::ReleasesOnly && !isRelease(event->type())))
                continue;
            const int boxes = MessageBox::shownCount();
            QCoreApplication::sendEvent(m_window, event.get());
            if (MessageBox::shownCount() != boxes)
                m_state = State::ReleasesOnly;
        }
        qApp->removeEventFilter(this);
        deleteLater();
    }

    static inline HeldInput *s_working = nullptr;

    QPointer<QWindow> m_window;
    std::vector<std::unique_ptr<QEvent>> m_held;
    const bool m_pressOnItsWay;
    const int m_boxesBefore;
    State m_state = State::Holding;
};

} // namespace

namespace LeaveWork {

void run(const QFocusEvent *event, QWidget *field, const std::function<void()> &work)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    QWindow *window = field->window()->windowHandle();
    if (HeldInput::working() || !window) {
        work();
        return;
    }
    // A click moved the focus: its press reaches the control after the work.
    const bool pressOnItsWay = reason == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton;
    auto *held = new HeldInput(window, pressOnItsWay);
    work();
    held->workDone();
}

} // namespace LeaveWork
