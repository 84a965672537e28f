#pragma once

#include <string>

#include "zelkor/zelkor_reactive/signal.h"

// The application's current locale, per UI thread.
namespace zelkor::canvas {

// The fallback whenever no locale was set.
inline constexpr const char* DEFAULT_LOCALE_TAG = "en-US";

// The tag in the thread's locale signal (a tracked read), or "en-US" when none was set. Never
// fails; the view tree uses it as its last fallback.
std::string current_locale_tag();

// A handle to the locale signal; stops the program when init_i18n was not called.
reactive::RwSignal<std::string> current_locale();

// Creates the thread's locale signal holding the tag (replacing any earlier one).
reactive::RwSignal<std::string> init_i18n(std::string tag);

}  // namespace zelkor::canvas
