/*
 * Converts between QString and XString through Latin-1 bytes, giving explicit lengths in both
 * directions instead of relying on a terminator.
 */
#include "ToXString.h"

#include <QByteArray>

XString ToXString(const QString& text) {
    // Characters outside Latin-1 do not survive this conversion.
    QByteArray bytes = text.toLatin1();
    XString result;
    result.Assign(bytes.constData(), static_cast<uint32_t>(bytes.size()));
    return result;
}

QString ToQString(const XString& text) {
    return QString::fromLatin1(text.CStr(), static_cast<int>(text.Length()));
}
