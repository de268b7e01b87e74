/*
 * Builds a reply string by appending each value between an opening and a closing tag. add and
 * addEncoded run values through Wire::tagSafe, open and close write bare tags, and status starts a
 * reply.
 */
#include "Tags.h"

#include "Wire.h"

Tags &Tags::add(const char *tag, const QString &value)
{
    open(tag);
    m_text += Wire::tagSafe(value);
    return close(tag);
}

Tags &Tags::addEncoded(const char *tag, const QString &value)
{
    open(tag);
    m_text += QString::fromLatin1(Wire::urlEncode(Wire::tagSafe(value)));
    return close(tag);
}

Tags &Tags::open(const char *tag)
{
    m_text += QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>');
    return *this;
}

Tags &Tags::close(const char *tag)
{
    m_text += QLatin1String("</") + QLatin1String(tag) + QLatin1Char('>');
    return *this;
}

Tags Tags::status(int status, const QString &msg)
{
    Tags tags;
    tags.add("status", status);
    // A nonzero status always gets a msg tag, even an empty one. Status 0 gets one only with a
    // message.
    if (!msg.isEmpty() || status != 0)
        tags.add("msg", msg);
    return tags;
}
