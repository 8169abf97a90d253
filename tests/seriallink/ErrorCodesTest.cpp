// Every holder of error codes answers with the texts of ErrorCodes.h for its own codes and
// with "Unknown error number" for the codes of the others.
#include "linkwell/ErrorCodes.h"
#include "FakeDevice.h"
#include "SerialDevice.h"
#include "TcpDevice.h"
#include "TelegramReceiver.h"
#include "linkwell/BasicTelegram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using linkwell::EErrorSource;

std::string TextOf(CErrorHandler& holder, UINT code) {
    std::string text = "(untouched)";
    EXPECT_EQ(holder.FormatErrorMsg(code, text), TRUE);
    return text;
}

class ErrorCodesTest : public testing::Test {
protected:
    TelegramStructure::BasicTelegram telegram;
    CSerialDevice serial;
    CTcpDevice tcp;
    CFakeDevice device;
    CTelegramReceiver receiver{&device};

    // The holder that answers for codes of `source`.
    CErrorHandler& HolderOf(EErrorSource source) {
        switch (source) {
        case EErrorSource::Telegram:
            return telegram;
        case EErrorSource::Receiver:
            return receiver;
        case EErrorSource::Network:
            return tcp;
        default:
            return serial;
        }
    }
};

TEST_F(ErrorCodesTest, EachHolderGivesTheListedTextOfItsOwnCodes) {
    for (const linkwell::SErrorText& entry : linkwell::kErrorTexts) {
        if (entry.source == EErrorSource::Usb)
            continue; // the USB back end's texts are checked with its simulator
        EXPECT_EQ(TextOf(HolderOf(entry.source), entry.code), entry.text) << entry.code;
    }
}

TEST_F(ErrorCodesTest, NetworkPortsShareTheSerialPortsCodes) {
    // 501 to 504 are also 400 + errno (ENETUNREACH to ECONNRESET): the holder decides.
    EXPECT_EQ(TextOf(serial, RECEIVER_ERR_PORT_NOT_OPEN), "Connection reset by peer");
    EXPECT_EQ(TextOf(tcp, SERIAL_ERR_SYSTEM + ENOENT), "Selected port not found");
    EXPECT_EQ(TextOf(tcp, SERIAL_ERR_COUNT), "Number of received/sending bytes doesn't match");
    EXPECT_EQ(TextOf(serial, SERIAL_ERR_SYSTEM + EACCES), "Permission denied");
}

TEST_F(ErrorCodesTest, AHolderDoesNotKnowTheCodesOfTheOthers) {
    EXPECT_EQ(TextOf(telegram, RECEIVER_ERR_BUFFER_FULL), "Unknown error number");
    EXPECT_EQ(TextOf(telegram, TelegramStructure::RESULT_OK), "Unknown error number");
    EXPECT_EQ(TextOf(receiver, TelegramStructure::ERR_CHECKSUM), "Unknown error number");
    EXPECT_EQ(TextOf(serial, NET_ERR_HOST_NOT_FOUND), "Unknown error number");
    EXPECT_EQ(TextOf(serial, SERIAL_ERR_SYSTEM), "Unknown error number");
}

} // namespace
