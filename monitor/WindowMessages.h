#pragma once
// Numbers of the messages posted to the monitor view, the logger and the receiving dialogs:
// the one table of them (the engine's names in MonitorEngine.h stand for these). A message
// that carries an object carries a heap copy in lParam; the window that receives it owns the
// copy (see CNotifyEvent for how the Qt side keeps that promise).

#include "linkwell/Types.h"

// Application messages start at this number. WM_APP_BASE + 1 is taken by the plug-ins'
// UM_PLUGIN_TELEGRAM (plugins/kit/CorvanePlugin.h).
inline constexpr UINT WM_APP_BASE = 0x8000;

// Library receive thread -> view: wParam is the error code (607: a telegram was dropped
// because the receive buffer was full).
inline constexpr UINT UM_RECEIVE_ERROR = WM_APP_BASE + 3;
// Library receive thread -> view: a telegram was buffered. The view takes telegrams on its
// poll timer, so this needs no action.
inline constexpr UINT UM_TELEGRAM_BUFFERED = WM_APP_BASE + 4;
// ModulCom::SendTelegram -> view: lParam owns a copy of the transmitted telegram.
inline constexpr UINT UM_TELEGRAM_SENT = WM_APP_BASE + 5;
// ModulCom::PassRcvTelegramToDlg -> dialogs: lParam owns a copy of a command answer.
inline constexpr UINT UM_COMMAND_ANSWER = WM_APP_BASE + 6;
// ModulCom::PassRcvTelegramToDlg -> dialogs: lParam owns a copy of a received radio telegram.
inline constexpr UINT UM_TELEGRAM_RECEIVED = WM_APP_BASE + 7;
// Anyone -> view: toggle the link (connect when disconnected, else disconnect).
inline constexpr UINT UM_TOGGLE_LINK = WM_APP_BASE + 8;
// Update check -> view: lParam owns a std::string shown as an info line.
inline constexpr UINT UM_UPDATE_NOTICE = WM_APP_BASE + 9;

// Library receive thread -> view: the port went away (wParam 0) or is open again (wParam 1)
// while receiving with automatic reconnection; lParam is the moment in milliseconds since
// 1970-01-01 00:00 UTC.
inline constexpr UINT UM_LINK_STATE = WM_APP_BASE + 0x10;
