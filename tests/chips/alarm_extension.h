// An alarm-extension microcontroller on I2C. Whatever is read from it is its version text.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

class AlarmExtensionMcu : public I2cModel {
public:
    std::string versionText = "1.000.0000002.7";

private:
    bool onRead(std::span<u8> data) override
    {
        std::copy_n(versionText.begin(), std::min(data.size(), versionText.size()), data.begin());
        return true;
    }
};

}  // namespace rig
