/*
 * Routes the Direct3D 11 free functions through a replaceable table of function pointers, with
 * built-in answers for a system that has no Direct3D 11. CreateDXGIFactory1, D3D11CreateDevice,
 * D3DCompile and D3DPreprocess look the table up anew on each call and take the selected one or,
 * when none is selected, the production one. The production device and shader entries clear their
 * outputs and return failure codes, while the factory entry hands out a working reference-counted
 * object that lists no adapters. WideCharToMultiByte stands apart from the table and encodes
 * UTF-16 text as UTF-8.
 */
#include "Platform/D3D11Shim/D3D11Runtime.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace {

// Null stands for the production runtime. The table is borrowed, so a selected one must stay alive
// until another takes its place.
const D3D11Runtime* selected = nullptr;

// A reference-counted object that answers for IUnknown and its one interface.
template <class Interface>
class CountedObject : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_Of<IUnknown>() && iid != IID_Of<Interface>())
            return E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        // The pointer handed out carries its own reference, which the caller must give back with
        // Release.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override
    {
        // The new count is kept in a local because delete this ends the lifetime of the member
        // before the return.
        ULONG left = --count;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Virtual, so that delete this in Release also runs the derived destructor and frees, for
    // example, TextBlob's string.
    virtual ~CountedObject() = default;

private:
    // Starts at 1: whoever creates the object already owns a reference and balances it with
    // Release, without an AddRef first.
    ULONG count = 1;
};

// A factory without adapters: what a system without Direct3D 11 offers.
class EmptyFactory final : public CountedObject<IDXGIFactory1> {
public:
    HRESULT EnumAdapters1(UINT, IDXGIAdapter1** adapter) override
    {
        if (adapter == nullptr)
            return E_INVALIDARG;
        *adapter = nullptr;
        // The index is ignored, so a loop over the adapters ends at index 0.
        return DXGI_ERROR_NOT_FOUND;
    }
    HRESULT MakeWindowAssociation(HWND, UINT) override { return S_OK; }
};

// A blob holding a message text.
class TextBlob final : public CountedObject<ID3DBlob> {
public:
    // The length passed to the string includes the terminator, so GetBufferSize counts it too:
    // "abc" gives 4 bytes.
    explicit TextBlob(const char* text) : bytes(text, std::strlen(text) + 1) {}
    void* GetBufferPointer() override { return bytes.data(); }
    SIZE_T GetBufferSize() override { return bytes.size(); }

private:
    std::string bytes;
};

constexpr char kNoCompiler[] = "no Direct3D shader compiler on this system";

// The blob's initial reference passes to the caller. A null errors is allowed and drops the
// message.
void Set_No_Compiler_Message(ID3DBlob** errors)
{
    if (errors != nullptr)
        *errors = new (std::nothrow) TextBlob(kNoCompiler);
}

HRESULT Production_Create_Factory(REFIID iid, void** factory)
{
    if (factory == nullptr)
        return E_POINTER;
    *factory = nullptr;
    auto* created = new (std::nothrow) EmptyFactory();
    if (created == nullptr)
        return E_OUTOFMEMORY;
    // On success the count goes from 1 to 2 here and back to 1 at Release, which leaves the
    // caller's reference. For an unknown iid it falls from 1 to 0, so Release destroys the factory
    // and *factory stays null.
    HRESULT result = created->QueryInterface(iid, factory);
    created->Release();
    return result;
}

// Each output is optional; those given are cleared so that a caller cleaning up after the failure
// finds null and not a stale pointer.
HRESULT Production_Create_Device(IDXGIAdapter*, UINT, void*, UINT, const UINT*, UINT, UINT, ID3D11Device** device,
                                 UINT* featureLevel, ID3D11DeviceContext** immediateContext)
{
    if (device != nullptr)
        *device = nullptr;
    if (featureLevel != nullptr)
        *featureLevel = 0;
    if (immediateContext != nullptr)
        *immediateContext = nullptr;
    return DXGI_ERROR_UNSUPPORTED;
}

HRESULT Production_Compile(LPCVOID, SIZE_T, LPCSTR, const D3D_SHADER_MACRO*, ID3DInclude*, LPCSTR, LPCSTR, UINT, UINT,
                           ID3DBlob** code, ID3DBlob** errors)
{
    if (code != nullptr)
        *code = nullptr;
    Set_No_Compiler_Message(errors);
    return E_NOTIMPL;
}

HRESULT Production_Preprocess(LPCVOID, SIZE_T, LPCSTR, const D3D_SHADER_MACRO*, ID3DInclude*, ID3DBlob** text,
                              ID3DBlob** errors)
{
    if (text != nullptr)
        *text = nullptr;
    Set_No_Compiler_Message(errors);
    return E_NOTIMPL;
}

} // namespace

const D3D11Runtime& Production_D3D11_Runtime()
{
    // The initialisers must follow the field order of D3D11Runtime. Being static, the table
    // outlives the call, so the returned reference stays valid.
    static const D3D11Runtime runtime = {Production_Create_Factory, Production_Create_Device, Production_Compile,
                                         Production_Preprocess};
    return runtime;
}

// Passing the returned pointer back in restores the earlier state, null included, so selections
// can be nested if they are undone in reverse order.
const D3D11Runtime* Select_D3D11_Runtime(const D3D11Runtime* runtime)
{
    const D3D11Runtime* before = selected;
    selected = runtime;
    return before;
}

const D3D11Runtime& Current_D3D11_Runtime()
{
    return selected != nullptr ? *selected : Production_D3D11_Runtime();
}

HRESULT CreateDXGIFactory1(REFIID iid, void** factory)
{
    return Current_D3D11_Runtime().createDxgiFactory1(iid, factory);
}

HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, UINT driverType, void* software, UINT flags, const UINT* featureLevels,
                          UINT featureLevelCount, UINT sdkVersion, ID3D11Device** device, UINT* featureLevel,
                          ID3D11DeviceContext** immediateContext)
{
    return Current_D3D11_Runtime().createDevice(adapter, driverType, software, flags, featureLevels, featureLevelCount,
                                                sdkVersion, device, featureLevel, immediateContext);
}

HRESULT D3DCompile(LPCVOID source, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                   ID3DInclude* include, LPCSTR entryPoint, LPCSTR target, UINT flags1, UINT flags2, ID3DBlob** code,
                   ID3DBlob** errors)
{
    return Current_D3D11_Runtime().compile(source, length, sourceName, defines, include, entryPoint, target, flags1,
                                           flags2, code, errors);
}

HRESULT D3DPreprocess(LPCVOID source, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                      ID3DInclude* include, ID3DBlob** text, ID3DBlob** errors)
{
    return Current_D3D11_Runtime().preprocess(source, length, sourceName, defines, include, text, errors);
}

// The code page and flags are ignored: the output is UTF-8 whatever they say. A replacement by
// U+FFFD is not reported through usedDefault, which is only ever set to 0.
int WideCharToMultiByte(UINT, UINT, const WCHAR* text, int count, char* out, int bytes, const char*, BOOL* usedDefault)
{
    if (usedDefault != nullptr)
        *usedDefault = 0;
    if (text == nullptr || bytes < 0)
        return 0;
    // A negative count means null-terminated text. The terminator is then converted as well and
    // counted in the result, whereas an explicit count adds none.
    if (count < 0) {
        count = 0;
        while (text[count] != 0)
            ++count;
        ++count; // the terminator
    }
    int written = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t code = text[i];
        // A high surrogate followed by a low one within count forms one code point: D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as F0 9F 98 80. The extra
        // ++i skips the second unit.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A surrogate without its partner, including a high one cut off by count, becomes
            // U+FFFD and takes three bytes.
            code = 0xFFFD;
        }
        char encoded[4];
        int length = 0;
        if (code < 0x80) {
            encoded[length++] = static_cast<char>(code);
        } else if (code < 0x800) {
            encoded[length++] = static_cast<char>(0xC0 | (code >> 6));
            encoded[length++] = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            encoded[length++] = static_cast<char>(0xE0 | (code >> 12));
            encoded[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            encoded[length++] = static_cast<char>(0xF0 | (code >> 18));
            encoded[length++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | (code & 0x3F));
        }
        // With bytes equal to 0 the loop only measures: out is never touched and the return value
        // is the size needed.
        if (bytes != 0) {
            // Only whole characters are written; what does not fit is left out and the answer is 0.
            if (written + length > bytes)
                return 0;
            std::memcpy(out + written, encoded, static_cast<size_t>(length));
        }
        written += length;
    }
    return written;
}
