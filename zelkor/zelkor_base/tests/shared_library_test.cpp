/*
 * Tests SharedLibrary against the system math library. Opening by file name with a display name
 * must give an error text that starts with that display name, and binding function pointers by
 * symbol name must fill the ones found. A later `complete()` call must fail, naming a symbol that
 * could not be bound.
 */
#include "zelkor/zelkor_base/shared_library.h"

#include <gtest/gtest.h>

namespace zelkor::base {
namespace {

TEST(SharedLibrary, BindsTheNamedFunctions) {
    auto library = SharedLibrary::open("libm.so.6", "libm");
    ASSERT_TRUE(library) << library.error();
    double (*cosine)(double) = nullptr;
    library->bind(cosine, "cos");
    ASSERT_NE(cosine, nullptr);
    // Cosine of zero is exactly 1.0 in floating point, so exact equality is sound here.
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(library->complete());
}

TEST(SharedLibrary, ReportsALibraryOrSymbolItCannotFind) {
    const auto absent = SharedLibrary::open("libno-such-library.so.9", "libnone");
    ASSERT_FALSE(absent);
    EXPECT_TRUE(absent.error().starts_with("libnone could not be loaded: ")) << absent.error();

    auto library = SharedLibrary::open("libm.so.6", "libm");
    ASSERT_TRUE(library) << library.error();
    double (*cosine)(double) = nullptr;
    void (*first_missing)() = nullptr;
    void (*second_missing)() = nullptr;
    // Binding goes on after a miss; each missing pointer stays null while later symbols such as
    // cos still bind.
    library->bind(first_missing, "no_such_function");
    library->bind(cosine, "cos");
    library->bind(second_missing, "another_missing_function");
    EXPECT_EQ(first_missing, nullptr);
    EXPECT_NE(cosine, nullptr);
    // The first symbol found missing is the one reported.
    const auto complete = library->complete();
    ASSERT_FALSE(complete);
    EXPECT_EQ(complete.error(), "libm lacks no_such_function");
}

}  // namespace
}  // namespace zelkor::base
