/*
 * Moves the process's capabilities through libcap: lowerRights empties the effective set,
 * raiseOnly puts a single right there, and dropAllRights gives up the rest. The first two leave
 * the permitted set alone, so they can alternate; once dropAllRights has succeeded, raiseOnly
 * fails because nothing is permitted any more.
 */
#include "Privileges.h"

#include <cerrno>
#include <cstring>
#include <sys/capability.h>
#include <sys/prctl.h>

namespace scandeck {
namespace {

Failure withError(const std::string& what) {
    const int error = errno;
    return failure(what + ": " + std::strerror(error), error);
}

cap_value_t capabilityOf(Right right) {
    return right == Right::RawIo ? CAP_SYS_RAWIO : CAP_DAC_READ_SEARCH;
}

// Sets the process's capabilities to `wanted` and frees it.
bool setAndFree(cap_t wanted) {
    const int result = cap_set_proc(wanted);
    // cap_free may change errno, so the value left by cap_set_proc is kept for the caller's
    // message.
    const int setError = errno;
    cap_free(wanted);
    errno = setError;
    return result == 0;
}

} // namespace

std::string rightName(Right right) {
    return right == Right::RawIo ? "cap_sys_rawio" : "cap_dac_read_search";
}

Status lowerRights() {
    cap_t current = cap_get_proc();
    if (current == nullptr) {
        return withError("cannot read the helper's capabilities");
    }
    if (cap_clear_flag(current, CAP_EFFECTIVE) != 0 || !setAndFree(current)) {
        return withError("cannot lower the helper's capabilities");
    }
    return {};
}

Status raiseOnly(Right right) {
    cap_t wanted = cap_get_proc();
    if (wanted == nullptr) {
        return withError("cannot read the helper's capabilities");
    }
    const cap_value_t value = capabilityOf(right);
    // Clearing first makes the new right replace the old one: ReadAnyFile raised after RawIo
    // leaves CAP_DAC_READ_SEARCH alone in the effective set.
    if (cap_clear_flag(wanted, CAP_EFFECTIVE) != 0 ||
        cap_set_flag(wanted, CAP_EFFECTIVE, 1, &value, CAP_SET) != 0 || !setAndFree(wanted)) {
        return withError("the helper cannot use " + rightName(right));
    }
    return {};
}

Status dropAllRights() {
    // A kernel without ambient capabilities answers EINVAL, and then there is nothing to clear.
    if (cap_reset_ambient() != 0 && errno != EINVAL) {
        return withError("cannot clear the ambient capabilities");
    }
    // Dropping from the bounding set needs CAP_SETPCAP, which the installed helper does not
    // hold; it matters only when the helper runs as root, whose effective set is lowered by now.
    if (cap_t current = cap_get_proc(); current != nullptr) {
        const cap_value_t setPcap = CAP_SETPCAP;
        cap_flag_value_t permitted = CAP_CLEAR;
        if (cap_get_flag(current, setPcap, CAP_PERMITTED, &permitted) == 0 &&
            permitted == CAP_SET &&
            cap_set_flag(current, CAP_EFFECTIVE, 1, &setPcap, CAP_SET) == 0) {
            cap_set_proc(current);
        }
        cap_free(current);
    }
    // EINVAL stands for a capability number that the running kernel does not know.
    for (cap_value_t cap = 0; cap < cap_max_bits(); ++cap) {
        if (cap_drop_bound(cap) != 0 && errno != EPERM && errno != EINVAL) {
            return withError("cannot drop from the capability bounding set");
        }
    }
    // A fresh set has every flag clear, so applying it empties effective, permitted and
    // inheritable together. It must follow the loop above, which may need CAP_SETPCAP.
    cap_t none = cap_init();
    if (none == nullptr) {
        return withError("cannot make an empty capability set");
    }
    if (!setAndFree(none)) {
        return withError("cannot drop the capabilities");
    }
    // Needs no capability, so it can come last; children inherit it and it cannot be unset.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return withError("cannot set no_new_privs");
    }
    return {};
}

} // namespace scandeck
