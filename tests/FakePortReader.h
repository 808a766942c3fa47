#pragma once

#include "PortReader.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace scandeck {

/// In-process port reader over a settable register file of one channel, recording every read.
/// Ports outside the channel read 0, as do all ports while the driver is closed or access is off.
class FakePortReader : public PortReader {
public:
    /// A fake for the channel whose first port is `basePort`.
    explicit FakePortReader(std::uint16_t basePort = 0x170) : m_base(basePort) {}

    bool OpenDriver() override {
        m_open = m_accessAvailable;
        m_state = m_open ? PortAccessState::On : PortAccessState::Off;
        ++m_openCalls;
        return m_open;
    }
    void CloseDriver() override {
        m_open = false;
        m_state = PortAccessState::Closed;
        ++m_closeCalls;
    }
    std::uint8_t ReadByte(std::uint16_t port) override {
        m_reads.push_back(port);
        return inChannel(port) && m_open ? static_cast<std::uint8_t>(m_registers[port - m_base])
                                         : 0;
    }
    std::uint16_t ReadWord(std::uint16_t port) override {
        m_wordReads.push_back(port);
        return inChannel(port) && m_open ? m_registers[port - m_base] : 0;
    }
    PortAccessStatus accessStatus() const override {
        if (m_state == PortAccessState::Off) {
            return {m_state, m_refusalCause, m_refusal};
        }
        return {m_state, AccessOffCause::Broken, {}};
    }

    /// Sets the value that the register at `offset` gives.
    void setRegister(std::uint16_t offset, std::uint16_t value) { m_registers.at(offset) = value; }
    /// Whether OpenDriver succeeds (true by default).
    void setAccessAvailable(bool available) { m_accessAvailable = available; }
    /// Makes OpenDriver fail with `reason` and `cause`; access that is on stays on until then.
    void setRefusal(std::string reason, AccessOffCause cause = AccessOffCause::Refused) {
        m_accessAvailable = false;
        m_refusal = std::move(reason);
        m_refusalCause = cause;
    }
    /// Ends access that is on, as a helper that stops serving does.
    void endAccess(std::string reason, AccessOffCause cause = AccessOffCause::Withdrawn) {
        m_open = false;
        m_state = PortAccessState::Off;
        m_refusal = std::move(reason);
        m_refusalCause = cause;
    }

    /// Ports read by ReadByte, in order.
    const std::vector<std::uint16_t>& byteReads() const { return m_reads; }
    /// Ports read by ReadWord, in order.
    const std::vector<std::uint16_t>& wordReads() const { return m_wordReads; }
    /// Forgets the recorded reads.
    void clearReads() {
        m_reads.clear();
        m_wordReads.clear();
    }
    bool isOpen() const { return m_open; }
    int openCalls() const { return m_openCalls; }
    int closeCalls() const { return m_closeCalls; }

private:
    bool inChannel(std::uint16_t port) const { return port >= m_base && port < m_base + 8; }

    std::uint16_t m_base;
    std::array<std::uint16_t, 8> m_registers{};
    std::vector<std::uint16_t> m_reads;
    std::vector<std::uint16_t> m_wordReads;
    bool m_accessAvailable = true;
    std::string m_refusal = "port access is not available";
    AccessOffCause m_refusalCause = AccessOffCause::Refused;
    bool m_open = false;
    PortAccessState m_state = PortAccessState::Closed;
    int m_openCalls = 0;
    int m_closeCalls = 0;
};

} // namespace scandeck
