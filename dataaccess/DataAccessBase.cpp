#include "DataAccessBase.h"

DataAccessBase::DataAccessBase() = default;

DataAccessBase::~DataAccessBase() = default;
