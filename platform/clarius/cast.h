#pragma once

// Our stand-in for the Clarius Cast library: the calls and callbacks the
// Clarius driver uses, over the simulated scanner. Callbacks run on the
// library's own threads.

#include <cstdint>

extern "C" {

struct CusProcessedImageInfo
{
    int width;              // pixels
    int height;             // pixels
    int bitsPerPixel;
    int imageSize;          // bytes
    double micronsPerPixel;
    double originY;         // microns
    long long tm;           // time stamp, nanoseconds
    double fps;
};

struct CusSpectralImageInfo
{
    int lines;
    int samples;            // per line
    int bitsPerSample;
    int pw;                 // non-zero: PW Doppler spectrum
};

struct CusProbeInfo
{
    int version;
    int elements;
    int pitch;
    int radius;             // millimetres
};

typedef void (*CusNewProcessedImageFn)(const void* img, const CusProcessedImageInfo* nfo,
                                       int npos, const void* pos);
typedef void (*CusNewRawImageFn)(const void* img, const void* nfo, int npos, const void* pos);
typedef void (*CusNewSpectralImageFn)(const void* img, const CusSpectralImageInfo* nfo);
typedef void (*CusNewImuDataFn)(const void* pos);
typedef void (*CusFreezeFn)(int frozen);
typedef void (*CusButtonFn)(int button, int clicks);
typedef void (*CusProgressFn)(int progress);
typedef void (*CusErrorFn)(const char* msg);
typedef void (*CusConnectFn)(int port, int imuPort, int swRevMatch);
typedef void (*CusReturnFn)(int retCode);

struct CusInitParams
{
    struct
    {
        int argc;
        char** argv;
    } args;
    const char* storeDir;
    CusNewProcessedImageFn newProcessedImageFn;
    CusNewRawImageFn newRawImageFn;
    CusNewSpectralImageFn newSpectralImageFn;
    CusNewImuDataFn newImuDataFn;
    CusFreezeFn freezeFn;
    CusButtonFn buttonFn;
    CusProgressFn progressFn;
    CusErrorFn errorFn;
    int width;
    int height;
};

CusInitParams cusCastDefaultInitParams();
// 0 on success; the callbacks are called from then on.
int cusCastInit(const CusInitParams* params);
// Ends the library instance (no-op without one).
int cusCastDestroy();
// Negative: refused at once; otherwise `fn` reports the result later.
int cusCastConnect(const char* ipAddress, unsigned int port, const char* cert, CusConnectFn fn);
int cusCastDisconnect(CusReturnFn fn);
// Negative: refused.
int cusCastUserFunction(int cmd, double val, CusReturnFn fn);
// 0 with `info` filled while connected.
int cusCastProbeInfo(CusProbeInfo* info);

} // extern "C"
