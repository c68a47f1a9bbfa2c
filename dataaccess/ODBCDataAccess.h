// ODBCDataAccess: interim link of the task chain; the real class replaces this one.
#pragma once

#include "DataAccessBase.h"

class ODBCDataAccess : public DataAccessBase
{
public:
    ODBCDataAccess();
    ~ODBCDataAccess() override;
};
