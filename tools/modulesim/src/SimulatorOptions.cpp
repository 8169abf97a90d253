#include "modulesim/SimulatorOptions.h"

namespace modulesim {

const char* modeName(ModuleMode mode) {
    switch (mode) {
    case ModuleMode::Transceiver:
        return "transceiver";
    case ModuleMode::ReceiverWithSubtelegrams:
        return "receiver with subtelegrams";
    case ModuleMode::Replay:
        return "replay";
    case ModuleMode::SensorModule:
        return "sensor module";
    }
    return "?";
}

const char* senderKindName(SenderKind kind) {
    switch (kind) {
    case SenderKind::Pushbutton:
        return "pushbutton";
    case SenderKind::Temperature:
        return "temperature";
    case SenderKind::Contact:
        return "contact";
    case SenderKind::WindowHandle:
        return "windowhandle";
    case SenderKind::Repeated:
        return "repeated";
    }
    return "?";
}

} // namespace modulesim
