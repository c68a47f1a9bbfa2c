// ODBCExpEngineBase: closes the data-access chain below ODBCDataAccess; the
// extraction engine derives from it. It adds nothing but its constructor, which
// passes the access options and an unknown database type (the engine sets its own).
#pragma once

#include "ODBCDataAccess.h"

class ODBCExpEngineBase : public ODBCDataAccess
{
public:
    explicit ODBCExpEngineBase(AccessOptions options);
    ~ODBCExpEngineBase() override;
};
