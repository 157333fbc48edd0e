// The default board's video input, with one format in each table, its video output and its image sensor.
#include "tests/core/video_fixture.h"
#include "tests/demo/demo.h"

namespace {

using namespace rig;

const demo::Fitting kVideo([](Board & /*board*/) {
    constexpr size_t kFormatCount = 34;
    const Bytes formats = le32(1) + VideoInBlock::format(Bytes(36), 0, Bytes(20), {});
    const VideoInBlock input{.caps = Bytes(128).put(kFormatCount, Bytes{1}), .formatsP = formats, .formatsN = formats};
    writeFile(kVideoInFile, input.bytes());
    writeFile(kVideoOutFile, le32(0) + counted(Bytes(128), 128) + counted(Bytes(2052), 2052) + Bytes(116));

    const Bytes sensor = Bytes(144).put(0, le32(1));
    writeFile("/var/custom/zelConfig/sensor.bin", le32(1) + counted(sensor, 144) + Bytes(16));
});

}  // namespace
