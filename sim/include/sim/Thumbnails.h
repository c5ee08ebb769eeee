#pragma once
// Live thumbnails (DWM): each registration of a source window shown in a destination window,
// with the properties last given, as tests read them; a test can make the next registrations
// fail with an error of its choice.
#include "sim/DesktopWindow.h"
#include "sim/Machine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

struct Thumbnail {
    uint64_t id = 0; // the handle the program got
    uint32_t destination = 0;
    uint32_t source = 0;
    // What DwmUpdateThumbnailProperties gave; each set only once given.
    std::optional<Rect> destinationRect;
    std::optional<Rect> sourceRect;
    uint8_t opacity = 255;
    bool visible = false;
    bool sourceClientAreaOnly = false;
    // How many updates it had.
    int updates = 0;
};

class Thumbnails : public Component {
public:
    explicit Thumbnails(Machine&) {}

    std::vector<Thumbnail> registered() const;
    std::optional<Thumbnail> find(uint64_t id) const;
    // The HRESULT the next registrations fail with (0: they succeed again).
    void failRegistrations(int32_t error);
    int32_t registrationFailure() const;

    // ---- For the platform ----
    uint64_t add(uint32_t destination, uint32_t source);
    bool remove(uint64_t id);
    bool update(uint64_t id, const std::function<void(Thumbnail&)>& change);

private:
    mutable std::mutex mutex_;
    std::map<uint64_t, Thumbnail> thumbnails_;
    uint64_t nextId_ = 0x5A000004;
    int32_t failure_ = 0;
};

} // namespace sim
