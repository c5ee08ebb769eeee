/*
 * Holds process-wide settings that other code records and queries, each read or write taken under
 * one mutex. Counters take signed deltas, common-control classes pile up as bits, and a browser
 * feature has no entry until it is first set.
 */
#include "sim/ProcessSettings.h"

namespace sim {

// The machine is not kept; every setting starts empty or zero.
ProcessSettings::ProcessSettings(Machine&) {}

void ProcessSettings::setRestart(std::optional<Restart> restart)
{
    std::lock_guard lock(mutex_);
    restart_ = std::move(restart);
}

std::optional<ProcessSettings::Restart> ProcessSettings::restart() const
{
    std::lock_guard lock(mutex_);
    return restart_;
}

void ProcessSettings::setDpiAwareness(int awareness)
{
    std::lock_guard lock(mutex_);
    dpiAwareness_ = awareness;
}

std::optional<int> ProcessSettings::dpiAwareness() const
{
    std::lock_guard lock(mutex_);
    return dpiAwareness_;
}

void ProcessSettings::changeComThreads(int delta)
{
    std::lock_guard lock(mutex_);
    // Deltas are added without bounds, so the count returns to zero only when every increase is
    // matched by a decrease.
    comThreads_ += delta;
}

int ProcessSettings::comThreads() const
{
    std::lock_guard lock(mutex_);
    return comThreads_;
}

void ProcessSettings::addCommonControls(uint32_t classes)
{
    std::lock_guard lock(mutex_);
    // Bits only pile up: a later call with fewer classes never clears earlier ones.
    commonControls_ |= classes;
}

uint32_t ProcessSettings::commonControls() const
{
    std::lock_guard lock(mutex_);
    return commonControls_;
}

void ProcessSettings::setBrowserFeature(int feature, bool enabled)
{
    std::lock_guard lock(mutex_);
    browserFeatures_[feature] = enabled;
}

std::optional<bool> ProcessSettings::browserFeature(int feature) const
{
    std::lock_guard lock(mutex_);
    auto found = browserFeatures_.find(feature);
    // nullopt tells a feature that was never set apart from one set to false.
    return found == browserFeatures_.end() ? std::nullopt : std::optional<bool>(found->second);
}

void ProcessSettings::changeGdiplusSessions(int delta)
{
    std::lock_guard lock(mutex_);
    gdiplusSessions_ += delta;
}

int ProcessSettings::gdiplusSessions() const
{
    std::lock_guard lock(mutex_);
    return gdiplusSessions_;
}

} // namespace sim
