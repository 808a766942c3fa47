#pragma once

#include <set>
#include <string>
#include <utility>

/// Lets a bad catalogue colour be reported once for each key and value text, not at every
/// drawing of its row.
class ColourErrorGate {
public:
    /// True the first time the colour of `key` fails with `message` (which names the bad
    /// value), false afterwards.
    bool firstReport(const std::string& key, const std::string& message);

private:
    std::set<std::pair<std::string, std::string>> m_reported;
};
