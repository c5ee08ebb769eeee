#pragma once
// The brand's DDC channel. A change of the display mode (VCP 0xDC) makes the monitor busy for
// a second; other transactions are only 100 ms apart, whatever they change. A failing read or
// write of a listed code on the Windows monitor-configuration back end is tried again after the
// back end re-enumerated, four times in all; a read the monitor answers, "unsupported" among the
// answers, is not. A listed code that took every attempt and never replied on this channel is
// given up: it is not asked again while the channel lasts. One that answered before is asked
// again: it missed a reply (the monitor was busy with its own menu). VCP 0xAA answers in the
// brand's orientation values.
#include "DdcChannel.h"

#include <set>

namespace VMK {

class DdcChannel_Tavo : public DdcChannel {
public:
    static constexpr int kDisplayModeCode = 0xDC;
    static constexpr int kOrientationCode = 0xAA;
    // Pause after a display-mode change the monitor took, and after one it refused.
    static constexpr DWORD kDisplayModeSettleMs = 1000;
    static constexpr DWORD kDisplayModeRefusedMs = 100;
    // Attempts at a failing transaction on the Windows back end.
    static constexpr int kWindowsAttempts = 4;

    DdcChannel_Tavo(IProduct* product, int display);

    bool setVcp(int code, int value) override;
    VcpAnswer readVcp(int code, int& type, int& maximum, int& current) override;
    DWORD delayAfter(int code, bool isWrite, int value) override;

    // The brand's orientation value of a monitor's answer to VCP 0xAA: 1..4 become 0xF1, 0xF3,
    // 0xF2, 0xF0; any other answer stays.
    static int orientationValue(int answer) noexcept;

protected:
    DdcChannel_Tavo(IProduct* product, int display, DeferCheck);
    DWORD writeDelay(int code, int value, bool written) override;
    // The read without the brand's special cases, retried on the Windows back end while it fails
    // in a way that may pass.
    VcpAnswer readWithRetries(int code, int& type, int& maximum, int& current);

private:
    // Whether a failed transaction of `code` is worth retrying: DDC/CI works, the code is
    // listed and the Windows monitor-configuration back end serves the display.
    bool retries(int code);
    // Runs `once` and, when `failed` holds of its outcome and retries(code) holds,
    // re-enumerates the back end and runs it again until kWindowsAttempts runs in all.
    template <typename Transaction, typename Failed>
    auto withRetries(int code, Transaction once, Failed failed);
    bool servedByWindows();
    // Listed codes the monitor took requests for and never answered, after their retries.
    // DDC thread only.
    std::set<int> givenUp_;
    // Codes the monitor answered on this channel. DDC thread only.
    std::set<int> answered_;
    // The display's model id as the displays plug-in records it; empty when unknown.
    std::wstring modelId();
};

} // namespace VMK
