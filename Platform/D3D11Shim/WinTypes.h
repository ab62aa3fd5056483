#pragma once
// Stand-in for the few Windows base types and result codes that the Direct3D 11 records and the GPU
// interfaces are defined with. Widths are those of the 64-bit Windows ABI: BOOL, INT, UINT, LONG and
// HRESULT are 32-bit, pointers 64-bit.

#include <cstdint>

using BOOL = int32_t;
using INT = int32_t;
using UINT = uint32_t;
using UINT8 = uint8_t;
using LONG = int32_t;
using FLOAT = float;
using SIZE_T = uint64_t;
using LPCSTR = const char*;
using HRESULT = int32_t;

// Result codes (negative means failure).
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DXGI_ERROR_NOT_FOUND = static_cast<HRESULT>(0x887A0002u);
constexpr HRESULT DXGI_ERROR_DEVICE_REMOVED = static_cast<HRESULT>(0x887A0005u);
constexpr HRESULT DXGI_ERROR_DEVICE_RESET = static_cast<HRESULT>(0x887A0007u);
constexpr HRESULT DXGI_ERROR_WAS_STILL_DRAWING = static_cast<HRESULT>(0x887A000Au);
constexpr HRESULT DXGI_ERROR_UNSUPPORTED = static_cast<HRESULT>(0x887A0004u);

constexpr bool SUCCEEDED(HRESULT code)
{
    return code >= 0;
}
constexpr bool FAILED(HRESULT code)
{
    return code < 0;
}

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
