/*
 * Implements the SDK display wrapper: each call forwards to the SDK display, and a call that
 * yields bytes writes into a zeroed local buffer whose reported length is clamped before anything
 * is copied out. Two templates hold the shared patterns: transfer for length-in, length-out
 * buffers and text for fixed-size texts. A few calls (WriteI2C, Read_HWI2C, Write_HWI2C, SetVCP)
 * pass the caller's pointers straight through.
 */
#include "DTDisplay.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace VMK {

namespace {

// What of a reported length may be copied: never negative, never past either buffer.
int copyable(int reported, int limit)
{
    // For example, copyable(-3, 16) is 0 and copyable(20, 16) is 16; limit must not be negative,
    // since std::clamp needs its low bound at most its high one.
    return std::clamp(reported, 0, limit);
}

} // namespace

// The SDK display must not be null: it is asked at once for its handle and index, which are
// cached.
DTDisplay::DTDisplay(VMKSDK::IDisplay* display)
    : m_display(display), m_handle(display->GetHandle()), m_displayIndex(display->GetDisplayIndex())
{
}

template <class Call>
BOOL DTDisplay::transfer(unsigned char* buffer, int* length, int size, Call call)
{
    // A length outside 0..size fails before the SDK is called, so the copy into staging never
    // overruns it and the caller's buffer and length stay untouched.
    if (!buffer || !length || *length < 0 || *length > size)
        return FALSE;
    const int given = *length;
    // Staging is the full size and starts with the caller's bytes, so a call that reads its input
    // sees them and one that writes up to size bytes stays inside.
    std::vector<unsigned char> staging(static_cast<size_t>(size), 0);
    std::memcpy(staging.data(), buffer, static_cast<size_t>(given));
    int reported = given;
    const BOOL result = call(staging.data(), &reported);
    // The caller's buffer holds what it gave as its length.
    const int back = copyable(reported, given);
    // For example, given 8 and reported 12, only 8 bytes go back and *length becomes 8; a reported
    // -1 copies nothing and sets 0.
    std::memcpy(buffer, staging.data(), static_cast<size_t>(back));
    *length = back;
    // The SDK's result is returned unchanged; bytes are copied back even when it reports failure.
    return result;
}

template <class Call>
BOOL DTDisplay::text(char* out, Call call)
{
    if (!out)
        return FALSE;
    // Zeroed so that strnlen stops within the buffer even when the SDK writes no terminator.
    char staging[kTextSize] = {};
    const BOOL result = call(staging);
    // The caller's zeroed buffer keeps its terminator.
    std::memcpy(out, staging, strnlen(staging, kTextSize - 1));
    return result;
}

int DTDisplay::GetDriverInfo(sDriverInfo* info)
{
    // Read into an aligned, zeroed buffer; the SDK's own result is ignored, and at most
    // sizeof(sDriverInfo) of the reported bytes reach info.
    alignas(sDriverInfo) unsigned char staging[kDriverTextSize] = {};
    int reported = kDriverTextSize;
    m_display->GetDriverInfo(reinterpret_cast<sDriverInfo*>(staging), &reported);
    if (info)
        std::memcpy(info, staging, static_cast<size_t>(copyable(reported, sizeof(sDriverInfo))));
    // The first word is read with memcpy, which avoids an unaligned or type-punned read; it is 0
    // when the SDK wrote nothing.
    std::int32_t first = 0;
    std::memcpy(&first, staging, sizeof first);
    return first;
}

DWORD DTDisplay::GetHandle()
{
    // Read again on each call, so the cached handle follows the SDK display.
    m_handle = m_display->GetHandle();
    return m_handle;
}

int DTDisplay::GetDisplayIndex()
{
    m_displayIndex = m_display->GetDisplayIndex();
    return m_displayIndex;
}

BOOL DTDisplay::GetDriverName(char* buffer, int capacity)
{
    // A zero capacity copies nothing. Otherwise the reported length is clamped to the smaller of
    // capacity and kDriverTextSize; for example, capacity 64 with 300 reported copies 64 bytes.
    if (!buffer || capacity < 0)
        return FALSE;
    char staging[kDriverTextSize] = {};
    int reported = kDriverTextSize;
    const BOOL result = m_display->GetDriverName(staging, &reported);
    std::memcpy(buffer, staging, static_cast<size_t>(copyable(reported, std::min(capacity, kDriverTextSize))));
    return result;
}

int DTDisplay::DetectDDC()
{
    return m_display->DetectDDC();
}

BOOL DTDisplay::IsDDCSupportedVista()
{
    return m_display->IsDDCSupportedVista();
}

BOOL DTDisplay::GetPnPId(char* out)
{
    return text(out, [this](char* staging) { return m_display->GetPnPId(staging); });
}

BOOL DTDisplay::GetMonitorName(char* out)
{
    return text(out, [this](char* staging) { return m_display->GetMonitorName(staging); });
}

BOOL DTDisplay::GetEdid(unsigned char* buffer, int* length)
{
    if (!buffer || !length)
        return FALSE;
    unsigned char staging[kEdidSize] = {};
    // The caller's length, clamped to 0..kEdidSize, is what the SDK is told; the reported count is
    // clamped again before the copy, since the SDK may report more.
    int reported = copyable(*length, kEdidSize);
    const BOOL result = m_display->GetEdid(staging, &reported);
    std::memcpy(buffer, staging, static_cast<size_t>(copyable(reported, kEdidSize)));
    return result;
}

void DTDisplay::GetName(std::wstring& name)
{
    // Both texts start zeroed, and text() copies at most kTextSize - 1 bytes, so each stays
    // terminated for std::string even when a call fails.
    char pnpId[kTextSize] = {};
    char monitorName[kTextSize] = {};
    GetPnPId(pnpId);
    GetMonitorName(monitorName);
    // For example, "AAA0001" and "B" give "AAA0001_B"; two empty texts give "_".
    const std::string joined = std::string(pnpId) + "_" + monitorName;
    // Each byte is one character of the same code (the EDID's texts are 8-bit).
    name.assign(joined.size(), L'\0');
    // The cast through unsigned char keeps bytes 0x80 to 0xFF as U+0080 to U+00FF instead of
    // sign-extending them.
    std::transform(joined.begin(), joined.end(), name.begin(),
                   [](char c) { return static_cast<wchar_t>(static_cast<unsigned char>(c)); });
}

BOOL DTDisplay::GetDeviceName(char* buffer, int* length)
{
    if (!buffer || !length)
        return FALSE;
    char staging[kDeviceNameSize] = {};
    // The SDK gets the whole staging size, but strnlen stops before its last byte, so at most
    // kDeviceNameSize - 1 bytes are copied and no terminator.
    const BOOL result = m_display->GetDeviceName(staging, kDeviceNameSize);
    const int reported = static_cast<int>(strnlen(staging, kDeviceNameSize - 1));
    std::memcpy(buffer, staging, static_cast<size_t>(reported));
    *length = reported;
    return result;
}

int DTDisplay::GetDisplayId(int* id)
{
    // Read into a local, so a null id still lets the SDK call happen.
    int staging = 0;
    const int result = m_display->GetDisplayId(&staging);
    if (id)
        *id = staging;
    return result;
}

int DTDisplay::SetDisplayId(int id)
{
    return m_display->SetDisplayId(id);
}

int DTDisplay::GetDriverType()
{
    return m_display->GetDriverType();
}

BOOL DTDisplay::GetCapString(char* buffer, int* length)
{
    if (!buffer || !length)
        return FALSE;
    // The incoming *length is not read, so buffer must hold kCapabilitiesSize bytes; *length
    // becomes the clamped count even when the SDK call fails.
    std::vector<char> staging(kCapabilitiesSize, 0);
    int reported = kCapabilitiesSize;
    const BOOL result = m_display->GetCapString(staging.data(), &reported);
    const int copied = copyable(reported, kCapabilitiesSize);
    std::memcpy(buffer, staging.data(), static_cast<size_t>(copied));
    *length = copied;
    return result;
}

// The name-length argument is ignored; the SDK takes only the key and the value name.
BOOL DTDisplay::LoadCapStringFromRegistry(HKEY key, const char* valueName, int*)
{
    return m_display->LoadCapStringFromRegistry(key, valueName);
}

int DTDisplay::SetCapsToCache(const char* text, int length)
{
    // A null text or negative length returns 0 without calling the SDK.
    if (!text || length < 0)
        return 0;
    // A cut string would lose the codes listed last: a longer one is refused.
    if (length > kCapabilitiesSize)
        return 0;
    std::vector<char> staging(kCapabilitiesSize, 0);
    // The SDK always gets a buffer of kCapabilitiesSize bytes, zero past the text, whatever length
    // is.
    std::memcpy(staging.data(), text, static_cast<size_t>(length));
    return m_display->SetCapsToCache(staging.data(), length);
}

BOOL DTDisplay::SaveCapStringToRegistry(const char* subKey, int* subKeyLength, const char* valueName, int*)
{
    // A null subKeyLength passes length 0; the value-name length is ignored.
    const int length = subKeyLength ? *subKeyLength : 0;
    return m_display->SaveCapStringToRegistry(subKey, length, valueName);
}

int DTDisplay::GetCapStringLength()
{
    return m_display->GetCapStringLength();
}

BOOL DTDisplay::CapsIsCapSupported(int code)
{
    return m_display->CapsIsCapSupported(code);
}

BOOL DTDisplay::ParseCapString()
{
    return m_display->ParseCapString();
}

BOOL DTDisplay::GetCapStringVista(char* buffer, int* length)
{
    if (!buffer)
        return FALSE;
    std::vector<char> staging(kCapabilitiesSize, 0);
    int reported = kCapabilitiesSize;
    // Unlike GetCapString, a failure returns before anything is copied or *length is written, and
    // length may be null.
    if (!m_display->GetCapStringVista(staging.data(), &reported))
        return FALSE;
    const int copied = copyable(reported, kCapabilitiesSize);
    std::memcpy(buffer, staging.data(), static_cast<size_t>(copied));
    if (length)
        *length = copied;
    return TRUE;
}

BOOL DTDisplay::SendCommand(const unsigned char* bytes, int* length)
{
    // A null length fails without calling the SDK; otherwise the count goes by value and *length
    // is never changed.
    return length && m_display->SendCommand(bytes, *length);
}

BOOL DTDisplay::SendCommandNoCrc(const unsigned char* bytes, int* length)
{
    // Same convention as SendCommand.
    return length && m_display->SendCommandNoCrc(bytes, *length);
}

// Same convention as SendCommand.
BOOL DTDisplay::SendCommandRaw(const unsigned char* bytes, int* length)
{
    return length && m_display->SendCommandRaw(bytes, *length);
}

int DTDisplay::WriteI2C(const unsigned char* bytes, int* length)
{
    // Passed straight through: the SDK gets the caller's pointers, unstaged.
    return m_display->WriteI2C(bytes, length);
}

int DTDisplay::ReadI2C(unsigned char* buffer, int* length)
{
    return transfer(buffer, length, kTransferSize,
                    [this](unsigned char* staging, int* reported) { return m_display->ReadI2C(staging, reported); });
}

BOOL DTDisplay::GetData(unsigned char* buffer, int* length)
{
    return transfer(buffer, length, kTransferSize,
                    [this](unsigned char* staging, int* reported) { return m_display->GetData(staging, reported); });
}

BOOL DTDisplay::GetData1K(unsigned char* buffer, int* length)
{
    // GetData1K and GetData2K call the same SDK GetData as GetData; only the staging size, and so
    // the largest length accepted, differs: kTransferSize, kReplySize or kCapabilitiesSize bytes.
    return transfer(buffer, length, kReplySize,
                    [this](unsigned char* staging, int* reported) { return m_display->GetData(staging, reported); });
}

BOOL DTDisplay::GetData2K(unsigned char* buffer, int* length)
{
    return transfer(buffer, length, kCapabilitiesSize,
                    [this](unsigned char* staging, int* reported) { return m_display->GetData(staging, reported); });
}

BOOL DTDisplay::SendDDCCommand(const unsigned char* bytes, int* length)
{
    return length && m_display->SendDDCCommand(bytes, *length);
}

BOOL DTDisplay::SetVCP(int code, int value, unsigned char* message, int* length)
{
    // Unstaged: the SDK may write into message and *length directly.
    return m_display->SetVCP(code, value, message, length);
}

BOOL DTDisplay::GetVCPReply(unsigned char* buffer, int* length)
{
    return transfer(buffer, length, kReplySize,
                    [this](unsigned char* staging, int* reported) { return m_display->GetVCPReply(staging, reported); });
}

BOOL DTDisplay::Read_HWI2C(unsigned char* buffer, int* length)
{
    // Unstaged, unlike ReadI2C: the SDK writes into buffer directly.
    return m_display->Read_HWI2C(buffer, length);
}

BOOL DTDisplay::Write_HWI2C(const unsigned char* bytes, int* length)
{
    return m_display->Write_HWI2C(bytes, length);
}

BOOL DTDisplay::GetVCP(int code, int* type, int* maximum, int* current)
{
    // Locals take the answer, so any output pointer may be null; each non-null one gets the SDK's
    // value, or 0 where the SDK left its local unwritten.
    int replyType = 0, replyMaximum = 0, replyCurrent = 0;
    const BOOL result = m_display->GetVCP(code, &replyType, &replyMaximum, &replyCurrent);
    if (type)
        *type = replyType;
    if (maximum)
        *maximum = replyMaximum;
    if (current)
        *current = replyCurrent;
    return result;
}

void* DTDisplay::GetLinkedObject()
{
    return m_display->GetLinkedObject();
}

void DTDisplay::SetLinkedObject(void* object)
{
    m_display->SetLinkedObject(object);
}

void DTDisplay::DebugPrint(const char* text, int length)
{
    m_display->DebugPrint(text, length);
}

BOOL DTDisplay::SetGammaRampGDI(const VMKSDK::GammaRampRecord* record)
{
    return m_display->SetGammaRampGDI(record);
}

} // namespace VMK
