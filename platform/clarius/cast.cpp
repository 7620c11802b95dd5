#include "clarius/cast.h"
#include "clarius/castsim.h"

#include "probesim/probesim.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

constexpr int kStreamingPort = 5859;
constexpr int kLines = 9;
constexpr int kSamples = 128;
constexpr double kVelocityScaleCmS = 120.0;

// The library's thread for everything that is not a frame: connection
// results, freeze reports, errors. Tasks run in order.
class Worker
{
public:
    ~Worker() { stop(); }

    void start()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_thread.joinable())
            return;
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
        std::lock_guard<std::mutex> guard(m_lock);
        m_tasks.clear();
    }

    bool post(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_thread.joinable() || m_stop)
                return false;
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
        return true;
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                m_wake.wait(guard, [this] { return m_stop || !m_tasks.empty(); });
                if (m_stop)
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
};

struct Library
{
    std::mutex lock;
    clarius::sim::Profile profile;
    CusInitParams params{};
    bool initialized = false;
    bool connected = false;
    bool frozen = true;
    bool pw = false;
    int depthCm = 4;
    int gain = 50;
    int dynamicRange = 60;
    std::set<int> refused;
    std::map<int, int> calls;
    std::map<int, double> values;
    probesim::Heart heart;
    Worker worker;
    probesim::Ticker ticker;
    // The scanner thread's picture, grey and as delivered; kept from frame to
    // frame so that a frame costs that thread no allocation.
    std::vector<std::uint8_t> grey;
    std::vector<std::uint32_t> argb;
};

Library& lib()
{
    static Library l;
    return l;
}

// Sample j of a spectrum line: velocity bin 127 - j, zero velocity in the last
// sample, positive flow counting up from it, negative flow wrapping to the top.
std::uint8_t spectrumSample(int j, double envelopeCmS, std::uint32_t& seed)
{
    const int k = kSamples - 1 - j;
    const double v = k <= 63 ? k * kVelocityScaleCmS / 63.0 : -(kSamples - k) * kVelocityScaleCmS / 64.0;
    seed = seed * 1664525u + 1013904223u;
    const int noise = static_cast<int>(seed >> 27);
    if (v > 0.0 && v <= envelopeCmS)
        return static_cast<std::uint8_t>(150 + noise * 3);
    return static_cast<std::uint8_t>(noise / 2);
}

void tick(double seconds)
{
    Library& l = lib();
    CusInitParams params;
    probesim::BScene scene;
    bool pw = false;
    double fps = 0.0;
    {
        std::lock_guard<std::mutex> guard(l.lock);
        fps = l.profile.frameRate;
        if (!l.initialized || !l.connected || l.frozen || !l.profile.streaming)
            return;
        params = l.params;
        scene.depthMm = l.depthCm * 10.0;
        scene.gain = l.gain;
        scene.dynamicRange = l.dynamicRange;
        pw = l.pw;
    }
    const int w = params.width > 0 ? params.width : 640;
    const int h = params.height > 0 ? params.height : 480;
    std::vector<std::uint8_t>& grey = l.grey;
    std::vector<std::uint32_t>& argb = l.argb;
    grey.resize(static_cast<std::size_t>(w) * h);
    argb.resize(grey.size());
    probesim::renderB(grey.data(), w, h, w, seconds, l.heart, scene);
    for (std::size_t i = 0; i < grey.size(); ++i)
        argb[i] = 0xff000000u | (grey[i] * 0x010101u);
    CusProcessedImageInfo info{};
    info.width = w;
    info.height = h;
    info.bitsPerPixel = 32;
    info.imageSize = static_cast<int>(argb.size() * 4);
    info.micronsPerPixel = scene.depthMm * 1000.0 / h;
    info.originY = 0.0;
    info.tm = static_cast<long long>(seconds * 1e9);
    info.fps = fps;
    if (params.newProcessedImageFn)
        params.newProcessedImageFn(argb.data(), &info, 0, nullptr);

    if (pw && params.newSpectralImageFn) {
        std::vector<std::uint8_t> packet(kLines * kSamples);
        std::uint32_t seed = static_cast<std::uint32_t>(seconds * 1000.0);
        const double lineSeconds = 1.0 / (fps * kLines);
        for (int i = 0; i < kLines; ++i) {
            const double envelope = l.heart.at(seconds + i * lineSeconds).velocityCmS;
            for (int j = 0; j < kSamples; ++j)
                packet[i * kSamples + j] = spectrumSample(j, envelope, seed);
        }
        CusSpectralImageInfo s{kLines, kSamples, 8, 1};
        params.newSpectralImageFn(packet.data(), &s);
    }
}

// Runs `task` on the library's thread and waits for it.
void runOnLibraryThread(std::function<void()> task)
{
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    if (!lib().worker.post([task, done] {
            task();
            done->set_value();
        }))
        return;
    finished.wait();
}

} // namespace

extern "C" {

CusInitParams cusCastDefaultInitParams()
{
    CusInitParams p{};
    p.width = 640;
    p.height = 480;
    return p;
}

int cusCastInit(const CusInitParams* params)
{
    Library& l = lib();
    if (!params)
        return -1;
    double fps = 0.0;
    {
        std::lock_guard<std::mutex> guard(l.lock);
        if (l.profile.initFails || l.initialized)
            return -1;
        fps = l.profile.frameRate;
        l.params = *params;
        l.initialized = true;
        l.connected = false;
        l.frozen = true;
        l.pw = false;
    }
    l.worker.start();
    l.ticker.start(fps, tick);
    return 0;
}

int cusCastDestroy()
{
    Library& l = lib();
    l.ticker.stop();
    l.worker.stop();
    std::lock_guard<std::mutex> guard(l.lock);
    l.initialized = false;
    l.connected = false;
    l.frozen = true;
    l.params = CusInitParams{};
    return 0;
}

int cusCastConnect(const char* ipAddress, unsigned int port, const char* cert, CusConnectFn fn)
{
    Library& l = lib();
    if (!ipAddress || !cert || port == 0 || port > 65535)
        return -1;
    const std::string ip(ipAddress);
    const std::string certificate(cert);
    {
        std::lock_guard<std::mutex> guard(l.lock);
        if (!l.initialized)
            return -1;
    }
    l.worker.post([ip, port, certificate, fn] {
        Library& lb = lib();
        bool ok = false;
        {
            std::lock_guard<std::mutex> guard(lb.lock);
            ok = probesim::present() && ip == lb.profile.address && port == lb.profile.port
                && certificate == lb.profile.certificate;
            lb.connected = ok;
            lb.frozen = true;
        }
        if (fn)
            fn(ok ? kStreamingPort : -1, ok ? kStreamingPort + 1 : -1, 0);
    });
    return 0;
}

int cusCastDisconnect(CusReturnFn fn)
{
    Library& l = lib();
    {
        std::lock_guard<std::mutex> guard(l.lock);
        l.connected = false;
        l.frozen = true;
    }
    if (fn)
        fn(0);
    return 0;
}

int cusCastUserFunction(int cmd, double val, CusReturnFn fn)
{
    Library& l = lib();
    int result = 0;
    bool report = false;
    bool frozen = false;
    CusFreezeFn freezeFn = nullptr;
    {
        std::lock_guard<std::mutex> guard(l.lock);
        ++l.calls[cmd];
        l.values[cmd] = val;
        if (!l.connected || l.refused.count(cmd)) {
            result = -1;
        } else {
            switch (cmd) {
            case 1:
                l.frozen = !l.frozen;
                report = true;
                frozen = l.frozen;
                freezeFn = l.params.freezeFn;
                break;
            case 6:
                result = l.gain > 0 ? (l.gain -= 10, 0) : -1;
                break;
            case 7:
                result = l.gain < 100 ? (l.gain += 10, 0) : -1;
                break;
            case 12:
                l.pw = false;
                break;
            case 16:
                l.pw = true;
                break;
            case 21:
                if (val >= 1.0 && val <= 30.0)
                    l.depthCm = static_cast<int>(val);
                else
                    result = -1;
                break;
            case 26:
                result = l.dynamicRange > 20 ? (l.dynamicRange -= 10, 0) : -1;
                break;
            case 27:
                result = l.dynamicRange < 100 ? (l.dynamicRange += 10, 0) : -1;
                break;
            default:
                result = -1;
            }
        }
    }
    if (report && freezeFn)
        l.worker.post([freezeFn, frozen] { freezeFn(frozen ? 1 : 0); });
    if (fn)
        fn(result);
    return result;
}

int cusCastProbeInfo(CusProbeInfo* info)
{
    Library& l = lib();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!info || !l.connected)
        return -1;
    info->version = l.profile.version;
    info->elements = 128;
    info->pitch = 300;
    info->radius = 0;
    return 0;
}

} // extern "C"

namespace clarius::sim {

void setProfile(const Profile& profile)
{
    std::lock_guard<std::mutex> guard(lib().lock);
    lib().profile = profile;
}

Profile profile()
{
    std::lock_guard<std::mutex> guard(lib().lock);
    return lib().profile;
}

void reset()
{
    cusCastDestroy();
    Library& l = lib();
    std::lock_guard<std::mutex> guard(l.lock);
    l.profile = Profile();
    l.refused.clear();
    l.calls.clear();
    l.values.clear();
    l.pw = false;
    l.depthCm = 4;
    l.gain = 50;
    l.dynamicRange = 60;
}

void setRefused(int code, bool refused)
{
    std::lock_guard<std::mutex> guard(lib().lock);
    if (refused)
        lib().refused.insert(code);
    else
        lib().refused.erase(code);
}

int userFunctionCalls(int code)
{
    std::lock_guard<std::mutex> guard(lib().lock);
    const auto it = lib().calls.find(code);
    return it == lib().calls.end() ? 0 : it->second;
}

double lastUserFunctionValue(int code)
{
    std::lock_guard<std::mutex> guard(lib().lock);
    const auto it = lib().values.find(code);
    return it == lib().values.end() ? 0.0 : it->second;
}

bool connected()
{
    std::lock_guard<std::mutex> guard(lib().lock);
    return lib().connected;
}

bool frozen()
{
    std::lock_guard<std::mutex> guard(lib().lock);
    return lib().frozen;
}

CusInitParams registered()
{
    std::lock_guard<std::mutex> guard(lib().lock);
    return lib().params;
}

void deliverImage(const CusProcessedImageInfo& info, const std::vector<std::uint8_t>& bytes)
{
    runOnLibraryThread([info, bytes] {
        if (const CusNewProcessedImageFn f = registered().newProcessedImageFn)
            f(bytes.data(), &info, 0, nullptr);
    });
}

void deliverSpectrum(const CusSpectralImageInfo& info, const std::vector<std::uint8_t>& bytes)
{
    runOnLibraryThread([info, bytes] {
        if (const CusNewSpectralImageFn f = registered().newSpectralImageFn)
            f(bytes.data(), &info);
    });
}

void deliverFreeze(bool frozen)
{
    runOnLibraryThread([frozen] {
        if (const CusFreezeFn f = registered().freezeFn)
            f(frozen ? 1 : 0);
    });
}

void deliverError(const std::string& text)
{
    runOnLibraryThread([text] {
        if (const CusErrorFn f = registered().errorFn)
            f(text.c_str());
    });
}

void dropConnection()
{
    {
        std::lock_guard<std::mutex> guard(lib().lock);
        lib().connected = false;
    }
    deliverError("user function error: Port is closed");
}

} // namespace clarius::sim
