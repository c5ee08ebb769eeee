#pragma once
// The application the display system was initialised for, process-wide: its name and the
// registry keys that follow from it, below either hive.

// "Software\Vellmark\SDK".
inline constexpr char kSdkRegistryKey[] = "Software\\Vellmark\\SDK";
// The longest application name kept, in characters.
inline constexpr int kMaxApplicationNameLength = 24;

namespace SdkApplication {

// Keeps the name (cut to kMaxApplicationNameLength characters) and forms the keys.
void SetName(const char* name);
// Empty before the first initialisation.
const char* Name();
// The SDK key; empty before the first initialisation.
const char* SdkKey();
// The SDK key, a backslash and the application name: the default place of the runtime
// settings. Empty before the first initialisation, so that they are sought in the hive's root.
const char* ApplicationKey();

} // namespace SdkApplication
