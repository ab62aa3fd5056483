#pragma once
// Vulkan entry points of the back end: process-wide function pointers filled by the meta-loader
// (global commands at loader start, instance commands per instance, device commands per device).
// A command the loader does not offer stays null.

#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#include <volk.h>
