// One column name of an exported table's header, as the host reads it from the
// header block of the main import file (for example "StdBirthplace").
// Owned by its SISExpHeader. One thread; no locks.
#pragma once

#include "XString.h"

class SISExpHeaderField {
public:
    explicit SISExpHeaderField(const XString& name);
    virtual ~SISExpHeaderField();

    const XString& GetName() const { return name_; }

private:
    XString name_;
};
