#pragma once
#include <cstdint>
#include <string>

class PortLink;

// How the link reaches the three port registers: directly, or as requests to the port driver.
// Chosen once, when the link is built; every step that differs between the two is asked of it.
class PortChannel {
public:
    explicit PortChannel(PortLink& link) : link(link) {}
    virtual ~PortChannel() = default;
    PortChannel(const PortChannel&) = delete;
    PortChannel& operator=(const PortChannel&) = delete;

    virtual void Write(uint16_t port, uint8_t value) = 0;
    virtual uint8_t Read(uint16_t port) = 0;
    // One address clock in the recorded power mode.
    virtual void ClockAddress(int16_t supplyCode) = 0;

    // At the Programmer's construction: opens the port driver, when there is one.
    virtual void Connect() = 0;
    // The port driver's version (125 when there is none, as in direct mode).
    virtual uint32_t DriverVersion() = 0;
    // The port stopped answering: a direct port's system call failed, or the port driver lost its
    // port. The text says why.
    virtual bool PortLost() const = 0;
    virtual std::string PortLostText() const = 0;
    // Before a presence check: a port the driver lost is asked for again (a cable put back).
    virtual void AskForLostPort() = 0;
    // The operator chose another port base: the port driver is opened again, which tells it.
    virtual void TakePortBase() = 0;

protected:
    PortLink& link;
};

// Port instructions on the register port of direct mode.
class DirectChannel final : public PortChannel {
public:
    using PortChannel::PortChannel;
    void Write(uint16_t port, uint8_t value) override;
    uint8_t Read(uint16_t port) override;
    void ClockAddress(int16_t supplyCode) override;
    void Connect() override {}
    uint32_t DriverVersion() override;
    bool PortLost() const override;
    std::string PortLostText() const override;
    void AskForLostPort() override {}
    void TakePortBase() override {}
};

// One port-driver request per access, and the address clock as one request.
class DriverChannel final : public PortChannel {
public:
    using PortChannel::PortChannel;
    void Write(uint16_t port, uint8_t value) override;
    uint8_t Read(uint16_t port) override;
    void ClockAddress(int16_t supplyCode) override;
    void Connect() override;
    uint32_t DriverVersion() override;
    bool PortLost() const override;
    std::string PortLostText() const override;
    void AskForLostPort() override;
    void TakePortBase() override;
};
