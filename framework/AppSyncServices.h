#pragma once
// What the application core relies on of application sync. Application sync defines these; the
// core names them only.

namespace VMK {

// The application-sync plug-in (plug-in id 0). It depends on plug-ins 3, 2 and 5, runs a start
// job on its own job thread and then reports state 1; the main dialog waits for that.
class AppSyncPlugin_TAVO;

// One application's identity, kept by application sync in a LockedSet. The core never reads its
// fields.
class AppID;

} // namespace VMK
