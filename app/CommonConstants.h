// Constants shared by the records, the log and the run-status files, and the text
// streams over the standard streams. Every stream carries the ISO-8859-1 codec so
// that the bytes of narrow (Latin-1) texts pass through unchanged, whatever the
// locale. One thread; the streams are created on first use and live until exit.
#pragma once

#include <QString>

class QTextStream;

namespace Common {
extern const QString dateFormat;   // "yyyy-MM-dd", the date in the log file name
extern const QString TAB;          // one TAB: record, console log and status-file fields
extern const QString proprietary;  // prefix of the encoded level-9 log file lines

// A record field as written: TAB, CR and LF become blanks, so that a field can
// neither add fields to its record nor start a forged one.
QString recordField(QString text);

// The message writer's streams over standard output and standard error.
QTextStream& recordOut();
QTextStream& recordErr();
// The separate stream over standard output that the console log lines use.
QTextStream& consoleOut();
}
