#pragma once
// The DDC/CI plug-in's switch from the Windows monitor-configuration back end to the display
// SDK's, offered by the brand's plug-in (plug-in 2). A channel whose display fails the DDC/CI
// check asks for it. Never deleted through this interface.
namespace VMK {

class IDdc_Native {
public:
    // Replaces the process's back end by the display SDK's, for every display at once.
    virtual void useNativeDriver() = 0;
    // Whether the switch has happened; it happens at most once per process.
    virtual bool isNativeDriver() = 0;

protected:
    ~IDdc_Native() = default;
};

} // namespace VMK
