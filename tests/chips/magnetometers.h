// The magnetometers: AK09915C and IST8308.
#pragma once

#include <optional>

#include "tests/rig/rig.h"

namespace rig {

// It does not answer while its reset pin is low.
class Magnetometer : public I2cRegisterModel {
public:
    bool onTransaction(std::span<I2cMessage> messages) override
    {
        return (!resetPin || Pin(*resetPin).level()) && I2cRegisterModel::onTransaction(messages);
    }

    void sense(const Bytes &axes) { regs.put(0x11, axes); }

protected:
    Magnetometer(std::optional<u32> resetPin, const Bytes &id) : resetPin(resetPin) { regs.put(0x00, id); }

private:
    std::optional<u32> resetPin;
};

struct Ak09915c : Magnetometer {
    explicit Ak09915c(std::optional<u32> resetPin = {}) : Magnetometer(resetPin, hex("48 10")) {}
};

struct Ist8308 : Magnetometer {
    explicit Ist8308(std::optional<u32> resetPin = {}) : Magnetometer(resetPin, hex("08")) {}
};

}  // namespace rig
