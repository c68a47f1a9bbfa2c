/*
 * Builds ORDER BY elements from an unowned field and a descending flag.
 */
#include "ODBCOrder.h"

ODBCOrder::ODBCOrder(ODBCField* field, bool descending) : field(field), descending(descending) {}

ODBCOrder::~ODBCOrder() = default;
