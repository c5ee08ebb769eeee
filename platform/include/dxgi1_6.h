#pragma once
// DXGI 1.6: the factory CreateDXGIFactory2 makes and the output that reports its colour space
// (HDR), as far as the program asks for them.
#include "dxgi.h"

#define DXGI_CREATE_FACTORY_DEBUG 0x1

enum DXGI_COLOR_SPACE_TYPE : UINT {
    DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709 = 0,
    DXGI_COLOR_SPACE_RGB_FULL_G10_NONE_P709 = 1,
    DXGI_COLOR_SPACE_RGB_STUDIO_G22_NONE_P709 = 2,
    DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020 = 12,
    DXGI_COLOR_SPACE_RESERVED = 0xFFFFFFFF,
};

struct DXGI_OUTPUT_DESC1 {
    WCHAR DeviceName[32];
    RECT DesktopCoordinates;
    BOOL AttachedToDesktop;
    DXGI_MODE_ROTATION Rotation;
    HMONITOR Monitor;
    UINT BitsPerColor;
    DXGI_COLOR_SPACE_TYPE ColorSpace;
    FLOAT RedPrimary[2];
    FLOAT GreenPrimary[2];
    FLOAT BluePrimary[2];
    FLOAT WhitePoint[2];
    FLOAT MinLuminance;
    FLOAT MaxLuminance;
    FLOAT MaxFullFrameLuminance;
};

// {50C83A1C-E072-4C48-87B0-3630FA36A6D0}
inline constexpr IID IID_IDXGIFactory2 = {0x50C83A1C, 0xE072, 0x4C48, {0x87, 0xB0, 0x36, 0x30, 0xFA, 0x36, 0xA6, 0xD0}};
// {1BC6EA02-EF36-464F-BF0C-21CA39E5168A}
inline constexpr IID IID_IDXGIFactory4 = {0x1BC6EA02, 0xEF36, 0x464F, {0xBF, 0x0C, 0x21, 0xCA, 0x39, 0xE5, 0x16, 0x8A}};
// {068346E8-AAEC-4B84-ADD7-137F513F77A1}
inline constexpr IID IID_IDXGIOutput6 = {0x068346E8, 0xAAEC, 0x4B84, {0xAD, 0xD7, 0x13, 0x7F, 0x51, 0x3F, 0x77, 0xA1}};

struct IDXGIFactory2 : public IDXGIFactory1 {};
struct IDXGIFactory3 : public IDXGIFactory2 {};
struct IDXGIFactory4 : public IDXGIFactory3 {};

struct IDXGIOutput1 : public IDXGIOutput {};
struct IDXGIOutput2 : public IDXGIOutput1 {};
struct IDXGIOutput3 : public IDXGIOutput2 {};
struct IDXGIOutput4 : public IDXGIOutput3 {};
struct IDXGIOutput5 : public IDXGIOutput4 {};
struct IDXGIOutput6 : public IDXGIOutput5 {
    virtual HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_OUTPUT_DESC1* pDesc) = 0;
};

// dxgi.dll, Windows 8.1 and later: a factory of the interface `riid` (IDXGIFactory1 to 4).
HRESULT WINAPI CreateDXGIFactory2(UINT Flags, REFIID riid, void** ppFactory);
