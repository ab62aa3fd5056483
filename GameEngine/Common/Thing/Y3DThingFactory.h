#pragma once
// Y3DThingFactory: the thing factory the running program creates; it adds nothing to ThingFactory
// but its own destructor.

#include "GameEngine/Common/Thing/ThingFactory.h"

class Y3DThingFactory : public ThingFactory {
public:
    Y3DThingFactory() = default;
    ~Y3DThingFactory() override = default;
};
