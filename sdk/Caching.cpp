#include "Caching.h"

#include "SdkLog.h"

#include <cstring>

CCaching* g_pCaching = nullptr;

std::string CCaching::sectionNameFor(const char* applicationName)
{
    return std::string(applicationName ? applicationName : "") + "_TestEnumerator_Caching";
}

CCaching::CCaching(const char* applicationName)
    : CWaitableObject((sectionNameFor(applicationName) + "_locker").c_str()),
      m_sectionName(sectionNameFor(applicationName))
{
    // Creating and zeroing happen under the lock, so that a peer opening the section at the
    // same time never sees it before it is zeroed, and never has it wiped under it.
    Lock();
    CAutoUnlock unlock(this);
    // The creator's default security: other users' processes cannot write a cache the SDK trusts.
    m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSectionSize,
                                   m_sectionName.c_str());
    m_created = m_mapping && GetLastError() != ERROR_ALREADY_EXISTS;
    SdkLog::Print(g_pProtocolLog, 0, "else m_MapObjectName is:%s\n", m_sectionName.c_str());
    SdkLog::Print(g_pProtocolLog, 0, "else m_MapObject is:%x\n",
                  static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(m_mapping)));
    if (!m_mapping)
        return;
    m_view = static_cast<sDisplayCacheSection*>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, kSectionSize));
    SdkLog::Print(g_pProtocolLog, 0, "if MapViewOfFile GetLastError() is:%d\n", static_cast<int>(GetLastError()));
    if (m_view && m_created)
        std::memset(m_view, 0, kSectionSize);
}

CCaching::~CCaching()
{
    if (m_view && !UnmapViewOfFile(m_view))
        SdkLog::Print(g_pProtocolLog, 0, "CCaching::release(), UnmapViewOfFile() failed, error code is 0x%x\n",
                      static_cast<unsigned>(GetLastError()));
    if (m_mapping)
        CloseHandle(m_mapping);
}

bool CCaching::ClearCache()
{
    Lock();
    CAutoUnlock unlock(this);
    if (m_view) {
        std::memset(m_view->records, 0, sizeof m_view->records);
        m_view->displayCount = 0;
    }
    return true;
}

void CCaching::SetDisplayCount(int count)
{
    Lock();
    CAutoUnlock unlock(this);
    if (m_view)
        m_view->displayCount = count;
}

int CCaching::GetDisplayCount()
{
    Lock();
    CAutoUnlock unlock(this);
    if (!m_view)
        return 0;
    const int count = m_view->displayCount;
    return count < 0 ? 0 : (count > kDisplayCacheRecords ? kDisplayCacheRecords : count);
}
