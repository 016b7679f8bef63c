/*
 * Converts bytes to Base64 text and back by regrouping bits: three bytes of 8 bits become four
 * characters of 6 bits. The encoder pads the last group with '='. The decoder collects characters
 * in an accumulator, writes three bytes per full group, and settles a short last group after the
 * loop. Invalid input yields no partial result.
 */
#include "platform/Base64.h"

namespace engine {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Answers the 6-bit value 0..63, or -1 for a character outside the alphabet.
int value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
} // namespace

std::string base64Encode(std::string_view in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts keep bytes above 127 from being sign-extended into the other bits.
        unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8 |
                     static_cast<unsigned char>(in[i + 2]);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = in.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits: "M" gives "TQ==" and "Ma" gives "TWE=".
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned acc = 0;
    int n = 0;       // characters in the current group of four
    int padding = 0; // '=' seen
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            // Only in the third or fourth place of the last group.
            if (n + padding < 2) return std::nullopt;
            ++padding;
            if (n + padding > 4) return std::nullopt;
            continue;
        }
        if (padding > 0) return std::nullopt; // data after the padding
        int v = value(c);
        if (v < 0) return std::nullopt;
        acc = acc << 6 | static_cast<unsigned>(v);
        if (++n == 4) {
            out += static_cast<char>(acc >> 16 & 255);
            out += static_cast<char>(acc >> 8 & 255);
            out += static_cast<char>(acc & 255);
            acc = 0;
            n = 0;
        }
    }
    // Padding, once begun, has to complete the group: "TQ==" and "TQ" pass, "TQ=" does not.
    if (padding > 0 && n + padding != 4) return std::nullopt;
    if (n == 1) return std::nullopt;
    // Two characters carry 12 bits, of which the low 4 are filler: "TQ" is 1232, and 1232 >> 4 is
    // 77, 'M'.
    if (n == 2) out += static_cast<char>(acc >> 4 & 255);
    if (n == 3) {
        out += static_cast<char>(acc >> 10 & 255);
        out += static_cast<char>(acc >> 2 & 255);
    }
    return out;
}

} // namespace engine
