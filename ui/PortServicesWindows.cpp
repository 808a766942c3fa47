#include "PortServices.h"
#include "UnavailablePortReader.h"

void usePortHelper(WindowServices& services, const QString&, const EditorOptions&) {
    services.port =
        std::make_shared<scandeck::UnavailablePortReader>(scandeck::windowsPortAccessReason());
    services.channels = nullptr;
}
