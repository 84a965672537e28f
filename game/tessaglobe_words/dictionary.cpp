#include "game/tessaglobe_words/dictionary.h"

#include <fmt/core.h>

#include <cstring>

#include "game/tessaglobe_words/utf8.h"
#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::words {

namespace {

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Trims Unicode white space from both ends. The text is known to be valid UTF-8.
std::string_view trim(std::string_view line) {
    while (!line.empty()) {
        const utf8::Decoded first = utf8::decode_at(line, 0);
        if (!utf8::is_white_space(first.code_point)) {
            break;
        }
        line.remove_prefix(first.length);
    }
    while (!line.empty()) {
        std::size_t start = line.size() - 1;
        while (start > 0 && is_continuation(static_cast<unsigned char>(line[start]))) {
            --start;
        }
        const utf8::Decoded last = utf8::decode_at(line, start);
        if (!utf8::is_white_space(last.code_point)) {
            break;
        }
        line.remove_suffix(line.size() - start);
    }
    return line;
}

}  // namespace

Dictionary Dictionary::load_from_bytes(std::span<const std::uint8_t> bytes) {
    return load_from_bytes(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Dictionary Dictionary::load_from_bytes(std::string_view text) {
    if (const auto bad = utf8::first_invalid(text)) {
        zelkor::base::stop(
            fmt::format("dictionary must be valid UTF-8: invalid byte at offset {}", *bad));
    }

    Dictionary dictionary;
    // A word list spends about five bytes of text per node (one letter per new prefix plus
    // the line ending), so this avoids regrowing while loading without over-reserving much.
    dictionary.trie.reserve(text.size() / 5 + 16);
    std::size_t offset = 0;
    while (offset < text.size()) {
        const void* found = std::memchr(text.data() + offset, '\n', text.size() - offset);
        const std::size_t end =
            found != nullptr
                ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                : text.size();
        std::string_view line = text.substr(offset, end - offset);
        offset = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = trim(line);
        if (!line.empty()) {
            dictionary.trie.insert(line);
        }
    }
    return dictionary;
}

bool Dictionary::is_valid_word(std::string_view word) const {
    if (word.size() < min_word_length) {
        return false;
    }
    // Upper-case while walking, so a lookup allocates nothing and stops at the first
    // character that no word of the list can have.
    Trie::NodeIndex node = Trie::ROOT;
    std::size_t offset = 0;
    while (offset < word.size()) {
        const auto byte = static_cast<unsigned char>(word[offset]);
        if (byte < 0x80) {
            const char upper = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A')
                                                          : static_cast<char>(byte);
            node = trie.child(node, upper);
            ++offset;
        } else {
            const utf8::Decoded d = utf8::decode_at(word, offset);
            const std::string_view letters =
                d.valid ? utf8::upper_case_letters(d.code_point) : std::string_view{};
            if (letters.empty()) {
                return false;
            }
            for (const char letter : letters) {
                node = trie.child(node, letter);
            }
            offset += d.length;
        }
        if (node == Trie::NONE) {
            return false;
        }
    }
    return trie.is_word(node);
}

}  // namespace tessaglobe::words
