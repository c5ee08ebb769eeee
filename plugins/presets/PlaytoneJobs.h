/*
 * Jobs for the preset thread that each forward one call to an IPlaytoneJob. The base class stores
 * the target and the argument, and its run calls the derived class's static work with display 0.
 * isSame is how the queue spots a job of the same kind, and the queue then replaces the queued
 * job.
 */
#pragma once
// The colour-mode settings jobs of the preset plug-in's thread; a queued job is replaced by a
// following job of the same kind.
#include "IPlaytoneJob.h"

#include <VMKJobBase.h>
#include <WorkOperation.h>

#include <list>
#include <string>

namespace VMK {

// The derived job type is passed as `Job`, so run can reach its static work without a virtual
// call.
template <class Job, class Argument>
class PlaytoneJobBased : public VMKJobBase {
public:
    PlaytoneJobBased(IPlaytoneJob* settings, Argument argument)
        : VMKJobBase(0), m_settings(settings), m_argument(std::move(argument))
    {
    }

    WorkResult run(WorkOperation* operation) override
    {
        // The job runs to completion and always reports done; the bool that the forwarded call
        // returns is dropped.
        static_cast<Job*>(this)->work(*m_settings, m_display, m_argument, operation);
        return WorkResult(WorkResult::kStatusDone);
    }

    // Jobs match by type alone, so a queued job is replaced whatever its argument.
    bool isSame(IVMKJob* next) override { return dynamic_cast<Job*>(next) != nullptr; }

private:
    IPlaytoneJob* m_settings; // not owned
    int m_display = 0;        // always the current display
    Argument m_argument;
};

class PlaytoneUpdateJob : public PlaytoneJobBased<PlaytoneUpdateJob, std::list<int>> {
public:
    using PlaytoneJobBased::PlaytoneJobBased;
    static void work(IPlaytoneJob& settings, int display, const std::list<int>& codes, IWorkToken* token)
    {
        settings.updateValues(display, codes, token);
    }
};

class PlaytoneExportJob : public PlaytoneJobBased<PlaytoneExportJob, std::wstring> {
public:
    using PlaytoneJobBased::PlaytoneJobBased;
    static void work(IPlaytoneJob& settings, int display, const std::wstring& path, IWorkToken* token)
    {
        settings.exportFile(display, path, token);
    }
};

class PlaytoneImportJob : public PlaytoneJobBased<PlaytoneImportJob, std::list<int>> {
public:
    using PlaytoneJobBased::PlaytoneJobBased;
    static void work(IPlaytoneJob& settings, int display, const std::list<int>& packed, IWorkToken* token)
    {
        settings.importValues(display, packed, token);
    }
};

} // namespace VMK
