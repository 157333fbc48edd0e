// /proc/bus/usb/devices, against the kernel's own USB core.
#include <gmock/gmock.h>
#include <sys/mman.h>
#include <unistd.h>

#include "tests/rig/rig.h"

using namespace rig;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

constexpr const char *kList = "/proc/bus/usb/devices";

class UsbList : public BoardTest {
protected:
    void provideAll(std::initializer_list<const char *> modules)
    {
        for (const char *module : modules)
            board.provide(module);
    }
    void provideCore() { provideAll({"nls_base", "usb-common", "usbcore"}); }

    std::string listOfOddity(const std::string &parameters)
    {
        board.provide("usb_oddity", parameters);
        std::string list = readProc(kList);
        EXPECT_EQ(board.withdraw("usb_oddity"), 0);
        return list;
    }
};

TEST_F(UsbList, IsEmptyWithoutTheCoreAndReadableOnceForEachOpen)
{
    board.load();
    EXPECT_EQ(readProc(kList), "");

    Device first(kList, O_RDONLY);
    EXPECT_EQ(first.poll(0ms, POLLIN | POLLRDNORM), POLLIN | POLLRDNORM);
    EXPECT_EQ(first.poll(10ms), 0);
    EXPECT_EQ(Device(kList, O_RDONLY).poll(0ms), POLLIN);

    board.unload();
    EXPECT_EQ(first.read(kWildPointer, 1), -EIO);
    first.close();  // until then, Linux 4.9 remembers the path
    EXPECT_FALSE(fileExists("/proc/bus/usb"));
}

TEST_F(UsbList, ShowsAHubAndItsDeviceInPiecesOfAnySize)
{
    board.load();
    provideCore();
    provideAll({"udc-core", "dummy_hcd", "configfs", "libcomposite", "usb_f_ss_lb", "g_zero"});
    ASSERT_TRUE(board.waitForLog("new high-speed USB device"));
    ASSERT_TRUE(waitUntil([] { return readProc(kList).find("C:* #Ifs= 1 Cfg#= 3") != std::string::npos; }));

    const std::string list = readProc(kList);
    EXPECT_THAT(list, StartsWith("\nT:  Bus=01 Lev=00 Prnt=00 Port=00 Cnt=00 Dev#=  1 Spd=480  MxCh= 1\n"
                                 "B:  Alloc=  0/800 us ( 0%), #Int=  0, #Iso=  0\n"
                                 "D:  Ver= 2.00 Cls=09(hub  ) Sub=00 Prot=01 MxPS=64 #Cfgs=  1\n"
                                 "P:  Vendor=1d6b ProdID=0002 Rev="));
    EXPECT_THAT(list, HasSubstr("S:  Product=Dummy host controller\n"
                                "S:  SerialNumber=dummy_hcd.0\n"
                                "C:* #Ifs= 1 Cfg#= 1 Atr=e0 MxPwr=  0mA\n"
                                "I:* If#= 0 Alt= 0 #EPs= 1 Cls=09(hub  ) Sub=00 Prot=00 Driver=hub\n"
                                "E:  Ad=81(I) Atr=03(Int.) MxPS=   4 Ivl=256ms\n"
                                "\nT:  Bus=01 Lev=01 Prnt=01 Port=00 Cnt=01 Dev#=  2 Spd=480  MxCh= 0\n"
                                "D:  Ver= 2.00 Cls=ff(vend.) Sub=00 Prot=00 MxPS=64 #Cfgs=  2\n"
                                "P:  Vendor=0525 ProdID=a4a0 Rev="));
    EXPECT_THAT(list, HasSubstr("\nI:* If#= 0 Alt= 0 #EPs= 2 Cls=ff(vend.) Sub=00 Prot=00 Driver=(none)\n"));
    EXPECT_THAT(list, HasSubstr("\nC:  #Ifs= 1 Cfg#= 2 "));

    const Device file(kList, O_RDONLY);
    std::string pieces;
    for (Bytes piece; !(piece = file.read(97)).empty();)
        pieces += piece.text();
    EXPECT_EQ(pieces, list);

    // A buffer that ends inside the second block gets the first; one that takes nothing is an error, not the end.
    const size_t firstBlock = list.find("\nT:", 1);
    auto *page = static_cast<char *>(mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    munmap(page + 4096, 4096);
    lseek(file.fd(), 0, SEEK_SET);
    EXPECT_EQ(file.read(page + 4096 - firstBlock - 10, 4096), static_cast<int>(firstBlock));
    EXPECT_EQ(file.read(kWildPointer, 100), -EFAULT);
    munmap(page, 4096);
}

TEST_F(UsbList, WorksOutSizesAndIntervalsForEachSpeedAndCutsALongBlockShort)
{
    provideCore();
    board.load();

    EXPECT_EQ(listOfOddity("speed=3"), "\nT:  Bus=40 Lev=00 Prnt=00 Port=00 Cnt=00 Dev#=  1 Spd=480  MxCh= 0\n"
                                       "B:  Alloc=100/800 us (13%), #Int=  0, #Iso=  0\n"
                                       "D:  Ver= 2.10 Cls=42(unk. ) Sub=00 Prot=00 MxPS= 0 #Cfgs=  1\n"
                                       "P:  Vendor=0000 ProdID=0000 Rev= 0.00\n"
                                       "C:  #Ifs= 1 Cfg#= 1 Atr=80 MxPwr=100mA\n"
                                       "A:  FirstIf#= 0 IfCount= 1 Cls=0e(video) Sub=00 Prot=00\n"
                                       "I:  If#= 0 Alt= 0 #EPs= 6 Cls=00(>ifc ) Sub=00 Prot=00 Driver=(none)\n"
                                       "E:  Ad=81(B) Atr=00(Ctrl) MxPS=  64 Ivl=250us\n"
                                       "E:  Ad=82(I) Atr=05(Isoc) MxPS=3072 Ivl=125us\n"
                                       "E:  Ad=03(O) Atr=01(Isoc) MxPS=   8 Ivl=4096ms\n"
                                       "E:  Ad=84(I) Atr=02(Bulk) MxPS= 512 Ivl=0ms\n"
                                       "E:  Ad=05(O) Atr=02(Bulk) MxPS= 512 Ivl=375us\n"
                                       "E:  Ad=86(I) Atr=03(Int.) MxPS=  16 Ivl=2ms\n");
    const std::string slow = listOfOddity("speed=2");
    EXPECT_THAT(slow, HasSubstr("Spd=12   MxCh= 0\nB:  Alloc=100/900 us (11%)"));
    EXPECT_THAT(slow, EndsWith("E:  Ad=81(B) Atr=00(Ctrl) MxPS=  64 Ivl=0ms\n"
                               "E:  Ad=82(I) Atr=05(Isoc) MxPS=1024 Ivl=1ms\n"
                               "E:  Ad=03(O) Atr=01(Isoc) MxPS=   8 Ivl=32768ms\n"
                               "E:  Ad=84(I) Atr=02(Bulk) MxPS= 512 Ivl=0ms\n"
                               "E:  Ad=05(O) Atr=02(Bulk) MxPS= 512 Ivl=0ms\n"
                               "E:  Ad=86(I) Atr=03(Int.) MxPS=  16 Ivl=5ms\n"));

    const std::string cut = listOfOddity("speed=9 settings=40");
    EXPECT_THAT(cut, HasSubstr("Spd=??  "));
    EXPECT_THAT(cut, HasSubstr("MxPwr=400mA"));
    EXPECT_THAT(cut, EndsWith("\n(truncated)\n"));
    EXPECT_NEAR(cut.size(), 7936 + 50, 38);
}

}  // namespace
