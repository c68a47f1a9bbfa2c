// The decoder of "encode" password values and the alphabet setting.
#include <gtest/gtest.h>

#include "EncodedParamValue.h"

#include <QList>

#include <cstdlib>

namespace {

// Builds the encoded form the decoder expects: each byte becomes two symbols, the alphabet entry
// for its high four bits and then the one for its low four. For example, 0x41 becomes alphabet[4]
// followed by alphabet[1].
QString encode(const QByteArray& bytes, const QByteArray& alphabet)
{
    QString text;
    // Iterating as unsigned char keeps bytes from 0x80 up non-negative, so 0xE9 gives the indexes
    // 14 and 9 rather than a negative shift result.
    for (unsigned char c : bytes) {
        text += QLatin1Char(alphabet[c >> 4]);
        text += QLatin1Char(alphabet[c & 15]);
    }
    return text;
}

}  // namespace

TEST(EncodedParamValue, Decodes)
{
    const QByteArray alphabet(kDefaultParamAlphabet);
    struct Case
    {
        QString encoded;
        QString decoded;
    };
    const QList<Case> cases = {
        {"", ""},
        {"OL", "A"},                                    // 0x41
        {"OLOM", "AB"},
        {"!!", "3"},                                    // unknown symbols count as 3: 0x33
        {"OLO", QStringLiteral("A") + QChar(0x4F)},     // odd length: the partner is NUL (15)
        {QString(QChar(0x263A)) + "K", QString(QChar(0xF0))},   // above U+00FF counts as NUL: -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded.toStdString());
        EXPECT_EQ(decodeParamValue(c.encoded, alphabet), c.decoded);
    }
    // Decoding undoes encoding for every Latin-1 byte, with any valid alphabet.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // Each alphabet holds 16 distinct characters, so every four-bit value maps to exactly one
    // symbol and back. The last alphabet shows that punctuation and a space work as well as digits
    // and letters.
    for (const QByteArray& a : {alphabet, QByteArray("0123456789abcdef"), QByteArray(" !\"#$%&'()*+,-./")})
        EXPECT_EQ(decodeParamValue(encode(all, a), a), QString::fromLatin1(all));
    EXPECT_EQ(symbolValue('\0', alphabet), -1);
    EXPECT_EQ(symbolValue('K', alphabet), 0);
    EXPECT_EQ(symbolValue('Z', alphabet), 15);
    EXPECT_EQ(symbolValue('k', alphabet), 3);
}

TEST(EncodedParamValue, AlphabetComesFromTheEnvironmentAndIsChecked)
{
    // The test changes the process environment, so it unsets the variable at both the start and
    // the end to leave every other test with the default alphabet.
    QByteArray alphabet;
    QString error;
    ::unsetenv(kParamAlphabetVariable);
    ASSERT_TRUE(paramAlphabet(&alphabet, &error));
    EXPECT_EQ(alphabet, QByteArray(kDefaultParamAlphabet));

    ::setenv(kParamAlphabetVariable, "0123456789ABCDEF", 1);
    ASSERT_TRUE(paramAlphabet(&alphabet, &error));
    EXPECT_EQ(alphabet, QByteArray("0123456789ABCDEF"));

    // These are rejected in turn: 15 characters, 17 characters, a repeated E, a tab, and a byte
    // outside ASCII. Each one gives the same message.
    for (const char* bad : {"0123456789ABCDE", "0123456789ABCDEFG", "0123456789ABCDEE", "0123456789ABCDE\t",
                            "0123456789ABCDE\xe9"}) {
        SCOPED_TRACE(bad);
        ::setenv(kParamAlphabetVariable, bad, 1);
        EXPECT_FALSE(paramAlphabet(&alphabet, &error));
        EXPECT_EQ(error, QStringLiteral("KORVATH_PWD_ALPHABET must hold 16 distinct printable ASCII characters."));
    }
    ::unsetenv(kParamAlphabetVariable);
}
