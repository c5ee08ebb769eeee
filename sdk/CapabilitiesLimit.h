#pragma once
// The longest capabilities string any path of the SDK reads. Real strings pass 1 KiB and none
// comes near this; a longer one is refused rather than cut, because a cut string loses the codes
// listed last, and a stored cut string would lose them for good.
inline constexpr int kCapabilitiesTextLimit = 8192;
