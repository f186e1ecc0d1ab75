// Capture devices a test lists and watches: no sound library, no device.
#pragma once

#include <string>
#include <vector>

#include "audio/capture_devices.h"

namespace qx {

// Lists `listed` (counting the listings), and records each reopen.
class FakeCaptureDevices final : public CaptureDevices {
public:
    std::vector<std::string> Names() const override {
        ++listings;
        return listed;
    }
    const std::string& Preferred() const override { return preferred; }
    void Reopen(const std::string& name) override {
        preferred = name;
        reopened.push_back(name);
        usedDefault = missing;
    }
    bool UsedDefaultInstead() const override { return usedDefault; }
    bool Lost() const override { return lost; }

    std::vector<std::string> listed;   // what the system lists now
    mutable int listings = 0;
    std::string preferred;
    std::vector<std::string> reopened;  // every Reopen's name, in order
    bool missing = false;               // a reopen finds the preferred device missing
    bool usedDefault = false;
    bool lost = false;
};

}  // namespace qx
