#pragma once
// The test programs that load the test plug-ins define this function (exported from the
// program, as the program exports InitCorvaneAPI); the plug-ins leave it undefined and record
// through it what the host called, in one list across all plug-ins. A plug-in that uses it
// loads only into such a test program.

extern "C" void PluginTestRecord(const char* event);
