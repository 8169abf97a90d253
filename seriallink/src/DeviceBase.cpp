/*
 * Keeps the base destructor out of line and gives ReceiveAvailable a default that ignores capacity
 * and reads exactly `minimum` bytes through Receive.
 */
#include "linkwell/DeviceBase.h"

CDeviceBase::~CDeviceBase() = default;

BOOL CDeviceBase::ReceiveAvailable(BYTE* data, DWORD minimum, DWORD /*capacity*/, DWORD* received) {
    return Receive(data, minimum, received);
}
