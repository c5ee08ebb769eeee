#pragma once
// The "ddc" view model: VCP values of the current or any active display for the page, what the
// capabilities list, batch operations over several displays, and the DDC/CI plug-in's value
// and enumeration events turned into page calls. Every answer comes from the plug-ins at the
// moment of the request; it keeps nothing itself.
//
// A display that does not speak DDC/CI (as the DDC/CI plug-in answers) is served through the
// gamma plug-in's emulated controls instead, with the same members and replies, so the page's
// controls work on it too. The page's requests for such a display let the plug-in look at its
// monitor again (one asleep may have woken); the plug-in keeps a copy of what the ramp takes
// while it looks, which goes to the monitor when the look finds it speaking DDC/CI, and the page
// hears "ddc.support_changed".
//
// A display argument of 0 is the current display; a display index is the 1-based position in
// the active-display list. Codes and values travel as decimal text (anything else reads as 0).
#include "IDdcClient.h"
#include "ViewModelBase.h"

#include <list>
#include <string>

namespace VMK {

class DdcWriteRefusedEventArgs;
class IDdc;
class IDdcSupport;
class IDisplay;
class IGdi;
class IPlugin;
class IProduct;
class IStorage;
class JsonHelper;
class VcpEventArgs;
struct ValueCheck;

class DDC_VM : public ViewModelBase, public IDdcClient {
public:
    explicit DDC_VM(IBasicPresenter* presenter);

    // Fetches the DDC/CI (2), displays (3) and gamma (14) plug-ins and subscribes to plug-in 2's
    // data and state events and plug-in 14's data events. Without a plug-in every request that
    // needs it answers false.
    // Leaves the bus before its members go: an event delivered during destruction would reach
    // a half-destroyed view model.
    ~DDC_VM() override;
    void init(IProduct* product, IStorage* storage);

    bool getData(std::wstring member, std::wstring& out) override;
    // A write answers whether the plug-in took it; unknown members answer false.
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    // Everything but "enumeration" and the stored display lists reaches the plug-in.
    bool readsDdc(const std::wstring& member) override;

    void onDataEvent(int publisher, DataEventArgs* args) override;
    void onPluginEvent(int pluginId, int state) override;

    // The reply for one code of one display: "disp", "supported", and for a listed code its
    // "value" with "min"/"max" or the listed "values"; a listed code whose value is not known
    // answers "answered":0 instead of a value, and the monitor is read (its answer arrives as an
    // update). A display still being enumerated lists nothing yet: "reading":1 says so.
    virtual bool getVcpJson(int display, int code, std::wstring& out);
    // Replaces every display index by displayIdAt of it.
    virtual void indicesToDisplayIds(std::list<int>& list);
    // The id of the n-th active display (1-based); -1 for 0 or beyond the list.
    virtual int displayIdAt(int index);
    // The 1-based position of the display among the active ones; 0 for 0 or an inactive id.
    virtual int displayIndexOf(int display);

    // Whether the display (0: the current one) is served through the gamma emulation: the
    // running DDC/CI plug-in finds it without DDC/CI and the gamma plug-in keeps a setting for it.
    bool servedByGamma(int display);
    // The same for a request of the page, which also lets the DDC/CI plug-in look at the
    // display's monitor again when its back-off allows.
    bool servedByGammaForPage(int display);

    // "1,2,,3" gives 1, 2, 0, 3; a trailing comma adds nothing; an empty text gives nothing.
    static std::list<int> parseIntList(const std::wstring& text);
    // Decimal text; anything that is not a number reads as 0.
    static int number(const std::wstring& text);

protected:
    IDdc* ddc() const noexcept { return m_ddc; }
    IStorage* storage() const noexcept { return m_storage; }
    IDisplay* displays() const noexcept { return m_displays; }

    // Tells the page that VCP values changed.
    void notifyDdcChanged();
    // Sends a JSON object to "update_Data" when a presenter is set.
    void sendUpdate(const std::wstring& json);
    // The reply for one code: "value" (mapped by `mapValue` when given) and the range or the
    // listed values when the capabilities list it, or `alsoListed` says it counts as listed.
    bool vcpJson(int display, int code, bool alsoListed, int (*mapValue)(int), std::wstring& out);
    // The keys an event's reply carries after its name (and "vcp" for a refreshed code); the
    // "values" are `fixedValues` when given, else those the capabilities list. An event that says
    // the value is not known carries "answered":0 instead of a value.
    void addEventKeys(JsonHelper& json, const VcpEventArgs& event, bool withCode, int value,
                      const std::list<int>* fixedValues = nullptr);
    // "batch_..." commands of at least `least` numbers: the code, `leading` numbers after it,
    // then display indexes, which become ids.
    bool batchArguments(const std::wstring& arguments, size_t least, size_t leading, int& code, int& second,
                        std::list<int>& displays);
    // The value rule for a page's value of one control, of the monitor or of the emulation.
    virtual ValueCheck checkValue(int display, int code, const std::wstring& text, bool gammaServed);
    // Whether the display takes writes of the code at all, whatever the value: every display does.
    virtual ValueCheck checkWritable(int display, int code);
    // Writes a value that passed checkValue() to a display that speaks DDC/CI; one accepted only
    // for now carries that mark to the plug-in. Whether the plug-in took it.
    bool writeChecked(int display, int code, const ValueCheck& check);

private:
    // The reply for one code of a display served through the gamma emulation.
    bool gammaVcpJson(int display, int code, std::wstring& out);
    // The values the emulation lists for a code; a colour preset also takes the user presets,
    // whose gains it keeps. False when it has no such control.
    bool gammaValues(int display, int code, std::list<int>& values);
    // "ddc.display": which display the page's plain members mean, and how it is served.
    bool displayJson(std::wstring& out);
    // The gamma plug-in's events: its values like the DDC/CI plug-in's, a ramp the screen did
    // not take and a setting it could not save.
    void onGammaEvent(DataEventArgs* args);
    // The answers of a refresh of a display served through the gamma emulation, at once.
    void refreshFromGamma(const std::list<int>& codes);
    bool writeMember(const std::wstring& member, const std::wstring& value);
    bool runCommand(const std::wstring& command, const std::wstring& arguments, std::wstring& out);
    void runBatch(const std::wstring& command, const std::wstring& arguments);
    // Takes out of a write of `code` every display that does not take it (checkWritable), and
    // tells the page of the first; false when none is left to write.
    bool keepWritable(int code, const std::wstring& valueText, std::list<int>& displays);
    bool listsCode(int display, int code);
    // The value the plug-in holds; when none is known, the monitor is asked and false answered.
    bool knownValue(int display, int code, int& type, int& maximum, int& current);
    // Tells the page that a monitor did not take a value: which monitor ("monitor", its name) and,
    // when it was not sent at all, why ("reason").
    void reportRefusedWrite(const DdcWriteRefusedEventArgs& event);
    // A display found speaking DDC/CI again, or no longer: the page reads the display again.
    void onDdcSupportChanged(int display, bool supported);

    IDdc* m_ddc = nullptr;           // plug-in 2, not owned
    IPlugin* m_ddcPlugin = nullptr;  // the same plug-in, for its state
    IDisplay* m_displays = nullptr;  // plug-in 3, not owned
    IDdcSupport* m_ddcSupport = nullptr; // plug-in 2's answer to "does it speak DDC/CI", and its known values
    IGdi* m_gdi = nullptr;           // plug-in 14, not owned
    IStorage* m_storage = nullptr;   // the product's settings, not owned
};

} // namespace VMK
