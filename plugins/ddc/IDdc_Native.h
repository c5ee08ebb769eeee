#pragma once
// The DDC/CI plug-in's use of the display SDK's back end beside the Windows monitor-configuration
// one, offered by the brand's plug-in (plug-in 2). A channel whose external display answers
// nothing through Windows asks for its display to be tried through the SDK. Never deleted through
// this interface.
namespace VMK {

class IDdc_Native {
public:
    // Replaces the process's back end by the display SDK's, for every display at once.
    virtual void useNativeDriver() = 0;
    // Whether every display has been switched; it happens at most once per process.
    virtual bool isNativeDriver() = 0;
    // Serves one display through the display SDK's back end (true), made when first needed, or
    // through the back end of the rest again (false); the other displays keep theirs.
    virtual void routeToNativeDriver(int display, bool native) = 0;
    // Whether the display is served through the display SDK's back end, alone or with every other.
    virtual bool isNativeDriverFor(int display) = 0;
    // Whether a display's trial on the display SDK waits until the other displays of the running
    // enumeration are enumerated, which then makes it: a slow monitor costs the others no more
    // than the reads it failed on the back end of the rest.
    virtual bool triesLater(int display) = 0;

protected:
    ~IDdc_Native() = default;
};

} // namespace VMK
