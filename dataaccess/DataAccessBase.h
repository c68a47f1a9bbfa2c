// DataAccessBase: interim link of the task chain; the real class replaces this one.
#pragma once

#include "GRXWriter.h"

class DataAccessBase : public GRXWriter
{
public:
    DataAccessBase();
    ~DataAccessBase() override;
};
