#pragma once
// Whether the process serving a pipe may be sent the companion service's requests. Pipe names
// are machine-wide: any local user can create one while the service is down and would then get
// the program's requests (window moves, registry writes) and answer them as it likes. The
// service serves its pipes itself, the generic one and the window pipe of each session, and runs
// as LocalSystem; a helper it starts in a session runs under that account too. So a server is
// taken when the service control manager names its process as the running service's, or when
// its process runs as LocalSystem; any other is refused and logged.
#include <windows.h>

#include <string>

namespace VMK {

bool IsServedByService(HANDLE pipe, const std::wstring& pipeName, const std::wstring& serviceName);

} // namespace VMK
