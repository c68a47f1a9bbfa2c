/*
 * Holds one column name, copied at construction, and nothing else.
 */
#include "SISExpHeaderField.h"

SISExpHeaderField::SISExpHeaderField(const XString& name) : name_(name) {}

SISExpHeaderField::~SISExpHeaderField() = default;
