// The capture devices as the input menu sees them: their names, the one
// asked for, and a restart with another.
#pragma once

#include <string>
#include <vector>

namespace qx {

// The system's capture devices and the one capture listens to. The host
// implements it over its sound library; nothing here opens a device.
// User-interface thread only.
class CaptureDevices {
public:
    virtual ~CaptureDevices() = default;

    // The devices' names as the system lists them now, "Default" not among
    // them; none when there is no audio driver. May allocate.
    virtual std::vector<std::string> Names() const = 0;
    // The device capture asks for: "" for the system's default.
    virtual const std::string& Preferred() const = 0;
    // Capture restarts listening to `name` ("" the default); a name not
    // listed when it opens means the default (UsedDefaultInstead).
    virtual void Reopen(const std::string& name) = 0;
    // The preferred device was missing at the last open.
    virtual bool UsedDefaultInstead() const = 0;
    // The open device stopped (unplugged, sound server gone).
    virtual bool Lost() const = 0;
};

}  // namespace qx
