#include "NoFileInPlace.h"

#include <sim/Disk.h>
#include <sim/Machine.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace test {

NoFileInPlace::NoFileInPlace(const std::wstring& path, const char* device) : device_(device)
{
    const auto host = sim::Machine::current().component<sim::Disk>().hostPath(path);
    if (!host)
        return;
    host_ = *host;
    std::error_code error;
    std::filesystem::remove(host_, error);
    if (device_ != nullptr) {
        std::filesystem::create_symlink(device_, host_, error);
        made_ = !error;
        return;
    }
    made_ = ::mkfifo(host_.c_str(), 0600) == 0;
    if (!made_)
        return;
    writer_ = std::thread([this] {
        while (!stop_) {
            const int fd = ::open(host_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                waited_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

NoFileInPlace::~NoFileInPlace()
{
    stopWriter();
    std::error_code error;
    if (made_)
        std::filesystem::remove(host_, error);
}

std::string NoFileInPlace::what() const
{
    return device_ != nullptr ? std::string("a link to ") + device_ : std::string("a FIFO");
}

bool NoFileInPlace::readerWaited()
{
    stopWriter();
    return waited_;
}

bool NoFileInPlace::leftAsItWas() const
{
    struct stat info{};
    if (::lstat(host_.c_str(), &info) != 0)
        return false;
    if (device_ == nullptr)
        return S_ISFIFO(info.st_mode);
    std::error_code error;
    return S_ISLNK(info.st_mode) && std::filesystem::read_symlink(host_, error) == device_;
}

void NoFileInPlace::stopWriter()
{
    stop_ = true;
    if (writer_.joinable())
        writer_.join();
}

} // namespace test
