// Looks for the Wi-Fi adapter in the list of USB devices.
#include "board/wifi/usb_adapter.h"

#include "lib/file.h"
#include "lib/log.h"
#include "lib/memory.h"
#include "lib/text.h"

namespace zel {
namespace {

constexpr const char *kListPath = "/proc/bus/usb/devices";
constexpr u32 kMaxListSize = 3072;
constexpr std::string_view WIFI_DRIVER_TABLE[] = {"818b", "8179"};  // product identifiers, of any vendor

bool skipPast(std::string_view &text, std::string_view label)
{
    const u32 position = text.find(label);
    if (position == std::string_view::npos)
        return false;
    text = tail(text, position + label.size());
    return true;
}

std::optional<u32> findIn(std::string_view list)
{
    while (skipPast(list, "Bus=")) {
        const u32 bus = leadingNumber(list, kAnyBase).value;
        if (!skipPast(list, "ProdID="))
            break;
        if (std::ranges::any_of(WIFI_DRIVER_TABLE, [list](std::string_view id) { return list.starts_with(id); }))
            return bus;
    }
    return std::nullopt;
}

}  // namespace

std::optional<u32> findWifiAdapterBus()
{
    File file;
    if (!file.open(kListPath)) {
        ZEL_ERROR("open %s failed!", kListPath);
        return std::nullopt;
    }
    Buffer<> buffer;
    if (!buffer.allocate(kMaxListSize)) {
        ZEL_ERROR("Can't malloc memory.");
        return std::nullopt;
    }
    const std::optional<MutableBytes> list = file.read(buffer.span());
    if (!list) {
        ZEL_ERROR("read %s failed.", kListPath);
        return std::nullopt;
    }
    return findIn(textOf(Bytes(*list)));
}

}  // namespace zel
