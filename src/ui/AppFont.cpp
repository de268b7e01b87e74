#include "ui/AppFont.h"

#include <QApplication>
#include <QFont>

void applyApplicationFont()
{
#ifdef Q_OS_WIN
    QFont font(QStringLiteral("宋体"), 9);
#else
    QFont font(QStringLiteral("Noto Sans CJK SC"), 9);
#endif
    QApplication::setFont(font);
}

bool designedFont()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QString songTiFamily()
{
#ifdef Q_OS_WIN
    return QStringLiteral("宋体");
#else
    return QStringLiteral("Noto Serif CJK SC");
#endif
}

QString heiTiFamily()
{
#ifdef Q_OS_WIN
    return QStringLiteral("黑体");
#else
    return QStringLiteral("Noto Sans CJK SC");
#endif
}
