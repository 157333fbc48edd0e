// The state of the serial link, for the files that make up its operations.
#pragma once

#include "lib/module_state.h"
#include "lib/thread.h"
#include "mcu/generic/generic_mcu.h"
#include "mcu/uart/uart_port.h"

namespace zel {

struct MCUUART_AckMsgItem {
    u8 command;
    std::array<u8, 32> values;  // zeros after the last
    u32 count;
};

class McuUartLink final : public GenericMcu {
public:
    explicit McuUartLink(const McuUartCfg &cfg) : cfg(cfg) {}

    // Without these the link can only write, as it does to the wireless microcontroller.
    [[nodiscard]] int createQueues(Site site = {});
    void MCUUART_recvThr();

    const McuUartCfg &cfg;
    McuUartPort port;  // written under hRwMutex
    // Held by the receive thread while it is in the port; comes after hRwMutex.
    StaticMutex receiveMutex{"mcu uart receive"};

private:
    static constexpr u32 kReplyRecords = 16;

    int exchange(const McuCmdFrame &request, Replies replies) override { return MCUUART_sendCmd(request, replies); }
    int sendBlock(Bytes block) override;

    int MCUUART_sendCmd(const McuCmdFrame &request, Replies replies);
    void forgetReplies();
    int awaitReply(McuCommand command, Replies replies, Site site = {});
    int MCUUART_checkCmd(const MCUUART_AckMsgItem &reply, Replies replies);
    int fileVersion(const MCUUART_AckMsgItem &reply, Site site = {});
    int receiveFrame(Site site = {});

    // Each record is in one of the queues, or in the hands of the receive thread or of the sender.
    std::array<MCUUART_AckMsgItem, kReplyRecords> records_{};
    Queue<MCUUART_AckMsgItem *> hAckMsgFreeQue;
    Queue<MCUUART_AckMsgItem *> hAckMsgDataQue;
    bool replyOverdue_ = false;  // guarded by hRwMutex

public:
    // Last, so that they end before all that they use.
    Thread keepAliveThread;
    Thread receiveThread;
};

extern constinit ModuleState<McuUartLink> gMcuUartModule;

}  // namespace zel
