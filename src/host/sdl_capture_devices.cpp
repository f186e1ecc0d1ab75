// SdlCaptureDevices: the input menu's view of SDL's capture devices.
#include "host/sdl_capture_devices.h"

#include "audio/sndin.h"
#include "host/sdl_wave_in.h"

namespace qx {

std::vector<std::string> SdlCaptureDevices::Names() const { return SdlWaveIn::CaptureDeviceNames(); }

const std::string& SdlCaptureDevices::Preferred() const { return microphone_.PreferredDevice(); }

void SdlCaptureDevices::Reopen(const std::string& name) {
    microphone_.PreferDevice(name);
    Sndin::Suspend();
    Sndin::Resume();
}

bool SdlCaptureDevices::UsedDefaultInstead() const { return microphone_.UsedDefaultInstead(); }

bool SdlCaptureDevices::Lost() const { return microphone_.Lost(); }

}  // namespace qx
