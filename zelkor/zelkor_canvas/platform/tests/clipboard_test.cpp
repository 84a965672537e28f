/*
 * Tests the clipboard functions. Text must come back byte for byte after copy_text, has_text must
 * follow what was set, and a process without a display must report not_available on each copy
 * while logging the failure only once. The error display texts are checked as well.
 */
#include "zelkor/zelkor_canvas/platform/clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "zelkor/zelkor_base/tests/fresh_process.h"

namespace zelkor::canvas::platform {
namespace {

TEST(Clipboard, CopiesTextExactly) {
    // Covers mixed line breaks and tabs, non-ASCII text and the empty string.
    for (const char* text : {"line one\nline two\r\n\tthree", "ünïcödé ✓", ""}) {
        ASSERT_TRUE(copy_text(text)) << text;
        // Reads the text back through the shared clipboard while holding its mutex.
        auto shared = clipboard_mutex();
        ASSERT_TRUE(shared);
        std::lock_guard lock((*shared)->mutex);
        auto back = (*shared)->clipboard->get_text();
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, text);
    }
}

TEST(Clipboard, HasTextAsksTheClipboard) {
    auto native = NativeClipboard::create();
    ASSERT_TRUE(native);
    // Setting an empty string counts as no text, so has_text is false afterwards.
    ASSERT_TRUE((*native)->set_text(""));
    EXPECT_FALSE((*native)->has_text());
    ASSERT_TRUE((*native)->set_text("word"));
    EXPECT_TRUE((*native)->has_text());
}

TEST(Clipboard, WithoutADisplayEveryCopyReportsNoClipboard) {
    // Its own process: the clipboard is opened once per process, and the display settings
    // below must not reach the other cases.
    testing_support::in_fresh_process([] {
        // X11 without a display to connect to: the system clipboard cannot be opened.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("DISPLAY");
        // The first failed copy writes the initialization error to stderr.
        testing::internal::CaptureStderr();
        auto first = copy_text("csv");
        const std::string first_err = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(first);
        EXPECT_EQ(first.error(), ClipboardError::not_available());
        EXPECT_EQ(display(first.error()), "Clipboard not available");
        EXPECT_TRUE(first_err.starts_with("Failed to initialize clipboard: Platform error: "))
            << first_err;

        // A second copy fails the same way but writes nothing to stderr.
        testing::internal::CaptureStderr();
        auto second = copy_text("csv");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error(), ClipboardError::not_available());

        // A DummyClipboard built here has no text to report.
        DummyClipboard dummy;
        EXPECT_FALSE(dummy.has_text());
        EXPECT_FALSE(dummy.get_text());
    });
}

TEST(Clipboard, ErrorTexts) {
    EXPECT_EQ(display(ClipboardError::platform("no owner")), "Platform error: no owner");
    EXPECT_EQ(display({ClipboardError::Kind::PermissionDenied, {}}), "Clipboard permission denied");
    EXPECT_EQ(display({ClipboardError::Kind::InvalidFormat, {}}), "Invalid clipboard data format");
}

}  // namespace
}  // namespace zelkor::canvas::platform
