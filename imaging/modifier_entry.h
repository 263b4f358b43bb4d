// One picture modification as a profile stores it and a document's modification list holds it.
// It lives with the pixel work that carries it out, so the profile above can embed it.
#pragma once

#include <cstdint>

namespace lumbrisk {

enum TModifyType : uint8_t {
    mtResize = 0,
    mtBrightness = 1,
    mtColorLevels = 2,
    mtSaturation = 3,
    mtTemperature = 4,
    mtSharpness = 5,
    mtContrast = 6,
    mtRotate = 7,
    mtCrop = 8,
    mtRedEyes = 9,
    mtQuickResize = 10
};

struct TModifierEntry {
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    int32_t Value4 = 0;      // not stored in profile files
    uint8_t ModifyType = 0;  // 0..10; 7 is the rotation
    bool Applied = false;    // carried out on the working picture
    friend bool operator==(const TModifierEntry&, const TModifierEntry&) = default;
};

}  // namespace lumbrisk
