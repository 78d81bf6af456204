/*
 * Accepts an address only with one "@" at neither end, no character at or below space, no DEL or
 * header punctuation, and a domain with an inner dot, never doubled.
 */
#include "domain/mail_address.h"

bool IsPlausibleAddress(const QString &address)
{
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at != address.lastIndexOf(u'@') || at == address.size() - 1)
        return false;
    for (QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return false;
        if (QStringLiteral("<>()[]\\,;:\"").contains(c))
            return false;
    }
    const QString domain = address.mid(at + 1);
    return domain.contains(u'.') && !domain.startsWith(u'.') && !domain.endsWith(u'.')
        && !domain.contains(QLatin1String(".."));
}
