#pragma once
// Command identifiers of the main window's menus, toolbar and accelerators.

namespace cmd {

// File
inline constexpr int SAVE_STAT_FILE = 32800;
inline constexpr int VIEW_LOG_FILE = 32794;
inline constexpr int OPEN_LOG_PATH = 32797;
inline constexpr int OPEN_STAT_PATH = 32798;
inline constexpr int APP_EXIT = 57665;
// View
inline constexpr int CLEAR_LOG_WINDOW = 32782;
inline constexpr int CLEAR_LOG_AND_STAT = 32783;
inline constexpr int CLEAR_LOG_FILE = 32813;
inline constexpr int VIEW_TOOLBAR = 59392;
inline constexpr int VIEW_STATUS_BAR = 59393;
// Settings
inline constexpr int GENERAL_SETTINGS = 32796;
inline constexpr int TVIOLATION_OPTIONS = 32807;
inline constexpr int RECEIVING_TIMER = 32784;
// Publishing to a site on a message broker (a command of this program only).
inline constexpr int SITE_PUBLISHING = 33230;
// Send telegram
inline constexpr int SEND_KBX6X = 600;
inline constexpr int SEND_SNV7X = 601;
inline constexpr int SEND_SNV85 = 602;
inline constexpr int SEND_WHG40 = 603;
inline constexpr int SEND_TCT_FREE = 605;
inline constexpr int SEND_TCT_XTR32 = 606;
inline constexpr int SEND_TRT_FREE = 607;
// Tools
inline constexpr int SCRIPTING = 536;
// Plugins
inline constexpr int LOAD_PLUGINS = 32820;
inline constexpr int PLUGIN_MANAGER = 32821;
inline constexpr int FIRST_PLUGIN = 40000;
inline constexpr int LAST_PLUGIN = 50000;
// Help
inline constexpr int HELP_TOPICS = 57667;
inline constexpr int CHECK_UPDATES = 538;
inline constexpr int APP_ABOUT = 57664;
// Toolbar only
inline constexpr int ERROR_INFO = 32802;
inline constexpr int TB_OPEN_LOG_FILE = 32811;
inline constexpr int TB_TVIOLATION_OPTIONS = 32810;
inline constexpr int TB_LOAD_PLUGINS = 32822;
inline constexpr int TB_PLUGIN_MANAGER = 32823;
inline constexpr int CONTEXT_HELP = 57669;
// Accelerators only
inline constexpr int HELP = 57670;
inline constexpr int DEFAULT_HELP = 57671;
inline constexpr int EDIT_COPY = 57634;
inline constexpr int EDIT_CUT = 57635;
inline constexpr int EDIT_PASTE = 57637;
inline constexpr int EDIT_UNDO = 57643;
inline constexpr int FILE_NEW = 57600;
inline constexpr int NEXT_PANE = 57680;
inline constexpr int PREV_PANE = 57681;
// Buttons of the monitor form reached by accelerators.
inline constexpr int CONNECT = 472;
inline constexpr int CLEAR_ALL = 173;

} // namespace cmd
