/*
 * Wraps SDL's plain-text clipboard behind the `Clipboard` interface and keeps one process-wide
 * instance. `clipboard_mutex` builds that instance on first call, falling back to `DummyClipboard`
 * when SDL fails. It returns the shared cell unless the fallback is in place. Callers such as
 * `copy_text` then lock the cell's mutex themselves before using the clipboard.
 */
#include "zelkor/zelkor_canvas/platform/clipboard.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstdio>

namespace zelkor::canvas::platform {

// Every `Kind` has a case; the trailing return covers values outside the enumerators.
std::string display(const ClipboardError& error) {
    switch (error.kind) {
        case ClipboardError::Kind::NotAvailable:
            return "Clipboard not available";
        case ClipboardError::Kind::PermissionDenied:
            return "Clipboard permission denied";
        case ClipboardError::Kind::InvalidFormat:
            return "Invalid clipboard data format";
        case ClipboardError::Kind::Platform:
            return fmt::format("Platform error: {}", error.text);
    }
    return "Clipboard not available";
}

std::expected<std::unique_ptr<NativeClipboard>, ClipboardError> NativeClipboard::create() {
    // Each successful init adds a reference to SDL's video subsystem. A failure carries SDL's
    // error text.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return std::unexpected(ClipboardError::platform(SDL_GetError()));
    }
    // The constructor is private, so `make_unique` cannot reach it and `new` is used here.
    return std::unique_ptr<NativeClipboard>(new NativeClipboard());
}

// The video subsystem stays referenced for the life of the process, as the clipboard does.
NativeClipboard::~NativeClipboard() = default;

std::expected<void, ClipboardError> NativeClipboard::set_text(std::string_view text) {
    // Copied so that SDL gets a null-terminated string, which a `string_view` does not promise.
    const std::string owned(text);
    if (SDL_SetClipboardText(owned.c_str()) != 0) {
        return std::unexpected(ClipboardError::platform(SDL_GetError()));
    }
    return {};
}

std::expected<std::string, ClipboardError> NativeClipboard::get_text() {
    char* text = SDL_GetClipboardText();
    if (!text) return std::unexpected(ClipboardError::platform(SDL_GetError()));
    // SDL allocated the text, so it is copied out before being handed back with `SDL_free`.
    std::string result(text);
    SDL_free(text);
    return result;
}

bool NativeClipboard::has_text() {
    return SDL_HasClipboardText() == SDL_TRUE;
}

std::expected<SharedClipboard*, ClipboardError> clipboard_mutex() {
    // The function-local static is initialised once, even with concurrent first calls, and the
    // cell is never deleted.
    static SharedClipboard* shared = [] {
        auto* cell = new SharedClipboard();  // lives until the process ends
        auto native = NativeClipboard::create();
        if (native) {
            cell->clipboard = std::move(*native);
        } else {
            std::fprintf(stderr, "Failed to initialize clipboard: %s\n",
                         display(native.error()).c_str());
            // The fallback stays for the rest of the process, so every later call returns
            // NotAvailable.
            cell->clipboard = std::make_unique<DummyClipboard>();
        }
        return cell;
    }();
    // The lock covers only the fallback check and is released on return, so the caller must lock
    // again before using the clipboard.
    std::lock_guard lock(shared->mutex);
    if (dynamic_cast<DummyClipboard*>(shared->clipboard.get())) {
        return std::unexpected(ClipboardError::not_available());
    }
    return shared;
}

std::expected<void, ClipboardError> copy_text(std::string_view text) {
    auto shared = clipboard_mutex();
    if (!shared) return std::unexpected(shared.error());
    // Relocks, because `clipboard_mutex` released its lock before returning the pointer.
    std::lock_guard lock((*shared)->mutex);
    return (*shared)->clipboard->set_text(text);
}

}  // namespace zelkor::canvas::platform
