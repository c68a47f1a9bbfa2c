// The parameter types of the registry, in definition order.
// noValueTypes() lists the types that take no command-line value, in the order the
// usage text consults them.
#pragma once

#include <QString>
#include <QStringList>

namespace ParamType {
extern const QString label;
extern const QString header;
extern const QString list;
extern const QString schoolList;
extern const QString districtList;
extern const QString yearList;
extern const QString filterList;
extern const QString bridgelist;
extern const QString edit;
extern const QString password;
extern const QString flag;
extern const QString flagtext;
extern const QString file;
extern const QString folder;
extern const QString date;
extern const QString number;
extern const QString switchType;
extern const QString defaultType;
extern const QString hidden;
extern const QString tree;
}

namespace ParamType {
// "label", "header", "switch", "hidden".
QStringList noValueTypes();
}
