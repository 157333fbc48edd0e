// /dev/zelMisc: the commands that call a slot of the callback table.
#include "tests/core/misc_fixture.h"

using namespace rig;

namespace {

constexpr int kOwn = -7;  // what the failing handler returns

// How a command ends.
struct Results {
    int whenEmpty;
    int whenFailing;
    const char *failureLine = "";
};

class MiscSlots : public MiscTest {
protected:
    void SetUp() override { loadBare(); }

    void handlerTakes(u32 pointerArgument, u32 size, bool writes)
    {
        board.call("slot_prepare", pointerArgument, size, writes);
    }
    Bytes seen(size_t size) { return peek(board.address("misc_slots:slot_seen"), size); }

    // Leaves the slot filled with a handler that succeeds and has not been called.
    void expectResults(u32 number, size_t slot, const Bytes &record, const Results &results)
    {
        emptySlots();
        const Reply whenEmpty = send(number, record);
        EXPECT_EQ(whenEmpty.result, results.whenEmpty);
        EXPECT_EQ(whenEmpty.bytes, record);
        EXPECT_TRUE(results.whenEmpty == 0 || sendWild(number) == -1);

        fillSlot(slot);
        board.clearLog();
        handler.returns(kOwn);
        const Reply whenFailing = send(number, record);
        EXPECT_EQ(whenFailing.result, results.whenFailing);
        EXPECT_TRUE(results.whenFailing == 0 || whenFailing.bytes == record);
        EXPECT_TRUE(*results.failureLine ? bool(board.logged(results.failureLine)) : board.log().empty());
        handler.returns(0);
        handler.clear();
    }

    const StandIn handler{"slot_handler"};
};

TEST_F(MiscSlots, ARequestReachesItsHandlerWhole)
{
    const struct {
        u32 number;
        size_t slot;
        size_t size;
        Results results;
    } cases[] = {
        {0, SLOT(OpSetLedState), 32, {0, kOwn, "Set led state failed !"}},
        {4, SLOT(OpSetRS485), 8, {-1, kOwn, "Set RS485 gpio failed !"}},
        {12, SLOT(Op3gPowerOnOff), 32, {-1, -1, "set  ZEL_3gPowerOnOff  failed!"}},
        {13, SLOT(OpSetBeep), 16, {-1, kOwn, "Set beep failed !"}},
        {18, SLOT(OpSetExtendAlarm), 16, {-1, kOwn, "Set extend alarm failed !"}},
        {20, SLOT(OpSetLedStateEx), 36, {-1, -1, "LED_setStateEx is Fail!"}},
        {23, SLOT(OpSetMixAlarm), 16, {0, kOwn, "Set alarm failed !"}},
        {24, SLOT(OpSetParkLed), 16, {-1, kOwn, "Set parkLed failed !"}},
        {32, SLOT(OpSetComChange), 8, {-1, kOwn, "Set 485/232 change gpio failed !"}},
        {34, SLOT(OpSetTauctrlState), 4, {-1, -1}},
        {36, SLOT(OpSetFanCtrlState), 8, {-1, -1, "Set FANctrl state failed !"}},
        {43, SLOT(OpSetResetSync), 132, {-1, -1, "OpSetResetSync failed!"}},
        {50, SLOT(OpGpsPowerOnOff), 32, {-1, -1, "set  ZEL_GpsPowerOnOff  failed!"}},
        {61, SLOT(OpSetExtSync), 32, {-1, -1, "OpSetExtSync  failed! "}},
        {83, SLOT(OpSetIccardKeyInfo), 64, {0, kOwn, "WARN  (MISC_ioctl|"}},
    };
    for (const auto &[number, slot, size, results] : cases) {
        SCOPED_TRACE(number);
        handlerTakes(1, size, false);
        expectResults(number, slot, untouched(size), results);

        EXPECT_EQ(sendWild(number), -1);
        EXPECT_EQ(handler.count(), 0u);
        EXPECT_EQ(send(number, noise(size, number)).result, 0);
        EXPECT_EQ(seen(size), noise(size, number));
    }
}

TEST_F(MiscSlots, TheWordsOfARequestBecomeArguments)
{
    const struct {
        u32 number;
        size_t slot;
        Bytes request;
        std::vector<u32> arguments;
        Results results;
    } cases[] = {
        {5, SLOT(OpReboot), {}, {}, {-1, kOwn, "Reset system failed !"}},
        {15, SLOT(OpShutDownSystem), {}, {}, {-1, kOwn, "shutdown system failed !"}},
        {22, SLOT(OpOpenDoor), words({3, 1}), {3, 1}, {0, -1, "ZEL_openDoor is Fail!"}},
        {26, SLOT(OpResetLedEx), {}, {}, {0, 0}},
        {54, SLOT(OpSetTX1PowerOn), {}, {}, {-1, -1, "OpSetTX1PowerOn  failed!"}},
        {59, SLOT(OpSetI2C2UARTState), hex("c4"), {0xC4}, {-1, kOwn, "OpSetI2C2UARTState failed !"}},
        {62, SLOT(OpSetlcd), words({8, 9}), {8, 9}, {0, kOwn, "OpSetlcd failed !"}},
        {63, SLOT(OpPAOper), words({5, 6, 6, 6, 6}), {5}, {0, kOwn, "OpEnablePAState failed !"}},
        {72, SLOT(OpSetGpioState), words({7}), {2, 7}, {-1, -1, "Set spi ctrl failed! "}},
    };
    for (const auto &[number, slot, request, arguments, results] : cases) {
        SCOPED_TRACE(number);
        expectResults(number, slot, request, results);

        EXPECT_EQ(send(number, request).result, 0);
        ASSERT_EQ(handler.count(), 1u);
        const auto passed = handler.calls()[0].args;
        EXPECT_EQ(std::vector(passed.begin(), passed.begin() + arguments.size()), arguments);
        EXPECT_EQ(sendWild(number), request.empty() ? 0 : -1);
    }
}

TEST_F(MiscSlots, AReplyHoldsWhatItsHandlerWroteAndZeros)
{
    const struct {
        u32 number;
        size_t slot;
        size_t size;
        Bytes given;  // the part that the handler gets, as it gets it
        Results results;
        std::optional<u32> firstArgument = {};
    } cases[] = {
        {3, SLOT(OpGetResetState), 4, le32(1), {0, -1, "Get reset state failed !"}},
        {8, SLOT(OpGetComMapInfo), 692, Bytes(692), {-1, -1, "get 485-comPortId Failed !"}},
        {10, SLOT(OpGetWpsKeyState), 28, Bytes(28), {-1, -1, "Get wpsKeyState Failed!"}},
        {17, SLOT(OpGetExtendAlarm), 16, Bytes(16), {-1, -1, "Get extend alarm state failed !"}},
        {27, SLOT(OpGetLanguage), 16, Bytes(16), {-1, 0}},
        {29, SLOT(OpGetFiveDirectKeyState), 4, Bytes(4), {-1, -1, "ZEL_getfiveDiectKeyState Failed!"}},
        {33, SLOT(OpGetTauctrlState), 4, le32(1), {-1, -1, "Get tauctrl state failed !"}},
        {35, SLOT(OpGetFanCtrlState), 8, untouched(8), {-1, -1, "Get FANctrl state failed !"}},
        {41, SLOT(OpGet485Status), 4, Bytes(4), {-1, -1, "Get 485 status gpio failed !"}, 0xEEEEEEEE},
        {44, SLOT(OpGetResetSync), 132, Bytes(132), {-1, -1, "OpGetResetSync failed!"}},
        {45, SLOT(OpGetBootmode), 12, Bytes(4), {-1, 0}},
        {51, SLOT(OpGetKeyCfg), 32, Bytes(2), {-1, -1}},
        {57, SLOT(OpGetGpioState), 4, Bytes(4), {-1, -1}, 0},
        {71, SLOT(OpGetGpioState), 4, Bytes(4), {-1, -1, "Get switchValue failed!"}, 1},
        {79, SLOT(OpGetHwVer), 32, Bytes(4), {-1, -1, "get hardware version Failed!"}},
        {84, SLOT(OpGetResetSvac), 4, le32(1), {0, -1, "Get OpGetResetSvac reset state failed !"}},
        {85, SLOT(OpGetGpioState), 4, Bytes(4), {-1, -1}, 6},
    };
    for (const auto &[number, slot, size, given, results, firstArgument] : cases) {
        SCOPED_TRACE(number);
        handlerTakes(firstArgument ? 2 : 1, given.size(), true);
        expectResults(number, slot, untouched(size), results);

        EXPECT_EQ(ask(number, size), Bytes(size).put(0, Bytes(given.size(), 0xA5)));
        EXPECT_EQ(seen(given.size()), given);
        EXPECT_TRUE(!firstArgument || handler.calls().at(0).args[0] == firstArgument);
        EXPECT_EQ(sendWild(number), -1);
    }
}

TEST_F(MiscSlots, ARebootTellsTheMicrocontrollerFirstWhateverItSays)
{
    const StandIn sync("sync");
    sync.returns(-1);
    fillSlot(SLOT(OpSyncMcu), sync.callback());
    fillSlot(SLOT(OpReboot));

    EXPECT_EQ(sendWild(5), 0);
    EXPECT_LT(sync.calls().at(0).time, handler.calls().at(0).time);
}

TEST_F(MiscSlots, TheBridgesPinsNeedBothOfItsSlots)
{
    const StandIn reverse("reverse");
    reverse.returns(0x3C);
    handlerTakes(1, 1, true);
    fillSlot(SLOT(OpChangeI2C2UARTState), reverse.callback());
    EXPECT_EQ(ask(38, 1), Bytes());
    emptySlots();
    fillSlot(SLOT(OpGetI2C2UARTState));
    EXPECT_EQ(ask(38, 1), Bytes());

    fillSlot(SLOT(OpChangeI2C2UARTState), reverse.callback());
    EXPECT_EQ(ask(38, 1), hex("3c"));
    EXPECT_EQ(reverse.calls().at(0).args[0], 0xA5u);
    EXPECT_EQ(sendWild(38), -1);
    handler.returns(kOwn);
    EXPECT_EQ(ask(38, 1), Bytes());
}

TEST_F(MiscSlots, ThePtzTypeAndTheBuzzerAreDescribedAlsoWhenAbsent)
{
    EXPECT_EQ(ask(40, 20), Bytes(20));
    EXPECT_TRUE(board.logged("[zel] Get PTZ state fail,return ZEL_PTZ_TYPE_QV"));
    handlerTakes(1, 4, true);
    fillSlot(SLOT(OpGetPtzType));
    EXPECT_EQ(ask(40, 20), words({0xA5A5A5A5, 0, 0, 0, 0}));
    EXPECT_EQ(sendWild(40), -1);
    handler.returns(kOwn);
    EXPECT_EQ(ask(40, 20), Bytes());

    const Reply noBuzzer = send(31, untouched(16));
    EXPECT_EQ(noBuzzer.result, -1);
    EXPECT_EQ(noBuzzer.bytes, Bytes(16));
    fillSlot(SLOT(OpSetBeep));
    plant({{39, noise(200).put(4, hex("01"))}});
    EXPECT_EQ(ask(31, 16), words({0, 1, 0, 1}));
    EXPECT_EQ(sendWild(31), -1);
}

TEST_F(MiscSlots, InputVersionsNeedAHandlerForEachKindThatTheBoardHas)
{
    EXPECT_EQ(ask(86, 512), Bytes(512));
    EXPECT_EQ(sendWild(86), -1);

    Bytes keys;
    for (const u32 type : {6, 0, 9, 6, 7, 6})
        keys += Bytes(1336).put(0, le32(type));
    const Bytes chips = Bytes(220) + Bytes(220).put(4, le32(0xFFFF)) + Bytes(220);
    handlerTakes(1, 8, true);

    plant({{45, keys}, {108, Bytes(40)}});
    EXPECT_EQ(ask(86, 512), Bytes());
    fillSlot(SLOT(OptouchKey_getVersion));
    board.clearLog();
    EXPECT_EQ(ask(86, 512), Bytes(512).put(0, words({0, 2, 1})).put(24, Bytes(8, 0xA5)));
    EXPECT_EQ(board.logCount("Unknown  KeyType has been registered!"), 1u);

    plant({{47, chips}});
    EXPECT_EQ(ask(86, 512), Bytes());
    fillSlot(SLOT(OpTouch_getVersion));
    handler.clear();
    handler.returns(kOwn);
    EXPECT_EQ(ask(86, 512), Bytes(512).put(0, le32(1)).put(16, Bytes(8, 0xA5)));
    EXPECT_EQ(handler.calls().at(0).args[1], 2u) << "the room for versions";
    EXPECT_TRUE(board.logged("OpTouch_getVersion_fail!"));
}

}  // namespace
