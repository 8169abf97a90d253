/*
 * Defines the destructor out of line, with default behaviour.
 */
#include "shell/modulcom/ReceivingWindow.h"

CReceivingWindow::~CReceivingWindow() = default;
