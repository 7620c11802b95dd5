#pragma once

// The simulated scanner behind the Cast stand-in, as tests reach it.

#include "clarius/cast.h"

#include <string>
#include <vector>

namespace clarius::sim {

struct Profile
{
    std::string address = "127.0.0.1"; // where the scanner answers
    unsigned int port = 5828;
    std::string certificate = "quindlet";
    int version = 2;            // probe-info version
    bool initFails = false;     // cusCastInit refuses
    bool streaming = true;      // the scanner's thread delivers while unfrozen
    double frameRate = 20.0;
};
void setProfile(const Profile& profile);
Profile profile();
void reset();

// A user function answers -1 (refused) while set.
void setRefused(int code, bool refused);
// Calls of a user function code and the value of the last one.
int userFunctionCalls(int code);
double lastUserFunctionValue(int code);
bool connected();
bool frozen();

// Delivers through the registered callbacks on the library's thread, as the
// scanner would, and waits until they returned.
void deliverImage(const CusProcessedImageInfo& info, const std::vector<std::uint8_t>& bytes);
void deliverSpectrum(const CusSpectralImageInfo& info, const std::vector<std::uint8_t>& bytes);
void deliverFreeze(bool frozen);
void deliverError(const std::string& text);
// The scanner goes away: the library reports its closed port.
void dropConnection();

} // namespace clarius::sim
