#include "service/StartupJson.h"

#include <cstddef>
#include <cstdint>

// Every decoder must answer any byte sequence with a value or a located error, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DecodeResult<TrustMRRResponse> page = decodeTrustMRRResponse(body);
    const DecodeResult<SingleResponse> single = decodeSingleResponse(body);
    const DecodeResult<Startup> bare = decodeStartup(body);

    if (page.ok()) {
        const TrustMRRResponse copy = page.value();
        if (!(copy == page.value()) || qHash(copy) != qHash(page.value())) {
            __builtin_trap();
        }
    } else if (page.error().message.isEmpty()) {
        __builtin_trap();
    }
    if (single.ok()) {
        (void)qHash(single.value());
    }
    if (!bare.ok() && bare.error().toString().isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
