// One iris: the drivers that its record entry opens, and which of them is active.
#pragma once

#include "optics/iris/iris_probe.h"

namespace zel {

// Its user serialises the calls. Those that return an int give 0 or -1, and log their failure.
class IrisDev : Immovable {
public:
    ~IrisDev() { close(); }

    // It may rewrite the entry. After a failure the device holds nothing and is not valid.
    int setUp(u32 index, ZEL_IrisCfg &entry);

    [[nodiscard]] bool valid() const { return valid_; }
    // Valid, and its active driver is open.
    [[nodiscard]] bool movable() const { return valid_ && handles_[devType_]; }

    // All 0 unless it is valid.
    [[nodiscard]] const ZEL_IrisCfg &cfg() const { return cfg_; }
    [[nodiscard]] u32 state() const { return state_; }
    // That of the active driver.
    [[nodiscard]] u32 devType() const { return devType_; }

    [[nodiscard]] bool takesDcValues() const
    {
        return cfg_.irisType == ZEL_IRIS_TYPE_DC || cfg_.irisType == ZEL_IRIS_TYPE_CHECKED;
    }

    // These two are for a movable device.
    [[nodiscard]] int adjust(s32 value, Site site = {}) const;
    [[nodiscard]] int select(u32 state);

private:
    int start(u32 index, ZEL_IrisCfg &entry);
    int startChecked(u32 index, const ZEL_IrisCfg &entry);
    int startHall(const ZEL_IrisCfg &entry);
    int openChecked(const ZEL_IrisCfg &entry);
    int check(const ZEL_IrisCfg &entry);
    int open(u32 devType, const ZEL_IrisCfg &entry, Site site = {});
    void close();

    bool valid_ = false;
    ZEL_IrisCfg cfg_{};
    u32 state_ = 0;
    u32 devType_ = 0;
    IrisProbePins probePins_;
    IrisConnector connector_;
    std::array<DriverState, ZEL_IRIS_DEV_TYPE_COUNT> handles_;  // by devType
};

}  // namespace zel
