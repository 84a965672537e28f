/*
 * Tests SignalSlot, a holder for one RwSignal kept separately per tag type and per thread. replace
 * makes and stores a fresh signal, get returns the stored handle if there is one, and clear
 * empties the slot without touching handles already taken. TearDown clears both tags' slots so
 * each test starts empty on the main thread.
 */
#include "zelkor/zelkor_reactive/signal_slot.h"

#include <string>
#include <thread>

#include "reactive_fixture.h"

using namespace zelkor::reactive;

namespace {

struct NameTag;
struct OtherNameTag;
using NameSlot = SignalSlot<std::string, NameTag>;
using OtherNameSlot = SignalSlot<std::string, OtherNameTag>;

class SignalSlotTest : public ReactiveTest {
protected:
    void TearDown() override {
        NameSlot::clear();
        OtherNameSlot::clear();
    }
};

TEST_F(SignalSlotTest, ReplaceStartsANewSignalAndOldHandlesKeepTheirValue) {
    EXPECT_FALSE(NameSlot::get().has_value());
    const RwSignal<std::string> first = NameSlot::replace("a");
    ASSERT_TRUE(NameSlot::is_set());
    EXPECT_EQ(NameSlot::get()->id(), first.id());
    NameSlot::get()->set("b");  // a handle from the slot writes the stored signal
    EXPECT_EQ(first.get(), "b");

    // replace creates a new signal rather than writing the stored one, so first still reads "b".
    const RwSignal<std::string> second = NameSlot::replace("c");
    EXPECT_NE(second.id(), first.id());
    EXPECT_EQ(NameSlot::get()->get(), "c");
    EXPECT_EQ(first.get(), "b");

    NameSlot::clear();
    EXPECT_FALSE(NameSlot::is_set());
    EXPECT_EQ(second.get(), "c");
}

TEST_F(SignalSlotTest, SlotsAreSeparatePerTagAndPerThread) {
    NameSlot::replace("main");
    EXPECT_FALSE(OtherNameSlot::is_set());
    bool seen_on_other_thread = true;
    // The other thread sees its own empty slot even though the main thread's slot is set.
    std::thread([&] { seen_on_other_thread = NameSlot::is_set(); }).join();
    EXPECT_FALSE(seen_on_other_thread);
    EXPECT_EQ(NameSlot::get()->get(), "main");
}

}  // namespace
