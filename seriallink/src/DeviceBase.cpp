#include "linkwell/DeviceBase.h"

CDeviceBase::~CDeviceBase() = default;
