// The tags of the standard-output records (the first field of every record), in
// definition order. "default" and "path" are the group and key of the setting record
// that reports the import folder.
#pragma once

#include <QString>

namespace MessageTag {
extern const QString waiting;
extern const QString loading;
extern const QString success;
extern const QString fail;
extern const QString warning;
extern const QString error;
extern const QString missing;
extern const QString log;
extern const QString version;
extern const QString params;
extern const QString hiddenParam;
extern const QString list;
extern const QString bridgelist;
extern const QString schoolList;
extern const QString districtList;
extern const QString yearList;
extern const QString tree;
extern const QString hidden;
extern const QString file;
extern const QString number;
extern const QString date;
extern const QString manage;
extern const QString test;
extern const QString status;
extern const QString startProgress;
extern const QString incProgress;
extern const QString warnProgress;
extern const QString endProgress;
extern const QString startSetting;
extern const QString setting;
extern const QString defaultGroup;
extern const QString path;
extern const QString endSetting;
extern const QString bridgeComplete;
extern const QString providerComplete;
extern const QString destinationComplete;
extern const QString schoolnumber;
extern const QString school;
extern const QString connection;
extern const QString dataset;
extern const QString recipient;
extern const QString destination;
extern const QString paramkey;
}
