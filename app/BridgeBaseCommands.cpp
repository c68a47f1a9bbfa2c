// Command handlers of BridgeBase: the group test and the district, school and
// teacher lists, all answered by the extraction engine from the SIS, and the report
// of the settings the host stored for this bridge.
#include "BridgeBase.h"

#include "CodeDescription.h"
#include "ExpEngine.h"
#include "HostKey.h"
#include "MessageTag.h"
#include "ParamKey.h"
#include "StringPair.h"
#include "ToXString.h"
#include "XString.h"
#include "XVector.h"

#include <QDomElement>

namespace {

// The records of a list live for the one call.
template <class T>
class ListRecords {
public:
    ListRecords() : list(5, &CompareRecordKeys) {}
    ~ListRecords() { XVector<T>::DeleteAll(&list); }
    XVector<T> list;
};

// What a list record shows: the code and the display text of a district or school,
// the key and the value of a teacher.
const XString& displayKey(const CodeDescription& record) {
    return record.code;
}
const XString& displayName(const CodeDescription& record) {
    return record.displayText;
}
const XString& displayKey(const StringPair& record) {
    return record.key;
}
const XString& displayName(const StringPair& record) {
    return record.value;
}

// One list record per record the engine read, in the list's order; or, when it
// could not read them, the warning alone (no list record).
template <class T>
int writeListRecords(BridgeBase* bridge, bool loaded, const XVector<T>& list, const QString& tag,
                     const QString& paramKey, const QString& warningKey, const char* warning) {
    if (!loaded) {
        emit bridge->writeWarning(warningKey, QString::fromLatin1(warning));
        return 1;
    }
    XVectorIterator<T> it(list);
    while (const T* record = it.Next())
        emit bridge->writeList(tag, paramKey, ToQString(displayKey(*record)),
                               ToQString(displayName(*record)), QString());
    return 0;
}

}  // namespace

int BridgeBase::testGroup(const QString& group, QString& message) {
    emit writeProgressIncrement(QStringLiteral("Beginning test..."));
    const XString dsn = ToXString(paramMap.value(Key::dsn));
    const XString user = ToXString(paramMap.value(Key::user));
    const XString pwd = ToXString(paramMap.value(Key::pwd));
    bool passed = false;
    if (group == Key::connection) {
        passed = task->ValidateConnection(dsn, user, pwd);
        message = passed ? QStringLiteral("Connection Successful.")
                         : QStringLiteral("Connection Failed.");
    } else if (group == Key::schoolGroup) {
        passed = task->ValidateDistrictAndSchoolNum(dsn, user, pwd,
                                                    ToXString(paramMap.value(Key::district)),
                                                    ToXString(paramMap.value(Key::school)));
        message = passed ? QStringLiteral("District and School Validated.")
                         : QStringLiteral("District and School Not Valid.");
    } else {
        message = QStringLiteral(
            "Group is undefined, there is a problem with the bridge, please report this problem to "
            "Halvane Support.");
        emit writeError(QStringLiteral("Group Undefined"), message);
        return 1;
    }
    emit writeTest(passed ? MessageTag::success : MessageTag::fail, group, message);
    return passed ? 0 : 1;
}

int BridgeBase::loadDistrictList(const QString& paramKey) {
    ListRecords<CodeDescription> records;
    const bool loaded = task->LoadSchoolDistrictList(
        records.list, ToXString(paramMap.value(Key::dsn)), ToXString(paramMap.value(Key::user)),
        ToXString(paramMap.value(Key::pwd)));
    return writeListRecords(
        this, loaded, records.list, MessageTag::districtList, paramKey,
        QStringLiteral("Loading District Failed"),
        "Loading Districts failed.  Consult the logs to discover what the problem is.");
}

int BridgeBase::loadSchoolList(const QString& paramKey) {
    ListRecords<CodeDescription> records;
    const bool loaded = task->LoadSchoolList(
        records.list, ToXString(paramMap.value(Key::dsn)), ToXString(paramMap.value(Key::user)),
        ToXString(paramMap.value(Key::pwd)), ToXString(paramMap.value(Key::district)));
    return writeListRecords(
        this, loaded, records.list, MessageTag::schoolList, paramKey,
        QStringLiteral("Loading Schools Failed"),
        "Loading Schools failed.  Consult the logs to discover what the problem is.");
}

int BridgeBase::loadBridgeList(const QString& paramKey) {
    ListRecords<StringPair> records;
    const bool loaded = task->LoadBridgeList(records.list, ToXString(paramKey), paramMap);
    return writeListRecords(
        this, loaded, records.list, MessageTag::bridgelist, paramKey, paramKey,
        "Loading Bridgelist failed.  Consult the logs to discover what the problem is.");
}

// No year list is served: the parameter form of "year" ends with an empty progress.
int BridgeBase::loadYearList(const QString&) {
    return 1;
}

void BridgeBase::reportHostSettings(const QDomElement& element) {
    struct Setting {
        const QString& attribute;
        const QString& group;
        const QString& key;
    };
    const Setting settings[] = {
        {HostKey::SISImportFolder, MessageTag::defaultGroup, MessageTag::path},
        {HostKey::SISDSN, Key::connection, Key::dsn},
        {HostKey::SISUserName, Key::connection, Key::user},
        // The password goes back as stored, under the key the host hands it in with.
        {HostKey::SISPassword, Key::connection, Key::pwdencode},
        {HostKey::SISSchoolDistrict, Key::schoolGroup, Key::district},
        {HostKey::SchoolNumber, Key::schoolGroup, Key::school},
    };
    for (const Setting& setting : settings)
        emit writeSettingIncrement(MessageTag::setting, setting.group, setting.key,
                                   element.attribute(setting.attribute));
}
