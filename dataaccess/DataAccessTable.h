// DataAccessTable: a table of the current query, as the database-neutral layer
// sees it; the query model's table class derives from it.
#pragma once

#include "XString.h"

class DataAccessTable {
public:
    virtual ~DataAccessTable() {}
    // The table's name as it stands in the FROM list.
    virtual XString& GetName() = 0;
};
