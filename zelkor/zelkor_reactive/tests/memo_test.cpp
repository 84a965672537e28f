/*
 * Tests memos and the MaybeReadSignal and MaybeRwSignal wrappers on the shared ReactiveTest
 * fixture, which records hook calls. The memo tests check how often a memo computes, what it
 * subscribes to, and how far one flush carries a change. The wrapper tests check which variant a
 * value lands in, which reads reach the read hook, and that writes pass only through a writable
 * source.
 */
#include "zelkor/zelkor_reactive/memo.h"

#include <string>
#include <vector>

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
    // By the first get the function has run twice and the version reads 1, both before any flush.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(effect_dependencies(m.effect_id()), std::vector<SignalId>{a.id()});
    a.set(5.0f);
    flush_sync();
    EXPECT_EQ(m.get(), 6.0f);
    // One write followed by one flush reruns the memo, so the version moves from 1 to 2.
    EXPECT_EQ(m.version(), 2u);
}

// parity stays 1, since 3 % 2 and 5 % 2 are both 1. Its version still goes to 2 and the downstream
// effect runs a second time, so an equal result is not filtered out.
TEST_F(MemoTest, EqualResultStillNotifiesSubscribers) {
    auto a = create_signal(3);
    auto parity = create_memo([a] { return a.get() % 2; });
    int downstream = 0;
    create_effect_with_kind([&] {
        (void)parity.get();
        ++downstream;
    });
    a.set(5);
    flush_sync();
    EXPECT_EQ(parity.get(), 1);
    EXPECT_EQ(parity.version(), 2u);
    EXPECT_EQ(downstream, 2);
}

// root 100 plus 51 memos that each add 1 gives 151, so a single flush_sync must carry the change
// through every level.
TEST_F(MemoTest, ChainPropagatesThroughOneFlush) {
    auto root = create_signal(0);
    std::vector<Memo<int>> chain{create_memo([root] { return root.get() + 1; })};
    for (int i = 0; i < 50; ++i) {
        auto prev = chain.back();
        chain.push_back(create_memo([prev] { return prev.get() + 1; }));
    }
    root.set(100);
    flush_sync();
    EXPECT_EQ(chain.back().get(), 151);
}

TEST_F(MemoTest, MemoInsideAnEffectSubscribesItThroughTheDirectCall) {
    auto input = create_signal(1);
    auto after = create_signal(0);
    int runs = 0;
    const EffectId e = create_effect_with_kind([&] {
        ++runs;
        (void)create_memo([&] { return input.get(); });
        (void)after.get();  // still tracked: the memo's run restored the outer effect
    });
    // The outer effect's dependencies list input, read during the inner memo's creation, and then
    // after, in that order.
    EXPECT_EQ(effect_dependencies(e), (std::vector<SignalId>{input.id(), after.id()}));
    after.set(1);
    flush_sync();
    EXPECT_EQ(runs, 2);
}

// Created under Untracked, the memo records no dependency and keeps version 0. A later write
// therefore leaves its value at 1 * 3 = 3.
TEST_F(MemoTest, MemoCreatedUnderUntrackedKeepsItsFirstValue) {
    auto input = create_signal(1);
    std::optional<Memo<int>> memo;
    {
        TrackingScope scope(TrackingMode::Untracked);
        memo.emplace(create_memo([input] { return input.get() * 3; }));
    }
    EXPECT_EQ(memo->get(), 3);
    EXPECT_EQ(memo->version(), 0u);
    input.set(2);
    flush_sync();
    EXPECT_EQ(memo->get(), 3);
    EXPECT_TRUE(effect_dependencies(memo->effect_id()).empty());
}

TEST_F(MemoTest, MaybeReadSignalReadsItsVariant) {
    auto s = create_signal(std::string("sig"));
    auto m = create_memo([s] { return s.get() + "!"; });
    // Drops the reads recorded while the memo first ran, so the later check sees only reads made
    // through the wrappers.
    hooks.reads.clear();

    MaybeReadSignal<std::string> constant("text");
    MaybeReadSignal<std::string> from_view(std::string_view("view"));
    MaybeReadSignal<std::string> empty("");
    MaybeReadSignal<std::string> signal(s.reader());
    MaybeReadSignal<std::string> memo(m);
    EXPECT_TRUE(constant.is_constant() && from_view.is_constant() && empty.is_constant());
    EXPECT_TRUE(signal.is_signal());
    EXPECT_TRUE(memo.is_memo());

    EXPECT_EQ(constant.get(), "text");
    EXPECT_EQ(from_view.get(), "view");
    EXPECT_EQ(empty.get(), "");
    EXPECT_TRUE(hooks.reads.empty());  // constants do no reactive bookkeeping
    EXPECT_EQ(signal.get(), "sig");
    EXPECT_EQ(memo.get(), "sig!");
    // Reads through the signal and memo variants each reach the read hook, in call order.
    EXPECT_EQ(hooks.reads, (std::vector<SignalId>{s.id(), m.id()}));
    const std::uint64_t gets = get_count();
    EXPECT_EQ(memo.get_untracked(), "sig!");
    EXPECT_EQ(constant.get_untracked(), "text");
    // Only the memo's untracked read moves get_count; the constant's untracked read does not.
    EXPECT_EQ(get_count(), gets + 1);
}

// Wrapping a constant creates no effect. Wrapping a signal reader creates exactly one memo, seen
// as effect_count rising by one, and that memo mirrors the source after a flush.
TEST_F(MemoTest, ReadOnlyPropertyBecomesReadOnlyInARwSlot) {
    const std::size_t effects_before = effect_count();
    MaybeRwSignal<std::string> from_constant(MaybeReadSignal<std::string>("fixed"));
    EXPECT_TRUE(from_constant.is_constant());
    EXPECT_EQ(effect_count(), effects_before);

    auto source = create_signal(std::string("a"));
    MaybeRwSignal<std::string> mirrored(MaybeReadSignal<std::string>(source.reader()));
    EXPECT_TRUE(mirrored.is_memo());
    EXPECT_EQ(effect_count(), effects_before + 1);
    source.set("b");
    flush_sync();
    EXPECT_EQ(mirrored.get(), "b");
    mirrored.set("widget write");  // dropped: the widget cannot write a read-only source
    EXPECT_EQ(source.get(), "b");
    EXPECT_EQ(mirrored.get(), "b");

    // A read half passed straight to a read-write parameter converts the same way.
    auto take = [](MaybeRwSignal<std::string> property) { return property.is_memo(); };
    EXPECT_TRUE(take(source.reader()));
}

// Only the variant built from an RwSignal has a writer. Setting through the other variants'
// writers changes neither value, and the memo's version stays at 1.
TEST_F(MemoTest, WritesGoThroughOnlyTheRwVariant) {
    auto selected = create_signal(std::optional<std::size_t>{});
    MaybeRwSignal<std::optional<std::size_t>> rw(selected);
    MaybeRwSignal<std::optional<std::size_t>> constant(std::optional<std::size_t>{1});
    auto m = create_memo([] { return std::optional<std::size_t>{2}; });
    MaybeRwSignal<std::optional<std::size_t>> memo(m);

    EXPECT_TRUE(rw.writer().has_writer());
    EXPECT_FALSE(constant.writer().has_writer());
    EXPECT_FALSE(memo.writer().has_writer());
    rw.writer().set(4u);
    constant.writer().set(5u);
    memo.writer().set(6u);
    EXPECT_EQ(selected.get(), 4u);
    EXPECT_EQ(constant.get(), 1u);
    EXPECT_EQ(memo.get(), 2u);
    EXPECT_EQ(m.version(), 1u);
}
