#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// One process-wide plain-text clipboard. The first use opens the system clipboard (SDL's, which
// needs the video subsystem); when that fails a stand-by clipboard that holds nothing takes its
// place for the rest of the process and every copy reports that no clipboard is available.
namespace zelkor::canvas::platform {

struct ClipboardError {
    enum class Kind : std::uint8_t { NotAvailable, PermissionDenied, InvalidFormat, Platform };
    Kind kind = Kind::NotAvailable;
    // The service's own text, for Platform.
    std::string text;

    static ClipboardError not_available() { return {Kind::NotAvailable, {}}; }
    static ClipboardError platform(std::string text) { return {Kind::Platform, std::move(text)}; }
    friend bool operator==(const ClipboardError&, const ClipboardError&) = default;
};

// "Clipboard not available", ..., "Platform error: {}".
std::string display(const ClipboardError& error);

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::expected<void, ClipboardError> set_text(std::string_view text) = 0;
    virtual std::expected<std::string, ClipboardError> get_text() = 0;
    virtual bool has_text() = 0;
};

class NativeClipboard : public Clipboard {
public:
    // Opens the system clipboard; fails with Platform and SDL's text when there is none.
    static std::expected<std::unique_ptr<NativeClipboard>, ClipboardError> create();
    ~NativeClipboard() override;

    std::expected<void, ClipboardError> set_text(std::string_view text) override;
    std::expected<std::string, ClipboardError> get_text() override;
    // Asks the system clipboard whether it holds text.
    bool has_text() override;

private:
    NativeClipboard() = default;
};

// Stands in when the system clipboard could not be opened: holds nothing.
class DummyClipboard : public Clipboard {
public:
    std::expected<void, ClipboardError> set_text(std::string_view) override {
        return std::unexpected(ClipboardError::not_available());
    }
    std::expected<std::string, ClipboardError> get_text() override {
        return std::unexpected(ClipboardError::not_available());
    }
    bool has_text() override { return false; }
};

// The process-wide clipboard and the mutex every use of it holds.
struct SharedClipboard {
    std::mutex mutex;
    std::unique_ptr<Clipboard> clipboard;
};

// Opens the clipboard on first use (writing "Failed to initialize clipboard: {}" to standard
// error when it cannot be opened). NotAvailable when the stand-by clipboard is in place.
std::expected<SharedClipboard*, ClipboardError> clipboard_mutex();

// Puts the text on the process-wide clipboard.
std::expected<void, ClipboardError> copy_text(std::string_view text);

}  // namespace zelkor::canvas::platform
