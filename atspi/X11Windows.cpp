/*
 * Implements CX11Windows over one xcb connection opened lazily. Connect tries the display only
 * once and picks the root of the screen xcb_connect reports. Show, Focus and Describe each call
 * Connect first, then check that the id names a live window before sending anything. The helpers
 * intern atoms, read properties and probe windows, and they free every reply and error themselves,
 * so X errors never reach the caller.
 */
#include "atspi/X11Windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace atspi {

// Owns the xcb connection and the chosen screen's root. When Connect gives up part way, the local
// unique_ptr still disconnects it.
struct CX11Windows::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = 0;
    ~Connection() {
        if (xcb)
            xcb_disconnect(xcb);
    }
};

namespace {

// Interns the atom, creating it if the server lacks it. Without a reply the result is
// XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The property's bytes, or nullopt when the window or the property does not exist.
std::optional<std::string> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                    xcb_atom_t type) {
    // Reads from offset 0 up to 1024 32-bit units (4096 bytes); any longer value is cut there. The
    // error is freed unread.
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), &error);
    std::free(error);
    if (!reply)
        return std::nullopt;
    std::optional<std::string> value;
    // A reply type of NONE means the property is not set, so the result stays nullopt.
    if (reply->type != XCB_ATOM_NONE) {
        const int length = xcb_get_property_value_length(reply);
        value.emplace(static_cast<const char*>(xcb_get_property_value(reply)),
                      static_cast<std::size_t>(length));
    }
    std::free(reply);
    return value;
}

// Only a valid window id gets an attributes reply, so a null reply means no such window.
bool WindowExists(xcb_connection_t* c, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error);
    std::free(error);
    const bool exists = reply != nullptr;
    std::free(reply);
    return exists;
}

} // namespace

CX11Windows::CX11Windows() = default;
CX11Windows::~CX11Windows() = default;

CX11Windows::Connection* CX11Windows::Connect() {
    if (m_tried)
        return m_connection.get();
    // Set before any attempt, so a failed connect is never retried and later calls get null.
    m_tried = true;
    if (!std::getenv("DISPLAY"))
        return nullptr;
    auto connection = std::make_unique<Connection>();
    int screen = 0;
    connection->xcb = xcb_connect(nullptr, &screen);
    // xcb_connect returns an object even on failure, so its error state must be checked instead.
    if (xcb_connection_has_error(connection->xcb))
        return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection->xcb));
    // Walks to the screen number from DISPLAY; for example, ":0.1" gives screen 1.
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return nullptr;
    connection->root = it.data->root;
    m_connection = std::move(connection);
    return m_connection.get();
}

bool CX11Windows::Show(std::uint32_t window) {
    Connection* c = Connect();
    if (!c || window == 0 || !WindowExists(c->xcb, window))
        return false;
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_map_window(c->xcb, window);
    xcb_configure_window(c->xcb, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c->xcb);
    return true;
}

bool CX11Windows::Focus(std::uint32_t window) {
    Connection* c = Connect();
    if (!c || window == 0 || !WindowExists(c->xcb, window))
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(c->xcb, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // a request of a pager-like tool, which window managers honour
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with the substructure masks, as window managers expect for
    // _NET_ACTIVE_WINDOW requests.
    xcb_send_event(c->xcb, 0, c->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // Without a window manager nobody answers the request above; a viewable window takes the
    // focus directly. Errors (an unmapped window) are dropped unread.
    xcb_discard_reply(c->xcb, xcb_set_input_focus_checked(c->xcb, XCB_INPUT_FOCUS_PARENT, window,
                                                          XCB_CURRENT_TIME)
                                  .sequence);
    xcb_flush(c->xcb);
    return true;
}

std::optional<X11WindowInfo> CX11Windows::Describe(std::uint32_t window) {
    Connection* c = Connect();
    if (!c || window == 0 || !WindowExists(c->xcb, window))
        return std::nullopt;
    X11WindowInfo info;
    // _NET_WM_PID is one 32-bit CARDINAL. Any other size leaves pid at 0.
    if (const auto pid = Property(c->xcb, window, Atom(c->xcb, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
        pid && pid->size() == 4)
        std::memcpy(&info.pid, pid->data(), 4);
    auto title =
        Property(c->xcb, window, Atom(c->xcb, "_NET_WM_NAME"), Atom(c->xcb, "UTF8_STRING"));
    // Falls back to the older Latin-1 WM_NAME when _NET_WM_NAME is absent. If both are absent the
    // title is empty.
    if (!title)
        title = Property(c->xcb, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    info.title = title.value_or(std::string());
    return info;
}

} // namespace atspi
