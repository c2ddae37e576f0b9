// Security ids as a file stores them.
#include "jet/Catalog.h"

namespace jet {

std::vector<uint8_t> StoredSecurityId(const std::vector<uint8_t>& storedEngine, uint16_t id) {
    const uint16_t diff = SecurityIdEngine ^ id;
    return {uint8_t(storedEngine.at(0) ^ (diff >> 8)), uint8_t(storedEngine.at(1) ^ (diff & 0xFF))};
}

}  // namespace jet
