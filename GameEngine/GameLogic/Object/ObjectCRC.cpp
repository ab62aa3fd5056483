// The object's part of the logic CRC: the state peers compare every CRC interval. It is a cheap
// subset of the object's save data; its order is fixed because it decides the value.

#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/Settings/Xfer.h"

void Object::crc(Xfer& xfer)
{
    uint8_t privateStatus = m_privateStatus;
    xfer.xferUnsignedByte(privateStatus);
    Matrix3D transform = *getTransformMatrix();
    static_assert(sizeof(Matrix3D) == 48, "the CRC takes the transform as 12 reals");
    xfer.xferUser(&transform, sizeof(Matrix3D));
    ObjectID id = m_id;
    xfer.xferUser(&id, sizeof(id));
    uint64_t upgrades = m_objectUpgradesCompleted.words[0];
    xfer.xferUser(&upgrades, sizeof(upgrades));
    if (m_experienceTracker != nullptr)
        xfer.xferSnapshot(m_experienceTracker);
    if (m_body != nullptr) {
        float health = m_body->getHealth();
        xfer.xferUser(&health, sizeof(health));
    }
    uint32_t bonus = static_cast<uint32_t>(m_weaponBonusCondition);
    xfer.xferUnsignedInt(bonus);
    if (m_body != nullptr) {
        float scalar = m_body->getDamageScalar();
        xfer.xferUser(&scalar, sizeof(scalar));
    }
    for (int32_t slot = 0; slot < 3; ++slot)
        if (Weapon* weapon = m_weaponSet.weaponInSlot(slot))
            xfer.xferSnapshot(weapon);
}
