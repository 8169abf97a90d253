/*
 * Defines the destructor out of line, as the default one.
 */
#include "shell/ReceivingWindow.h"

CReceivingWindow::~CReceivingWindow() = default;
