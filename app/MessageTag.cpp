/*
 * Gives each tag declared in MessageTag.h its text, one namespace-scope const QString per name.
 * Identifiers are camel case while the texts use underscores (startProgress is "start_progress",
 * hiddenParam is "hidden_param"); bridgelist and schoolnumber have none. Several texts equal
 * ParamType's of the same name ("list", "school_list", "district_list", "year_list", "bridgelist",
 * "file", "date", "number", "hidden", "tree"), so a tag and a type of one name compare equal as
 * QStrings.
 */
#include "MessageTag.h"


namespace MessageTag {
const QString waiting = QStringLiteral("waiting");
const QString loading = QStringLiteral("loading");
const QString success = QStringLiteral("success");
const QString fail = QStringLiteral("fail");
const QString warning = QStringLiteral("warning");
const QString error = QStringLiteral("error");
const QString missing = QStringLiteral("missing");
const QString log = QStringLiteral("log");
const QString version = QStringLiteral("version");
const QString params = QStringLiteral("params");
const QString hiddenParam = QStringLiteral("hidden_param");
const QString list = QStringLiteral("list");
const QString bridgelist = QStringLiteral("bridgelist");
const QString schoolList = QStringLiteral("school_list");
const QString districtList = QStringLiteral("district_list");
const QString yearList = QStringLiteral("year_list");
const QString tree = QStringLiteral("tree");
const QString hidden = QStringLiteral("hidden");
const QString file = QStringLiteral("file");
const QString number = QStringLiteral("number");
const QString date = QStringLiteral("date");
const QString manage = QStringLiteral("manage");
const QString test = QStringLiteral("test");
const QString status = QStringLiteral("status");
// The configuration emits writeProgress with startProgress and 0, then with endProgress, so that a
// command that stops early still opens and closes its progress record.
const QString startProgress = QStringLiteral("start_progress");
const QString incProgress = QStringLiteral("inc_progress");
const QString warnProgress = QStringLiteral("warn_progress");
const QString endProgress = QStringLiteral("end_progress");
const QString startSetting = QStringLiteral("start_setting");
const QString setting = QStringLiteral("setting");
// The text "default" is also that of ParamType::defaultType.
const QString defaultGroup = QStringLiteral("default");
const QString path = QStringLiteral("path");
const QString endSetting = QStringLiteral("end_setting");
const QString bridgeComplete = QStringLiteral("bridge_complete");
const QString providerComplete = QStringLiteral("provider_complete");
const QString destinationComplete = QStringLiteral("destination_complete");
const QString schoolnumber = QStringLiteral("schoolnumber");
const QString school = QStringLiteral("school");
const QString connection = QStringLiteral("connection");
const QString dataset = QStringLiteral("dataset");
const QString recipient = QStringLiteral("recipient");
const QString destination = QStringLiteral("destination");
const QString paramkey = QStringLiteral("paramkey");
}
