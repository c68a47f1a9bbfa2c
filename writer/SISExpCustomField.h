// One custom-field definition of the main import file: a column the host does
// not know by default, with the place the host shows it (the type keyword, for
// example "#custombasicfield") and a format hint ("noformat", "email", "phone").
// One thread; no locks.
#pragma once

#include "XString.h"

class XFile;

class SISExpCustomField {
public:
    SISExpCustomField(const XString& name, const XString& title, const XString& type,
                      const XString& fourth);
    virtual ~SISExpCustomField();

    const XString& GetName() const { return name_; }
    const XString& GetTitle() const { return title_; }
    const XString& GetType() const { return type_; }
    const XString& GetFourth() const { return fourth_; }

    // type "name" "title" "fourth" CR LF. The host's reader has no escape for a
    // double quote, so quotes inside the texts are dropped.
    void WriteLine(XFile* file);

private:
    XString name_;
    XString title_;
    XString type_;
    XString fourth_;
};
