#include "ColourErrorGate.h"

bool ColourErrorGate::firstReport(const std::string& key, const std::string& valueText) {
    return m_reported.emplace(key, valueText).second;
}
