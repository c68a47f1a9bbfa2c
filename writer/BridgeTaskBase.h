// BridgeTaskBase: interim link of the task chain; the real class replaces this one.
#pragma once

#include "AppTaskBase.h"

class BridgeTaskBase : public AppTaskBase
{
public:
    BridgeTaskBase();
    ~BridgeTaskBase() override;

    // The run command's entry into a task; the real execution wrapper replaces this.
    virtual bool Execute(ParamMap params, int flags) { return Run(params, flags); }
};
