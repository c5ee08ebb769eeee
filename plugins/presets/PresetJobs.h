#pragma once
// The jobs of the preset plug-in's thread. Each calls one operation of IPresetJob; a queued job
// is dropped when the job queued right behind it replaces it (the newer of a burst runs).
#include "IPresetJob.h"

#include <VMKJobBase.h>
#include <WorkOperation.h>

#include <string>
#include <type_traits>
#include <utility>

namespace VMK {

// Told the result of the job: status 3 after it ran, 4 when it was cancelled before it ran.
using PresetJobCallback = void (*)(void* context, const WorkResult& result);

template <class Job>
class PresetJobBase : public VMKJobBase {
public:
    PresetJobBase(IPresetJob* presets, int display, std::wstring name = {})
        : VMKJobBase(0), m_presets(presets), m_display(display), m_name(std::move(name))
    {
    }

    void setCallback(PresetJobCallback callback, void* context)
    {
        m_callback = callback;
        m_context = context;
    }

    WorkResult run(WorkOperation* operation) override
    {
        WorkResult result(WorkResult::kStatusDone);
        // A job whose work answers (a file write) leaves the answer in its result.
        if constexpr (std::is_same_v<decltype(std::declval<Job&>().work(*m_presets, operation)), bool>) {
            result = WorkResult::of<bool>(static_cast<Job*>(this)->work(*m_presets, operation));
        } else {
            static_cast<Job*>(this)->work(*m_presets, operation);
        }
        if (m_callback != nullptr)
            m_callback(m_context, result);
        return result;
    }

    void cancel() override
    {
        if (m_callback != nullptr)
            m_callback(m_context, WorkResult(WorkResult::kStatusCancelled));
    }

    // Replaced by a following job of the same kind.
    bool isSame(IVMKJob* next) override { return dynamic_cast<Job*>(next) != nullptr; }

    int display() const noexcept { return m_display; }
    const std::wstring& name() const noexcept { return m_name; }

private:
    IPresetJob* m_presets;                  // the plug-in; not owned
    int m_display;                          // display id, or 0 for the current display
    std::wstring m_name;                    // the preset, where the job names one
    PresetJobCallback m_callback = nullptr; // optional
    void* m_context = nullptr;              // handed to m_callback
};

class PresetSaveJob : public PresetJobBase<PresetSaveJob> {
public:
    using PresetJobBase::PresetJobBase;
    void work(IPresetJob& presets, IWorkToken* token) { presets.savePreset(display(), name(), token); }
};

class PresetLoadJob : public PresetJobBase<PresetLoadJob> {
public:
    using PresetJobBase::PresetJobBase;
    void work(IPresetJob& presets, IWorkToken* token) { presets.loadPreset(display(), name(), token); }
};

class PresetLoadAllJob : public PresetJobBase<PresetLoadAllJob> {
public:
    explicit PresetLoadAllJob(IPresetJob* presets) : PresetJobBase(presets, 0) {}
    void work(IPresetJob& presets, IWorkToken* token) { presets.loadAll(token); }
};

class PresetSaveToFileJob : public PresetJobBase<PresetSaveToFileJob> {
public:
    using PresetJobBase::PresetJobBase;
    bool work(IPresetJob& presets, IWorkToken* token) { return presets.saveFile(display(), token); }
    // Only a write of the same display's file replaces it: each display has a file of its own.
    bool isSame(IVMKJob* next) override
    {
        auto* write = dynamic_cast<PresetSaveToFileJob*>(next);
        return write != nullptr && write->display() == display();
    }
};

} // namespace VMK
