#include "orders/FailureBalloon.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QWindow>

// A tool tip stays on top in any case; saying so spares its native window
// being made anew at the first showing on X11, where the new window would
// lose the empty input region that lets the clicks through.
FailureBalloon::FailureBalloon(QWidget *owner)
    : QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput)
{
    setObjectName(QStringLiteral("FailureBalloon"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFrameShape(QFrame::Box);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);

    m_icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize, iconSize));
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setMaximumWidth(320);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_icon, 0, 0);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_text, 1, 1);
    hide();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &FailureBalloon::onFocusWindowChanged);
}

void FailureBalloon::showAt(const QPoint &globalPos, const QString &title, const QString &text)
{
    m_title->setText(title);
    m_text->setText(text);
    setAccessibleName(title);
    setAccessibleDescription(text);
    adjustSize();
    move(globalPos);
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != parentWidget()->window())
        return;
    // Watching every window's showing only while on show.
    qApp->installEventFilter(this);
    show();
}

bool FailureBalloon::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        // Tool tips come and go over the list; any other window takes the
        // balloon away, and so does a panel that opens under it (订单查询).
        if (widget->isWindow() ? widget->windowType() != Qt::ToolTip : coveredBy(widget))
            hide();
    }
    return false;
}

bool FailureBalloon::coveredBy(const QWidget *panel) const
{
    // The list it points into, and the frames around it, are not in its way.
    const QWidget *owner = parentWidget();
    if (isAncestorOf(panel) || panel == owner || panel->isAncestorOf(owner) || owner->isAncestorOf(panel))
        return false;
    return panel->isVisible() && QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()).intersects(geometry());
}

void FailureBalloon::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

void FailureBalloon::onFocusWindowChanged(QWindow *focused)
{
    if (isVisible() && focused != parentWidget()->window()->windowHandle())
        hide();
}

QString FailureBalloon::title() const
{
    return m_title->text();
}

QString FailureBalloon::text() const
{
    return m_text->text();
}
