#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Access-key mnemonics: an "&" before a letter or digit in a label marks its access key
// ("&File" shows "File" with F as its key).
namespace zelkor::canvas {

struct ParsedMnemonic {
    std::string display_text;          // the label without its marker
    std::optional<char32_t> mnemonic;  // as written, case unchanged
    std::optional<std::size_t> index;  // character index into the display text
    friend bool operator==(const ParsedMnemonic&, const ParsedMnemonic&) = default;
};

// The first "&" followed by a character that is neither "&" nor non-alphanumeric marks the key.
// "&&" is never a marker itself, but its second "&" still marks the character after it.
ParsedMnemonic parse_mnemonic(std::string_view label);

// One clash: two labels claim the same key.
struct MnemonicError {
    std::string first_label;
    std::string second_label;
    char32_t character = 0;  // upper-cased when an ASCII letter
    std::size_t first_index = 0;
    std::size_t second_index = 0;
    friend bool operator==(const MnemonicError&, const MnemonicError&) = default;
};

using MnemonicMap = std::map<char32_t, std::size_t>;

// The key of each label mapped to the label's index, or every clash. ASCII letters compare
// without case; other characters compare as they are.
std::expected<MnemonicMap, std::vector<MnemonicError>> validate_mnemonics(
    const std::vector<std::string>& labels);

// The same walk without errors: each key maps to the first label that claims it.
MnemonicMap extract_first_occurrence_mnemonics(const std::vector<std::string>& labels);

}  // namespace zelkor::canvas
