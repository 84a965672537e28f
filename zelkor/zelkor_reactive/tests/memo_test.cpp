#include "zelkor/zelkor_reactive/memo.h"

#include <string>

#include "reactive_fixture.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

using namespace zelkor::reactive;

using MemoTest = ReactiveTest;

TEST_F(MemoTest, FollowsItsInputs) {
    auto a = create_signal(1.0f);
    int calls = 0;
    auto m = create_memo([&] {
        ++calls;
        return a.get() + 1.0f;
    });
    EXPECT_EQ(m.get(), 2.0f);
    EXPECT_EQ(m.version(), 1u);
    EXPECT_EQ(calls, 2);
    a.set(5.0f);
    flush_sync();
    EXPECT_EQ(m.get(), 6.0f);
    EXPECT_EQ(m.version(), 2u);
}

TEST_F(MemoTest, MaybeSignalsReadTheirVariant) {
    MaybeReadSignal<std::string> constant("text");
    EXPECT_TRUE(constant.is_constant());
    EXPECT_EQ(constant.get(), "text");
    auto s = create_signal(std::string("x"));
    MaybeRwSignal<std::string> rw(MaybeReadSignal<std::string>(s.reader()));
    EXPECT_TRUE(rw.is_memo());
    s.set("y");
    flush_sync();
    EXPECT_EQ(rw.get(), "y");
    rw.set("ignored");
    EXPECT_EQ(s.get(), "y");
}
