/*
 * Replaces the product's confirmation dialog with a recorder. Each DoModal call logs its page,
 * style, calling thread and tick time under a mutex and returns the answer last set through
 * ConfirmationFake::answer, which starts at 1.
 */
#include "ConfirmationFake.h"

#include "support/ConfirmationStandIn.h"

#include <atomic>
#include <mutex>

namespace test {

namespace {

std::atomic<INT_PTR> g_answer{1};
std::mutex g_mutex;
std::vector<ShownConfirmation> g_shown;

} // namespace

void ConfirmationFake::answer(INT_PTR result)
{
    g_answer = result;
}

std::vector<ShownConfirmation> ConfirmationFake::shown()
{
    std::lock_guard lock(g_mutex);
    return g_shown;
}

} // namespace test

std::unique_ptr<VMK::IHtmlMsgBoxVM> VMK::CreateDisplaySettingConfirmationVM(IDisplay&, IDisplaySettings&)
{
    return std::make_unique<test::SilentConfirmationModel>();
}

INT_PTR VMK::HtmlMessageBox::DoModal(IHtmlMsgBoxVM&, const wchar_t* page, const Style& style)
{
    std::lock_guard lock(test::g_mutex);
    // A null page is stored as an empty string.
    test::g_shown.push_back({page ? page : L"", style, GetCurrentThreadId(), GetTickCount64()});
    return test::g_answer.load();
}
