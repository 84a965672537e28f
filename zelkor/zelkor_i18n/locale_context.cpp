/*
 * Keeps one locale signal per thread. `init_i18n` creates and stores it, `current_locale` hands
 * out that signal and stops the program if none was stored, and `current_locale_tag` reads it or
 * falls back to the default tag.
 */
#include "zelkor/zelkor_i18n/locale_context.h"

#include <optional>

#include "zelkor/zelkor_base/invariant.h"

namespace zelkor::i18n {
namespace {

std::optional<reactive::RwSignal<std::string>>& slot() {
    // Being thread_local, each thread starts empty and needs its own `init_i18n` call.
    thread_local std::optional<reactive::RwSignal<std::string>> CURRENT_LOCALE;
    return CURRENT_LOCALE;
}

}  // namespace

std::string current_locale_tag() {
    const auto& locale = slot();
    // Unlike `current_locale`, this never fails. Before initialisation it returns the default tag.
    return locale ? locale->get() : std::string(DEFAULT_LOCALE_TAG);
}

reactive::RwSignal<std::string> current_locale() {
    const auto& locale = slot();
    base::check(locale.has_value(), "i18n system not initialized! Call init_i18n() first.");
    return *locale;
}

reactive::RwSignal<std::string> init_i18n(std::string tag) {
    reactive::RwSignal<std::string> signal = reactive::create_signal(std::move(tag));
    // A second call replaces this thread's signal. Copies handed out earlier keep the old one.
    slot() = signal;
    return signal;
}

}  // namespace zelkor::i18n
