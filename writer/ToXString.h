// The one conversion of a Qt string into an XString: Qt's ASCII conversion
// (Latin-1, one byte per character; a character outside Latin-1 becomes "?"),
// with the length equal to the Qt string's number of characters.
#pragma once

#include <QString>

#include "XString.h"

XString ToXString(const QString& text);

// The other direction, used where writer texts cross into Qt signals.
QString ToQString(const XString& text);
