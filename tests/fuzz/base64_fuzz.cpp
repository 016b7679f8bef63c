// Base64: any text decodes or is refused without a crash; whatever decodes encodes back to
// text that decodes to the same bytes; any bytes survive encode then decode unchanged.

#include "FuzzSupport.h"
#include "platform/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view in = fuzz::text(data, size);

    const std::string encoded = engine::base64Encode(in);
    FUZZ_CHECK(encoded.size() == (size + 2) / 3 * 4);
    auto back = engine::base64Decode(encoded);
    FUZZ_CHECK(back && *back == in, "encode then decode changed the bytes");

    if (auto decoded = engine::base64Decode(in)) {
        FUZZ_CHECK(decoded->size() <= size / 4 * 3 + 2, "more bytes than the text can hold");
        auto again = engine::base64Decode(engine::base64Encode(*decoded));
        FUZZ_CHECK(again && *again == *decoded);
    }
    return 0;
}
