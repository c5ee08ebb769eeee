// The gamma plug-in as the program builds it, on the default machine: what the screens show at
// start, after a change and after the uninstall message, and what it keeps in its files.
#include "AppFixture.h"

#include <ColorUtilityServices.h>
#include <IDataEvent.h>
#include <IDisplay.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <VcpEventArgs.h>

#include <sim/Displays.h>

#include <shlobj.h>

#include <mutex>

namespace {

using test::AppTest;
using test::RunningInstance;

using Ramp = std::array<std::uint16_t, 768>;

class VcpRecorder : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        if (const auto* vcp = dynamic_cast<const VMK::VcpEventArgs*>(args)) {
            std::lock_guard lock(mutex_);
            events_.emplace_back(vcp->key, vcp->current);
        }
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<std::pair<std::wstring, int>> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::wstring, int>> events_;
};

class GammaThroughProductTest : public AppTest {
protected:
    ~GammaThroughProductTest() override
    {
        if (instance_ && !instance_->ended() && instance_->app())
            instance_->app()->product()->removeListener(VMK::kDataEventKind, VMK::kGammaPluginId, &recorder_);
    }

    // Starts the program and waits until the gamma plug-in showed every screen's ramp.
    void startProgram()
    {
        const size_t shownBefore = displays().gammaHistory().size();
        instance_ = std::make_unique<RunningInstance>(L"startup_folder", nullptr, VMK::productBuilders());
        ASSERT_TRUE(instance_->waitUntilRunning());
        VMK::IProduct* product = instance_->app()->product();
        ASSERT_TRUE(waitUntil([&] { return product->getPlugin(VMK::kGammaPluginId)->getState() == VMK::kPluginRunning; }));
        ASSERT_TRUE(waitUntil([&] { return displays().gammaHistory().size() >= shownBefore + 2; }));
        // The program ends again soon: a DDC/CI enumeration cut off by the shut-down can leave a
        // monitor's DDC/CI lock held for the next start in this process.
        ASSERT_TRUE(waitUntil([&] { return product->getPlugin(VMK::kDdcPluginId)->getState() == VMK::kPluginRunning; }));
        product->addListener(VMK::kDataEventKind, VMK::kGammaPluginId, &recorder_);
        gamma_ = dynamic_cast<VMK::IGdi*>(product->getPlugin(VMK::kGammaPluginId));
        ASSERT_NE(gamma_, nullptr);
        std::list<VMK::DisplayInfo> active;
        outputs_.clear();
        displayIds_.clear();
        dynamic_cast<VMK::IDisplay*>(product->getPlugin(VMK::kDisplaysPluginId))->getActiveDisplayInfos(active);
        for (const VMK::DisplayInfo& record : active) {
            if (record.modelId.rfind(L"AOC", 0) == 0) {
                aoc_ = record;
                dynamic_cast<VMK::IDisplay*>(product->getPlugin(VMK::kDisplaysPluginId))->getUid(record, aocUid_);
            }
            outputs_.push_back(record.adapterName);
            displayIds_.push_back(record.displayId);
        }
        ASSERT_NE(aoc_.displayId, 0);
        ASSERT_EQ(outputs_.size(), 2u);
    }

    void endProgram()
    {
        instance_->app()->product()->removeListener(VMK::kDataEventKind, VMK::kGammaPluginId, &recorder_);
        instance_.reset();
    }

    // Waits until the jobs posted to the product's worker so far have run.
    void drainWorker()
    {
        auto* dispatcher = dynamic_cast<VMK::IExecute*>(instance_->app()->product());
        ASSERT_NE(dispatcher, nullptr);
        std::shared_ptr<VMK::IVMKJob> marker = std::make_shared<test::CallJob>([] {});
        std::shared_ptr<VMK::WorkOperation> token;
        ASSERT_TRUE(dispatcher->runOnWorker(&marker, &token, 2));
        token->wait(-1);
    }

    sim::Displays& displays() { return machine().component<sim::Displays>(); }

    Ramp shown(const std::wstring& gdiName)
    {
        const std::optional<size_t> source = displays().state().findSource(gdiName);
        return source ? displays().gammaRamp(*source) : Ramp{};
    }

    static bool isIdentity(const Ramp& ramp)
    {
        for (int i = 0; i < 768; ++i)
            if (ramp[i] != (i % 256) * 257)
                return false;
        return true;
    }

    // The AOC's settings file where the program keeps it; its size, or -1 when it is absent.
    long long aocSettingsFileSize()
    {
        wchar_t common[MAX_PATH] = {};
        EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common), S_OK);
        const std::wstring path = std::wstring(common) + L"\\Vellmark\\Lumeric\\2.0\\Tavo\\" + aocUid_ + L"gdi.settings";
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            return -1;
        return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    std::unique_ptr<RunningInstance> instance_;
    VcpRecorder recorder_;
    VMK::IGdi* gamma_ = nullptr;
    VMK::DisplayInfo aoc_;
    std::wstring aocUid_;
    std::vector<std::wstring> outputs_;
    std::vector<int> displayIds_;
};

TEST_F(GammaThroughProductTest, AChangeShowsOnTheScreenIsSavedAndComesBackAtTheNextStart)
{
    startProgram();
    for (const std::wstring& output : outputs_)
        EXPECT_TRUE(isIdentity(shown(output))) << "a fresh machine shows identity";

    ASSERT_TRUE(gamma_->setVcp(aoc_.displayId, 0x10, 100));
    ASSERT_TRUE(waitUntil([&] { return shown(aoc_.adapterName)[0] == 16384; }));
    EXPECT_EQ(shown(aoc_.adapterName)[191], 65471);
    ASSERT_TRUE(waitUntil([&] { return aocSettingsFileSize() == 88; }));
    endProgram();

    // Whatever the screen shows meanwhile, the next start shows the saved setting again.
    const std::optional<size_t> source = displays().state().findSource(aoc_.adapterName);
    ASSERT_TRUE(source);
    ASSERT_TRUE(displays().setGammaRamp(*source, sim::identityGammaRamp()));
    startProgram();
    EXPECT_EQ(shown(aoc_.adapterName)[0], 16384);
    EXPECT_EQ(shown(aoc_.adapterName)[255], 65535);
}

TEST_F(GammaThroughProductTest, ARampTheScreenRefusesIsAnnouncedButNeitherShownNorSaved)
{
    startProgram();
    // Under the user preset, red 40 takes white's red to 26112: too far for the adapter.
    ASSERT_TRUE(gamma_->setVcp(aoc_.displayId, 0x16, 40));
    drainWorker();
    // Announced, then taken back once the worker found the ramp refused.
    EXPECT_EQ(recorder_.events(), (std::vector<std::pair<std::wstring, int>>{{L"vcp22", 40}, {L"vcp22", 100}}));
    EXPECT_TRUE(isIdentity(shown(aoc_.adapterName)));
    EXPECT_EQ(aocSettingsFileSize(), -1);
}

TEST_F(GammaThroughProductTest, TheUninstallMessageLeavesEveryScreenNeutralBeforeTheProgramEnds)
{
    startProgram();
    ASSERT_TRUE(gamma_->setVcp(displayIds_[0], 0x10, 100));
    ASSERT_TRUE(gamma_->setVcp(displayIds_[1], 0x12, 100));
    ASSERT_TRUE(waitUntil([&] { return !isIdentity(shown(outputs_[0])) && !isIdentity(shown(outputs_[1])); }));

    ASSERT_TRUE(PostMessageW(instance_->window(), RegisterWindowMessageW(L"TAVODisplayUninstall"), 0, 0));
    EXPECT_EQ(instance_->waitForExit(), 0);
    for (const std::wstring& output : outputs_)
        EXPECT_TRUE(isIdentity(shown(output))) << std::string(output.begin(), output.end());
}

} // namespace
