// BridgeTaskBase: interim link of the task chain; the real class replaces this one.
#pragma once

#include "AppTaskBase.h"

class BridgeTaskBase : public AppTaskBase
{
public:
    BridgeTaskBase();
    ~BridgeTaskBase() override;
};
