// The capture devices SDL lists, and a restart of capture with one of them.
#pragma once

#include <string>
#include <vector>

#include "audio/capture_devices.h"

namespace qx {

class SdlWaveIn;

// CaptureDevices over an SdlWaveIn that Sndin captures from: Reopen
// restarts capture (Sndin::Suspend, then Resume) with the new preference.
class SdlCaptureDevices final : public CaptureDevices {
public:
    explicit SdlCaptureDevices(SdlWaveIn& microphone) : microphone_(microphone) {}

    std::vector<std::string> Names() const override;
    const std::string& Preferred() const override;
    void Reopen(const std::string& name) override;
    bool UsedDefaultInstead() const override;
    bool Lost() const override;

private:
    SdlWaveIn& microphone_;
};

}  // namespace qx
