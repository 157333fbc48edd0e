// Owners of SPI buses and devices.
#pragma once

#include <vem.h>

#include "lib/handle.h"

namespace zel {

class SpiBus : public Handle<VEM_SpiBus, VEM_spiBusDeinit> {
public:
    [[nodiscard]] bool init(const VEM_SpiBusParams &params) { return VEM_spiBusInit(&params, slot()) == 0; }
};

inline VEM_SpiMsg spiWrite(Bytes bytes)
{
    return {.tx = bytes.data(), .length = bytes.size(), .timeoutMs = VEM_SPI_NO_TIMEOUT};
}

inline VEM_SpiMsg spiRead(MutableBytes bytes)
{
    return {.rx = bytes.data(), .length = bytes.size(), .timeoutMs = VEM_SPI_NO_TIMEOUT};
}

// Each call is one chip-select cycle. On a device that was not created it fails.
class SpiDevice : public Handle<VEM_SpiDev, VEM_spiDevDelete> {
public:
    [[nodiscard]] bool create(const VEM_SpiDevParams &params) { return VEM_spiDevCreate(&params, slot()) == 0; }

    [[nodiscard]] bool transfer(const VEM_SpiMsg &message) const { return VEM_spiTransfer(get(), &message, 1) == 0; }
    [[nodiscard]] bool transfer(const VEM_SpiMsg &first, const VEM_SpiMsg &second) const
    {
        const VEM_SpiMsg messages[] = {first, second};
        return VEM_spiTransfer(get(), messages, 2) == 0;
    }

    [[nodiscard]] bool send(Bytes bytes) const { return transfer(spiWrite(bytes)); }
    [[nodiscard]] bool send(Bytes command, Bytes data) const { return transfer(spiWrite(command), spiWrite(data)); }
    [[nodiscard]] bool receive(MutableBytes bytes) const { return transfer(spiRead(bytes)); }
    [[nodiscard]] bool sendThenReceive(Bytes request, MutableBytes reply) const
    {
        return transfer(spiWrite(request), spiRead(reply));
    }

    // Full duplex. The two have one length, and may be one buffer.
    [[nodiscard]] bool exchange(Bytes out, MutableBytes in) const
    {
        VEM_SpiMsg message = spiWrite(out);
        message.rx = in.data();
        return in.size() == out.size() && transfer(message);
    }
};

}  // namespace zel
