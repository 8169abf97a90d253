#pragma once
// The contract between Corvane and its plug-ins, fixed once for the program and every
// plug-in. A plug-in is a shared library in the folder that holds the corvane program; the
// program loads every "*.so" of that folder with dlopen and keeps those that export
// GetPluginInfo. Build a plug-in with corvane_add_plugin (cmake/CorvanePlugin.cmake): it
// compiles the plug-in's version record and GetPluginInfo into the library and links the
// plug-in kit (CHexEntryField, CPluginTelegramEvent) and the serial link library.
//
// Exports. Plain C names (extern "C", default visibility), looked up by name:
//
//   export             required          called
//   GetPluginInfo      yes               once after loading, to tell a plug-in from any other
//                                        library; 0 = a plug-in, anything else = not one
//   InitPlugIn         to be activated   once, when the user (or the start-up) activates it
//   RunPlugin          to be run         each time the user picks its "&Plugins" menu entry
//   TelReceived        no                for every telegram received well, after the monitor
//                                        logged it; also while the plug-in is not activated
//   TelReceivedFrom    no (since 1.1)    instead of TelReceived when the plug-in exports it:
//                                        the same telegram with the name of the receiver that
//                                        heard it
//   FillLogColumnText  no                for every line the monitor adds to its log list
//   DestroyPlugIn      no                just before the library is unloaded
//   GetPluginKitVersion (yes)            first, before any other export: the kit version
//                                        the plug-in was built with (corvane_add_plugin
//                                        compiles it in)
//
// Kit version. The exports pass C++ objects: std::string and std::vector, BasicTelegram by
// its layout, and ModulCom through its virtual table. A plug-in only works with a program
// whose objects have the layout it was compiled against, so the kit declares a version of
// that binary interface (CORVANE_PLUGIN_KIT_VERSION) and raises it with every change of a
// layout or a virtual table the plug-ins see. The program loads a plug-in only when the
// version the plug-in reports is its own; any other, or none, and the plug-in is refused
// with "built for kit version X, this program has Y" before anything else of it is called.
// The architecture version below is a different thing: which exports a plug-in offers.
//
// Versions. The plug-in architecture version in the description ("PAv1.1") names the
// contract a plug-in is written for. 1.0: the exports above without TelReceivedFrom. 1.1
// adds TelReceivedFrom; a 1.1 plug-in that also exports TelReceived (to run in a program
// of 1.0) gets each telegram once, through TelReceivedFrom. A program of 1.1 runs 1.0
// plug-ins unchanged.
//
// Data across the boundary. Plug-ins are built with the same compiler and standard library
// as the program (as for ModuleApiTable): texts are std::string and lists std::vector. The
// program owns every object it passes; the plug-in writes into it during the call and keeps
// no pointer to it afterwards.
//
// Order. For each telegram the monitor takes from the receive buffer: when it adds a line
// for the telegram to its log list, FillLogColumnText comes first, for that line, while it
// is being added; then TelReceivedFrom (or TelReceived) with the same telegram. So a plug-in
// fills the columns of a telegram's line before it is handed that telegram: what it writes
// there may only come from telegrams it got earlier. A telegram that gets no line (filtered
// out, a command answer while those are hidden) comes through TelReceived alone; a line
// without a telegram received well (a checksum error) gets FillLogColumnText alone.
//
// Threads. Every call into a plug-in comes on the program's user-interface thread, which is
// also the thread of the plug-in's windows. TelReceived and FillLogColumnText run inside the
// monitor's receive processing: they must return at once (no dialogs, no waiting, no event
// loop). A plug-in that needs a telegram later posts a copy to its own window
// (CPluginTelegramEvent::Post) and handles it there.
//
// Unloading. In DestroyPlugIn the plug-in deletes its windows and every object whose code
// lives in the library (delete, not deleteLater). The program then deletes any widget of a
// class of the plug-in that is still there (also one scheduled with deleteLater), with the
// events queued for it, and unloads the library. Post to a window only CPluginTelegramEvent
// (its code stays in the kit), and register no meta types of the plug-in's own classes with
// Qt: nothing of the library may be reached after the unload.
//
// The program's side: InitCorvaneAPI fills a ModuleApiTable (module object, log lines, log
// columns); plug-ins leave it and ModulCom's members undefined, and the dynamic loader binds
// them to the running program.

#include "modulcom/CorvaneApi.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <string>
#include <vector>

// Marks a plug-in export.
#define CORVANE_PLUGIN_EXPORT __attribute__((visibility("default")))

// The binary interface version of this kit (see "Kit version" above).
inline constexpr int CORVANE_PLUGIN_KIT_VERSION = 1;

// The message number under which a plug-in's window gets its telegram copies (see
// CPluginTelegramEvent).
inline constexpr UINT UM_PLUGIN_TELEGRAM = 0x8001;

// One cell a plug-in fills in the monitor's newest log line: a column index it got from
// ModuleApiTable::AddLogColumn, and the text (UTF-8).
struct LogColumnText {
    int column = 0;
    std::string text;
};

// The column-text list of FillLogColumnText: the program makes it empty, the plug-in appends
// to it, the program reads it and releases it.
using LogColumnTextList = std::vector<LogColumnText>;

extern "C" {

// The kit version the plug-in was built with (CORVANE_PLUGIN_KIT_VERSION of its build).
CORVANE_PLUGIN_EXPORT int GetPluginKitVersion();

// Writes the plug-in's name, version, build date and time ("Jan 13 2010 09:47:07") and
// description ("PAv" + the 3-character plug-in architecture version + " " + the text, for
// example "PAv1.0 Corvane Readout plugin") into the four texts and returns 0; -1 when they
// cannot be given. Names are unique among the plug-ins of a folder: of two plug-ins with the
// same name only the first (in file name order) is offered.
CORVANE_PLUGIN_EXPORT int GetPluginInfo(std::string* name, std::string* version,
                                        std::string* created, std::string* description);
// Activation. The result is not used (return 0).
CORVANE_PLUGIN_EXPORT int InitPlugIn();
// The user picked the plug-in's menu entry: call InitCorvaneAPI and show the window (when
// InitCorvaneAPI does not return 1, tell the user and open nothing).
CORVANE_PLUGIN_EXPORT void RunPlugin();
// A received telegram, valid during the call only. Copy what is needed.
CORVANE_PLUGIN_EXPORT void TelReceived(TelegramStructure::BasicTelegram* telegram);
// Since 1.1: a received telegram with the name of the receiver that heard it, both valid
// during the call only. The name is empty on a port of one receiver (a serial, USB or
// tcp:// port) and names one receiver of the site on a site port (mqtt://); the same
// telegram heard by two receivers comes twice.
CORVANE_PLUGIN_EXPORT void TelReceivedFrom(TelegramStructure::BasicTelegram* telegram,
                                           const std::string* receiver);
// Append one entry per column of the plug-in to fill in the newest log line.
CORVANE_PLUGIN_EXPORT void FillLogColumnText(LogColumnTextList* list);
// The library is about to be unloaded: delete the plug-in's windows and objects.
CORVANE_PLUGIN_EXPORT void DestroyPlugIn();

} // extern "C"

// The types of the exports, for the program that looks them up.
using PluginGetKitVersionFn = decltype(&GetPluginKitVersion);
using PluginGetInfoFn = decltype(&GetPluginInfo);
using PluginInitFn = decltype(&InitPlugIn);
using PluginRunFn = decltype(&RunPlugin);
using PluginTelReceivedFn = decltype(&TelReceived);
using PluginTelReceivedFromFn = decltype(&TelReceivedFrom);
using PluginFillLogColumnTextFn = decltype(&FillLogColumnText);
using PluginDestroyFn = decltype(&DestroyPlugIn);
