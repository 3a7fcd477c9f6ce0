#pragma once
#include <cstdint>

#include "engine/programmer.h"
#include "wire/address_clock.h"

// The address clocks of the wire sequences the engine runs: the Programmer's ClockAddress
// primitive at the part's programming supply.
class LinkClock final : public wire::AddressClock {
public:
    LinkClock(Programmer& programmer, int16_t supplyCode) : programmer(programmer), supplyCode(supplyCode) {}
    void Clock() override { programmer.ClockAddress(supplyCode); }
    bool KeepGoing() override { return programmer.KeepGoing(); }

private:
    Programmer& programmer;
    int16_t supplyCode;
};
