// Turns the identification text of the boot parameters, "name:1:2:...:22", into the product records.
#include "core/hwid/hwid_internal.h"
#include "core/zel_bootpara.h"
#include "lib/log.h"
#include "lib/text.h"

namespace zel {
namespace {

constexpr u32 kNameField = 0;
constexpr u32 kListField = 12;
constexpr u32 kLastField = 22;

// Where each number goes when a ':' ends it, by its position in the text.
constexpr std::array<u16 ZelHwidRecord::*, kLastField> kNumberFields{
    nullptr,  // the name
    &ZelHwidRecord::field1,
    &ZelHwidRecord::productLine,
    &ZelHwidRecord::modelId,
    &ZelHwidRecord::sensorChip,
    &ZelHwidRecord::chipValue,
    &ZelHwidRecord::field6,
    &ZelHwidRecord::videoChannelNum,
    &ZelHwidRecord::field8,
    &ZelHwidRecord::field9,
    &ZelHwidRecord::field10,
    &ZelHwidRecord::hasSdCard,
    nullptr,  // the list
    &ZelHwidRecord::alarmMode,
    &ZelHwidRecord::hasWifi,
    &ZelHwidRecord::field15,
    &ZelHwidRecord::field16,
    &ZelHwidRecord::field17,
    &ZelHwidRecord::field18,
    &ZelHwidRecord::variant,
    &ZelHwidRecord::field20,
    &ZelHwidRecord::field21,
};

u16 valueOf(std::string_view field) { return static_cast<u16>(leadingNumber(field, 16).value); }

// "1_2_A". An empty text is one value, 0; values that find no room are dropped.
void parseList(std::string_view text, ZelHwidRecord &record)
{
    for (u16 &value : record.list) {
        ++record.listCount;
        const std::optional<std::string_view> piece = takeUntil(text, '_');
        value = valueOf(piece.value_or(text));
        if (!piece)
            return;
    }
}

bool HWID_parseItems(std::string_view text, ZelHwidRecord &record)
{
    u32 index = 0;
    for (; const std::optional<std::string_view> field = takeUntil(text, ':'); ++index) {
        if (index == kNameField) {
            if (field->size() >= sizeof(record.name)) {
                ZEL_ERROR("Fatal error occur !");
                return false;
            }
            storeText(record.name, *field);
        } else if (index == kListField) {
            parseList(*field, record);
        } else if (index < kNumberFields.size()) {
            record.*kNumberFields[index] = valueOf(*field);
        }
    }

    // A shorter or longer text has its last value in field 21, whatever its position. QE products rely on that.
    (index == kLastField ? record.field22 : record.field21) = valueOf(text);
    return true;
}

ZelPdtInfo productInfoOf(const ZelHwidRecord &record)
{
    return {
        .nPrdtLineId = record.productLine,
        .variant = record.variant,
        .sensorId = record.sensorChip,
        .list = {record.list[0], record.list[1], record.list[2], record.list[3]},
        .field22 = record.field22,
        .chipValue = record.chipValue,
    };
}

}  // namespace

int HWID_initFromBoot()
{
    HWID_getFrmConfigFile();

    ZelHwidRecord &record = gHwidObj.hwid;
    if (!HWID_parseItems(textOf(bootpara.hwid), record)) {
        ZEL_ERROR("Parse HWID failed !");
        return -1;
    }

    gHwidObj.appauto = bootpara.appauto;
    gHwidObj.qv_keyboard = bootpara.qv_keyboard;
    std::copy(std::begin(bootpara.id), std::end(bootpara.id), gHwidObj.deviceId);

    // In this order: the product information keeps the variant that finding the type may rewrite.
    gHwidObj.product = productInfoOf(record);
    gHwidObj.product.productType = HWID_parsePdtType(record);

    if (record.productLine == ZEL_PRDT_LINE_JY)
        gHwidObj.outCameraType = HWID_parseJyBaseData(record.name);
    return 0;
}

}  // namespace zel
