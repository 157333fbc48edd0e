// The file with which a customer's firmware gives a board another product name: "HWID=name:".
#include "core/hwid/hwid_internal.h"
#include "core/zel_bootpara.h"
#include "lib/file.h"
#include "lib/log.h"
#include "lib/text.h"

namespace zel {
namespace {

constexpr const char *kOverridePath = "/mnt/custom/HwidConfig";
constexpr std::string_view kKey = "HWID";
constexpr u32 kMaxRead = 128;
static_assert(kMaxRead < HWID_INFO_SIZE, "whatever name the file gives fits the identification text");

// A name counts only with the ':' after it. The numeric fields that may follow are ignored.
std::optional<std::string_view> nameIn(std::string_view file)
{
    const u32 key = file.find(kKey);
    if (key == std::string_view::npos)
        return std::nullopt;

    std::string_view value = tail(file, key + kKey.size() + 1);  // any one character serves as the '='
    return takeUntil(value, ':');
}

void replaceProductName(std::string_view name)
{
    const std::string_view old = textOf(bootpara.hwid);
    std::array<char, HWID_INFO_SIZE> joined;
    storeText(joined, name);
    storeText(std::span(joined).subspan(name.size()), tail(old, old.find(':')));

    const std::string_view text = textOf(joined);
    storeText(bootpara.hwid, head(text, text.find_first_of(kBlanks)));
}

}  // namespace

void HWID_getFrmConfigFile()
{
    if (!fileExists(kOverridePath))
        return;

    File file;
    if (!file.open(kOverridePath)) {
        ZEL_ERROR("open HwidConfig failed!");
        return;
    }
    std::array<u8, kMaxRead> buffer;
    const std::optional<Bytes> contents = file.read(buffer);
    if (!contents) {
        ZEL_ERROR("read HwidConfig failed!");
        return;
    }

    if (const std::optional<std::string_view> name = nameIn(textOf(*contents)))
        replaceProductName(*name);

    if (!file.release())
        ZEL_ERROR("JOQ_fileClose failed!");
    ZEL_INFO("Get HWID from config file successful.");  // also when the file named no product
}

}  // namespace zel
