#pragma once
// Internal to GDI+: whether the process has a GDI+ session open, as every GDI+ call but the
// start needs.
namespace Gdiplus {

bool sessionOpen();

} // namespace Gdiplus
