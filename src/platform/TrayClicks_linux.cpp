#include "platform/TrayClicks.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstring>
#include <optional>

namespace {

// Qt draws the X11 notification icon in a top-level widget of this name.
const QLatin1String kIconWidgetName("QSystemTrayIconSys");

// A button pressed or released, in the X server's terms.
struct Button
{
    bool pressed;
    xcb_window_t window;
    uint32_t detail;
    xcb_timestamp_t time;
    QPointF local;
    QPointF global;
};

QPointF fromFixed(xcb_input_fp1616_t x, xcb_input_fp1616_t y)
{
    return QPointF(x / 65536.0, y / 65536.0);
}

// Qt reads the pointer through XInput 2 where the server has it and through
// the core protocol otherwise.
std::optional<Button> buttonOf(const xcb_generic_event_t *event, uint8_t xinputOpcode)
{
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
        const auto *core = reinterpret_cast<const xcb_button_press_event_t *>(event);
        return Button{type == XCB_BUTTON_PRESS, core->event, core->detail, core->time,
                      QPointF(core->event_x, core->event_y), QPointF(core->root_x, core->root_y)};
    }
    if (type != XCB_GE_GENERIC || xinputOpcode == 0)
        return std::nullopt;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (generic->extension != xinputOpcode
        || (generic->event_type != XCB_INPUT_BUTTON_PRESS && generic->event_type != XCB_INPUT_BUTTON_RELEASE))
        return std::nullopt;
    const auto *xi = reinterpret_cast<const xcb_input_button_press_event_t *>(event);
    if (xi->flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED)
        return std::nullopt; // a touch, which the icon does not take
    return Button{xi->event_type == XCB_INPUT_BUTTON_PRESS, xi->event, xi->detail, xi->time,
                  fromFixed(xi->event_x, xi->event_y), fromFixed(xi->root_x, xi->root_y)};
}

QWidget *iconWidget(xcb_window_t window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == kIconWidgetName && widget->internalWinId() == window)
            return widget;
    }
    return nullptr;
}

Qt::MouseButton qtButton(uint32_t detail)
{
    switch (detail) {
    case XCB_BUTTON_INDEX_1:
        return Qt::LeftButton;
    case XCB_BUTTON_INDEX_2:
        return Qt::MiddleButton;
    case XCB_BUTTON_INDEX_3:
        return Qt::RightButton;
    default:
        return Qt::NoButton;
    }
}

uint8_t xinputOpcode()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return 0;
    const char name[] = "XInputExtension";
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, uint16_t(std::strlen(name)), name), nullptr);
    const uint8_t opcode = reply && reply->present ? reply->major_opcode : 0;
    std::free(reply);
    return opcode;
}

// While a modal window is open Qt drops the icon's presses before the icon
// sees them. This filter takes them first and hands them to the icon as Qt
// would (a second press soon after the first also as a double click), so the
// icon opens its menu or restores the main window. Without a modal window it
// stays out of the way.
class ModalTrayFilter final : public QAbstractNativeEventFilter
{
public:
    explicit ModalTrayFilter(uint8_t xinputOpcode)
        : m_xinputOpcode(xinputOpcode)
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !QGuiApplication::modalWindow())
            return false;
        const std::optional<Button> button = buttonOf(static_cast<const xcb_generic_event_t *>(message), m_xinputOpcode);
        if (!button)
            return false;
        QWidget *icon = iconWidget(button->window);
        const Qt::MouseButton which = qtButton(button->detail);
        if (!icon || which == Qt::NoButton)
            return false;
        if (button->pressed)
            deliverPress(icon, which, *button);
        return true; // the release too: the icon acts on presses alone
    }

private:
    void deliverPress(QWidget *icon, Qt::MouseButton which, const Button &button)
    {
        const qreal ratio = icon->devicePixelRatioF();
        const QPointF local = button.local / ratio;
        const QPointF global = button.global / ratio;
        const bool doubleClick = which == m_lastButton
            && button.time - m_lastTime < uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        // Posted, not sent: what the icon starts runs from the event loop,
        // not inside the reading of the X connection.
        QCoreApplication::postEvent(
            icon, new QMouseEvent(QEvent::MouseButtonPress, local, local, global, which, which, Qt::NoModifier));
        if (doubleClick) {
            QCoreApplication::postEvent(icon, new QMouseEvent(QEvent::MouseButtonDblClick, local, local, global,
                                                              which, which, Qt::NoModifier));
        }
        m_lastButton = doubleClick ? Qt::NoButton : which;
        m_lastTime = button.time;
    }

    const uint8_t m_xinputOpcode;
    Qt::MouseButton m_lastButton = Qt::NoButton;
    xcb_timestamp_t m_lastTime = 0;
};

} // namespace

void TrayClicks::passModalWindows()
{
    static ModalTrayFilter *filter = nullptr;
    if (filter || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    filter = new ModalTrayFilter(xinputOpcode());
    qApp->installNativeEventFilter(filter);
}
