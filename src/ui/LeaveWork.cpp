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

bool isRelease(QEvent::Type type)
{
    return type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease;
}

// Holds the input of one window while its leave-work runs, then lets it go.
class Holder final : public QObject
{
public:
    explicit Holder(QWindow *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }

    // The work is done. The press that moved the focus, if any, is still on
    // its way to its control; what was held follows it, from the event loop.
    void finish(bool agentWasTold, bool pressOnItsWay)
    {
        m_told = agentWasTold;
        m_dropPress = agentWasTold && pressOnItsWay;
        QTimer::singleShot(0, this, [this] { letGo(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isInput(event->type()) || !m_window)
            return false;
        // New input reaches the window first: it waits its turn.
        if (watched == m_window) {
            m_held.emplace_back(event->clone());
            return true;
        }
        // The press that moved the focus reaches its control only now; after
        // a message box it is dropped with the rest.
        const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if (m_dropPress && press && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window()->windowHandle() == m_window) {
            m_dropPress = false;
            return true;
        }
        return false;
    }

private:
    void letGo()
    {
        qApp->removeEventFilter(this);
        const std::vector<std::unique_ptr<QEvent>> held = std::move(m_held);
        for (const std::unique_ptr<QEvent> &event : held) {
            // Releases alone do nothing, and keep the window's button state true.
            if (m_window && (!m_told || isRelease(event->type())))
                QCoreApplication::sendEvent(m_window, event.get());
        }
        deleteLater();
    }

    QPointer<QWindow> m_window;
    std::vector<std::unique_ptr<QEvent>> m_held;
    bool m_told = false;
    bool m_dropPress = false;
};

bool g_working = false;

} // namespace

namespace LeaveWork {

void run(const QFocusEvent *event, QWidget *field, const std::function<void()> &work)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    QWindow *window = field->window()->windowHandle();
    // Work inside work: the outer one already holds the window.
    if (g_working || !window) {
        work();
        return;
    }
    // A click moved the focus: its press reaches the control after the work.
    const bool pressOnItsWay = reason == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton;
    const int boxes = MessageBox::shownCount();
    auto *holder = new Holder(window);
    g_working = true;
    work();
    g_working = false;
    holder->finish(MessageBox::shownCount() != boxes, pressOnItsWay);
}

} // namespace LeaveWork
