#include "platform/SkinEngine.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

namespace {
bool isClientWindow(const QWidget *widget)
{
    return widget->isWindow() && !(widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip);
}
} // namespace

bool StyleSheetSkin::attach(const QString &skinFile)
{
    QFile file(skinFile);
    const bool readable = file.open(QIODevice::ReadOnly);
    qApp->setStyleSheet(readable ? QString::fromUtf8(file.readAll()) : QString());
    return readable;
}

void StyleSheetSkin::setAero(bool on)
{
    m_aero = on;
    if (on && !m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isClientWindow(widget))
            widget->setWindowOpacity(on ? AeroOpacity : 1.0);
    }
}

bool StyleSheetSkin::eventFilter(QObject *watched, QEvent *event)
{
    if (m_aero && event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (isClientWindow(widget))
            widget->setWindowOpacity(AeroOpacity);
    }
    return false;
}
