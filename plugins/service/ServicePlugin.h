#pragma once
// The client of the maker's companion service "TAVOMonovueService" (plug-in 13). Each operation
// is one request record sent over one of the service's pipes:
//   channel A   the desktop-partition pipe of this Windows session (names 2, "_", session id);
//   channel B   name 4 of the product in the same form (no server in this product);
//   generic     name 1, after the service was sent user control code 150.
// Every call runs synchronously on the caller's thread (the partition's dispatcher thread for
// window operations) and is bounded in time: a channel tries its transactions a few times,
// 100 ms apart, each waiting at most 15 s for an instance and 15 s for the reply.
#include "IVMKService.h"
#include "IVmkServiceFacets.h"
#include "ServiceRequest.h"

#include <PlugInBase.h>

#include <string>

namespace VMK {

class ServicePlugin : public PlugInBase,
                      public IVMKService,
                      public IVmkWmiBrightnessService,
                      public IVmkRegistryAccess,
                      public IVmkInelWideGamutControl,
                      public IVmkInput {
public:
    explicit ServicePlugin(IProduct* product);
    ~ServicePlugin() override;

    bool getName(std::wstring& name) override;
    // Builds the channels' pipe names and runs at once.
    void init() override;

    // Each refuses a record whose size is not 512 without any traffic, then tries its
    // transactions; true when a reply came whose result word is 1 (on channel A, for the
    // commands that answer in the result field, when any valid reply came).
    virtual bool sendOnChannelA(ServiceRequest& request);
    virtual bool sendOnChannelB(ServiceRequest& request);
    virtual bool sendGeneric(ServiceRequest& request);

    // IVMKService
    bool sendTexts3(const wchar_t* first, const wchar_t* second, const wchar_t* third) override;
    bool sendTextCommand(const wchar_t* text) override;
    bool sendTexts12(const wchar_t* first, const wchar_t* second, const wchar_t* third) override;
    bool getAsyncKeyState(int virtualKey, short& state) override;
    bool hitTestAtCursor(HWND window, int& hit) override;
    bool hitTest(HWND window, int x, int y, int& hit) override;
    bool postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) override;
    bool setWindowPlacement(HWND window, const WINDOWPLACEMENT& placement) override;
    bool restoreWindow(HWND window) override;
    bool setTopmost(HWND window, bool on) override;
    bool showWindow(HWND window, int command) override;
    bool sendPair15(int first, int second) override;
    bool queryPair25(int (&pair)[2]) override;
    bool sendValue16(short value) override;
    bool sendValue17(int value) override;
    bool sendCommand18() override;
    bool sendTriple19(int first, int second, int third) override;
    bool sendItemList(const std::vector<ServiceItem>& items) override;
    bool restartInput(int keyboard, int mouse) override;
    bool isServiceInstalled() override;
    bool isHelperWindowPresent() override;
    bool genCertificate(const wchar_t* text) override;
    bool sendFlag13(uint8_t flag) override;
    bool sendFlag14(uint8_t flag) override;
    bool sendFlag20(uint8_t flag) override;
    bool sendFlag21(uint8_t flag) override;
    bool sendFlag22(uint8_t flag) override;
    bool sendFlag23(uint8_t flag) override;
    bool sendFlag24(uint8_t flag) override;
    bool sendRect26(int value, const RECT& rect) override;
    bool sendRect27(const RECT& rect) override;
    bool sendValues28(int a, int b, int c, int d, int e) override;
    bool sendPair29(int a, int b) override;
    bool sendValues30(int a, int b, int c, int d) override;
    bool sendFlag31(uint8_t flag) override;

    // IVmkWmiBrightnessService
    bool getFlag(bool& flag) override;
    bool getValue(int& value) override;
    bool setValue(int value) override;
    bool getValueList(std::list<int>& values) override;
    // IVmkRegistryAccess
    bool setValue(const wchar_t* key, const wchar_t* name, DWORD ignored, const void* data, DWORD size) override;
    // IVmkInelWideGamutControl
    bool query() override;
    bool enable() override;
    bool disable() override;
    // IVmkInput
    bool getState(int& state) override;

    // The pipe names built at initialisation.
    const std::wstring& channelAPipe() const noexcept { return m_channelA; }
    const std::wstring& channelBPipe() const noexcept { return m_channelB; }

private:
    // "<name>_<session id>", at most 300 characters.
    std::wstring sessionPipe(int nameIndex) const;
    // The companion service's name, whose process alone may serve its pipes.
    std::wstring serviceName() const;
    // Up to `tries` transactions, 100 ms apart after each failed one; true when one succeeded.
    bool transactWithRetries(const std::wstring& pipe, ServiceRequest& request, int tries);
    // The request of a one-byte flag command (the byte widened to an int32 at `offset`).
    bool sendFlag(int command, uint8_t flag, size_t offset = ServiceRequest::kPayloadOffset);
    bool sendTexts(int command, const wchar_t* first, const wchar_t* second, const wchar_t* third);

    std::wstring m_channelA; // written only by init()
    std::wstring m_channelB; // written only by init()
};

} // namespace VMK
