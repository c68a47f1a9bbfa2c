#include "ODBCExpEngineBase.h"

ODBCExpEngineBase::ODBCExpEngineBase() = default;

ODBCExpEngineBase::~ODBCExpEngineBase() = default;
