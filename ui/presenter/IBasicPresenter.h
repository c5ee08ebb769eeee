#pragma once
// The view models' way back to the page. Any thread: each call only queues a job that runs on
// the dialog's thread.
#include <string>

namespace VMK {

class IBasicPresenter {
public:
    virtual ~IBasicPresenter() = default;
    // Calls the page function "update_Data" with the JSON text.
    virtual void update(const std::wstring& json) = 0;
    // The same, but of several updates with one key1 still queued only the last reaches the page.
    virtual void updateKeyed(int key1, int key2, const std::wstring& json) = 0;
    // Calls the page function with the one argument.
    virtual void callJs(const std::wstring& function, const std::wstring& argument) = 0;
    // While restricted, only the view-model names of the allow set (and the members of
    // DDC/CI clients that do not call the plug-in) answer the page.
    virtual void setRestricted(bool restricted) = 0;
    virtual void allowName(bool add, const std::wstring& name) = 0;
};

} // namespace VMK
