/*
 * Checks IdSet against std::set used as a model. Random inserts and erases over three id ranges
 * must return the same booleans as the model. Periodic snapshots must match the model in both
 * contents and per-id membership.
 */
#include "zelkor/zelkor_reactive/id_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "zelkor/zelkor_reactive/ids.h"

using zelkor::reactive::EffectId;
using zelkor::reactive::detail::IdSet;

TEST(IdSetTest, MatchesAnOrderedSetUnderRandomInsertsAndErases) {
    // Sizes cross the point where the position index is built, in both directions.
    std::mt19937_64 random(7);
    for (std::uint64_t range : {8u, 40u, 300u}) {
        IdSet<EffectId> set;
        std::set<std::uint64_t> model;
        for (int step = 0; step < 5000; ++step) {
            const std::uint64_t id = random() % range;
            // About one step in three erases, so the set tends to grow toward the range size
            // instead of hovering near empty.
            if (random() % 3 == 0) {
                EXPECT_EQ(set.erase(EffectId{id}), model.erase(id) == 1);
            } else {
                EXPECT_EQ(set.insert(EffectId{id}), model.insert(id).second);
            }
            // Every 97th step, starting at step 0, takes a snapshot. IdSet iteration order is not
            // assumed, so the items are sorted before comparing.
            if (step % 97 == 0) {
                std::vector<std::uint64_t> items;
                for (EffectId e : set) items.push_back(e.value);
                std::sort(items.begin(), items.end());
                ASSERT_EQ(items, std::vector<std::uint64_t>(model.begin(), model.end()));
                for (std::uint64_t probe = 0; probe < range; ++probe) {
                    ASSERT_EQ(set.contains(EffectId{probe}), model.contains(probe));
                }
            }
        }
        // After clear, the same id must insert once and then be refused, so clear leaves no stale
        // membership behind.
        set.clear();
        EXPECT_TRUE(set.empty());
        EXPECT_TRUE(set.insert(EffectId{1}));
        EXPECT_FALSE(set.insert(EffectId{1}));
    }
}
