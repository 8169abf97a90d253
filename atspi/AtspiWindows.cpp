#include "atspi/AtspiWindows.h"

#include <atspi/atspi.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace atspi {

namespace {

// Reference-counted accessible object, released on destruction.
struct ObjectRef {
    AtspiAccessible* object = nullptr;
    explicit ObjectRef(AtspiAccessible* o = nullptr) : object(o) {}
    ObjectRef(const ObjectRef& other)
        : object(other.object ? static_cast<AtspiAccessible*>(g_object_ref(other.object))
                              : nullptr) {}
    ObjectRef& operator=(const ObjectRef&) = delete;
    ~ObjectRef() {
        if (object)
            g_object_unref(object);
    }
};

std::string Name(AtspiAccessible* object) {
    GError* error = nullptr;
    gchar* name = atspi_accessible_get_name(object, &error);
    g_clear_error(&error);
    std::string text = name ? name : "";
    g_free(name);
    return text;
}

AtspiRole Role(AtspiAccessible* object) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(object, &error);
    g_clear_error(&error);
    return role;
}

int ChildCount(AtspiAccessible* object) {
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(object, &error);
    g_clear_error(&error);
    return count < 0 ? 0 : count;
}

ObjectRef Child(AtspiAccessible* object, int index) {
    GError* error = nullptr;
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object, index, &error);
    g_clear_error(&error);
    return ObjectRef(child);
}

guint ProcessId(AtspiAccessible* object) {
    GError* error = nullptr;
    const guint pid = atspi_accessible_get_process_id(object, &error);
    g_clear_error(&error);
    return pid;
}

bool HasState(AtspiAccessible* object, AtspiStateType state) {
    AtspiStateSet* set = atspi_accessible_get_state_set(object);
    if (!set)
        return false;
    const bool has = atspi_state_set_contains(set, state) != FALSE;
    g_object_unref(set);
    return has;
}

// Pressing a button: its first action, which toolkits make the default one ("Press",
// "click").
void Press(AtspiAccessible* object) {
    AtspiAction* action = atspi_accessible_get_action_iface(object);
    if (!action)
        return;
    GError* error = nullptr;
    if (atspi_action_get_n_actions(action, &error) > 0) {
        g_clear_error(&error);
        atspi_action_do_action(action, 0, &error);
    }
    g_clear_error(&error);
    g_object_unref(action);
}

void GrabFocus(AtspiAccessible* object) {
    AtspiComponent* component = atspi_accessible_get_component_iface(object);
    if (!component)
        return;
    GError* error = nullptr;
    atspi_component_grab_focus(component, &error);
    g_clear_error(&error);
    g_object_unref(component);
}

// Windows with deep trees are searched only so far, so that a broken program cannot keep
// the caller busy for long.
constexpr int MAX_DEPTH = 40;
constexpr int MAX_NODES = 20000;

// The first push button below `root` (depth first, in child order) that `accept` takes.
ObjectRef FindButton(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& accept) {
    int visited = 0;
    std::function<ObjectRef(AtspiAccessible*, int)> search = [&](AtspiAccessible* node,
                                                                 int depth) -> ObjectRef {
        const int count = ChildCount(node);
        for (int i = 0; i < count && visited < MAX_NODES; ++i) {
            ++visited;
            ObjectRef child = Child(node, i);
            if (!child.object)
                continue;
            if (Role(child.object) == ATSPI_ROLE_PUSH_BUTTON && accept(child.object))
                return child;
            if (depth < MAX_DEPTH) {
                ObjectRef found = search(child.object, depth + 1);
                if (found.object)
                    return found;
            }
        }
        return ObjectRef();
    };
    return search(root, 0);
}

} // namespace

struct CAtspiWindows::Bus {
    int timeoutMs = DEFAULT_TIMEOUT_MS;
    bool ownWindows = false;
    bool joined = false;
    bool available = false;
    GMainContext* context = nullptr;

    ~Bus() {
        if (context)
            g_main_context_unref(context);
    }

    // Joins the bus on first use, so that a program that never clicks never touches it.
    bool Join() {
        if (std::exchange(joined, true))
            return available;
        // Without a session bus the library cannot reach the accessibility bus and gives up
        // loudly; such a desktop has no window to click anyway.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !std::getenv("AT_SPI_BUS_ADDRESS"))
            return false;
        const int result = atspi_init();
        available = result == 0 || result == 1; // 1: joined before by this process
        if (available) {
            atspi_set_timeout(timeoutMs, timeoutMs);
            // The connection is served on the calling thread from now on, never by the
            // user-interface thread's main loop beside the calls made here.
            context = g_main_context_new();
            atspi_set_main_context(context);
        }
        return available;
    }

    // What the bus sent meanwhile (events the library keeps for later), handled at once.
    void Drain() {
        if (context)
            while (g_main_context_iteration(context, FALSE)) {
            }
    }

    std::vector<ObjectRef> found; // index + 1 | FOUND_HANDLE_BIT is the handle

    monitor::WindowHandle Keep(const ObjectRef& object) {
        found.push_back(object);
        return FOUND_HANDLE_BIT | found.size();
    }
    AtspiAccessible* Object(monitor::WindowHandle handle) const {
        if (!(handle & FOUND_HANDLE_BIT))
            return nullptr;
        const auto index = (handle & ~FOUND_HANDLE_BIT) - 1;
        return index < found.size() ? found[index].object : nullptr;
    }

    // Every top-level window of other processes, in desktop order, that `accept` takes.
    ObjectRef FindTopLevel(const std::function<bool(AtspiAccessible*)>& accept) {
        if (!Join())
            return ObjectRef();
        ObjectRef desktop(atspi_get_desktop(0));
        if (!desktop.object)
            return ObjectRef();
        // Names and children change all the time; the cache would show old ones.
        atspi_accessible_clear_cache(desktop.object);
        const guint self = static_cast<guint>(getpid());
        const int apps = ChildCount(desktop.object);
        for (int a = 0; a < apps; ++a) {
            ObjectRef app = Child(desktop.object, a);
            if (!app.object || (!ownWindows && ProcessId(app.object) == self))
                continue;
            const int windows = ChildCount(app.object);
            for (int w = 0; w < windows; ++w) {
                ObjectRef window = Child(app.object, w);
                // An application's children are its top-level windows, whatever their role
                // (a plain top-level widget shows as a filler, not as a frame).
                if (window.object && accept(window.object))
                    return window;
            }
        }
        return ObjectRef();
    }
};

CAtspiWindows::CAtspiWindows(int timeoutMs, EOwnWindows own) : m_bus(std::make_unique<Bus>()) {
    m_bus->timeoutMs = timeoutMs;
    m_bus->ownWindows = own == EOwnWindows::Found;
}

CAtspiWindows::~CAtspiWindows() = default;

bool CAtspiWindows::ButtonNameMatches(const std::string& name, const std::string& text) {
    if (name == text)
        return true;
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return !plain.empty() && name == plain;
}

monitor::WindowHandle CAtspiWindows::FindTopLevelWindow(const std::string& title) {
    m_bus->found.clear();
    ObjectRef window =
        m_bus->FindTopLevel([&](AtspiAccessible* object) { return Name(object) == title; });
    m_bus->Drain();
    return window.object ? m_bus->Keep(window) : 0;
}

monitor::WindowHandle CAtspiWindows::FindChildWindow(monitor::WindowHandle parent,
                                                     const std::string& text) {
    AtspiAccessible* window = m_bus->Object(parent);
    if (!window)
        return 0;
    ObjectRef button = FindButton(
        window, [&](AtspiAccessible* object) { return ButtonNameMatches(Name(object), text); });
    m_bus->Drain();
    return button.object ? m_bus->Keep(button) : 0;
}

void CAtspiWindows::SendWindowMessage(monitor::WindowHandle window,
                                      monitor::WindowMessage message) {
    if (window == 0)
        return;
    if (!(window & FOUND_HANDLE_BIT)) {
        if (window <= 0xFFFFFFFFu)
            SendToX11Window(static_cast<std::uint32_t>(window), message);
        return;
    }
    AtspiAccessible* object = m_bus->Object(window);
    if (!object)
        return;
    struct DrainAfter {
        Bus& bus;
        ~DrainAfter() { bus.Drain(); }
    } drain{*m_bus};
    switch (message) {
    case monitor::WindowMessage::SetFocus:
        GrabFocus(object);
        break;
    case monitor::WindowMessage::ShowWindow:
        break; // the bus cannot show a window
    case monitor::WindowMessage::Click:
        if (Role(object) == ATSPI_ROLE_PUSH_BUTTON) {
            Press(object);
        } else {
            ObjectRef button = FindButton(
                object, [](AtspiAccessible* b) { return HasState(b, ATSPI_STATE_IS_DEFAULT); });
            if (button.object)
                Press(button.object);
        }
        break;
    }
}

void CAtspiWindows::SendToX11Window(std::uint32_t window, monitor::WindowMessage message) {
    switch (message) {
    case monitor::WindowMessage::ShowWindow:
        m_x11.Show(window);
        return;
    case monitor::WindowMessage::SetFocus:
        m_x11.Focus(window);
        return;
    case monitor::WindowMessage::Click:
        break;
    }
    const auto info = m_x11.Describe(window);
    if (!info || info->pid == 0)
        return;
    ObjectRef target = m_bus->FindTopLevel([&](AtspiAccessible* object) {
        return ProcessId(object) == info->pid && Name(object) == info->title;
    });
    if (!target.object)
        return;
    ObjectRef button = FindButton(
        target.object, [](AtspiAccessible* b) { return HasState(b, ATSPI_STATE_IS_DEFAULT); });
    if (button.object)
        Press(button.object);
}

} // namespace atspi
