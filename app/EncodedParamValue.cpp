/*
 * Reads the password alphabet from the environment, checks it and turns pairs of alphabet symbols
 * back into Latin-1 characters. No step fails on bad input, so a wrong alphabet gives wrong text
 * rather than an error. decodeParamValue takes the alphabet as an argument, so the caller fetches
 * it with paramAlphabet first; without one it uses the default.
 */
#include "EncodedParamValue.h"

#include <QSet>

#include <cstdlib>

const char kDefaultParamAlphabet[] = "KLMNOPQRSTUVWXYZ";
const char kParamAlphabetVariable[] = "KORVATH_PWD_ALPHABET";

bool isValidParamAlphabet(const QByteArray& alphabet)
{
    if (alphabet.size() != 16)
        return false;
    QSet<char> seen;
    for (char c : alphabet) {
        // Bytes from 0x80 up fail whether char is signed (below blank) or unsigned (above tilde);
        // the set rejects any repeated character.
        if (c < ' ' || c > '~' || seen.contains(c))
            return false;
        seen.insert(c);
    }
    return true;
}

bool paramAlphabet(QByteArray* alphabet, QString* error)
{
    const char* setting = std::getenv(kParamAlphabetVariable);
    if (!setting || !*setting) {
        *alphabet = QByteArray(kDefaultParamAlphabet);
        return true;
    }
    const QByteArray value(setting);
    if (!isValidParamAlphabet(value)) {
        *error = QString::fromLatin1(kParamAlphabetVariable) +
                 QStringLiteral(" must hold 16 distinct printable ASCII characters.");
        return false;
    }
    *alphabet = value;
    return true;
}

int symbolValue(char c, const QByteArray& alphabet)
{
    if (c == '\0')
        return -1;
    const int position = alphabet.indexOf(c);
    return position < 0 ? 3 : position;
}

namespace {
// The character's Latin-1 byte; a character above U+00FF gives NUL.
char latin1Byte(QChar c) { return c.unicode() > 0xFF ? '\0' : static_cast<char>(c.unicode()); }
}  // namespace

QString decodeParamValue(const QString& value, const QByteArray& alphabet)
{
    QString result;
    for (int i = 0; i < value.size(); i += 2) {
        const char a = latin1Byte(value.at(i));
        const char b = i + 1 < value.size() ? latin1Byte(value.at(i + 1)) : '\0';
        // With the default alphabet, "PL" gives 5*16+1 = 81, 'Q'; a lone "P" gives 5*16+15 = 95; a
        // NUL high half gives -16+low, which & 255 turns into 240+low.
        const int byte = (symbolValue(a, alphabet) * 16 + (symbolValue(b, alphabet) & 15)) & 255;
        result += QChar(byte);
    }
    return result;
}

QString keyWithoutEncode(const QString& key)
{
    QString stripped = key;
    stripped.remove(QStringLiteral("encode"));
    return stripped;
}
