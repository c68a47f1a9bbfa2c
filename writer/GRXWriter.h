// GRXWriter: interim link of the task chain; the real class replaces this one.
#pragma once

#include "BridgeTaskBase.h"

class GRXWriter : public BridgeTaskBase
{
public:
    GRXWriter();
    ~GRXWriter() override;
};
