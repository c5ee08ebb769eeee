#pragma once
// Named colour temperatures and the chromaticities drivers take for them.

struct sColorTemperature {
    const char* name;  // kelvin as text
    double x;
    double y;
};

inline constexpr sColorTemperature kColorTemperatures[] = {
    {"4000", 0.3805, 0.3771},  {"5000", 0.3459, 0.3587}, {"6500", 0.3129, 0.3293},
    {"7500", 0.299, 0.3148},   {"8200", 0.2919, 0.3071}, {"9300", 0.2831, 0.2971},
    {"10000", 0.2788, 0.292},  {"11500", 0.2716, 0.2832},
};
