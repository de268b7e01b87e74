/*
 * Masks secret values inside form-encoded text, Cookie headers and request addresses. maskValues
 * splits text at a separator and leaves each part byte for byte, except when the predicate marks
 * the part's name as secret and its trimmed value is not empty. In that case it swaps the value's
 * core for mask(). form and address judge names with isSecretKey, and cookie judges only the
 * tvlsid name.
 */
#include "SecretMask.h"

#include "Wire.h"

#include <QCryptographicHash>

namespace SecretMask {

namespace {

bool isSecretKey(QByteArrayView rawKey)
{
    static const QByteArrayView secrets[] = {"password", "paypass", "token", "old", "new"};
    const QByteArrayView trimmed = rawKey.trimmed();
    if (trimmed.size() > 64) // no spelling of the names above is this long
        return false;
    // The name is percent-decoded, trimmed and lowercased before comparing, so 'PassWord', ' token
    // ' and 'pass%77ord' all count as secret.
    const QByteArray key = Wire::percentDecode(trimmed.toByteArray()).trimmed().toLower();
    for (const QByteArrayView secret : secrets) {
        if (key == secret)
            return true;
    }
    return false;
}

// "name=value" parts split at separator, with the value of those named so masked (blanks around it kept).
template<typename IsSecret>
QByteArray maskValues(QByteArrayView text, char separator, IsSecret isSecret)
{
    QByteArray out;
    out.reserve(text.size());
    // The loop runs while start is at most the size, so a trailing separator yields one last empty
    // part. For 'a=1&' the parts are 'a=1' and '', and the separator is written only between them,
    // giving 'a=1&' back.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        const QByteArrayView part = text.sliced(start, end - start);
        const qsizetype equals = part.indexOf('=');
        const QByteArrayView value = equals < 0 ? QByteArrayView() : part.sliced(equals + 1);
        const QByteArrayView core = value.trimmed();
        if (equals < 0 || core.isEmpty() || !isSecret(part.first(equals))) {
            out += part;
        } else {
            // lead counts the blanks before the value's core. For 'password= ab ', lead is 1, so
            // out gets 'password= ', then the mask of 'ab', then the trailing ' '.
            const qsizetype lead = qsizetype(core.data() - value.data());
            out += part.first(equals + 1 + lead);
            out += mask(core);
            out += value.sliced(lead + core.size());
        }
        if (end < text.size())
            out += separator;
        start = end + 1;
    }
    return out;
}

} // namespace

QByteArray mask(QByteArrayView value)
{
    // The length counts the raw bytes as sent, not decoded, so the value 'a%20b' is masked as
    // length 5.
    const QByteArray hash = QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex().left(8);
    return "hidden-" + QByteArray::number(value.size()) + '-' + hash;
}

QByteArray form(QByteArrayView encoded)
{
    return maskValues(encoded, '&', isSecretKey);
}

QByteArray cookie(QByteArrayView header)
{
    // Cookie names are only trimmed, never decoded or lowercased, so only a cookie named exactly
    // tvlsid is masked.
    return maskValues(header, ';', [](QByteArrayView name) { return name.trimmed() == "tvlsid"; });
}

QByteArray address(QByteArrayView url)
{
    // Only the text after the first '?' is read as a form; the path and the '?' are copied
    // unchanged.
    const qsizetype question = url.indexOf('?');
    if (question < 0)
        return url.toByteArray();
    return url.first(question + 1).toByteArray() + form(url.sliced(question + 1));
}

} // namespace SecretMask
