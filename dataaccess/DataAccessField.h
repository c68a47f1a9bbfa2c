// DataAccessField: a field of the current query, as the import-file writer
// sees it. The writer keeps one in each output column without owning it and
// asks it only for its name (for its diagnostics); the query model's field
// class derives from it.
#pragma once

#include "XString.h"

class DataAccessField {
public:
    virtual ~DataAccessField() {}
    // The field's name.
    virtual XString& GetName() = 0;
};
