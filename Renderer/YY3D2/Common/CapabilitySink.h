#pragma once
// Where the render core publishes the device capabilities (Fill_Caps): the capability record of the
// render assets installs a sink; without one the values are not published.

#include <cstdint>

inline constexpr uint32_t DEVICE_CAPS_VALUE_COUNT = 20;

class CapabilitySink {
public:
    virtual ~CapabilitySink() = default;
    // The twenty capability values in their fixed order.
    virtual void Set_Device_Caps(const uint32_t values[DEVICE_CAPS_VALUE_COUNT]) = 0;
    // Engine format 0..25 supported or not.
    virtual void Set_Format_Support(uint32_t engineFormat, bool supported) = 0;
};
