// One setting of SchoolConfig.xml: an element name, the name of its one
// attribute and the attribute's value. The task's settings vector owns its
// records and keeps them sorted by element name (CompareSchoolConfigSettings).
// One thread; no locks.
#pragma once

#include "XString.h"

class SchoolConfigSetting {
public:
    SchoolConfigSetting(const XString& element, const XString& attribute, const XString& value);
    virtual ~SchoolConfigSetting();

    XString GetElement() const { return element_; }
    XString GetAttribute() const { return attribute_; }
    XString GetValue() const { return value_; }

private:
    XString element_;
    XString attribute_;
    XString value_;
};
