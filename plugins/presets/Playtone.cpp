#include "Playtone.h"

#include "IPreset.h"
#include "PlaytoneDocument.h"
#include "PlaytoneJobs.h"

#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IDdc.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IWorkToken.h>
#include <XmlFile.h>

#include <algorithm>
#include <map>

namespace VMK {

void Playtone::attach(IPreset* presets, IDdc* ddc)
{
    m_presets = presets;
    m_ddc = ddc;
}

bool Playtone::colourModesListed()
{
    std::list<int> values;
    return m_ddc != nullptr && m_presets != nullptr && m_ddc->getVcpValues(0, kColorModeCode, values);
}

bool Playtone::update()
{
    if (!colourModesListed())
        return false;
    std::list<int> codes;
    for (const PlaytoneControl& control : kPlaytoneControls)
        codes.push_back(control.code);
    m_presets->post(std::make_shared<PlaytoneUpdateJob>(this, codes), nullptr);
    return true;
}

bool Playtone::reset(int mode)
{
    if (!colourModesListed())
        return false;
    std::list<int> modes;
    if (mode != -1 && !(m_ddc->getVcpValues(0, kColorModeCode, modes) &&
                        std::find(modes.begin(), modes.end(), mode) != modes.end()))
        mode = -1;
    if (mode == -1) {
        int type = 0, maximum = 0, current = 0;
        m_ddc->queryVcp(0, kColorModeCode, type, maximum, current);
        mode = current;
    }
    return m_ddc->setVcp(0, kColorModeCode, kResetForm + (mode & 0xFF), nullptr);
}

bool Playtone::exportTo(const std::wstring& path)
{
    if (!colourModesListed())
        return false;
    m_presets->post(std::make_shared<PlaytoneExportJob>(this, path), nullptr);
    return true;
}

bool Playtone::importFrom(const std::wstring& path)
{
    if (m_presets == nullptr)
        return false;
    pugi::xml_document document;
    std::list<int> packed;
    if (loadXmlFile(path, document) != XmlFileLoad::Loaded || !readPlaytoneFile(document, packed))
        return false;
    m_presets->post(std::make_shared<PlaytoneImportJob>(this, packed), nullptr);
    return true;
}

bool Playtone::updateValues(int display, const std::list<int>& codes, IWorkToken*)
{
    for (int code : codes) {
        if (m_ddc == nullptr)
            break;
        int type = 0, maximum = 0, current = 0;
        std::shared_ptr<WorkOperation> read;
        // No read is posted while the DDC/CI plug-in is not running: there is nothing to wait for.
        if (m_ddc->getVcp(display, code, type, maximum, current, &read) && read)
            read->wait(-1);
    }
    if (m_settingsProduct != nullptr) {
        DataEventArgs args(L"evt.playtone.update");
        m_settingsProduct->fireDataEvent(kPresetPluginId, &args);
    }
    return true;
}

bool Playtone::exportFile(int display, const std::wstring& path, IWorkToken*)
{
    // Read from the monitor, not from the cache: a control never read would be saved as 0 and
    // an import would then write that 0 into the monitor. A control that does not answer is
    // left out of the file.
    std::map<int, int> values;
    for (const PlaytoneControl& control : kPlaytoneControls) {
        int type = 0, maximum = 0, current = 0;
        if (m_ddc != nullptr && m_ddc->getVcpSync(display, control.code, type, maximum, current))
            values[control.code] = current;
    }
    pugi::xml_document document;
    buildPlaytoneFile(values, document);
    if (saveXmlFile(document, path))
        return true;
    DebugPrint(L"Playtone: %ls could not be written\n", path.c_str());
    return false;
}

bool Playtone::importValues(int display, const std::list<int>& packed, IWorkToken* token)
{
    for (int value : packed) {
        if (m_ddc == nullptr || (token != nullptr && token->getState() == IWorkToken::kStateCancelled))
            break;
        m_ddc->setVcpSync(display, packedCode(value), packedValue(value));
    }
    return false;
}

} // namespace VMK
