#include "ColourErrorGate.h"

bool ColourErrorGate::firstReport(const std::string& key, const std::string& message) {
    return m_reported.emplace(key, message).second;
}
