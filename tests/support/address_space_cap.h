// Holds the process's address space to what it has now plus a given allowance while the
// object lives, so that a decoder reserving what a hostile file declares (rather than
// what it holds) fails at that allocation instead of passing unseen. Off under the
// sanitizers, whose own reservations such a limit would break.
#ifndef TESTS_SUPPORT_ADDRESS_SPACE_CAP_H
#define TESTS_SUPPORT_ADDRESS_SPACE_CAP_H

#include <stddef.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ADDRESS_SPACE_CAP_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ADDRESS_SPACE_CAP_OFF 1
#endif
#endif

namespace testsupport {

class AddressSpaceCap {
public:
    explicit AddressSpaceCap(size_t extra)
    {
#ifndef ADDRESS_SPACE_CAP_OFF
        FILE *f = fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        if (f && fscanf(f, "%lu", &pages) == 1 && getrlimit(RLIMIT_AS, &old_) == 0) {
            rlimit cap = old_;
            cap.rlim_cur = (rlim_t)(pages * (unsigned long)sysconf(_SC_PAGESIZE) + extra);
            active_ = setrlimit(RLIMIT_AS, &cap) == 0;
        }
        if (f)
            fclose(f);
#else
        (void)extra;
#endif
    }
    ~AddressSpaceCap()
    {
        if (active_)
            setrlimit(RLIMIT_AS, &old_);
    }
    AddressSpaceCap(const AddressSpaceCap &) = delete;
    AddressSpaceCap &operator=(const AddressSpaceCap &) = delete;

private:
    rlimit old_{};
    bool active_ = false;
};

}  // namespace testsupport

#endif
