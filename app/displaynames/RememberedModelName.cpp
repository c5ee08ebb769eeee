#include "RememberedModelName.h"

#include <mutex>

namespace VMK {
namespace {

struct Remembered {
    std::mutex lock;
    std::wstring name;
};

Remembered& remembered()
{
    static auto* text = new Remembered; // outlives every thread that names displays at exit
    return *text;
}

} // namespace

void rememberModelName(const std::wstring& name)
{
    std::lock_guard guard(remembered().lock);
    remembered().name = name;
}

std::wstring rememberedModelName()
{
    std::lock_guard guard(remembered().lock);
    return remembered().name;
}

} // namespace VMK
