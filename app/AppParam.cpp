/*
 * Builds a parameter record from its six texts and files extra keys, entering each key once with
 * an empty value.
 */
#include "AppParam.h"

AppParam::AppParam(const QString& key, const QString& name, const QString& group, const QString& type,
                   const QString& help, const QString& defaultValue)
    : key(key), name(name), group(group), type(type), help(help), defaultValue(defaultValue)
{
}

void AppParam::addExtraValue(const QString& key)
{
    if (!extraValues_.contains(key))
        extraValues_.insert(key, QString());
}
