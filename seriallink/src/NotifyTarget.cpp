/*
 * Defines the defaulted destructor of CNotifyTarget out of line.
 */
#include "linkwell/NotifyTarget.h"

CNotifyTarget::~CNotifyTarget() = default;
