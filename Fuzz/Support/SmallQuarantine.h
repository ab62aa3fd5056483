#pragma once
// Included by exactly one source file of a fuzz target whose inputs make and free many heap blocks
// (objects, their modules, templates). The address sanitizer keeps freed blocks out of use until
// 256 MB of them are held; cycling through that much memory made every input fault in fresh pages,
// a third or more of these targets' time. 16 MB still holds the blocks of many inputs, so a use of
// a block freed within an input or the one before it is still caught. ASAN_OPTIONS overrides it.

extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
