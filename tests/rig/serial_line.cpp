// Serial lines.
#include "tests/rig/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cstdio>
#include <cstdlib>

#include "tests/rig/machine.h"

namespace rig {
namespace {

// The kernel's termios2, whose header cannot be included beside the C library's.
struct termios2 {
    // The kernel fills this by position and TCGETS2 encodes its size, so the order and widths must
    // match the kernel's: 16 + 1 + 19 + 4 + 4 = 44 bytes.
    tcflag_t flags[4];
    cc_t discipline;
    cc_t characters[19];
    speed_t inputBaud;
    speed_t outputBaud;
};

}  // namespace

SerialLine::SerialLine(SerialModel &model, std::string path)
    : model(model), path(std::move(path)), hiddenPath(this->path + ".hidden")
{
    master.emplace(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC), "/dev/ptmx");
    must(unlockpt(*master), "unlockpt");
    const std::string port = ptsname(*master);
    // Once the port has been closed, the master shows a hang-up whenever it is not open.
    close(must(open(port.c_str(), O_RDWR | O_NOCTTY), port));

    // Fails harmlessly when there is no real port of that name. If something still holds the name,
    // symlink() fails and the constructor throws.
    rename(this->path.c_str(), hiddenPath.c_str());
    must(symlink(port.c_str(), this->path.c_str()), this->path);
    model.line = this;
}

SerialLine::~SerialLine()
{
    unlink(path.c_str());
    rename(hiddenPath.c_str(), path.c_str());
}

// The master is non-blocking, so the loop ends once nothing is waiting. The model gets the data in
// blocks of at most 4096 bytes, so one message may reach onReceive() in pieces.
void SerialLine::pump()
{
    flush();
    std::array<u8, 4096> block;
    for (ssize_t length = 0; (length = read(descriptor(), block.data(), block.size())) > 0;) {
        const ByteView data = ByteView(block).first(length);
        received += data;
        model.onReceive(data);
    }
}

void SerialLine::flush()
{
    if (unsent.empty() || !model.isOpen()) {
        unsent.clear();
        return;
    }
    // The write may take only part: of 100 bytes with 60 taken, 40 stay for the next flush. A
    // failed write counts as 0 and keeps them all.
    const ssize_t length = write(descriptor(), unsent.data(), unsent.size());
    unsent.erase(unsent.begin(), unsent.begin() + std::max<ssize_t>(length, 0));
}

void SerialModel::send(ByteView data)
{
    const Lock lock;
    if (line != nullptr) {
        Bytes spoilt(data);
        // Garbles a copy, once, before queueing, so a remainder that is written later is not
        // garbled again.
        Machine::get().wiring.garbler.apply(spoilt);
        line->unsent += spoilt;
        line->flush();
    }
}

Bytes SerialModel::received()
{
    const Lock lock;
    line->pump();
    return line->received;
}

void SerialModel::clearReceived()
{
    const Lock lock;
    // Pumping first takes in what the driver has already written, which would otherwise turn up in
    // the next received(). The model still sees those bytes.
    line->pump();
    line->received.clear();
}

bool SerialModel::isOpen() const
{
    const Lock lock;
    pollfd request{line->descriptor(), 0, 0};
    // With no events asked for, poll() reports only conditions such as a hang-up, so 0 means open.
    // It also gives 0 for descriptor -1, hence the check of the master.
    return line->master && poll(&request, 1, 0) == 0;
}

termios SerialModel::settings() const
{
    const Lock lock;
    termios settings{};
    must(tcgetattr(line->descriptor(), &settings), line->path);
    return settings;
}

u32 SerialModel::baud() const
{
    const Lock lock;
    termios2 settings{};
    must(ioctl(line->descriptor(), TCGETS2, &settings), line->path);
    return settings.outputBaud;
}

void SerialModel::hangUp()
{
    const Lock lock;
    // Closing the master hangs up a port that is still open. From here descriptor() is -1, so
    // pump() reads nothing and flush() drops what is queued.
    line->master.reset();
    unlink(line->path.c_str());
}

}  // namespace rig
