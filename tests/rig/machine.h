// Inside the rig: the user-space half of the SoC. It takes the events of rig.ko to the models and keeps their history.
#pragma once

#include <sys/ioctl.h>

#include <list>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "tests/rig/kernel.h"
#include "tests/rig/kernel/abi.h"
#include "tests/rig/model.h"
#include "tests/rig/serial_line.h"
#include "tests/rig/system.h"

namespace rig {

// There is one, made at first use. All but get(), isBehind(), control() and `shared` need the Lock.
class Machine {
public:
    static Machine &get();
    static bool isBehind();
    static void catchUp();

    // What lasts for one test.
    struct Wiring {
        template <typename M>
        struct Socket {
            M *model = nullptr;
            Port port;
        };
        struct Action {
            u64 id;
            Duration period;  // 0 for once
            std::function<void()> run;
        };
        using Place = std::pair<u32, u32>;
        // Spoils what models give the driver: each byte by a chance in a thousand, from a fixed seed.
        struct Garbler {
            u32 perThousand = 0;
            std::mt19937 engine;
            void apply(std::span<u8> bytes);
        };

        std::map<Place, Socket<I2cModel>> i2c;
        std::map<Place, Socket<SpiModel>> spi;
        std::list<SerialLine> lines;
        std::vector<Model *> pinWatchers;
        std::multimap<Time, Action> actions;

        std::map<u32, std::vector<PinChange>> pinHistory;
        std::map<u32, std::vector<PwmState>> pwmHistory;
        std::map<u32, PwmState> pwmStates;
        std::map<std::string, std::vector<Call>, std::less<>> calls;
        std::set<u32> faults;
        Soc::Watchdog watchdog;
        std::vector<Address> kernelCopies;
        std::vector<std::string> problems;
        u64 transfers = 0;        // I2C transactions and SPI messages, to any device
        u64 failingTransfer = 0;  // the number of the one that fails; 0 for none
        Garbler garbler;

        std::vector<std::unique_ptr<Model>> models;
    };

    void reset();
    void adopt(std::unique_ptr<Model> model, bool watchesPins);
    Wiring::Socket<I2cModel> &i2cSocket(u32 bus, u32 address);
    Wiring::Socket<SpiModel> &spiSocket(u32 bus, u32 chipSelect);
    template <typename M>
    static void plug(Wiring::Socket<M> &socket, M &model)
    {
        if (socket.model != nullptr) {
            throw std::logic_error("two models at one bus address");
        }
        socket.model = &model;
        if (model.firstPort == nullptr) {
            model.firstPort = &socket.port;
        }
    }
    void addLine(SerialModel &model, const std::string &path);
    Timer schedule(Duration delay, Duration period, std::function<void()> action);

    template <typename T>
    void control(unsigned long command, T argument, std::string_view what) const
    {
        must(ioctl(device, command, argument), what);
    }

    rig_shared *shared = nullptr;
    Wiring wiring;

private:
    Machine();
    void serveStream();
    void serveTimersAndLines();
    void watch(int descriptor, u32 events);
    void runDueActions();
    void armTimer();
    void dispatch(const rig_event &event);
    bool takeFault(Port &port);
    int transferI2c(Time time);
    int transferSpi(Time time);
    void deselectSpi();
    template <typename Function>
    void runModel(Function function);

    Descriptor device;
    Descriptor timer;
    Descriptor poller;
    u64 lastActionId = 0;
};

}  // namespace rig
