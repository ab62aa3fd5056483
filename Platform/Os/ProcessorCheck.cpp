// Built for plain x86-64: nothing in this file may use an instruction the check guards.
#include "Platform/Os/ProcessorCheck.h"

#include <cpuid.h>
#include <cstdio>
#include <cstdlib>

namespace Os {

namespace {

unsigned long long readXcr0()
{
    unsigned int eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<unsigned long long>(edx) << 32) | eax;
}

} // namespace

bool processorSupportsEngine()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool fma = ecx & (1u << 12);
    const bool movbe = ecx & (1u << 22);
    const bool osxsave = ecx & (1u << 27);
    const bool avx = ecx & (1u << 28);
    const bool f16c = ecx & (1u << 29);
    if (!(fma && movbe && osxsave && avx && f16c))
        return false;
    // The operating system must save the XMM and YMM registers (XCR0 bits 1 and 2).
    if ((readXcr0() & 0x6) != 0x6)
        return false;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    const bool bmi1 = ebx & (1u << 3);
    const bool avx2 = ebx & (1u << 5);
    const bool bmi2 = ebx & (1u << 8);
    if (!(bmi1 && avx2 && bmi2))
        return false;
    if (!__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx))
        return false;
    const bool lzcnt = ecx & (1u << 5);
    return lzcnt;
}

void requireEngineProcessor()
{
    if (processorSupportsEngine())
        return;
    std::fputs("This program needs a processor with AVX2.\n", stderr);
    std::_Exit(1);
}

namespace {
// Runs before every other static initialiser of the program (priority 101 is the first
// one available to programs), so no AVX2 code has run yet.
__attribute__((constructor(101))) void checkProcessorBeforeStaticInitialisers()
{
    requireEngineProcessor();
}
} // namespace

} // namespace Os
