// ODBCExpEngineBase: interim link of the task chain; the real class replaces this one.
#pragma once

#include "ODBCDataAccess.h"

class ODBCExpEngineBase : public ODBCDataAccess
{
public:
    ODBCExpEngineBase();
    ~ODBCExpEngineBase() override;
};
