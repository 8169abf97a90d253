#pragma once
// Message texts and captions shared by the sending dialogs. They are the program's own
// wording and are shown exactly as they stand.

namespace sending {

// Caption of the boxes that report a failed transmission.
inline constexpr const char* kCaptionModulSerial = "CRITICAL ERROR MODUL SERIAL";
// Caption of the boxes of the free command editor's clipboard.
inline constexpr const char* kCaptionTctFree = "CRITICAL ERROR TCT FREE";
inline constexpr const char* kCaptionQuestion = "CORVANE QUESTION";

// A telegram of a simulation dialog or the base-ID read of an "ID range" button failed.
inline constexpr const char* kFailedToSend = "Failed to send telegram! ";
// The window-handle dialog says more, since its positions are sent by a click.
inline constexpr const char* kFailedToSendHandle =
    "Failed to send telegram! Probably the serial port is not open!\nPlease choose the serial "
    "port and press Connect in the Corvane program. ";
// A command of the command dialog was not sent.
inline constexpr const char* kTelegramCantBeSent = "Telegram can't be sent.";

// Loop period refused by the command dialog and the free radio telegram editor.
inline constexpr const char* kLoopPeriodRefused =
    "Error, periode time / number of Loop telegrams not in range!!!  ";
// Loop times refused by the pushbutton dialog.
inline constexpr const char* kPushbuttonLoopRefused =
    "Error, periode time / number of LoopTelegrams not in range!!!";
// Loop delay refused by the two sensor dialogs.
inline constexpr const char* kSensorLoopRefused =
    "The time loop sending / number of Loop telegrams is not in range. Loop sending is "
    "stopped.";
// A turning sequence with an item other than 0, 90, 180 or 270.
inline constexpr const char* kTurnSequenceRefused =
    "Incorrect turn sequnece!\nPlease enter only numbers 0 or 90 or 180 or 270. Separate the "
    "numbers with a omma\nExample: 0,90,270,90,0";
// A turning sequence without any position: there is nothing the loop could send.
inline constexpr const char* kTurnSequenceEmpty =
    "The turn sequence is empty!\nPlease enter at least one of the numbers 0 or 90 or 180 or "
    "270. Separate the numbers with a comma\nExample: 0,90,270,90,0";

inline constexpr const char* kBootloaderQuestion =
    "Are you sure you want to send WR_BOOTLOADER_START command?\nThis causes the XTR not "
    "working till the new software is downloaded.";
inline constexpr const char* kUnsavedTctQuestion =
    "Several bytes of the telegram were changed and not saved. Are you sure you wan't to leave "
    "without saving?";
inline constexpr const char* kClipboardNotOpened = "Clipboard couldn't be opened!";
// A name for a saved frame must not hold the separator of the stored entry.
inline constexpr const char* kTctNameRefused =
    "The name must not contain the character '@'. Please choose another name.";

} // namespace sending
