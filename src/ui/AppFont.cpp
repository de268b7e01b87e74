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

// Elsewhere than Windows the receipt is drawn in faces that give every
// character a glyph of its own. The Noto CJK faces share one glyph between an
// ideograph and its Kangxi radical (金 U+91D1 and ⾦ U+2FA6): a PDF's text map,
// which names each glyph by the first character that draws it, would then
// name the radicals, and a PDF receipt could not be searched or copied.
QString songTiFamily()
{
#ifdef Q_OS_WIN
    return QStringLiteral("宋体");
#else
    return QStringLiteral("AR PL UMing CN");
#endif
}

QString heiTiFamily()
{
#ifdef Q_OS_WIN
    return QStringLiteral("黑体");
#else
    return QStringLiteral("WenQuanYi Zen Hei");
#endif
}
