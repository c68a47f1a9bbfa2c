/*
 * Formats tab-separated records and writes each as one line to an output stream or an error
 * stream. Both streams start as Common::recordOut() and Common::recordErr() and can be swapped
 * through setStreams. One shared writer comes from instance(). Every record is a tag followed by
 * fields, each passed through Common::recordField, and the stream is flushed after every line.
 * "missing" records are not written at once: they wait, without duplicates, in pendingMessages.
 * The next warning or error writes them to the error stream first, and clearMessages drops them.
 */
#include "SISMessageWriter.h"

#include "CommonConstants.h"
#include "MessageTag.h"
#include "ParamType.h"

#include <QTextStream>

namespace {

// "type" alone for the total -1, otherwise "type" TAB total.
QStringList totalField(int total)
{
    // A total of -1 means no count. outProgress(tag, -1) writes the tag alone, while a total of 10
    // writes the tag, a tab and "10".
    return total == -1 ? QStringList() : QStringList{QString::number(total)};
}

// "tag" alone for an empty message, otherwise "tag" TAB message.
QStringList optionalField(const QString& message)
{
    // An empty message leaves the record as the tag alone, with no trailing tab.
    return message.isEmpty() ? QStringList() : QStringList{message};
}

}  // namespace

SISMessageWriter::SISMessageWriter()
    : QObject(nullptr), out_(&Common::recordOut()), err_(&Common::recordErr())
{
}

SISMessageWriter* SISMessageWriter::instance()
{
    // The function-local static is created on the first call, and every later call returns the
    // same object.
    static SISMessageWriter* writer = new SISMessageWriter();
    return writer;
}

// The streams are stored as pointers, not copies, so they must outlive every write that follows.
void SISMessageWriter::setStreams(QTextStream* out, QTextStream* err)
{
    out_ = out;
    err_ = err;
}

QString SISMessageWriter::record(const QString& tag, const QStringList& fields)
{
    // The tag goes through recordField like every field. The fields are then joined by
    // Common::TAB, so the tag with fields {"a","b"} gives tag, tab, a, tab, b.
    QString line = Common::recordField(tag);
    for (const QString& field : fields)
        line += Common::TAB + Common::recordField(field);
    return line;
}

void SISMessageWriter::writeLine(QTextStream& stream, const QString& line)
{
    stream << line << QLatin1Char('\n');
    // The flush after each line lets a reader of the stream see each record as soon as it is
    // written.
    stream.flush();
}

void SISMessageWriter::flushPending()
{
    // The held records are written in the order they first arrived. The queue is empty afterwards.
    while (!pendingMessages.isEmpty())
        writeLine(*err_, pendingMessages.takeFirst());
}

void SISMessageWriter::outVersion(const QString& alias, const QString& version, const QString& minversion,
                                  const QString& vname, const QString& guide)
{
    writeLine(*out_, record(MessageTag::version, {alias, version, minversion, vname, guide}));
}

void SISMessageWriter::outParams(const QString& paramkey, const QString& type, const QString& paramname,
                                 const QString& help, const QString& defaultValue)
{
    writeLine(*out_, record(MessageTag::params, {paramkey, type, paramname, help, defaultValue}));
}

void SISMessageWriter::outHiddenParam(const QString& paramkey, const QString& paramvalue,
                                      const QString& defaultValue)
{
    writeLine(*out_, record(MessageTag::hiddenParam, {paramkey, paramvalue, defaultValue}));
}

void SISMessageWriter::outList(const QString& type, const QString& paramvalue, const QString& displaykey,
                               const QString& displayname, const QString& defaultValue)
{
    QString tag;
    // Only these five parameter types have a list tag. Any other type produces an error record
    // keyed "list", and no list line is written.
    if (type == ParamType::list)
        tag = MessageTag::list;
    else if (type == ParamType::bridgelist)
        tag = MessageTag::bridgelist;
    else if (type == ParamType::schoolList)
        tag = MessageTag::schoolList;
    else if (type == ParamType::districtList)
        tag = MessageTag::districtList;
    else if (type == ParamType::yearList)
        tag = MessageTag::yearList;
    else {
        outError(QStringLiteral("list"), QStringLiteral("List type not set up."));
        return;
    }
    // The list type itself is not written as a field; it only chooses the tag.
    writeLine(*out_, record(tag, {paramvalue, displaykey, displayname, defaultValue}));
}

void SISMessageWriter::outTree(const QString& paramvalue, const QString& displaykey, const QString& parentkey,
                               const QString& displayname, const QString& defaultValue)
{
    writeLine(*out_, record(MessageTag::tree, {paramvalue, displaykey, parentkey, displayname, defaultValue}));
}

void SISMessageWriter::outHidden(const QString& paramkey, const QString& type, const QString& paramname,
                                 const QString& help, const QString& defaultValue)
{
    writeLine(*out_, record(MessageTag::hidden, {paramkey, type, paramname, help, defaultValue}));
}

void SISMessageWriter::outFile(const QString& paramkey, const QString& extension, const QString& defaultValue)
{
    writeLine(*out_, record(MessageTag::file, {paramkey, extension, defaultValue}));
}

void SISMessageWriter::outNumber(const QString& paramkey, const QString& extension, const QString& defaultValue)
{
    writeLine(*out_, record(MessageTag::number, {paramkey, extension, defaultValue}));
}

void SISMessageWriter::outDate(const QString& paramkey, const QString& startdate, const QString& enddate,
                               const QString& defaultValue)
{
    writeLine(*out_, record(MessageTag::date, {paramkey, startdate, enddate, defaultValue}));
}

void SISMessageWriter::outTest(const QString& success, const QString& group, const QString& message)
{
    // The group comes before the success value.
    writeLine(*out_, record(MessageTag::test, {group, success, message}));
}

void SISMessageWriter::outStatus(const QString& success, const QString& date, const QString& message)
{
    writeLine(*out_, record(MessageTag::status, {success, date, message}));
}

void SISMessageWriter::outManage(const QString& success, const QString& message)
{
    writeLine(*out_, record(MessageTag::manage, {success, message}));
}

void SISMessageWriter::outProgress(const QString& progress_type, int progress_total)
{
    // The progress type is the record's tag, so the caller chooses the start or end tag.
    writeLine(*out_, record(progress_type, totalField(progress_total)));
}

void SISMessageWriter::outProgress_increment(const QString& progress_message)
{
    writeLine(*out_, record(MessageTag::incProgress, optionalField(progress_message)));
}

void SISMessageWriter::outProgress_warning(const QString& progress_message)
{
    writeLine(*out_, record(MessageTag::warnProgress, optionalField(progress_message)));
}

void SISMessageWriter::outSetting(const QString& progress_type, int progress_total)
{
    // This uses the same layout as outProgress: the given type as the tag and an optional total.
    writeLine(*out_, record(progress_type, totalField(progress_total)));
}

void SISMessageWriter::outSetting_increment(const QString& setting_type, const QString& group,
                                            const QString& key, const QString& value)
{
    writeLine(*out_, record(setting_type, {group, key, value}));
}

void SISMessageWriter::outSetting_increment(const QString& setting_type, const QString& group,
                                            const QString& key, const QString& value, const QString& grouping)
{
    writeLine(*out_, record(setting_type, {group, key, value, grouping}));
}

void SISMessageWriter::outWarning(const QString& key, const QString& message)
{
    // Held "missing" records reach the error stream before this warning reaches the output stream.
    flushPending();
    writeLine(*out_, record(MessageTag::warning, {key, message}));
}

void SISMessageWriter::outMissing(const QString& paramkey, const QString& message)
{
    // The whole line is built first, so a repeat of the same key and message is kept once. The
    // same key with a different message is held as a second record.
    const QString line = record(MessageTag::missing, {paramkey, message});
    if (!pendingMessages.contains(line))
        pendingMessages.append(line);
}

void SISMessageWriter::outError(const QString& key, const QString& message)
{
    // Held records go out first, so on the error stream they precede this error.
    flushPending();
    writeLine(*err_, record(MessageTag::error, {key, message}));
}

// The held records are dropped without being written.
void SISMessageWriter::clearMessages() { pendingMessages.clear(); }
