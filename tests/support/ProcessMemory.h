#pragma once

#include <QtGlobal>

#include <optional>

// The test process's own resident memory, from the kernel (Linux); nullopt where it cannot be read.
namespace ProcessMemory {

// The high-water mark of resident memory since the start, or since the last resetPeak().
std::optional<qint64> peakResidentBytes();
// Starts the high-water mark again from what is resident now; false where the kernel cannot.
bool resetPeak();

// AddressSanitizer keeps freed memory in quarantine and adds its shadow: figures under it say
// nothing about the program's own use.
constexpr bool isMeaningful()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

} // namespace ProcessMemory
