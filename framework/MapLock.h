#pragma once
// A critical section that initialises itself on first use, so that containers defined at
// namespace scope work even when other static initialisers reach them first.
#include <windows.h>

namespace VMK {

class MapLock {
public:
    constexpr MapLock() noexcept {}
    ~MapLock();
    MapLock(const MapLock&) = delete;
    MapLock& operator=(const MapLock&) = delete;

    void lock();
    void unlock();

    // Holds the lock for one scope.
    class Guard {
    public:
        explicit Guard(MapLock& lock) : lock_(lock) { lock_.lock(); }
        ~Guard() { lock_.unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        MapLock& lock_;
    };

private:
    // Values of initState_.
    static constexpr LONG kUninitialised = 0;
    static constexpr LONG kInitialising = 1;
    static constexpr LONG kReady = 2;

    // The thread that moves initState_ from kUninitialised to kInitialising initialises the
    // section; threads arriving meanwhile wait for kReady instead of entering a half-made one.
    void ensureInitialised();

    volatile LONG initState_ = kUninitialised;
    CRITICAL_SECTION section_{};
};

} // namespace VMK
