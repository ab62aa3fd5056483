#include "Tests/Renderer/YY3D2/Common/renderdevice/DeviceLayerFixture.h"
