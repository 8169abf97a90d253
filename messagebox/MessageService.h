#pragma once

#include <optional>
#include <string>

// Kind of icon of a message box.
enum class EMessageIcon {
    None,        // plain box
    Information, // "i"
    Warning,     // exclamation mark
    Error,       // stop sign
    Question     // question mark
};

// The buttons of a message box, in the order they are shown.
enum class EMessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// The button the user pressed.
enum class EMessageAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// One message box. An empty caption is replaced by the program's name.
struct SMessage {
    std::string caption;
    std::string text;
    EMessageIcon icon = EMessageIcon::None;
    EMessageButtons buttons = EMessageButtons::Ok;
    // The button that Enter presses; without one the first button of `buttons`.
    std::optional<EMessageAnswer> defaultButton;
};

// The button Enter presses in `message`: its default button, or else the first one.
inline EMessageAnswer DefaultAnswer(const SMessage& message) {
    if (message.defaultButton)
        return *message.defaultButton;
    switch (message.buttons) {
    case EMessageButtons::Ok:
    case EMessageButtons::OkCancel:
        return EMessageAnswer::Ok;
    case EMessageButtons::YesNo:
    case EMessageButtons::YesNoCancel:
        return EMessageAnswer::Yes;
    case EMessageButtons::RetryCancel:
        return EMessageAnswer::Retry;
    case EMessageButtons::AbortRetryIgnore:
        return EMessageAnswer::Abort;
    }
    return EMessageAnswer::Ok;
}

// Every message box of the program goes through this interface, so that logic shows its
// messages without knowing the toolkit and tests answer them without a modal window.
// Show blocks until the user has answered (modal box). Texts are UTF-8.
// Header only and free of Qt: code without any user interface may hold a reference to it.
class CMessageService {
public:
    virtual ~CMessageService() = default;

    // Shows the box and returns the button pressed. A box closed without a button press
    // (Escape, window closed) answers Cancel when it has a Cancel button, else No, Abort or
    // Ok, whichever it has.
    virtual EMessageAnswer Show(const SMessage& message) = 0;

    EMessageAnswer ShowBox(const std::string& caption, const std::string& text,
                           EMessageIcon icon = EMessageIcon::None,
                           EMessageButtons buttons = EMessageButtons::Ok,
                           std::optional<EMessageAnswer> defaultButton = std::nullopt) {
        return Show(SMessage{caption, text, icon, buttons, defaultButton});
    }
};
