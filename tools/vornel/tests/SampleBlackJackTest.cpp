// The sample's black jack keeps every card of a hand readable: the largest hand the rules allow,
// laid out as the table lays it, shows the rank in each card's corner, stays on the table inside
// the safe rectangle and clear of the signs shown at the right. The ranks' width is measured on
// the card pictures themselves, drawn from their recipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NimbrelLevels/BlackJackBoard.h"
#include "NimbrelSceneSource/SceneSource.h"
#include "Vornel3D_ToolBox/ImageRecipe.h"

namespace {

const std::string kScenes = std::string(VORNEL_SOURCE_DIR) + "/data/sample/scenes/blackjack";

constexpr float kSafeLeft = 32.0f, kSafeRight = 992.0f;

// The most cards a hand reaches: it takes cards while `takes` holds for its value. A hand is
// known by its hard total and whether it holds an ace, which is all its value depends on.
uint32_t LargestHand(const std::function<bool(uint32_t)>& takes)
{
    std::map<std::pair<uint32_t, bool>, uint32_t> known;
    std::function<uint32_t(std::vector<BlackJackCard>&, uint32_t, bool)> more =
        [&](std::vector<BlackJackCard>& hand, uint32_t hard, bool ace) -> uint32_t {
        if (!takes(BlackJackBoard::HandValue(hand)))
            return 0;
        const auto key = std::make_pair(hard, ace);
        if (const auto found = known.find(key); found != known.end())
            return found->second;
        uint32_t best = 0;
        // Ace to ten: the courts count as the ten.
        for (uint8_t rank = 0; rank < 10; ++rank) {
            hand.push_back({rank, 0, 0, 1});
            best = std::max(best, 1 + more(hand, hard + rank + 1u, ace || rank == 0));
            hand.pop_back();
        }
        return known[key] = best;
    };
    uint32_t largest = 0;
    for (uint8_t a = 0; a < 10; ++a)
        for (uint8_t b = 0; b < 10; ++b) {
            std::vector<BlackJackCard> hand = {{a, 0, 0, 1}, {b, 1, 0, 1}};
            largest = std::max(largest, 2 + more(hand, a + b + 2u, a == 0 || b == 0));
        }
    return largest;
}

// The rightmost column of the black ink in the top-left corner of a card picture: its rank (the
// card's face is its cell's flat colour, the suits' pictures lie lower).
int RankRight(const std::string& recipe)
{
    CRecipeCanvas canvas;
    std::string error;
    EXPECT_EQ(ImageRecipe_Draw(recipe, canvas, error), kStatusOk) << error;
    int right = -1;
    for (uint32_t y = 0; y < canvas.Height() / 3; ++y)
        for (uint32_t x = 0; x < canvas.Width() / 2; ++x) {
            const RecipeColour c = canvas.At(x, y);
            if (c.a > 128 && c.r < 64 && c.g < 64 && c.b < 64)
                right = std::max(right, int(x));
        }
    return right;
}

TEST(SampleBlackJack, EveryCardOfTheLargestHandsShowsItsRankOnTheTable)
{
    SceneSource source;
    std::string error;
    ASSERT_TRUE(SceneSource_Read(kScenes + "/blackjack.scene", source, error)) << error;
    std::map<std::string, std::array<float, 4>> rects;
    for (const SceneSource::Element& e : source.elements)
        rects[e.name] = {e.at[0], e.at[1], e.at[0] + e.record.size[0], e.at[1] + e.record.size[1]};
    ASSERT_TRUE(rects.count("card") && rects.count("user_cards") && rects.count("bank_cards"));
    const float cardWidth = rects["card"][2] - rects["card"][0], cardHeight = rects["card"][3] - rects["card"][1];

    // The widest rank of the sheet, in the card's scene units.
    int rank = -1;
    std::string widest;
    for (const auto& file : std::filesystem::directory_iterator(kScenes + "/cells")) {
        const int right = RankRight(file.path().string());
        if (right > rank) {
            rank = right;
            widest = file.path().filename().string();
        }
    }
    ASSERT_GT(rank, 0);
    const float rankWidth = float(rank + 1) * cardWidth / 110.0f;

    // The player takes cards while below 21, the bank while below 17.
    const uint32_t player = LargestHand([](uint32_t value) { return value < kBlackJackBlackJack; });
    const uint32_t bank = LargestHand([](uint32_t value) { return value < kBlackJackBankStands; });
    EXPECT_GE(player, 11u);
    EXPECT_GE(bank, 7u);

    const std::pair<const char*, uint32_t> hands[] = {{"user_cards", player}, {"bank_cards", bank}};
    for (const auto& [place, count] : hands) {
        SCOPED_TRACE(std::string(place) + ", " + std::to_string(count) + " cards");
        for (uint32_t k = 1; k < count; ++k) {
            const float step = BlackJackCardOffset(k, cardWidth) - BlackJackCardOffset(k - 1, cardWidth);
            ASSERT_GT(step, rankWidth) << "card " << k + 1 << " covers the rank of the card under it (" << widest
                                       << ")";
        }
        const float x = (rects[place][0] + rects[place][2]) * 0.5f, y = (rects[place][1] + rects[place][3]) * 0.5f;
        const std::array<float, 4> hand = {x - cardWidth * 0.5f, y - cardHeight * 0.5f,
                                           x + BlackJackCardOffset(count - 1, cardWidth) + cardWidth * 0.5f,
                                           y + cardHeight * 0.5f};
        EXPECT_GE(hand[0], kSafeLeft);
        EXPECT_LE(hand[2], kSafeRight);
        for (const char* sign : {"result_won", "result_lost", "result_push", "solved", "bet", "hit", "stand"}) {
            const std::array<float, 4>& r = rects.at(sign);
            EXPECT_FALSE(hand[0] < r[2] && r[0] < hand[2] && hand[1] < r[3] && r[1] < hand[3])
                << "the hand runs under " << sign;
        }
    }
}

}  // namespace
