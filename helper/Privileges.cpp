#include "Privileges.h"

#include <cerrno>
#include <cstring>
#include <sys/capability.h>
#include <sys/prctl.h>

namespace scandeck {
namespace {

std::string withError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

std::string dropAllPrivileges() {
    if (cap_reset_ambient() != 0 && errno != EINVAL) {
        return withError("cannot clear the ambient capabilities");
    }
    // Dropping from the bounding set needs CAP_SETPCAP, which the installed helper does not
    // hold; it matters only when the helper runs as root.
    for (cap_value_t cap = 0; cap <= CAP_LAST_CAP; ++cap) {
        if (cap_drop_bound(cap) != 0 && errno != EPERM && errno != EINVAL) {
            return withError("cannot drop from the capability bounding set");
        }
    }
    cap_t none = cap_init();
    if (none == nullptr) {
        return withError("cannot make an empty capability set");
    }
    const int result = cap_set_proc(none);
    const int setError = errno;
    cap_free(none);
    if (result != 0) {
        errno = setError;
        return withError("cannot drop the capabilities");
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return withError("cannot set no_new_privs");
    }
    return {};
}

} // namespace scandeck
