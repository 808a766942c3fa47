#include "HelperChannels.h"

#include "ChannelId.h"
#include "EscapedText.h"
#include "SmallPort.h"

#include <QSettings>
#include <iostream>

namespace scandeck {

namespace {

constexpr QLatin1StringView kChannelKey("monitoring/channel");

// The user's own settings file, in the platform's usual place for it
// (~/.config/scandeck/scandeck.conf on Linux).
class UserSettings : public QSettings {
public:
    UserSettings()
        : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("scandeck"),
                    QStringLiteral("scandeck")) {}
};

} // namespace

std::string savedChannel() {
    UserSettings settings;
    std::string id = settings.value(kChannelKey).toString().toStdString();
    if (!id.empty() && !isChannelId(id)) {
        std::cerr << "scandeck: the channel \"" << escapeControlCharacters(id) << "\" kept in "
                  << escapeControlCharacters(settings.fileName().toStdString())
                  << " is no channel ID; watching the default channel\n";
        // The stored value is left in place, so the note returns at the next read until a choice
        // replaces it.
        return {};
    }
    return id;
}

Status saveChannel(const std::string& id) {
    UserSettings settings;
    if (id.empty()) {
        // A missing key stands for the default channel; savedChannel reads it back as an empty ID.
        settings.remove(kChannelKey);
    } else {
        settings.setValue(kChannelKey, QString::fromStdString(id));
    }
    // Writes the change out now, so that status() can tell whether it reached the file.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        return failure("the choice cannot be kept for the next start: " +
                       settings.fileName().toStdString() + " cannot be written");
    }
    return {};
}

HelperChannels::HelperChannels(std::string helperPath, std::shared_ptr<TSmallPort> port,
                               std::string chosen, bool keepChoice)
    : m_helperPath(std::move(helperPath)), m_port(std::move(port)), m_chosen(std::move(chosen)),
      m_keepChoice(keepChoice) {}

Result<std::vector<ListedChannel>> HelperChannels::listChannels() {
    // Qualified, because the bare name would find this method instead of the free function.
    return scandeck::listChannels(m_helperPath, kListTimeout);
}

std::string HelperChannels::chosenChannel() const {
    return m_chosen;
}

Status HelperChannels::chooseChannel(const std::string& id) {
    auto command = portHelperCommand(m_helperPath, id);
    if (!command) {
        return command.failure();
    }
    m_port->setHelperCommand(std::move(command).value());
    m_chosen = id;
    return m_keepChoice ? saveChannel(id) : Status{};
}

} // namespace scandeck
