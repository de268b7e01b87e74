/*
 * Defers reading the picture until the icon is first used. Every override goes through loaded(),
 * which builds QIcon(m_file) once and forwards the request to it.
 */
#include "ui/DeferredIcon.h"

DeferredIconEngine::DeferredIconEngine(const QString &file)
    : m_file(file)
{
}

const QIcon &DeferredIconEngine::loaded()
{
    // The flag, not m_icon.isNull(), marks the load, so a missing file is tried only once.
    if (!m_loaded) {
        m_icon = QIcon(m_file);
        m_loaded = true;
    }
    return m_icon;
}

void DeferredIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return loaded().pixmap(size, 1.0, mode, state);
}

QPixmap DeferredIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // Asked in device pixels; the icon is asked in its own and scales them.
    return loaded().pixmap(size / scale, scale, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return loaded().actualSize(size, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return loaded().availableSizes(mode, state);
}

bool DeferredIconEngine::isNull()
{
    return loaded().isNull();
}

QString DeferredIconEngine::key() const
{
    return QStringLiteral("DeferredIconEngine");
}

QIconEngine *DeferredIconEngine::clone() const
{
    // The copy carries m_loaded and m_icon, so a loaded engine is not read again.
    return new DeferredIconEngine(*this);
}
