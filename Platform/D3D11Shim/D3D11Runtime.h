#pragma once
// The runtime behind the shim's free functions: a table of the four entry points. The production
// runtime of this system has no Direct3D 11: its factory offers no adapter, device creation answers
// DXGI_ERROR_UNSUPPORTED and the compiler answers E_NOTIMPL with a message blob. Tests select a
// runtime of their own; the selection is process-wide and meant for the thread that renders.

#include "Platform/D3D11Shim/D3D11Interfaces.h"

struct D3D11Runtime {
    using CreateDxgiFactory1 = HRESULT(REFIID iid, void** factory);
    using CreateDevice = HRESULT(IDXGIAdapter* adapter, UINT driverType, void* software, UINT flags,
                                 const UINT* featureLevels, UINT featureLevelCount, UINT sdkVersion,
                                 ID3D11Device** device, UINT* featureLevel, ID3D11DeviceContext** immediateContext);
    using Compile = HRESULT(LPCVOID source, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                            ID3DInclude* include, LPCSTR entryPoint, LPCSTR target, UINT flags1, UINT flags2,
                            ID3DBlob** code, ID3DBlob** errors);
    using Preprocess = HRESULT(LPCVOID source, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                               ID3DInclude* include, ID3DBlob** text, ID3DBlob** errors);

    CreateDxgiFactory1* createDxgiFactory1;
    CreateDevice* createDevice;
    Compile* compile;
    Preprocess* preprocess;
};

// The runtime of this system.
const D3D11Runtime& Production_D3D11_Runtime();
// Makes runtime the one the free functions call (null selects the production runtime) and answers the
// one selected before.
const D3D11Runtime* Select_D3D11_Runtime(const D3D11Runtime* runtime);
const D3D11Runtime& Current_D3D11_Runtime();
