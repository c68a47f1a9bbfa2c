// OptionParser: turns the process arguments into values. One positional argument
// (the command), switches ("--name") and valued options ("--name=value" or "--name"
// followed by the value). Names match exactly and case-sensitively. The parser
// writes straight into the caller's storage and prints nothing: each complaint is a
// qWarning, whose handler the caller installs. A complaint about an argument that is
// (or may be) the value of a secret option never echoes that argument: it names the
// option, or the argument's position (secretOwner says which arguments those are).
// Lives inside one call on one thread; the targets belong to the caller.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class OptionParser
{
public:
    enum Kind { None = 0, Switch = 1, Valued = 2, End = 3 };

    struct Option
    {
        int kind = None;
        char shortName = 0;    // always 0 here: no short option ever matches
        QString longName;
        void* target = nullptr;   // bool* for a switch, QString* for a valued option
        QString defaultValue;     // a valued option's value when given without one
        bool secret = false;      // its value must never be echoed
    };

    OptionParser(int argc, char** argv);
    ~OptionParser();

    void init(int argc, char** argv, int start);
    void addArgument(const QString& name, QString* target);
    void addSwitch(const QString& name, bool* target);
    void addOption(const QString& name, QString* target, const QString& defaultValue, bool secret = false);

    // Reads every argument in command-line order; true on success, false after one
    // warning. An argument that is exactly "--" ends the process with exit code 2.
    // With stopAtFirstSwitch, returns true right after the first switch.
    bool parse(bool stopAtFirstSwitch);

    QString programName() const { return programName_; }

    // Whether the positional argument received a value (given, possibly empty).
    bool isGiven(const QString* target) const { return given_.contains(target); }

    // The secret option whose value the argument at index (0: the first argument
    // after the program path) is or may be; empty when it is none. A registered
    // option is never a value (a secret one's "=value" part is, and is the caller's
    // to hide). Every other argument after a secret option may be its value, given
    // with a stray blank ("--pwd= S", "--pwd = S", "--pwd S S"); so may an unknown
    // option whose name begins with a secret one's, in any letter case ("--pwdS",
    // "--pwd:S"): it is named by that secret option.
    QString secretOwner(int index) const;
    // The index (as for secretOwner) of the argument that gave the positional
    // argument its value; -1 when none did.
    int positionalIndex() const { return positionalIndex_; }
    // The indexes (as for secretOwner) of the arguments that gave a secret option a
    // value, in command-line order: the part after the first "=" of "--name=value",
    // or the whole argument after "--name". Recorded as each is read, so a parse
    // that fails later still names those read before.
    const QList<int>& secretValueIndexes() const { return secretValues_; }

private:
    void appendOption(Option* option);
    const Option* findLong(const QString& name) const;
    // The longest secret option name that an unregistered name begins with.
    QString secretPrefix(const QString& name) const;
    void assign(const Option& option, const QString& value);

    QList<Option*> options_;    // owned, registration order
    QStringList arguments_;     // from the second process argument on, UTF-8 decoded
    QString programName_;       // file name of the first process argument
    int positionalCount_ = 0;
    Option positional_;         // name and target of the positional argument
    int positionalIndex_ = -1;  // the argument that gave it its value
    QSet<const QString*> given_;   // text targets that received a value (absent otherwise)
    QList<int> secretValues_;   // see secretValueIndexes
};
