#pragma once
// Base of every view model: its name, the presenter it answers through, and its subscriptions
// (all removed when it goes). Answers false to every request and ignores every event.
#include "IViewModel2.h"

#include <EventListener.h>
#include <SaveAnswer.h>
#include <IDataEvent.h>
#include <IPluginEvent.h>
#include <ISystemEvent.h>

namespace VMK {

class JsonHelper;

class ViewModelBase : public IViewModel2, public IDataEvent, public IPluginEvent, public ISystemEvent {
public:
    explicit ViewModelBase(IBasicPresenter* presenter);
    ViewModelBase();
    explicit ViewModelBase(std::wstring name);
    ViewModelBase(IBasicPresenter* presenter, std::wstring name);
    ~ViewModelBase() override = default;
    ViewModelBase(const ViewModelBase&) = delete;
    ViewModelBase& operator=(const ViewModelBase&) = delete;

    bool getData(std::wstring member, std::wstring& out) override;
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    std::wstring getName() override { return m_name; }
    void setPresenter(IBasicPresenter* presenter) override { m_presenter = presenter; }

    void onDataEvent(int, DataEventArgs*) override {}
    void onDataEvent2(int, DataEventArgs*) override {}
    void onPluginEvent(int, int) override {}
    void onSystemEvent(int, SystemEventArgs*) override {}

protected:
    IBasicPresenter* presenter() const noexcept { return m_presenter; }
    EventListener& listener() noexcept { return m_listener; }
    // The notice to the page function "update_Data"; nothing without a presenter.
    void sendToPage(const JsonHelper& notice);
    // A value the rule refused for the page's setting (for example "ddc.vcp16"): logged, and
    // told to the page as the notice "evt.value_refused" with the setting, the value and why.
    void tellRefused(const std::wstring& setting, const std::wstring& value, const std::wstring& reason);
    // A value for the page's setting that the settings store did not keep: told as above, with
    // the store's reason. Nothing for an answer that was written.
    void tellNotStored(const std::wstring& setting, const std::wstring& value, const SaveAnswer& answer);

private:
    IBasicPresenter* m_presenter = nullptr; // the way back to the page, not owned; may be null
    std::wstring m_name;                    // empty unless constructed with one
    EventListener m_listener;               // the view model's subscriptions
};

} // namespace VMK
