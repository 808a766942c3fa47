#include "SysfsAccess.h"

#include <utility>

namespace scandeck {

SysfsTree::SysfsTree(std::string root) : m_root(std::move(root)) {}

std::string SysfsTree::fullPath(const std::string& path) const {
    return m_root + "/" + path;
}

Result<std::string> SysfsTree::readFile(const std::string& path, std::size_t) const {
    return failure("cannot read " + fullPath(path));
}

Result<std::vector<std::string>> SysfsTree::listFolder(const std::string& path) const {
    return failure("cannot list " + fullPath(path));
}

Result<std::optional<std::string>> SysfsTree::readLink(const std::string& path) const {
    return failure("cannot read link " + fullPath(path));
}

Result<bool> SysfsTree::exists(const std::string& path) const {
    return failure("cannot look at " + fullPath(path));
}

} // namespace scandeck
