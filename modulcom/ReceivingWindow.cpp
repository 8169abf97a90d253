#include "modulcom/ReceivingWindow.h"

CReceivingWindow::~CReceivingWindow() = default;
