// ParamMap: the values of one run, text key to text value: every parameter given on
// the command line (a decoded "encode" password under the key without "encode"),
// the application-information keys and "logSchema". Copied by value into a task.
#pragma once

#include <QMap>
#include <QString>

typedef QMap<QString, QString> ParamMap;
