/*
 * Keeps the thread's locale as a string signal in a slot keyed by a tag type local to this file,
 * so only these three functions reach it: init_i18n fills the slot and the other two only look it
 * up.
 */
#include "zelkor/zelkor_canvas/view_tree/locale_context.h"

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_reactive/signal_slot.h"

namespace zelkor::canvas {
namespace {

struct CurrentLocaleTag;
using CurrentLocaleSlot = reactive::SignalSlot<std::string, CurrentLocaleTag>;

}  // namespace

std::string current_locale_tag() {
    const auto locale = CurrentLocaleSlot::get();
    return locale ? locale->get() : std::string(DEFAULT_LOCALE_TAG);
}

reactive::RwSignal<std::string> current_locale() {
    const auto locale = CurrentLocaleSlot::get();
    base::check(locale.has_value(), "i18n system not initialized! Call init_i18n() first.");
    return *locale;
}

reactive::RwSignal<std::string> init_i18n(std::string tag) {
    return CurrentLocaleSlot::replace(std::move(tag));
}

}  // namespace zelkor::canvas
