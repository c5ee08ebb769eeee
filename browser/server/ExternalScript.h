#pragma once
// The script a page includes to get its external object in a real browser.
namespace browser {

extern const char* const kExternalScript;

} // namespace browser
