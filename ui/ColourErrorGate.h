#pragma once

#include <set>
#include <string>
#include <utility>

/// Lets a bad catalogue colour be reported once for each key and value text, not at every
/// drawing of its row.
class ColourErrorGate {
public:
    /// True the first time `key` is seen with the bad value `valueText`, false afterwards.
    bool firstReport(const std::string& key, const std::string& valueText);

private:
    std::set<std::pair<std::string, std::string>> m_reported;
};
