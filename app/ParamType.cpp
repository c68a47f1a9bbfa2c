/*
 * Gives each parameter type declared in ParamType.h its text. switchType and defaultType carry the
 * texts "switch" and "default", which are C++ keywords and cannot be identifiers.
 */
#include "ParamType.h"


namespace ParamType {
const QString label = QStringLiteral("label");
const QString header = QStringLiteral("header");
const QString list = QStringLiteral("list");
const QString schoolList = QStringLiteral("school_list");
const QString districtList = QStringLiteral("district_list");
const QString yearList = QStringLiteral("year_list");
const QString filterList = QStringLiteral("filter_list");
const QString bridgelist = QStringLiteral("bridgelist");
const QString edit = QStringLiteral("edit");
const QString password = QStringLiteral("password");
const QString flag = QStringLiteral("flag");
const QString flagtext = QStringLiteral("flagtext");
const QString file = QStringLiteral("file");
const QString folder = QStringLiteral("folder");
const QString date = QStringLiteral("date");
const QString number = QStringLiteral("number");
const QString switchType = QStringLiteral("switch");
const QString defaultType = QStringLiteral("default");
const QString hidden = QStringLiteral("hidden");
const QString tree = QStringLiteral("tree");
}

namespace ParamType {
// Builds a new list on every call. The usage text skips any valued key whose type is in it, so
// such a key is never shown as "--key=value".
QStringList noValueTypes() { return {label, header, switchType, hidden}; }
}
