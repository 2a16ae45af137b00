#include "Exiv2Setup.h"

// exiv2 0.27 hands its images and streams over in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <mutex>

namespace {
void LockXmpToolkit(void* data, bool lock)
{
    auto* mutex = static_cast<std::mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}
} // namespace

void PrepareExiv2()
{
    static std::mutex xmpToolkitLock;
    static const bool prepared = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        const bool started = Exiv2::XmpParser::initialize(&LockXmpToolkit, &xmpToolkitLock);
        try {
            // Known before any file is read, so that a packet naming the
            // namespace under another prefix still gives the program's keys.
            Exiv2::XmpProperties::registerNs(kProgramXmpNamespace, kProgramXmpPrefix);
        } catch (...) {
            // Without it the copies go without their record; nothing else changes.
        }
        return started;
    }();
    (void)prepared;
}
