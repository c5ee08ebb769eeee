#pragma once
// The AMD Display Library of the machine, described in the <adl> section: its adapters, the
// display records each adapter reports (the same monitor may be reported under several adapter
// indexes, as real ADL does), the display map of clone and extended desktops, a colour store per
// display, and per display the gamut, regamma ramps and colour-temperature source as the colour
// calls left them. The library is "atiadlxx.dll" for a 64-bit process and "atiadlxy.dll" for a
// 32-bit process under WOW64; the machine offers only the one its process can load. DDC block
// access and large-payload I2C reach each monitor's own bus (the one dxva2 reaches).
//
// Tests make calls fail (`fail`, for every adapter or one) and read the frames, contexts and
// colour calls the library saw.
//
// Thread-safe: the state is kept under one lock, never held across a bus transaction.
#include "sim/Machine.h"
#include "sim/adl/AdlRecords.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace sim {

class AdlLibrary : public Component {
public:
    struct Display {
        int logicalIndex = 0;
        int logicalAdapterIndex = 0;
        bool mapped = true;
        int displayType = 0;
        std::string monitorId;
    };
    struct Adapter {
        std::vector<Display> displays;
    };
    // One DDC block access or large-payload transfer as the library saw it.
    struct Transfer {
        std::uint64_t timeUs = 0;
        int adapterIndex = 0;
        int displayIndex = 0;
        std::string monitorId;
        std::vector<std::uint8_t> sent;      // the frame or written bytes, address byte included
        std::vector<std::uint8_t> received;  // what went back to the caller
        bool largePayload = false;
        int result = adl::kOk;
    };
    // A colour setting's store: current value and its range.
    struct Color {
        int current = 50, defaultValue = 50, minimum = 0, maximum = 100, step = 1;
    };
    // One call that sets a display's colour (gamut, regamma, colour-temperature source, colour
    // value), with what it carried and the machine time it came in.
    struct ColorCall {
        std::uint64_t timeUs = 0;
        std::string function;  // the entry point's name
        int adapterIndex = 0;
        int displayIndex = 0;
        int value = 0;   // gamut reference, temperature source or colour type
        int second = 0;  // the colour value
        std::vector<std::uint8_t> record;  // the gamut data or regamma record as handed over
        int result = adl::kOk;
    };

    // Throws std::runtime_error when the section is malformed.
    explicit AdlLibrary(Machine& machine);

    bool installed() const noexcept { return installed_; }
    // The library file of this machine's process.
    const wchar_t* fileName() const;
    bool omits(const std::string& entryName) const { return omitted_.count(entryName) != 0; }
    static const std::vector<std::string>& entryNames();

    // Every call of the entry point from now on answers `result` (kOk lifts it); with an
    // adapter index, only the calls that name that adapter, as when one GPU's driver is in a bad
    // state.
    static constexpr int kEveryAdapter = -1;
    void fail(const std::string& entryName, int result, int adapterIndex = kEveryAdapter);
    std::vector<Transfer> transfers() const;
    void clearTransfers();
    // How many contexts were created, and how many are live.
    int contextsCreated() const;
    int liveContexts() const;
    // An adapter's display map as the last configuration left it.
    std::vector<adl::DisplayMap> maps(int adapterIndex) const;
    std::vector<adl::DisplayTarget> targets(int adapterIndex) const;
    int mapSets() const;
    Color color(int adapterIndex, int displayIndex, int type) const;
    std::vector<ColorCall> colorCalls() const;
    // A display's current gamut data, regamma records and colour-temperature source.
    adl::GamutData gamut(int adapterIndex, int displayIndex) const;
    adl::Regamma regamma(int adapterIndex, int displayIndex) const;
    adl::RegammaR1 regammaR1(int adapterIndex, int displayIndex) const;
    int temperatureSource(int adapterIndex, int displayIndex) const;

    // The API, as the exported functions call it.
    int mainControlCreate(adl::MallocCallback allocate, int connectedOnly);
    int mainControlDestroy();
    int numberOfAdapters(int* count);
    int adapterInfo(adl::AdapterInfo* info, int size);
    int displayInfo(int adapterIndex, int* count, adl::DisplayInfo** info, int forceDetect);
    int edidData(int adapterIndex, int displayIndex, adl::EdidData* edid);
    int ddcBlockAccess(int adapterIndex, int displayIndex, int option, int command, int sendLength,
                       const char* send, int* receiveLength, char* receive);
    int largePayload(int adapterIndex, adl::I2cLargePayload* request);
    int primaryAdapter(int* index);
    int mapConfigGet(int adapterIndex, int* mapCount, adl::DisplayMap** maps, int* targetCount,
                     adl::DisplayTarget** targets, int options);
    int mapConfigSet(int adapterIndex, int mapCount, const adl::DisplayMap* maps, int targetCount,
                     const adl::DisplayTarget* targets);
    int colorGet(int adapterIndex, int displayIndex, int type, int* current, int* defaultValue, int* minimum,
                 int* maximum, int* step);
    int colorSet(int adapterIndex, int displayIndex, int type, int value);
    int colorCaps(int adapterIndex, int displayIndex, int* caps, int* valid);
    int gamutGet(int adapterIndex, int displayIndex, int reference, adl::GamutData* data);
    int gamutSet(int adapterIndex, int displayIndex, int reference, const adl::GamutData* data);
    int regammaGet(int adapterIndex, int displayIndex, adl::Regamma* record);
    int regammaSet(int adapterIndex, int displayIndex, const adl::Regamma* record);
    int regammaR1Get(int adapterIndex, int displayIndex, adl::RegammaR1* record);
    int regammaR1Set(int adapterIndex, int displayIndex, const adl::RegammaR1* record);
    int temperatureSourceGet(int adapterIndex, int displayIndex, int* source);
    int temperatureSourceSet(int adapterIndex, int displayIndex, int source);

private:
    // Under the lock: a configured failure of the entry point for that adapter, or kOk.
    int injected(const std::string& entryName, int adapterIndex = kEveryAdapter) const;
    const Display* displayOf(int adapterIndex, int displayIndex) const;
    // Why a call on a display is refused, in ADL's order (not initialised, a null record, an
    // unknown display), or kOk (under the lock).
    int displayCallRefusal(int adapterIndex, int displayIndex, std::initializer_list<const void*> records = {}) const;
    // The monitor's bus transfer; kError when nothing acknowledges.
    int transfer(Transfer& record, bool write, std::uint8_t address8, std::vector<std::uint8_t> bytes,
                 size_t readLength);

    Machine& machine_;
    bool installed_ = false;
    std::set<std::string> omitted_;
    std::vector<Adapter> adapters_;

    mutable std::mutex mutex_;
    adl::MallocCallback allocate_ = nullptr;
    int created_ = 0;
    int live_ = 0;
    // By entry point and adapter index (kEveryAdapter: every call).
    std::map<std::pair<std::string, int>, int> failures_;
    std::vector<Transfer> transfers_;
    struct MapConfig {
        std::vector<adl::DisplayMap> maps;
        std::vector<adl::DisplayTarget> targets;
    };
    std::map<int, MapConfig> mapConfigs_;
    int mapSets_ = 0;
    std::map<std::tuple<int, int, int>, Color> colors_;
    // Per display (adapter index, display index): what the colour calls set.
    struct DisplayColour {
        adl::GamutData gamut = adl::srgbGamut();
        adl::Regamma regamma = adl::identityRegamma<adl::Regamma>();
        adl::RegammaR1 regammaR1 = adl::identityRegamma<adl::RegammaR1>();
        int temperatureSource = adl::kTemperatureSourceEdid;
    };
    std::map<std::pair<int, int>, DisplayColour> displayColours_;
    std::vector<ColorCall> colorCalls_;
    // Under the lock: the display's colour state, made on first use.
    DisplayColour& colourOf(int adapterIndex, int displayIndex);
    DisplayColour colourCopy(int adapterIndex, int displayIndex) const;
    void noteColorCall(ColorCall call);
};

// Registers the ADL library names with the machine's library table (once per process).
void provideAdlLibrary();

} // namespace sim
