// Building and recognising the frames of the access-control microcontroller.
#include "mcu/qe/data_pack.h"

#include <algorithm>
#include <numeric>

namespace zel {

McuDataPack::McuDataPack(PackType type, Bytes payload)
    : bytes_{kStart, static_cast<u8>(type), static_cast<u8>(payload.size())}
{
    std::copy_n(payload.begin(), length(), &bytes_[kHeaderSize]);
    bytes().back() = checksum();
}

u8 McuDataPack::checksum() const { return std::accumulate(bytes_.begin(), &bytes_[kHeaderSize + length()], 0U); }

PackParser::Outcome PackParser::feed(u8 byte)
{
    const u32 offset = filled_++;
    pack_.bytes_[offset] = byte;

    if (offset == 0)
        return byte == McuDataPack::kStart ? Outcome::Nothing : finish(Outcome::Nothing);
    if (offset == McuDataPack::kTypeOffset)
        return !accepts_ || accepts_(pack_.type()) ? Outcome::Nothing : finish(Outcome::Nothing);
    if (pack_.length() > maxPayload_)
        return finish(Outcome::TooLong);
    if (filled_ < pack_.bytes().size())
        return Outcome::Nothing;
    return finish(byte == pack_.checksum() ? Outcome::Frame : Outcome::WrongSum);
}

PackParser::Outcome PackParser::finish(Outcome outcome)
{
    restart();
    return outcome;
}

u32 PackParser::wanted() const { return filled_ == McuDataPack::kHeaderSize ? std::max(pack_.length(), 1U) : 1; }

bool PasswordFilter::passes(u8 byte)
{
    const bool secret = secretBytes_ > 0;
    if (secret)
        --secretBytes_;
    if (lastTwo_[0] == McuDataPack::kStart && PackType{lastTwo_[1]} == PackType::Password)
        secretBytes_ = std::max(secretBytes_, byte + 1U);  // the checksum gives a digit away too
    lastTwo_ = {lastTwo_[1], byte};
    return !secret;
}

}  // namespace zel
