#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QString>

// An icon whose picture file is read when it is first drawn or asked about,
// not when it is made: the picture of a button that stays hidden (on a
// product frame not chosen yet, a panel not opened) costs the start nothing.
// Once read, it is the icon QIcon(file) would have been.
class DeferredIconEngine : public QIconEngine
{
public:
    static QIcon icon(const QString &file) { return QIcon(new DeferredIconEngine(file)); }

    explicit DeferredIconEngine(const QString &file);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QString key() const override;
    QIconEngine *clone() const override;

private:
    const QIcon &loaded();

    QString m_file;
    QIcon m_icon;
    bool m_loaded = false;
};
