#include "CommonConstants.h"

#include <QTextCodec>
#include <QTextStream>

#include <cstdio>

namespace Common {
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
const QString TAB = QStringLiteral("\t");
const QString proprietary = QStringLiteral("proprietary");

QString recordField(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

namespace {
QTextStream* makeStream(FILE* file)
{
    auto* stream = new QTextStream(file, QIODevice::WriteOnly);
    stream->setCodec(QTextCodec::codecForName("ISO-8859-1"));
    return stream;
}
}  // namespace

// Deliberately never destroyed: records may still be written while other
// static objects are destroyed at exit; every line is flushed when it ends.
QTextStream& recordOut()
{
    static QTextStream* stream = makeStream(stdout);
    return *stream;
}

QTextStream& recordErr()
{
    static QTextStream* stream = makeStream(stderr);
    return *stream;
}

QTextStream& consoleOut()
{
    static QTextStream* stream = makeStream(stdout);
    return *stream;
}
}
