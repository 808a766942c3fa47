/*
 * Installs a reader that carries the reason for having no port access, without channels.
 */
#include "PortServices.h"
#include "UnavailablePortReader.h"

namespace scandeck {

void usePortHelper(WindowServices& services, const QString&, const EditorOptions&) {
    services.port = std::make_shared<UnavailablePortReader>(windowsPortAccessReason());
    services.channels = nullptr;
}

} // namespace scandeck
