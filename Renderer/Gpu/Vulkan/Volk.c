/* The meta-loader's implementation, compiled once into the Vulkan back end. */
#include <volk.c>
