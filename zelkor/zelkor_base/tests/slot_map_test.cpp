#include "zelkor/zelkor_base/slot_map.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkor::base {

TEST(SlotMap, KeysStartAtSlotOneAndGoStaleOnRemoval) {
    SlotMap<std::string> map;
    const SlotKey a = map.insert("a");
    const SlotKey b = map.insert("b");
    EXPECT_EQ(a, (SlotKey{1, 1}));
    EXPECT_EQ(b, (SlotKey{2, 1}));
    EXPECT_FALSE(map.contains(SlotKey{0, 0}));
    EXPECT_FALSE(map.contains(null_slot_key<SlotKey>()));

    EXPECT_EQ(map.remove(a), "a");
    EXPECT_FALSE(map.contains(a));
    EXPECT_EQ(map.get(a), nullptr);
    EXPECT_EQ(map.remove(a), std::nullopt);

    // The freed slot is reused with a newer odd version; the old key never matches it.
    const SlotKey c = map.insert("c");
    EXPECT_EQ(c, (SlotKey{1, 3}));
    EXPECT_FALSE(map.contains(a));
    EXPECT_EQ(*map.get(c), "c");
    EXPECT_EQ(map.size(), 2u);
    // An even version (a free slot's) never names a value, even when it matches the slot.
    map.remove(c);
    EXPECT_FALSE(map.contains(SlotKey{1, 4}));
}

TEST(SlotMap, SecondaryMapFollowsVersions) {
    SlotMap<int> store;
    SecondaryMap<double> side;
    const SlotKey a = store.insert(1);
    side.insert(a, 1.5);
    EXPECT_EQ(*side.get(a), 1.5);
    store.remove(a);
    const SlotKey b = store.insert(2);
    ASSERT_EQ(b.index, a.index);
    // The value left by the old key stays hidden from the new key until replaced.
    EXPECT_EQ(side.get(b), nullptr);
    EXPECT_EQ(side.entry(b), 0.0);
    EXPECT_EQ(side.get(a), nullptr);
    EXPECT_EQ(side.size(), 1u);
    EXPECT_EQ(side.remove(b), 0.0);
    EXPECT_TRUE(side.empty());
    // Reserving room stores nothing.
    side.reserve_slot(SlotKey{40, 1});
    EXPECT_FALSE(side.contains(SlotKey{40, 1}));
    EXPECT_TRUE(side.empty());
}

}  // namespace zelkor::base
