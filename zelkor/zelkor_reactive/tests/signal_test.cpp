#include "zelkor/zelkor_reactive/signal.h"

#include <string>
#include <vector>

#include "reactive_fixture.h"

using namespace zelkor::reactive;

using SignalTest = ReactiveTest;

TEST_F(SignalTest, GetReturnsCopyAndSetStoresAtOnce) {
    auto s = create_signal(std::string("a"));
    EXPECT_EQ(s.get(), "a");
    EXPECT_EQ(s.version(), 0u);
    s.set("b");
    EXPECT_EQ(s.get(), "b");
    EXPECT_EQ(s.version(), 1u);
}

TEST_F(SignalTest, EffectRunsAtCreationAndAfterFlush) {
    auto s = create_signal(1);
    std::vector<int> seen;
    create_effect_with_kind([&] { seen.push_back(s.get()); });
    EXPECT_EQ(seen, std::vector<int>{1});
    s.set(2);
    EXPECT_EQ(seen, std::vector<int>{1});
    flush_sync();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}
