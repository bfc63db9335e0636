// Environment shared by every test program: Qt's offscreen platform unless
// another one is chosen (not on Windows, which has no Qt), and, under
// AddressSanitizer, refused allocations returned as null (then std::bad_alloc) so that the failure paths of the
// work storage can be tested instead of aborting the process.
#include <cstdlib>

extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

#ifndef _WIN32
namespace {

const bool offscreen_platform = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);

}  // namespace
#endif
