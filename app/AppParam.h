// AppParam: one registered command-line parameter, owned by its group's list in the
// configuration object's registry.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class AppParam
{
public:
    AppParam(const QString& key, const QString& name, const QString& group, const QString& type,
             const QString& help, const QString& defaultValue);

    // The keys that must have values before the host may ask for this parameter's
    // list of values, in ascending text order.
    QStringList extraKeys() const { return extraValues_.keys(); }
    // Enters a key with an empty value; an existing key stays as it is.
    void addExtraValue(const QString& key);
    // Values by type: file extensions ("file"), values ("number"), start date,
    // end date and optional default ("date"). No registration of this program fills it.
    QStringList valueList() const { return valueList_; }
    void setValueList(const QStringList& values) { valueList_ = values; }

    QString key;            // command-line name without the two dashes
    QString name;           // display name shown by the host
    QString group;          // key of the group the record is filed under
    QString type;           // a ParamType name
    QString help;
    QString defaultValue;   // shown to the host; every registration passes ""

private:
    QMap<QString, QString> extraValues_;   // keys only; values always empty
    QStringList valueList_;
};
