/*
 * Passes the access options on with an unknown database type.
 */
#include "ODBCExpEngineBase.h"

ODBCExpEngineBase::ODBCExpEngineBase(AccessOptions options) : ODBCDataAccess(options, kDatabaseUnknown) {}

ODBCExpEngineBase::~ODBCExpEngineBase() = default;
