/* The block of lines that describes one USB device. Applications parse it by column, so every width counts. */
#include "core/linux/usb_text.h"

#include <linux/kernel.h>

#define format_topo "\nT:  Bus=%2.2d Lev=%2.2d Prnt=%2.2d Port=%2.2d Cnt=%2.2d Dev#=%3d Spd=%-4s MxCh=%2d\n"
#define format_bandwidth "B:  Alloc=%3d/%3d us (%2d%%), #Int=%3d, #Iso=%3d\n"
#define format_device1 "D:  Ver=%2x.%02x Cls=%02x(%-5s) Sub=%02x Prot=%02x MxPS=%2d #Cfgs=%3d\n"
#define format_device2 "P:  Vendor=%04x ProdID=%04x Rev=%2x.%02x\n"
#define format_config "C:%c #Ifs=%2d Cfg#=%2d Atr=%02x MxPwr=%3dmA\n"
#define format_iad "A:  FirstIf#=%2d IfCount=%2d Cls=%02x(%-5s) Sub=%02x Prot=%02x\n"
#define format_iface "I:%c If#=%2d Alt=%2d #EPs=%2d Cls=%02x(%-5s) Sub=%02x Prot=%02x Driver=%s\n"
#define format_endpt "E:  Ad=%02x(%c) Atr=%02x(%-4s) MxPS=%4d Ivl=%d%cs\n"

#define TRUNCATED "(truncated)\n"
#define LAST_LINE_START (ZEL_USB_TEXT_SIZE - 256)

#define FRAME_US 1000
#define MICROFRAME_US 125
/* How much of a millisecond periodic transfers may take. */
#define FRAME_BUDGET_US 900
#define MICROFRAME_BUDGET_US 800

#define MAX_INTERVAL_EXPONENT 16
#define PACKET_SIZE_MASK 0x7FF
#define EXTRA_PACKETS(max_packet_size) (((max_packet_size) >> 11) & 3)

struct text {
    char *buffer;
    size_t length;
    const struct usb_device *device;
};

static const struct {
    u8 code;
    const char *name;
} clas_info[] = {
    {0x00, ">ifc"},  {0x01, "audio"}, {0x02, "comm."}, {0x03, "HID"},  {0x05, "PID"},   {0x06, "still"},
    {0x07, "print"}, {0x08, "stor."}, {0x09, "hub"},   {0x0A, "data"}, {0x0B, "scard"}, {0x0D, "c-sec"},
    {0x0E, "video"}, {0xE0, "wlcon"}, {0xEF, "misc"},  {0xFE, "app."}, {0xFF, "vend."},
};

static const char *const megabits_by_speed[] = {
    [USB_SPEED_UNKNOWN] = "12",       [USB_SPEED_LOW] = "1.5",      [USB_SPEED_FULL] = "12",
    [USB_SPEED_HIGH] = "480",         [USB_SPEED_WIRELESS] = "480", [USB_SPEED_SUPER] = "5000",
    [USB_SPEED_SUPER_PLUS] = "10000",
};

static const char *const transfer_names[] = {
    [USB_ENDPOINT_XFER_CONTROL] = "Ctrl",
    [USB_ENDPOINT_XFER_ISOC] = "Isoc",
    [USB_ENDPOINT_XFER_BULK] = "Bulk",
    [USB_ENDPOINT_XFER_INT] = "Int.",
};

static const char *class_name(u8 code)
{
    for (size_t i = 0; i < ARRAY_SIZE(clas_info); i++) {
        if (clas_info[i].code == code)
            return clas_info[i].name;
    }
    return "unk.";
}

static char active_mark(bool active) { return active ? '*' : ' '; }

static bool has_microframes(const struct usb_device *device) { return device->speed >= USB_SPEED_HIGH; }

static bool is_full(const struct text *text) { return text->length > LAST_LINE_START; }

/* Always leaves room for the closing remark. */
static __printf(2, 3) void add_line(struct text *text, const char *format, ...)
{
    va_list arguments;

    if (is_full(text))
        return;
    va_start(arguments, format);
    text->length += vscnprintf(text->buffer + text->length, ZEL_USB_TEXT_SIZE - sizeof(TRUNCATED) - text->length,
                               format, arguments);
    va_end(arguments);
}

/* In frames or microframes. The device states bInterval, and may state anything. */
static int polling_interval(const struct usb_device *device, const struct usb_endpoint_descriptor *endpoint)
{
    const int as_exponent = 1 << (clamp_t(int, endpoint->bInterval, 1, MAX_INTERVAL_EXPONENT) - 1);

    if (usb_endpoint_xfer_isoc(endpoint))
        return as_exponent;
    if (usb_endpoint_xfer_int(endpoint))
        return has_microframes(device) ? as_exponent : endpoint->bInterval;
    /* For the other two it is the rate at which a high-speed device may refuse data. */
    return device->speed == USB_SPEED_HIGH && !usb_endpoint_is_bulk_in(endpoint) ? endpoint->bInterval : 0;
}

static char direction_mark(const struct usb_endpoint_descriptor *endpoint)
{
    if (usb_endpoint_xfer_control(endpoint))
        return 'B';
    return usb_endpoint_dir_in(endpoint) ? 'I' : 'O';
}

static void add_endpoint(struct text *text, const struct usb_endpoint_descriptor *endpoint)
{
    const struct usb_device *device = text->device;
    const int size_field = le16_to_cpu(endpoint->wMaxPacketSize);
    const int packets = device->speed == USB_SPEED_HIGH ? 1 + EXTRA_PACKETS(size_field) : 1;
    const int us = polling_interval(device, endpoint) * (has_microframes(device) ? MICROFRAME_US : FRAME_US);
    const bool in_ms = us % 1000 == 0;

    add_line(text, format_endpt, endpoint->bEndpointAddress, direction_mark(endpoint), endpoint->bmAttributes,
             transfer_names[usb_endpoint_type(endpoint)], (size_field & PACKET_SIZE_MASK) * packets,
             in_ms ? us / 1000 : us, in_ms ? 'm' : 'u');
}

/* Only the interfaces of the active configuration exist as devices; `live` is null for the others. */
static void add_setting(struct text *text, const struct usb_host_interface *setting, const struct usb_interface *live)
{
    const struct usb_interface_descriptor *desc = &setting->desc;
    const struct device_driver *driver = live ? READ_ONCE(live->dev.driver) : NULL;

    add_line(text, format_iface, active_mark(live && live->cur_altsetting == setting), desc->bInterfaceNumber,
             desc->bAlternateSetting, desc->bNumEndpoints, desc->bInterfaceClass, class_name(desc->bInterfaceClass),
             desc->bInterfaceSubClass, desc->bInterfaceProtocol, driver ? driver->name : "(none)");
    for (int i = 0; i < desc->bNumEndpoints; i++)
        add_endpoint(text, &setting->endpoint[i].desc);
}

static void add_association(struct text *text, const struct usb_interface_assoc_descriptor *group)
{
    add_line(text, format_iad, group->bFirstInterface, group->bInterfaceCount, group->bFunctionClass,
             class_name(group->bFunctionClass), group->bFunctionSubClass, group->bFunctionProtocol);
}

static void add_configuration(struct text *text, const struct usb_host_config *config)
{
    const struct usb_config_descriptor *desc = &config->desc;
    const int milliamps_per_unit = text->device->speed >= USB_SPEED_SUPER ? 8 : 2;

    add_line(text, format_config, active_mark(config == text->device->actconfig), desc->bNumInterfaces,
             desc->bConfigurationValue, desc->bmAttributes, desc->bMaxPower * milliamps_per_unit);
    for (int i = 0; i < USB_MAXIADS && config->intf_assoc[i]; i++)
        add_association(text, config->intf_assoc[i]);

    for (int i = 0; i < min_t(int, desc->bNumInterfaces, USB_MAXINTERFACES); i++) {
        const struct usb_interface_cache *settings = config->intf_cache[i];

        for (unsigned int j = 0; settings && j < settings->num_altsetting; j++)
            add_setting(text, &settings->altsetting[j], config->interface[i]);
    }
}

static void add_identity(struct text *text)
{
    const struct usb_device *device = text->device;
    const struct usb_device_descriptor *desc = &device->descriptor;
    const u16 version = le16_to_cpu(desc->bcdUSB);
    const u16 release = le16_to_cpu(desc->bcdDevice);

    add_line(text, format_device1, version >> 8, version & 0xFF, desc->bDeviceClass, class_name(desc->bDeviceClass),
             desc->bDeviceSubClass, desc->bDeviceProtocol, desc->bMaxPacketSize0, desc->bNumConfigurations);
    add_line(text, format_device2, le16_to_cpu(desc->idVendor), le16_to_cpu(desc->idProduct), release >> 8,
             release & 0xFF);
    if (device->manufacturer)
        add_line(text, "S:  Manufacturer=%.100s\n", device->manufacturer);
    if (device->product)
        add_line(text, "S:  Product=%.100s\n", device->product);
    if (device->serial)
        add_line(text, "S:  SerialNumber=%.100s\n", device->serial);
}

static void add_place(struct text *text, struct usb_place place)
{
    const struct usb_device *device = text->device;
    const struct usb_bus *bus = device->bus;
    const int parent = device->parent && device->parent->devnum != -1 ? device->parent->devnum : 0;
    const char *megabits = device->speed < ARRAY_SIZE(megabits_by_speed) ? megabits_by_speed[device->speed] : "??";
    const int budget = has_microframes(device) ? MICROFRAME_BUDGET_US : FRAME_BUDGET_US;

    add_line(text, format_topo, bus->busnum, place.level, parent, place.port, place.ordinal, device->devnum, megabits,
             device->maxchild);
    if (place.level == 0)
        add_line(text, format_bandwidth, bus->bandwidth_allocated, budget,
                 DIV_ROUND_CLOSEST(bus->bandwidth_allocated * 100, budget), bus->bandwidth_int_reqs,
                 bus->bandwidth_isoc_reqs);
}

size_t ZEL_describeUsbDevice(char *buffer, const struct usb_device *device, struct usb_place place)
{
    struct text text = {.buffer = buffer, .device = device};

    add_place(&text, place);
    add_identity(&text);
    for (int i = 0; i < device->descriptor.bNumConfigurations; i++) {
        if (device->config)
            add_configuration(&text, &device->config[i]);
        else
            add_line(&text, "(null Cfg. desc.)\n");
    }
    if (is_full(&text))
        text.length += scnprintf(buffer + text.length, sizeof(TRUNCATED), TRUNCATED);
    return text.length;
}
