/*
 * Builds the dictionary from its loader on the first get and keeps it in a mutable optional, so
 * const callers can trigger that single load.
 */
#include "game/tessaglobe_words/lazy_dictionary.h"

#include <utility>

#include "zelkor/zelkor_base/invariant.h"

namespace tessaglobe::words {

LazyDictionary::LazyDictionary(Loader loader) : loader_(std::move(loader)) {
    zelkor::base::check(static_cast<bool>(loader_), "a lazy dictionary needs a loader");
}

const Dictionary& LazyDictionary::get() const {
    // If the loader throws, nothing is stored and the next get calls it again.
    if (!dictionary_) dictionary_.emplace(loader_());
    return *dictionary_;
}

bool LazyDictionary::is_valid_word(std::string_view word) const {
    // Answering here keeps the empty word from triggering the load.
    if (word.empty()) return false;
    return get().is_valid_word(word);
}

}  // namespace tessaglobe::words
