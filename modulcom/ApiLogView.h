#pragma once
// The program side of the plug-in interface: which monitor view the log entry points of
// ModuleApiTable write to.

class CCorvaneView;

namespace corvane_api {

// `view` receives AddLogLine and AddLogColumn from now on; null detaches (then both report
// that nothing was added). Not owned; clear it before the view is destroyed.
void SetLogView(CCorvaneView* view);
CCorvaneView* LogView();

} // namespace corvane_api
