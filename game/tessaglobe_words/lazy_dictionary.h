#pragma once

#include <functional>
#include <optional>

#include "game/tessaglobe_words/dictionary.h"

namespace tessaglobe::words {

// A dictionary built the first time it is asked for. Nothing on the game's first frame needs a
// word, so the window is not kept waiting for any list: the game asks for it after its first
// frame or at its first word, whichever comes first. (The embedded list is packed at build time
// and costs next to nothing to load; a list built from text takes tens of milliseconds.)
// Single-threaded, like the content that owns it.
class LazyDictionary {
public:
    using Loader = std::function<Dictionary()>;

    // `loader` runs at most once, inside the first `get`.
    explicit LazyDictionary(Loader loader);

    // The dictionary, built now if it was not yet. Stable for the life of this object.
    const Dictionary& get() const;
    bool is_loaded() const { return dictionary_.has_value(); }

    // Whether `word` is in the list. The empty word never is, and asking about it does not
    // build the list (an empty selection spells nothing).
    bool is_valid_word(std::string_view word) const;

private:
    Loader loader_;
    mutable std::optional<Dictionary> dictionary_;
};

}  // namespace tessaglobe::words
