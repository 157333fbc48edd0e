/* /dev/ACodec: the audio codec, and the record that says which one a board carries. */
#ifndef ZEL_AUDIO_H
#define ZEL_AUDIO_H

#include <zel/types.h>

/* Each takes a CodecIoctlParam, of which it uses the member named here. */
#define ZEL_CODEC_SET_IN_VOLUME ZEL_IOCTL('S', 0)  /* volume */
#define ZEL_CODEC_SET_OUT_VOLUME ZEL_IOCTL('S', 1) /* volume */
#define ZEL_CODEC_SELECT_INPUT ZEL_IOCTL('S', 2)   /* inputType */
#define ZEL_CODEC_GET_LOCATION ZEL_IOCTL('S', 3)   /* location, out; AK7755 only */
#define ZEL_CODEC_SET_FORMAT ZEL_IOCTL('S', 4)     /* format */
#define ZEL_CODEC_SET_WORK_MODE ZEL_IOCTL('S', 5)  /* workMode; AK7755 only */
#define ZEL_CODEC_ENABLE ZEL_IOCTL('S', 6)         /* no argument; AK7755 only */

#define ZEL_CODEC_MAX_VOLUME 100u /* a higher one counts as this */

enum { ZEL_CHANNEL_LEFT = 1, ZEL_CHANNEL_RIGHT = 2, ZEL_CHANNEL_BOTH = 3 };

enum {
    ZEL_CODEC_INPUT_MIC = 2,
    ZEL_CODEC_INPUT_LINE = 3,
    /* The NAU8822L alone knows these. */
    ZEL_CODEC_INPUT_RESTORE_VOLUME = 4,
    ZEL_CODEC_INPUT_LEFT_AUX = 7,
    ZEL_CODEC_INPUT_LEFT_MIC = 0x100,
    ZEL_CODEC_INPUT_RIGHT_MIC = 0x101,
};

enum { ZEL_CODEC_MODE_NORMAL, ZEL_CODEC_MODE_AEC, ZEL_CODEC_MODE_DENOISE, ZEL_CODEC_MODE_COUNT };

typedef struct {
    uint32_t chanlMask;
    uint32_t volume;
    int16_t minDb; /* the range that the NAU8822L's output volume spans; both 0 for its own steps */
    int16_t maxDb;
} CodecVolume;

typedef struct {
    int32_t direction; /* of a voice, in tenths of a degree */
    int32_t flag;      /* 0; without a voice both are -1 */
} CodecLocation;

typedef struct {
    uint32_t width; /* bits; NAU8822L only */
    uint32_t sampleRate;
} CodecFormat;

typedef union {
    CodecVolume volume;
    uint32_t inputType;
    CodecLocation location;
    CodecFormat format;
    uint8_t workMode;
    uint32_t words[8];
} CodecIoctlParam;
ASSERT_SIZE(CodecIoctlParam, 32);
ASSERT_OFFSET(CodecVolume, maxDb, 10);

/* Of several bits, the one listed first wins. */
enum { ZEL_SPF_PINS_ONLY = 0x20, ZEL_SPF_NAU8822L = 0x100, ZEL_SPF_AK7755 = 0x200 };
enum { ZEL_SPF_DAI_PCM = 8 };    /* any other format is I2S */
enum { ZEL_SPF_I2S_MASTER = 1 }; /* any other role is slave */
enum { ZEL_SPF_INPUT_LINE = 1, ZEL_SPF_INPUT_MIC = 2 };

typedef struct {
    uint32_t type; /* in the first entry, the NAU8822L's input at start */
    uint32_t attribute;
} SpfChannelCfg;

typedef struct {
    uint32_t i2cBus;
    uint32_t i2cAddr;
    uint32_t masterClock; /* Hz; NAU8822L only */
    uint32_t i2sRole;     /* NAU8822L only */
    uint32_t channelCount;
    SpfChannelCfg channels[3];
} SpfCodecCfg;
ASSERT_SIZE(SpfCodecCfg, 44);

/* The record of ZEL_MODULE_AUDIO. */
typedef struct ZEL_SpfCfg {
    uint16_t daiType;
    uint16_t daiFormat;
    uint32_t codecMask;
    uint32_t inputChannelMask;
    uint32_t playbackPower; /* not 0: the NAU8822L's outputs are powered */
    uint32_t reserved0;
    SpfCodecCfg codecs[2]; /* the first is the one in use */
    uint16_t controlGpio;
    uint16_t controlLevel; /* high for 1 alone */
    uint16_t micInBiasVolGpio;
    uint16_t micInBiasVolLevel; /* that switches the bias on */
    uint8_t micChannelMask;
    uint8_t lineChannelMask;
    uint8_t reserved1[30];
} ZEL_SpfCfg;
ASSERT_SIZE(ZEL_SpfCfg, 148);
ASSERT_OFFSET(ZEL_SpfCfg, codecs, 20);
ASSERT_OFFSET(ZEL_SpfCfg, controlGpio, 108);
ASSERT_OFFSET(ZEL_SpfCfg, micChannelMask, 116);

#endif
