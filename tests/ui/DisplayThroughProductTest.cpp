// The "display" view model through the program's own product and its real displays plug-in on
// the default machine (the DELL S2817Q beside an AOC), reached as page script reaches it.
#include "UiFixture.h"
#include "ViewModelRequests.h"

#include <sim/Machine.h>

namespace {

class DisplayThroughProductTest : public test::UiTest {
protected:
    DisplayThroughProductTest() : UiTest(sim::defaultMachineDescription()) {}
    void SetUp() override
    {
        startProduct();
        openDialog();
        page().defineFunction(L"update_Data", nullptr);
    }

    std::wstring getData(const std::wstring& name) { return external(L"getData", {name}); }
    std::wstring setData(const std::wstring& name, const std::wstring& value)
    {
        return external(L"setData", {name, value});
    }
    std::wstring call(const std::wstring& name, const std::wstring& arguments)
    {
        return external(L"call", {name, arguments});
    }
};

TEST_F(DisplayThroughProductTest, OneViewModelAnswersUnderEveryNameItIsRegisteredAs)
{
    for (const wchar_t* name : {L"display", L"hotkey", L"hotkeys", L"colormode", L"adjust"}) {
        EXPECT_EQ(getData(std::wstring(name) + L".manu"), LR"({"name":"display.manu","value":"Dell"})")
            << test::narrow(name);
        EXPECT_EQ(call(std::wstring(name) + L".getinfo", L"pnp"), L"DEL40EE") << test::narrow(name);
    }
}

} // namespace
