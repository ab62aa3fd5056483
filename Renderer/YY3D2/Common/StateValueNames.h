#pragma once
// Names of render-state and texture-stage-state values for diagnostics. Each value is named in the
// context of its state number; a value without a name gives "UNKNOWN", a state without a rule
// "UNKNOWN (<value>)".

#include <cstdint>
#include <string>

std::string Get_Render_State_Value_Name(uint32_t state, uint32_t value);
std::string Get_Stage_State_Value_Name(uint32_t state, uint32_t value);
