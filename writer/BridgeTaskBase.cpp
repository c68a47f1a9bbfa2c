#include "BridgeTaskBase.h"

BridgeTaskBase::BridgeTaskBase() = default;

BridgeTaskBase::~BridgeTaskBase() = default;
