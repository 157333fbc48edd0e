// Fills the boot parameters, from another module's record or else from a text file of "key=value" lines.
#include "core/zel_bootpara.h"

#include "lib/file.h"
#include "lib/log.h"
#include "lib/memory.h"
#include "lib/outside_symbol.h"
#include "lib/text.h"

namespace zel {

constinit ZelBootPara bootpara{};

namespace {

constexpr const char *kFilePath = "/var/tmp/BootInfo/bootpara";
constexpr u32 kFileSize = 1024;
constexpr u32 kValueSize = 32;  // of a number or an address, with its NUL

constexpr bool continuesWord(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// What follows the key on the first line whose first word it is.
std::optional<std::string_view> afterKey(std::string_view text, std::string_view key)
{
    while (!text.empty()) {
        std::string_view line = head(text, text.find_first_of("\r\n"));
        text = tail(text, line.size() + 1);
        line = tail(line, line.find_first_not_of(kBlanks));
        if (line.starts_with(key) && (line.size() == key.size() || !continuesWord(line[key.size()])))
            return tail(line, key.size());
    }
    return std::nullopt;
}

// The key's value, cut to a field of the given size. Nothing when the key is missing or its value empty.
std::optional<std::string_view> ZEL_getBootparaStr(std::string_view text, const char *key, u32 size = kValueSize)
{
    const std::optional<std::string_view> rest = afterKey(text, key);
    if (!rest) {
        ZEL_INFO("buf do not contain %s!", key);
        return std::nullopt;
    }
    const std::string_view value = tail(*rest, 1);  // the separator is skipped, whatever it is
    if (value.empty()) {
        ZEL_ERROR("%s is NULL!", key);
        return std::nullopt;
    }
    return head(value, size - 1);
}

u8 toByte(std::string_view value) { return static_cast<u8>(leadingNumber(value, kAnyBase).value); }

u8 parseAppauto(std::string_view text)
{
    const auto value = ZEL_getBootparaStr(text, "appauto");
    if (!value)
        ZEL_ERROR("get appauto failed!, we will set appauto to 1");
    const u8 flag = toByte(value.value_or("1"));
    if (flag <= 1)
        return flag;
    ZEL_ERROR("astonish ,we got appauto is %hhu", flag);
    ZEL_ERROR("we will set tempSave to 1");
    return 1;
}

u8 parseKeyboard(std::string_view text)
{
    const auto value = ZEL_getBootparaStr(text, "qv_keyboard");
    if (!value)
        ZEL_ERROR("get qv_keyboard failed! we will set qv_keyboard to 0");
    const u8 flag = toByte(value.value_or("0"));
    if (flag <= 1)
        return flag;
    ZEL_ERROR("astonish ,we got qv_keyboard is %hhu", flag);
    ZEL_ERROR("we will set qv_keyboard to 0");
    return 0;
}

// The bytes before a mistake stay.
void parseMac(std::string_view text, MutableBytes mac)
{
    const auto value = ZEL_getBootparaStr(text, "ethaddr");
    if (!value)
        ZEL_ERROR("get ethaddr failed! we will set ethaddr to 00:12:34:56:78:91");

    std::string_view rest = value.value_or("00:12:34:56:78:91");
    for (u8 &byte : mac) {
        const Number number = leadingNumber(head(rest, 2), 16);
        if (number.length == 0) {
            ZEL_ERROR("mac is wrong");
            return;
        }
        byte = number.value;
        rest = tail(rest, number.length);
        rest = rest.starts_with(':') ? tail(rest, 1) : std::string_view();
    }
}

void parseText(std::string_view text, ZelBootPara &para)
{
    para.appauto = parseAppauto(text);
    para.qv_keyboard = parseKeyboard(text);
    parseMac(text, para.ethaddr);

    const auto id = ZEL_getBootparaStr(text, "ID", sizeof(para.id));
    if (!id)
        ZEL_ERROR("get ID failed! we will set ID to FFFFFFFF");
    storeText(para.id, id.value_or("FFFFFFFF"));

    if (const auto fd = ZEL_getBootparaStr(text, "fd"))
        para.fd = static_cast<s32>(leadingSignedNumber(*fd, kAnyBase).value);
    else
        ZEL_ERROR("get fd failed! we will set fd to 0");

    if (const auto hwid = ZEL_getBootparaStr(text, "HWID", sizeof(para.hwid)))
        storeText(para.hwid, *hwid);
    else
        ZEL_ERROR("get HWID failed!");

    if (const auto type = ZEL_getBootparaStr(text, "twoeyes_devtype"))
        para.twoeyes_devtype = toByte(*type);
    else
        ZEL_INFO("get twoeyes_devtype failed!");
}

// An unreadable file leaves the record all zero: the defaults are for keys that a readable one lacks.
bool readFromFile(ZelBootPara &para)
{
    Buffer buffer;
    if (!buffer.allocate(kFileSize)) {
        ZEL_ERROR("init bootpara: malloc size %u failed!", kFileSize);
        return false;
    }
    if (!fileExists(kFilePath)) {
        ZEL_ERROR("access %s failed!", kFilePath);
        return false;
    }
    File file;
    if (!file.open(kFilePath)) {
        ZEL_ERROR("open %s failed!", kFilePath);
        return false;
    }
    const std::optional<MutableBytes> bytes = file.read(buffer);
    if (!bytes) {
        ZEL_ERROR("read %s failed!", kFilePath);
        return false;
    }

    parseText(textOf(*bytes), para);
    if (!file.release())
        ZEL_ERROR("JOQ_fileClose failed!");
    return true;
}

}  // namespace

void ZEL_initBootParameter()
{
    if (const OutsideSymbol<const ZelBootPara> exported("bootpara"); exported) {
        bootpara = *exported;
        return;
    }
    if (!readFromFile(bootpara)) {
        ZEL_ERROR("get boot para from file failed, please check again");
        ZEL_INFO("ZEL_initBootParameter failed!!!");
    }
}

}  // namespace zel
