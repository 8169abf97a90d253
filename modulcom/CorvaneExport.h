#pragma once
// Marks what the program exports to its plug-ins. The program is linked so that its exported
// symbols enter the dynamic symbol table; plug-ins leave these symbols undefined and the
// dynamic loader binds them to the running program when the plug-in is loaded.
#define CORVANE_API __attribute__((visibility("default")))
