// The colour-mode settings through the program's own product and a dialog's external object on
// the brand's desk: Export with the save dialog answered leaves a settings file on the machine's
// disk, and Import with the open dialog answered puts its values back on the monitor.
#include "UiFixture.h"

#include "support/BrandDesk.h"
#include "support/MachineFiles.h"

#include <sim/FileDialogs.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/ddcci/DdcCiResponder.h>

namespace {

const std::wstring kSettingsFile = L"C:\\Users\\User\\Documents\\commercial.txml";

class ColourModeFilesThroughProductTest : public test::UiTest {
protected:
    ColourModeFilesThroughProductTest() : UiTest(test::brandDesk()) {}

    std::wstring command(const std::wstring& name, const std::wstring& arguments)
    {
        return external(L"call", {name, arguments});
    }
    sim::FileDialogs& dialogs() { return machine().component<sim::FileDialogs>(); }
    // The current display of the brand desk.
    sim::DdcCiResponder& commercial() { return *machine().component<sim::DdcCiMonitors>().responder("commercial"); }
    int brightness() { return commercial().feature(0x10) ? commercial().feature(0x10)->current : -1; }
};

TEST_F(ColourModeFilesThroughProductTest, ExportLeavesTheFileAndImportPutsItsValuesBack)
{
    startProduct();
    openDialog();
    ASSERT_EQ(external(L"getData", {L"playtone.supported"}), LR"({"name":"playtone.supported","value":1})");

    dialogs().answerNext(kSettingsFile);
    command(L"playtone.export", L"commercial.txml");
    ASSERT_TRUE(test::waitUntil([&] { return test::fileText(kSettingsFile).find("</") != std::string::npos; }));
    const std::string saved = test::fileText(kSettingsFile);
    EXPECT_NE(saved.find("<PlaytoneMode key=\"220\" value=\"22\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Brightness key=\"16\" value=\"60\"/>"), std::string::npos) << saved;

    commercial().userSetValue(0x10, 20);
    dialogs().answerNext(kSettingsFile);
    command(L"playtone.import", L"");
    EXPECT_TRUE(test::waitUntil([&] { return brightness() == 60; })) << brightness();
    ASSERT_EQ(dialogs().shown().size(), 2u);
    EXPECT_EQ(dialogs().shown()[1].chosen, kSettingsFile);
}

} // namespace
