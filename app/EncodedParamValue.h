// Decoding of "encode" password values: two symbols per byte, high half first; a
// symbol's position in a 16-symbol alphabet is its 4-bit value. The alphabet must
// match the host's encoder: it comes from the environment variable
// KORVATH_PWD_ALPHABET (16 distinct printable ASCII characters) and defaults to
// kDefaultParamAlphabet. The program never encodes.
#pragma once

#include <QByteArray>
#include <QString>

extern const char kDefaultParamAlphabet[];   // "KLMNOPQRSTUVWXYZ"
extern const char kParamAlphabetVariable[];  // "KORVATH_PWD_ALPHABET"

// True for 16 distinct characters from blank to tilde.
bool isValidParamAlphabet(const QByteArray& alphabet);

// The alphabet in force: the environment's when set and not empty, else the
// default. False, with the reason in *error, when the environment's is invalid.
bool paramAlphabet(QByteArray* alphabet, QString* error);

// The position of c in the alphabet (0-15); 3 when it is not there; -1 for NUL.
int symbolValue(char c, const QByteArray& alphabet);

// The key with every "encode" removed: "pwdencode" gives "pwd"; a key without it
// comes back unchanged.
QString keyWithoutEncode(const QString& key);

// One Latin-1 character per pair of symbols. Never fails: an unknown symbol counts
// as 3; a NUL (or a character above U+00FF) as 15 in either half; a last symbol
// without a partner is paired with NUL (low half 15).
QString decodeParamValue(const QString& value, const QByteArray& alphabet = QByteArray(kDefaultParamAlphabet));
