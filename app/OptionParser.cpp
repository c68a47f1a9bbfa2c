/*
 * Parses the process arguments against the options the caller registers, writing each result
 * through the pointer given at registration; registering clears each text target and sets each
 * switch to false. parse() pops a stack of pending tokens through a two-state machine: after a
 * valued option it waits for the next token as the value, else uses the default. secretOwner,
 * secretPrefix and the complaint helpers keep any argument that is or may be a password out of
 * warnings.
 */
#include "OptionParser.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cstdlib>

namespace {

// The text goes in as the "%s" argument, never as the format, so a '%' in an argument prints as it
// is.
void warn(const QString& text) { qWarning("%s", text.toUtf8().constData()); }

QString maskedComplaint(const QString& secretName)
{
    // Names only the option, never the text: "Unknown option in the value of --pwd".
    return QStringLiteral("Unknown option in the value of --") + secretName;
}

// A complaint about an argument that may hold a password: its position instead of it.
QString positionComplaint(const QString& complaint, int position, const QString& secretName)
{
    // ("Unknown option", 3, "pwd") gives "Unknown option: argument 3 (may hold the value of
    // --pwd)"; the caller passes a position that counts from 1 at the first argument after the
    // program path.
    return complaint + QStringLiteral(": argument ") + QString::number(position) +
           QStringLiteral(" (may hold the value of --") + secretName + QLatin1Char(')');
}

}  // namespace

OptionParser::OptionParser(int argc, char** argv) { init(argc, argv, 1); }

OptionParser::~OptionParser() { qDeleteAll(options_); }

void OptionParser::init(int argc, char** argv, int start)
{
    positionalCount_ = 0;
    if (argc == 0)
        return;
    programName_ = QFileInfo(QString::fromUtf8(argv[0])).fileName();
    for (int i = start; i < argc; ++i)
        arguments_ << QString::fromUtf8(argv[i]);
}

void OptionParser::appendOption(Option* option) { options_.append(option); }

// There is one positional slot: a later call replaces its name and target but still raises the
// count, and any count above 0 makes the argument required in parse(). Removing the target from
// given_ keeps an earlier value from counting as given.
void OptionParser::addArgument(const QString& name, QString* target)
{
    positional_.longName = name;
    positional_.target = target;
    ++positionalCount_;
    *target = QString();
    given_.remove(target);
}

void OptionParser::addSwitch(const QString& name, bool* target)
{
    auto* option = new Option;
    option->kind = Switch;
    option->longName = name;
    option->target = target;
    *target = false;
    appendOption(option);
}

void OptionParser::addOption(const QString& name, QString* target, const QString& defaultValue, bool secret)
{
    auto* option = new Option;
    option->kind = Valued;
    option->longName = name;
    option->target = target;
    // Used only for "--name" given without a value; an option absent from the command line keeps
    // the empty text set below.
    option->defaultValue = defaultValue;
    option->secret = secret;
    *target = QString();
    given_.remove(target);
    appendOption(option);
}

const OptionParser::Option* OptionParser::findLong(const QString& name) const
{
    for (const Option* option : options_) {
        if (option->longName == name)
            return option;
    }
    return nullptr;
}

// With secret options "pwd" and "pwdencode", "PwdEncodeX" gives "pwdencode"; a name that no secret
// name begins with gives empty.
QString OptionParser::secretPrefix(const QString& name) const
{
    QString found;
    for (const Option* option : options_) {
        if (option->secret && name.startsWith(option->longName, Qt::CaseInsensitive) &&
            option->longName.size() > found.size())
            found = option->longName;
    }
    return found;
}

QString OptionParser::secretOwner(int index) const
{
    QString owner;
    // Carries the latest secret name seen up to index. A registered option that is not secret does
    // not clear it, so in "--pwd S --path=/x T" the argument T still gives "pwd", while
    // "--path=/x" itself gives empty. An index past the last argument gives empty.
    for (int i = 0; i <= index && i < arguments_.size(); ++i) {
        const QString& argument = arguments_.at(i);
        bool registered = false;
        if (argument.startsWith(QLatin1String("--"))) {
            const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
            if (const Option* option = findLong(name)) {
                registered = true;
                if (option->secret)
                    owner = name;
            } else {
                // An unregistered "--pwdS" is named by "pwd", and the arguments after it keep that
                // owner until another secret name replaces it.
                const QString typo = secretPrefix(name);
                if (!typo.isEmpty()) {
                    if (i == index)
                        return typo;
                    owner = typo;
                    continue;
                }
            }
        }
        if (i == index)
            return registered ? QString() : owner;
    }
    return QString();
}

void OptionParser::assign(const Option& option, const QString& value)
{
    auto* text = static_cast<QString*>(option.target);
    *text = value;
    given_.insert(text);
}

bool OptionParser::parse(bool stopAtFirstSwitch)
{
    // Pending texts, top at the back. A value split off "--name=value" remembers the
    // option name it came from, so that a complaint about it can stay silent on it.
    struct Pending
    {
        QString text;
        QString splitFrom;
        int index;   // of the argument it comes from
    };
    QList<Pending> pending;
    // Pushed last to first, so takeLast() yields the arguments in command-line order.
    for (int i = arguments_.size() - 1; i >= 0; --i)
        pending.append({arguments_[i], QString(), i});

    enum State { StartState, OptionalState };
    State state = StartState;
    const Option* current = nullptr;
    // After the last token, one pass with isEnd set lets an option still waiting for a value take
    // its default; the pass after it leaves the loop.
    bool finalPassDone = false;

    while (true) {
        int kind = None;
        bool isEnd = false;
        bool isPlain = false;
        bool isLong = false;
        QString text;
        QString name;
        QString splitFrom;
        int index = -1;
        if (pending.isEmpty()) {
            if (finalPassDone)
                break;
            finalPassDone = true;
            isEnd = true;
        } else {
            const Pending item = pending.takeLast();
            text = item.text;
            splitFrom = item.splitFrom;
            index = item.index;
            if (text.startsWith(QLatin1String("--"))) {
                isLong = true;
                name = text.mid(2);
                if (name.isEmpty()) {
                    warn(QStringLiteral("'--' feature not supported, yet"));
                    std::exit(2);
                }
                const int equals = name.indexOf(QLatin1Char('='));
                if (equals >= 0) {
                    // The value part goes on top of the stack, so it is the very next token, with
                    // the same index. "--opt=" yields an empty token, which counts as plain and
                    // assigns an empty value. A secret option's index is recorded here, before its
                    // value is read.
                    pending.append({name.mid(equals + 1), name.left(equals), index});
                    name = name.left(equals);
                    const Option* split = findLong(name);
                    if (split && split->secret)
                        secretValues_.append(index);
                }
            } else if (text.size() == 1 || !text.startsWith(QLatin1Char('-'))) {
                // A lone "-" and any text not starting with '-' (the empty one too) are plain.
                // "-x" and longer reach the short-option branch, which always fails because no
                // option has a short name.
                isPlain = true;
            }
        }

        // The name of the secret option whose value this token is, or may be.
        QString secretName;
        if (!splitFrom.isEmpty()) {
            const Option* from = findLong(splitFrom);
            if (from && from->secret)
                secretName = splitFrom;
        }
        // A token read while a secret option waits is treated as its value for complaints, even
        // when it turns out to be an option.
        if (secretName.isEmpty() && state == OptionalState && current->secret)
            secretName = current->longName;
        // Otherwise the secret option whose value the argument may be.
        const QString owner = secretName.isEmpty() && index >= 0 ? secretOwner(index) : QString();
        auto complaint = [&](const QString& text, const QString& echoed) {
            if (!secretName.isEmpty())
                return maskedComplaint(secretName);
            if (!owner.isEmpty())
                return positionComplaint(text, index + 1, owner);
            return text + QLatin1Char(' ') + echoed;
        };

        // Look the token up.
        const Option* option = nullptr;
        // The lookup comes before the state step, so an unknown option right after a valued option
        // fails before that option gets its default.
        if (!isEnd && !isPlain) {
            if (isLong) {
                option = findLong(name);
                if (!option) {
                    warn(complaint(QStringLiteral("Unknown option"), QStringLiteral("--") + name));
                    return false;
                }
            } else {
                warn(complaint(QStringLiteral("Unknown option"), QStringLiteral("-") + text.at(1)));
                return false;
            }
            kind = option->kind;
        }

        // Act by state.
        if (state == OptionalState) {
            if (isPlain) {
                // A value split off "--name=value" is already recorded with its argument.
                if (current->secret && splitFrom.isEmpty())
                    secretValues_.append(index);
                assign(*current, text);
                state = StartState;
                continue;
            }
            // The waiting option takes its defaultValue (empty unless registered otherwise).
            assign(*current, current->defaultValue);
            state = StartState;
            if (isEnd)
                continue;
            // The option token is read again, whole, from StartState (below).
        }
        if (isEnd)
            continue;
        if (isPlain) {
            auto* target = static_cast<QString*>(positional_.target);
            // The first plain token in StartState fills the positional argument. Any later one
            // fails as too many, as does every plain token when no positional argument was
            // registered.
            if (positionalCount_ > 0 && !given_.contains(target)) {
                *target = text;
                given_.insert(target);
                positionalIndex_ = index;
                continue;
            }
            warn(complaint(QStringLiteral("Too many arguments"), QStringLiteral("--") + text));
            return false;
        }
        if (kind == Switch) {
            *static_cast<bool*>(option->target) = true;
            // Returns before the required-argument check and leaves the later arguments unread.
            if (stopAtFirstSwitch)
                return true;
        } else if (kind == Valued) {
            current = option;
            state = OptionalState;
        }
    }

    // The positional argument is required.
    if (positionalCount_ > 0 && !given_.contains(static_cast<QString*>(positional_.target))) {
        warn(QStringLiteral("Lacking required argument"));
        return false;
    }
    return true;
}
