#include "QtFileChooser.h"
#include "QtMessageBoxes.h"
#include "QtSoundPlayer.h"
#include "Services.h"
#include "SystemClock.h"

namespace {

// Stands in until the port helper is wired in: every read gives 0, as without access.
class NoPortReader : public scandeck::PortReader {
public:
    bool OpenDriver() override { return false; }
    void CloseDriver() override {}
    std::uint8_t ReadByte(std::uint16_t) override { return 0; }
    std::uint16_t ReadWord(std::uint16_t) override { return 0; }
};

} // namespace

WindowServices makeDefaultServices(const QString& executableDir) {
    WindowServices services;
    services.port = std::make_shared<NoPortReader>();
    services.sound = std::make_shared<QtSoundPlayer>(executableDir);
    services.files = std::make_shared<QtFileChooser>();
    services.messages = std::make_shared<QtMessageBoxes>();
    services.clock = std::make_shared<SystemClock>();
    services.executableDir = executableDir;
    return services;
}
