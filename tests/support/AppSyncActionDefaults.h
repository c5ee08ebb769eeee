#pragma once
// Every operation of application sync's action engine answering "nothing done", for stand-ins
// that override only the operations their tests use.
#include <IAppSyncAction.h>

namespace test {

class AppSyncActionDefaults : public VMK::IAppSyncAction {
public:
    void init() override {}
    bool apply(int, const std::wstring&) override { return false; }
    bool applyToDisplays(std::list<int>, const VMK::AppID&) override { return false; }
    bool apply(std::list<int>, const std::wstring&) override { return false; }
    bool getAction(int, std::wstring&) override { return false; }
    bool getActionValues(int, std::list<std::wstring>&) override { return false; }
    bool getActions(int, std::list<std::wstring>&) override { return false; }
    wchar_t* getActionNameAt(unsigned, wchar_t* buffer, size_t) override { return buffer; }
    void clearNames() override {}
    void translate(std::wstring&) override {}
    void untranslate(std::wstring&) override {}
    bool restoreAll(int) override { return false; }
    std::wstring getRestoreAction(int) override { return {}; }
    bool setRestoreAction(int, const std::wstring&) override { return false; }
};

} // namespace test
