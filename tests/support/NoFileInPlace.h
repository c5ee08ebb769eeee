#pragma once
// What is no file where a file of the machine's disk should be: a FIFO, or a link to a host
// device. A reader that opens such a FIFO waits there for a writer; a stand-in writer comes at
// once, so that the reader goes on, and tells that it waited.
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace test {

class NoFileInPlace {
public:
    // A FIFO at the machine's path, or with `device` a link to that host device ("/dev/zero").
    explicit NoFileInPlace(const std::wstring& path, const char* device = nullptr);
    // Removes what is at the path then, if it was made.
    ~NoFileInPlace();
    NoFileInPlace(const NoFileInPlace&) = delete;
    NoFileInPlace& operator=(const NoFileInPlace&) = delete;

    // Whether it was put in place.
    bool made() const { return made_; }
    // What it is, to name it in a test's trace.
    std::string what() const;
    // Whether a reader opened the FIFO and waited for a writer (never for a device).
    bool readerWaited();
    // Whether it is still there as it was put: the FIFO, or the link.
    bool leftAsItWas() const;

private:
    void stopWriter();

    std::filesystem::path host_;
    const char* device_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> waited_{false};
    std::thread writer_;
};

} // namespace test
