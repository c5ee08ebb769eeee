/*
 * Keeps one module and one API handle of the control library for the process, behind one mutex,
 * and counts the references to them. Acquire loads and initialises only what is missing, and
 * Release closes and frees on the last reference. resolve looks an entry point up under the same
 * lock, so a lookup never runs while another thread frees the module.
 */
#include "IntelControlLibrary.h"

#include <string>

namespace {

constexpr wchar_t kLibraryBaseName[] = L"ControlLib32";
// The interface version the program is written against: major 1, minor 0.
constexpr std::uint32_t kAppVersion = 0x00010000;

using InitFunction = IntelControl::Result(__cdecl*)(void*, void**);
using CloseFunction = IntelControl::Result(__cdecl*)(void*);

} // namespace

CIntelControlLibrary& CIntelControlLibrary::Instance()
{
    // The instance is allocated once and never deleted, so it and its mutex stay usable for
    // callers that run during static destruction.
    static CIntelControlLibrary* library = new CIntelControlLibrary;
    return *library;
}

void* CIntelControlLibrary::resolve(const char* name)
{
    std::lock_guard lock(m_mutex);
    return m_module ? reinterpret_cast<void*>(GetProcAddress(m_module, name)) : nullptr;
}

IntelControl::Result CIntelControlLibrary::Acquire()
{
    std::lock_guard lock(m_mutex);
    bool justLoaded = false;
    if (!m_module) {
        const std::wstring fileName = std::wstring(kLibraryBaseName) + L".dll";
        m_module = LoadLibraryW(fileName.c_str());
        if (!m_module)
            return IntelControl::kUninitialized;
        justLoaded = true;
    }
    // Also reached when a freshly loaded module had no ctlInit and the handle stayed null. A later
    // Acquire then finds no ctlInit, is not justLoaded and fails with kNotInitialized; it frees
    // the module only when no reference is held.
    if (!m_api) {
        const auto init = reinterpret_cast<InitFunction>(reinterpret_cast<void*>(GetProcAddress(m_module, "ctlInit")));
        IntelControl::Result result = IntelControl::kSuccess;
        if (init) {
            m_initArgs = {};
            m_initArgs.size = sizeof m_initArgs;
            m_initArgs.appVersion = kAppVersion;
            result = init(IntelControl::Untyped(&m_initArgs), IntelControl::Untyped(&m_api));
            if (result == IntelControl::kAlreadyInitialized)
                result = IntelControl::kSuccess;
        } else if (!justLoaded) {
            result = IntelControl::kNotInitialized;
        }
        if (result != IntelControl::kSuccess) {
            m_api = nullptr;
            // Nothing else holds the module: it goes with the failed attempt.
            if (m_references == 0) {
                FreeLibrary(m_module);
                m_module = nullptr;
            }
            return result;
        }
    }
    // Counted only after both steps succeeded, so a failed Acquire needs no matching Release.
    ++m_references;
    return IntelControl::kSuccess;
}

void CIntelControlLibrary::Release()
{
    std::lock_guard lock(m_mutex);
    // A Release with no reference held is ignored rather than driving the count below zero.
    if (m_references == 0 || --m_references > 0)
        return;
    if (m_api && m_module) {
        const auto close =
            reinterpret_cast<CloseFunction>(reinterpret_cast<void*>(GetProcAddress(m_module, "ctlClose")));
        if (close)
            close(IntelControl::Untyped(m_api));
    }
    m_api = nullptr;
    if (m_module)
        FreeLibrary(m_module);
    m_module = nullptr;
}

IntelControl::ApiHandle CIntelControlLibrary::Handle()
{
    std::lock_guard lock(m_mutex);
    return m_api;
}

int CIntelControlLibrary::References()
{
    std::lock_guard lock(m_mutex);
    return m_references;
}

std::uint32_t CIntelControlLibrary::SupportedVersion()
{
    std::lock_guard lock(m_mutex);
    return m_initArgs.supportedVersion;
}
