/*
 * Provides a D2XX-style driver interface on top of libftdi1 and libusb. Scan lists every FTDI
 * device with one entry per channel, adds the channel letter to the serial and description of
 * multi-channel chips, and marks entries that are already open. Each open channel is a heap record
 * kept in m_open, and the record's address is the handle; Find looks it up under m_lock. Incoming
 * bytes collect in the record's `received` buffer, which Pull fills and which GetQueueStatus, Read
 * and Purge share, so bytes pulled by a status poll are still returned by the next Read.
 * GetDeviceInfoList copies the snapshot that CreateDeviceInfoList last built, so
 * CreateDeviceInfoList must run first.
 */
#include "FtdiD2xxApi.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

namespace {

// Caps the channel loop in Scan; no chip kind that Classify returns has more channels than this.
constexpr int MAX_CHANNELS = 4;
// Longest wait of one queue-status poll; the chip reports every latency period anyway.
constexpr int STATUS_POLL_TIMEOUT_MS = 20;

// Result of Classify: the d2xx device type and how many channel entries Scan lists for the device.
struct ChipKind {
    DWORD type;
    int channels;
};

// Device type and channel count from the USB product id and device release number.
ChipKind Classify(std::uint16_t product, std::uint16_t release) {
    switch (product) {
    // The release number splits this product: 0x0200 gives AM, 0x0600 gives 232R, and any other
    // release gives BM.
    case 0x6001:
        if (release == 0x0200) {
            return {d2xx::DEVICE_AM, 1};
        }
        return {release == 0x0600 ? d2xx::DEVICE_232R : d2xx::DEVICE_BM, 1};
    // This product always has two channels: release 0x0500 gives 2232C, 0x0700 gives 2232H, and
    // any other release is listed as unknown but still with two channels.
    case 0x6010:
        if (release == 0x0500) {
            return {d2xx::DEVICE_2232C, 2};
        }
        return {release == 0x0700 ? d2xx::DEVICE_2232H : d2xx::DEVICE_UNKNOWN, 2};
    case 0x6011:
        return {d2xx::DEVICE_4232H, 4};
    case 0x6014:
        return {d2xx::DEVICE_232H, 1};
    case 0x6015:
        return {d2xx::DEVICE_X_SERIES, 1};
    // Unknown products are listed as one channel of unknown type.
    default:
        return {d2xx::DEVICE_UNKNOWN, 1};
    }
}

// Copies at most N-1 bytes and always writes the terminator, so longer text is cut off; for
// example, a 200-character string in a char[128] keeps its first 127 characters.
template <std::size_t N> void CopyString(char (&to)[N], const std::string& from) {
    const std::size_t length = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), length);
    to[length] = '\0';
}

// libftdi timeouts are int milliseconds. Clamping keeps a large DWORD from wrapping negative and
// turns 0 into 1 ms, so libusb never gets a zero timeout, which it treats as waiting without
// limit.
int ClampTimeout(DWORD milliseconds) {
    return static_cast<int>(std::clamp<DWORD>(milliseconds, 1, INT_MAX));
}

} // namespace

// One listed channel of a scanned USB device; all channels of the same chip share its device
// pointer, bus and address.
struct CFtdiD2xxApi::Channel {
    libusb_device* device = nullptr; // valid while the scan's device list lives
    int index = 0;                   // 0 = channel A
    // Together with index, the bus and address identify a channel when Scan compares it with the
    // open records.
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    d2xx::DeviceInfoNode node;
};

// Record of one opened channel. Its address is the handle given to callers, and it owns the
// libftdi context, which Close or the destructor frees.
struct CFtdiD2xxApi::OpenChannel {
    ftdi_context* context = nullptr;
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    int index = 0;
    // Sets both Read's overall deadline and the upper limit of a GetQueueStatus poll; SetTimeouts
    // changes it.
    DWORD readTimeoutMs = 5000;
    DWORD writeTimeoutMs = 5000;
    std::vector<BYTE> received; // pulled from the chip, not yet read
};

CFtdiD2xxApi::CFtdiD2xxApi() = default;

// Closes and frees every channel still open; any handle given out earlier no longer refers to
// anything afterwards.
CFtdiD2xxApi::~CFtdiD2xxApi() {
    for (const std::unique_ptr<OpenChannel>& channel : m_open) {
        ftdi_usb_close(channel->context);
        ftdi_free(channel->context);
    }
}

// Fills `channels` with one entry per channel of each FTDI device found. *list receives libftdi's
// device list, which the caller frees once it no longer needs the entries' device pointers. Every
// caller holds m_lock, which also covers the read of m_open.
d2xx::Status CFtdiD2xxApi::Scan(ftdi_context* context, ftdi_device_list** list,
                                std::vector<Channel>& channels) {
    // Cleared first, so a failed search leaves an empty result.
    channels.clear();
    // Vendor and product 0 select the FTDI chips libftdi1 knows.
    if (ftdi_usb_find_all(context, list, 0, 0) < 0) {
        return d2xx::STATUS_IO_ERROR;
    }
    for (ftdi_device_list* entry = *list; entry != nullptr; entry = entry->next) {
        libusb_device_descriptor descriptor{};
        // A device whose descriptor cannot be read is skipped, and the scan goes on with the rest.
        if (libusb_get_device_descriptor(entry->dev, &descriptor) != 0) {
            continue;
        }
        const ChipKind kind = Classify(descriptor.idProduct, descriptor.bcdDevice);
        char manufacturer[128] = {};
        char description[128] = {};
        char serial[128] = {};
        if (ftdi_usb_get_strings2(context, entry->dev, manufacturer, sizeof(manufacturer),
                                  description, sizeof(description), serial, sizeof(serial)) < 0) {
            serial[0] = '\0'; // no permission: listed without strings
            description[0] = '\0';
        }
        const std::uint8_t bus = libusb_get_bus_number(entry->dev);
        const std::uint8_t address = libusb_get_device_address(entry->dev);
        // One entry per channel; a two-channel chip yields entries with index 0 and 1.
        for (int index = 0; index < kind.channels && index < MAX_CHANNELS; ++index) {
            Channel channel;
            channel.device = entry->dev;
            channel.index = index;
            channel.bus = bus;
            channel.address = address;
            d2xx::DeviceInfoNode& node = channel.node;
            node.Type = kind.type;
            // Vendor id in the high 16 bits and product id in the low 16; for example, vendor
            // 0x1234 and product 0x6010 give 0x12346010.
            node.ID = (static_cast<DWORD>(descriptor.idVendor) << 16) | descriptor.idProduct;
            // Bus in the high byte and address in the low byte; for example, bus 3 and address 7
            // give 0x0307.
            node.LocId = (static_cast<DWORD>(bus) << 8) | address;
            if (libusb_get_device_speed(entry->dev) == LIBUSB_SPEED_HIGH) {
                node.Flags |= d2xx::FLAG_HIGH_SPEED;
            }
            std::string serialText = serial;
            std::string descriptionText = description;
            // For multi-channel chips a serial "XY12" becomes "XY12A" for channel A, and a
            // description "Dual" becomes "Dual A". Empty strings stay empty, so a device listed
            // without strings cannot be matched by OpenEx.
            if (kind.channels > 1) {
                const char letter = static_cast<char>('A' + index);
                if (!serialText.empty()) {
                    serialText += letter;
                }
                if (!descriptionText.empty()) {
                    descriptionText += ' ';
                    descriptionText += letter;
                }
            }
            CopyString(node.SerialNumber, serialText);
            CopyString(node.Description, descriptionText);
            // The entry counts as opened, and carries the open record as its handle, only when an
            // open channel has the same bus, address and channel index.
            for (const std::unique_ptr<OpenChannel>& open : m_open) {
                if (open->bus == bus && open->address == address && open->index == index) {
                    node.Flags |= d2xx::FLAG_OPENED;
                    node.ftHandle = open.get();
                }
            }
            channels.push_back(channel);
        }
    }
    return d2xx::STATUS_OK;
}

// Counts channels with a fresh scan and throws the entries away; m_snapshot is left as it was.
d2xx::Status CFtdiD2xxApi::ListDevices(DWORD* count) {
    if (count == nullptr) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    ftdi_context* context = ftdi_new();
    if (context == nullptr) {
        return d2xx::STATUS_IO_ERROR; // USB cannot be used at all
    }
    std::lock_guard<std::mutex> guard(m_lock);
    ftdi_device_list* list = nullptr;
    std::vector<Channel> channels;
    const d2xx::Status status = Scan(context, &list, channels);
    // The list is freed at once because no entry's device pointer is kept.
    ftdi_list_free(&list);
    ftdi_free(context);
    *count = static_cast<DWORD>(channels.size());
    return status;
}

// Rescans and replaces m_snapshot, the list that GetDeviceInfoList copies from; a failed scan
// leaves the snapshot empty.
d2xx::Status CFtdiD2xxApi::CreateDeviceInfoList(DWORD* count) {
    if (count == nullptr) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    ftdi_context* context = ftdi_new();
    if (context == nullptr) {
        return d2xx::STATUS_IO_ERROR;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    ftdi_device_list* list = nullptr;
    std::vector<Channel> channels;
    const d2xx::Status status = Scan(context, &list, channels);
    ftdi_list_free(&list);
    ftdi_free(context);
    m_snapshot.clear();
    for (const Channel& channel : channels) {
        m_snapshot.push_back(channel.node);
    }
    *count = static_cast<DWORD>(m_snapshot.size());
    return status;
}

// On entry *count is the capacity of `list`; on return it is the number of entries copied. A short
// buffer is not an error: a capacity of 2 with 3 channels copies 2 and returns OK.
d2xx::Status CFtdiD2xxApi::GetDeviceInfoList(d2xx::DeviceInfoNode* list, DWORD* count) {
    if (count == nullptr || (list == nullptr && *count > 0)) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    const DWORD copied = std::min(*count, static_cast<DWORD>(m_snapshot.size()));
    std::copy_n(m_snapshot.begin(), copied, list);
    *count = copied;
    return d2xx::STATUS_OK;
}

// Opens, through a fresh scan, the channel whose listed serial (with its letter on multi-channel
// chips) equals serialNumber. On success the context moves into m_open and the record's address
// becomes the handle.
d2xx::Status CFtdiD2xxApi::OpenEx(const char* serialNumber, d2xx::Handle* handle) {
    if (serialNumber == nullptr || handle == nullptr) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    *handle = nullptr;
    ftdi_context* context = ftdi_new();
    if (context == nullptr) {
        return d2xx::STATUS_IO_ERROR;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    ftdi_device_list* list = nullptr;
    std::vector<Channel> channels;
    d2xx::Status status = Scan(context, &list, channels);
    // The first entry with a non-empty serial that matches wins; the comparison stops at the
    // node's field size.
    const auto match =
        std::find_if(channels.begin(), channels.end(), [serialNumber](const Channel& c) {
            return c.node.SerialNumber[0] != '\0' && std::strncmp(c.node.SerialNumber, serialNumber,
                                                                  sizeof(c.node.SerialNumber)) == 0;
        });
    // A failed scan keeps its own status; DEVICE_NOT_FOUND is reported only when a successful scan
    // has no match.
    if (status == d2xx::STATUS_OK && match == channels.end()) {
        status = d2xx::STATUS_DEVICE_NOT_FOUND;
    }
    if (status == d2xx::STATUS_OK) {
        // Channel index counts from INTERFACE_A, so index 1 selects interface B. The interface
        // must be chosen before the device is opened, because libftdi will not change it on an
        // open device.
        const auto interface = static_cast<ftdi_interface>(INTERFACE_A + match->index);
        if (ftdi_set_interface(context, interface) < 0 ||
            ftdi_usb_open_dev(context, match->device) < 0) {
            status = d2xx::STATUS_DEVICE_NOT_OPENED;
        }
    }
    if (status != d2xx::STATUS_OK) {
        ftdi_list_free(&list);
        ftdi_free(context);
        return status;
    }
    auto open = std::make_unique<OpenChannel>();
    open->context = context;
    open->bus = match->bus;
    open->address = match->address;
    open->index = match->index;
    // Replaces libftdi's default timeouts with the record's 5000 ms defaults.
    context->usb_read_timeout = ClampTimeout(open->readTimeoutMs);
    context->usb_write_timeout = ClampTimeout(open->writeTimeoutMs);
    // Freed only now, because match->device points into this list until ftdi_usb_open_dev has used
    // it.
    ftdi_list_free(&list);
    *handle = open.get();
    m_open.push_back(std::move(open));
    return d2xx::STATUS_OK;
}

// Returns the open record for a handle, or null for an unknown or closed handle. The lock covers
// only the search, so the pointer stays usable only while no Close of that handle runs at the same
// time.
CFtdiD2xxApi::OpenChannel* CFtdiD2xxApi::Find(d2xx::Handle handle) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const std::unique_ptr<OpenChannel>& open : m_open) {
        if (open.get() == handle) {
            return open.get();
        }
    }
    return nullptr;
}

// An unknown or already closed handle gives INVALID_HANDLE; on success the record is destroyed and
// the handle must not be used again.
d2xx::Status CFtdiD2xxApi::Close(d2xx::Handle handle) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = std::find_if(m_open.begin(), m_open.end(),
                                 [handle](const auto& open) { return open.get() == handle; });
    if (it == m_open.end()) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    ftdi_usb_close((*it)->context);
    ftdi_free((*it)->context);
    m_open.erase(it);
    return d2xx::STATUS_OK;
}

d2xx::Status CFtdiD2xxApi::SetBitMode(d2xx::Handle handle, BYTE mask, BYTE mode) {
    OpenChannel* channel = Find(handle);
    if (channel == nullptr) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    // Every negative libftdi result maps to IO_ERROR.
    return ftdi_set_bitmode(channel->context, mask, mode) < 0 ? d2xx::STATUS_IO_ERROR
                                                              : d2xx::STATUS_OK;
}

d2xx::Status CFtdiD2xxApi::SetLatencyTimer(d2xx::Handle handle, BYTE milliseconds) {
    OpenChannel* channel = Find(handle);
    if (channel == nullptr) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    // A latency of zero is refused here and never reaches the chip.
    if (milliseconds == 0) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    return ftdi_set_latency_timer(channel->context, milliseconds) < 0 ? d2xx::STATUS_IO_ERROR
                                                                      : d2xx::STATUS_OK;
}

// Stores the raw values, which Read's deadline and GetQueueStatus's poll limit use, and the
// clamped values in the context, which libftdi transfers use.
d2xx::Status CFtdiD2xxApi::SetTimeouts(d2xx::Handle handle, DWORD readMs, DWORD writeMs) {
    OpenChannel* channel = Find(handle);
    if (channel == nullptr) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    channel->readTimeoutMs = readMs;
    channel->writeTimeoutMs = writeMs;
    channel->context->usb_read_timeout = ClampTimeout(readMs);
    channel->context->usb_write_timeout = ClampTimeout(writeMs);
    return d2xx::STATUS_OK;
}

// Appends whatever the chip delivers within timeoutMs, at most 4096 bytes per call, to `received`.
// A read that returns no bytes still counts as success.
d2xx::Status CFtdiD2xxApi::Pull(OpenChannel& channel, int timeoutMs) {
    BYTE buffer[4096];
    const int saved = channel.context->usb_read_timeout;
    channel.context->usb_read_timeout = timeoutMs;
    const int got = ftdi_read_data(channel.context, buffer, sizeof(buffer));
    // The context's timeout is restored before the result is checked, so later libftdi reads keep
    // the channel's setting even after a failed pull.
    channel.context->usb_read_timeout = saved;
    if (got < 0) {
        return d2xx::STATUS_IO_ERROR;
    }
    channel.received.insert(channel.received.end(), buffer, buffer + got);
    return d2xx::STATUS_OK;
}

// Pulls once, waiting at most 20 ms or the read timeout if that is shorter (a 5 ms read timeout
// gives a 5 ms poll). It then reports everything buffered, including bytes from earlier pulls;
// *bytesWaiting is set even when the pull fails.
d2xx::Status CFtdiD2xxApi::GetQueueStatus(d2xx::Handle handle, DWORD* bytesWaiting) {
    OpenChannel* channel = Find(handle);
    if (channel == nullptr) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if (bytesWaiting == nullptr) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    const d2xx::Status status =
        Pull(*channel, std::min(STATUS_POLL_TIMEOUT_MS, ClampTimeout(channel->readTimeoutMs)));
    *bytesWaiting = static_cast<DWORD>(channel->received.size());
    return status;
}

// Serves buffered bytes first, then pulls until `count` bytes are copied or readTimeoutMs from the
// start of the call has passed. A timeout returns OK with *done below count. A pull error returns
// IO_ERROR, with the bytes already copied counted in *done and removed from the buffer.
d2xx::Status CFtdiD2xxApi::Read(d2xx::Handle handle, void* buffer, DWORD count, DWORD* done) {
    OpenChannel* channel = Find(handle);
    if (channel == nullptr) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if (done == nullptr || (buffer == nullptr && count > 0)) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    auto* bytes = static_cast<BYTE*>(buffer);
    *done = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(channel->readTimeoutMs);
    for (;;) {
        // Takes the smaller of what is still wanted and what is buffered; count 10 with 4 buffered
        // takes 4 and leaves *done at 4.
        const DWORD take = std::min(count - *done, static_cast<DWORD>(channel->received.size()));
        std::copy_n(channel->received.begin(), take, bytes + *done);
        channel->received.erase(channel->received.begin(), channel->received.begin() + take);
        *done += take;
        const auto now = std::chrono::steady_clock::now();
        // A count of 0 returns at once with *done 0.
        if (*done == count || now >= deadline) {
            return d2xx::STATUS_OK; // a timeout shows as *done < count
        }
        // duration_cast truncates, so 0.6 ms left becomes 0, and the max below raises it to a 1 ms
        // pull.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        const std::size_t before = channel->received.size();
        if (Pull(*channel, ClampTimeout(static_cast<DWORD>(std::max<long long>(left, 1)))) !=
            d2xx::STATUS_OK) {
            return d2xx::STATUS_IO_ERROR;
        }
        // When a pull brought nothing, sleeping 1 ms keeps a pull that returns at once from
        // spinning the loop.
        if (channel->received.size() == before) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// Hands the whole buffer to libftdi in one call, and *done is what libftdi reports as written.
// Counts above INT_MAX are refused because libftdi takes an int length.
d2xx::Status CFtdiD2xxApi::Write(d2xx::Handle handle, const void* buffer, DWORD count,
                                 DWORD* done) {
    OpenChannel* channel = Find(handle);
    if (channel == nullptr) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if (done == nullptr || (buffer == nullptr && count > 0) || count > INT_MAX) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    *done = 0;
    // A zero count succeeds without any USB traffic.
    if (count == 0) {
        return d2xx::STATUS_OK;
    }
    const int written = ftdi_write_data(channel->context, static_cast<const BYTE*>(buffer),
                                        static_cast<int>(count));
    if (written < 0) {
        return d2xx::STATUS_IO_ERROR;
    }
    *done = static_cast<DWORD>(written);
    return d2xx::STATUS_OK;
}

// PURGE_RX also drops bytes already pulled into `received`, so a later Read cannot return data
// from before the purge. RX is handled before TX, and a failed RX flush skips the TX flush.
d2xx::Status CFtdiD2xxApi::Purge(d2xx::Handle handle, DWORD mask) {
    OpenChannel* channel = Find(handle);
    if (channel == nullptr) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if ((mask & d2xx::PURGE_RX) != 0) {
        channel->received.clear();
        if (ftdi_tciflush(channel->context) < 0) {
            return d2xx::STATUS_IO_ERROR;
        }
    }
    if ((mask & d2xx::PURGE_TX) != 0 && ftdi_tcoflush(channel->context) < 0) {
        return d2xx::STATUS_IO_ERROR;
    }
    return d2xx::STATUS_OK;
}

// Reads and decodes the whole EEPROM into the context, then copies selected fields into *data.
d2xx::Status CFtdiD2xxApi::EeRead(d2xx::Handle handle, d2xx::ProgramData* data) {
    OpenChannel* channel = Find(handle);
    if (channel == nullptr) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if (!d2xx::IsProgramDataValid(data)) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    ftdi_context* context = channel->context;
    if (ftdi_read_eeprom(context) < 0 || ftdi_eeprom_decode(context, 0) < 0) {
        return d2xx::STATUS_EEPROM_READ_FAILED;
    }
    // The result of ftdi_get_eeprom_value is not checked; a value the call does not set reads as
    // 0.
    auto value = [context](ftdi_eeprom_value name) {
        int v = 0;
        ftdi_get_eeprom_value(context, name, &v);
        return v;
    };
    data->VendorId = static_cast<WORD>(value(VENDOR_ID));
    data->ProductId = static_cast<WORD>(value(PRODUCT_ID));
    data->MaxPower = static_cast<WORD>(value(MAX_POWER));
    // The EEPROM stores the opposite flag, so IS_NOT_PNP 0 gives PnP 1.
    data->PnP = value(IS_NOT_PNP) != 0 ? 0 : 1;
    data->SelfPowered = value(SELF_POWERED) != 0 ? 1 : 0;
    data->RemoteWakeup = value(REMOTE_WAKEUP) != 0 ? 1 : 0;
    data->AIsHighCurrent = value(HIGH_CURRENT_A) != 0 ? 1 : 0;
    data->BIsHighCurrent = value(HIGH_CURRENT_B) != 0 ? 1 : 0;
    const int typeA = value(CHANNEL_A_TYPE);
    const int typeB = value(CHANNEL_B_TYPE);
    // Each channel type sets at most one of the three flags; a UART channel, or any other type,
    // sets none.
    data->IFAIsFifo = typeA == CHANNEL_IS_FIFO ? 1 : 0;
    data->IFAIsFifoTar = typeA == CHANNEL_IS_CPU ? 1 : 0;
    data->IFAIsFastSer = typeA == CHANNEL_IS_OPTO ? 1 : 0;
    data->IFBIsFifo = typeB == CHANNEL_IS_FIFO ? 1 : 0;
    data->IFBIsFifoTar = typeB == CHANNEL_IS_CPU ? 1 : 0;
    data->IFBIsFastSer = typeB == CHANNEL_IS_OPTO ? 1 : 0;
    // Only the VCP driver bit is tested; any other driver bits are ignored.
    data->AIsVCP = (value(CHANNEL_A_DRIVER) & DRIVER_VCP) != 0 ? 1 : 0;
    data->BIsVCP = (value(CHANNEL_B_DRIVER) & DRIVER_VCP) != 0 ? 1 : 0;
    char manufacturer[sizeof(data->Manufacturer)] = {};
    char description[sizeof(data->Description)] = {};
    char serial[sizeof(data->SerialNumber)] = {};
    ftdi_eeprom_get_strings(context, manufacturer, sizeof(manufacturer), description,
                            sizeof(description), serial, sizeof(serial));
    CopyString(data->Manufacturer, manufacturer);
    CopyString(data->Description, description);
    CopyString(data->SerialNumber, serial);
    // The EEPROM keeps no separate manufacturer id; it is the serial number's prefix.
    CopyString(data->ManufacturerId, std::string(serial, strnlen(serial, 2)));
    return d2xx::STATUS_OK;
}

// Read-modify-write: decodes the present contents, overwrites the fields the record carries,
// rebuilds the image and writes it. The && chain stops at the first failing step, so the EEPROM is
// written only when every earlier step succeeded; any failure gives EEPROM_WRITE_FAILED.
d2xx::Status CFtdiD2xxApi::EeProgram(d2xx::Handle handle, d2xx::ProgramData* data) {
    OpenChannel* channel = Find(handle);
    if (channel == nullptr) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if (!d2xx::IsProgramDataValid(data)) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    ftdi_context* context = channel->context;
    // Start from the present contents so that values the record does not carry survive.
    if (ftdi_read_eeprom(context) < 0 || ftdi_eeprom_decode(context, 0) < 0) {
        return d2xx::STATUS_EEPROM_WRITE_FAILED;
    }
    // Flags take priority in the order FIFO, CPU target, fast serial; with none set the channel
    // becomes UART. So a record with both FIFO and fast serial set is written as FIFO.
    auto typeOf = [](BYTE fifo, BYTE fifoTarget, BYTE fastSerial) {
        if (fifo != 0) {
            return CHANNEL_IS_FIFO;
        }
        if (fifoTarget != 0) {
            return CHANNEL_IS_CPU;
        }
        return fastSerial != 0 ? CHANNEL_IS_OPTO : CHANNEL_IS_UART;
    };
    // strnlen limits each string to its field, since a full field may carry no terminator.
    const std::string manufacturer(data->Manufacturer,
                                   strnlen(data->Manufacturer, sizeof(data->Manufacturer)));
    const std::string description(data->Description,
                                  strnlen(data->Description, sizeof(data->Description)));
    const std::string serial(data->SerialNumber,
                             strnlen(data->SerialNumber, sizeof(data->SerialNumber)));
    // Booleans are written as 0 or 1, and PnP is inverted to match IS_NOT_PNP, the reverse of what
    // EeRead does.
    const bool ok =
        ftdi_eeprom_set_strings(context, manufacturer.c_str(), description.c_str(),
                                serial.c_str()) >= 0 &&
        ftdi_set_eeprom_value(context, VENDOR_ID, data->VendorId) >= 0 &&
        ftdi_set_eeprom_value(context, PRODUCT_ID, data->ProductId) >= 0 &&
        ftdi_set_eeprom_value(context, MAX_POWER, data->MaxPower) >= 0 &&
        ftdi_set_eeprom_value(context, IS_NOT_PNP, data->PnP != 0 ? 0 : 1) >= 0 &&
        ftdi_set_eeprom_value(context, SELF_POWERED, data->SelfPowered != 0) >= 0 &&
        ftdi_set_eeprom_value(context, REMOTE_WAKEUP, data->RemoteWakeup != 0) >= 0 &&
        ftdi_set_eeprom_value(context, HIGH_CURRENT_A, data->AIsHighCurrent != 0) >= 0 &&
        ftdi_set_eeprom_value(context, HIGH_CURRENT_B, data->BIsHighCurrent != 0) >= 0 &&
        ftdi_set_eeprom_value(context, CHANNEL_A_TYPE,
                              typeOf(data->IFAIsFifo, data->IFAIsFifoTar, data->IFAIsFastSer)) >=
            0 &&
        ftdi_set_eeprom_value(context, CHANNEL_B_TYPE,
                              typeOf(data->IFBIsFifo, data->IFBIsFifoTar, data->IFBIsFastSer)) >=
            0 &&
        ftdi_set_eeprom_value(context, CHANNEL_A_DRIVER, data->AIsVCP != 0 ? DRIVER_VCP : 0) >= 0 &&
        ftdi_set_eeprom_value(context, CHANNEL_B_DRIVER, data->BIsVCP != 0 ? DRIVER_VCP : 0) >= 0 &&
        ftdi_eeprom_build(context) >= 0 && ftdi_write_eeprom(context) >= 0;
    return ok ? d2xx::STATUS_OK : d2xx::STATUS_EEPROM_WRITE_FAILED;
}

// Resets the channel's USB device through libusb. The record stays in m_open, so the handle still
// has to be closed afterwards.
d2xx::Status CFtdiD2xxApi::CyclePort(d2xx::Handle handle) {
    OpenChannel* channel = Find(handle);
    if (channel == nullptr) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    // Fails when the context holds no open libusb device, before any reset is tried.
    if (channel->context->usb_dev == nullptr) {
        return d2xx::STATUS_DEVICE_NOT_OPENED;
    }
    // The reset acts on the whole USB device, so on a multi-channel chip every channel is
    // affected.
    const int result = libusb_reset_device(channel->context->usb_dev);
    // NOT_FOUND means the device re-enumerates, which is what was asked for.
    return result == 0 || result == LIBUSB_ERROR_NOT_FOUND ? d2xx::STATUS_OK
                                                           : d2xx::STATUS_IO_ERROR;
}
