// The run's custom-field definitions, in the order they were first added, without
// duplicate names: the first definition of a name wins, whatever its title or
// type. Names are matched byte for byte, so names differing in case are distinct.
//
// The list is an XVector of SISExpCustomField pointers; it owns them and a
// sorted copy of their names. One thread; no locks.
#pragma once

#include "XString.h"
#include "XVector.h"

class SISExpCustomField;
class XFile;

class SISExpCustomFieldList : public XVector<SISExpCustomField> {
public:
    SISExpCustomFieldList();
    ~SISExpCustomFieldList() override;

    SISExpCustomFieldList(const SISExpCustomFieldList&) = delete;
    SISExpCustomFieldList& operator=(const SISExpCustomFieldList&) = delete;

    // Adds a field unless its name is listed already; returns the new field,
    // or null when nothing was added.
    SISExpCustomField* AddUnique(const XString& name, const XString& title,
                                 const XString& type, const XString& fourth);

    // One custom-field line per field, in list order.
    void WriteFields(XFile* file);

private:
    XVector<XString> names_;  // one copy of each listed name, sorted byte-wise; owned
};
