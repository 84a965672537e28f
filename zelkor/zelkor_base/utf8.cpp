/*
 * Strict UTF-8 decoding and encoding. decode_at reads one sequence: the lead byte gives its
 * length, and each continuation byte is checked against a range that the lead byte narrows for the
 * second byte. first_invalid walks a text with decode_at, skipping plain ASCII eight bytes at a
 * time. append encodes one code point, putting the replacement character in place of values UTF-8
 * cannot carry.
 */
#include "zelkor/zelkor_base/utf8.h"

#include <cstring>

namespace zelkor::base::utf8 {

Decoded decode_at(std::string_view text, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Bytes left from offset to the end; every continuation index is checked against it before
    // reading, so a sequence cut off by the end of the text is reported rather than over-read.
    const std::size_t available = text.size() - offset;
    const unsigned char lead = bytes[offset];
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    // The lead byte fixes the sequence length and the range the second byte may take; the
    // narrowed ranges after E0, ED, F0 and F4 exclude overlong forms, surrogates and code
    // points above U+10FFFF.
    std::size_t need = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    char32_t value = 0;
    // Leads C0 and C1 (which could only start overlong two-byte forms), stray continuation bytes
    // 80 to BF, and F5 and above all fall to the final branch and are rejected as one byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0F;
        // E0 followed by 80 to 9F would encode below U+0800 (overlong), and ED followed by A0 to
        // BF would encode U+D800 to U+DFFF (surrogates).
        if (lead == 0xE0) second_low = 0xA0;
        if (lead == 0xED) second_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07;
        if (lead == 0xF0) second_low = 0x90;
        // F0 followed by 80 to 8F would be overlong, and F4 followed by 90 or above would exceed
        // U+10FFFF.
        if (lead == 0xF4) second_high = 0x8F;
    } else {
        return {REPLACEMENT, 1, false};
    }
    // Counts the lead plus each accepted continuation byte, so a broken sequence reports only its
    // valid-looking prefix; for example E2 82 followed by 'A' returns length 2, and the 'A' is
    // decoded next.
    std::uint8_t consumed = 1;
    for (std::size_t i = 1; i <= need; ++i) {
        if (i >= available) {
            return {REPLACEMENT, consumed, false};
        }
        const unsigned char next = bytes[offset + i];
        const unsigned char low = i == 1 ? second_low : 0x80;
        const unsigned char high = i == 1 ? second_high : 0xBF;
        if (next < low || next > high) {
            return {REPLACEMENT, consumed, false};
        }
        // Six payload bits per continuation byte: for E2 82 AC, value goes 0x2, then 0x82, then
        // 0x20AC.
        value = (value << 6) | (next & 0x3F);
        ++consumed;
    }
    return {value, consumed, true};
}

std::optional<std::size_t> first_invalid(std::string_view text) {
    std::size_t offset = 0;
    const std::size_t size = text.size();
    while (offset < size) {
        // Word lists are almost all ASCII: skip eight plain bytes at a time.
        while (offset + 8 <= size) {
            std::uint64_t chunk = 0;
            // memcpy reads the eight bytes without any alignment requirement on the text.
            std::memcpy(&chunk, text.data() + offset, sizeof(chunk));
            // The mask keeps each byte's top bit; any set bit means a non-ASCII byte in this
            // chunk, so the byte-wise decoder takes over from the chunk's start.
            if ((chunk & 0x8080808080808080ull) != 0) {
                break;
            }
            offset += 8;
        }
        // The fast loop can land exactly at the end of the text, and decode_at must not be called
        // there.
        if (offset >= size) {
            break;
        }
        const Decoded d = decode_at(text, offset);
        if (!d.valid) {
            return offset;
        }
        // The length is at least 1 for valid sequences, so the loop always advances.
        offset += d.length;
    }
    return std::nullopt;
}

void append(std::string& out, char32_t c) {
    // Surrogates and values above U+10FFFF have no UTF-8 form, so the replacement character goes
    // out instead.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = REPLACEMENT;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // Two bytes carry 11 bits: for U+00E9 this gives C0|3 = C3, then 80|29 = A9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace zelkor::base::utf8
