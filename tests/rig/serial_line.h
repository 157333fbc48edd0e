// Inside the rig: a pseudo-terminal behind the name of a serial port.
#pragma once

#include <optional>

#include "tests/rig/model.h"
#include "tests/rig/system.h"

namespace rig {

class SerialLine {
public:
    SerialLine(SerialModel &model, std::string path);
    ~SerialLine();
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    [[nodiscard]] int descriptor() const { return master ? *master : -1; }
    void pump();  // moves what can be moved, both ways

private:
    friend class SerialModel;
    void flush();

    SerialModel &model;
    std::string path;
    std::string hiddenPath;  // of a real port of that name
    std::optional<Descriptor> master;
    Bytes unsent;
    Bytes received;
};

}  // namespace rig
