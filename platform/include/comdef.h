#pragma once
// The exception compiler COM support raises for a failed HRESULT.
#include <windows.h>

#include "oleauto.h"

class _com_error {
public:
    explicit _com_error(HRESULT hr) noexcept : hr_(hr) {}
    HRESULT Error() const noexcept { return hr_; }

private:
    HRESULT hr_;
};

// Raises the failure as a _com_error.
[[noreturn]] inline void _com_issue_error(HRESULT hr)
{
    throw _com_error(hr);
}
