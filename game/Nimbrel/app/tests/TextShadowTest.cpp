// The shadow of the game's texts as its renderer draws it, read back: at every window shape it
// stands as far from its letters, in proportion to their size on the screen, as at the reference
// screen's. A window wider than the reference's shape draws the texts smaller than the virtual
// screen's stretch would (the interfaces show whole at its height); a shadow left at the stretch
// alone would stand too far from them there.
#include "Patience.h"
#include "SampleGamePlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Vornel3D/C3DEngine.h"
#include "Vornel3D_ToolBox/FontRecords.h"
#include "VornelUtils/WorldData.h"

namespace {

// The world's own draw of a text in the information style (the developer overlay's), at the
// text scale of the window's shape.
class OverlayWorld : public ShapedWorld {
public:
    using CNimbrelWorld::DrawOverlayText;
};

// A drawn text in the window's pixels: how wide its letters are, and how far right and down of
// them their shadow stands.
struct Letters {
    float width = 0.0f;
    float shadow = -1.0f;
};

class TextShadow : public SampleGamePlay {
protected:
    TextShadow() : SampleGamePlay(60 * kPatience) {}

    void TearDown() override
    {
        if (game)
            game->Stop();
        game.reset();
        SampleGamePlay::TearDown();
    }

    // One frame of a white text with its shadow over pure blue, read back. The letters' cover of
    // each pixel is its red; the shadow's, where the letters leave it visible, what the pixel
    // lacks of its blue. The shadow is the letters' cover moved by the same distance right and
    // down: the distance, in eighths of a pixel, that best turns the one into the other.
    Letters Measure()
    {
        WorldData* w = game->World()->GetWorldData();
        C3DEngine* engine = C3DEngine::FromWorld(w);
        auto* world = static_cast<OverlayWorld*>(game->World());
        const float corner = 40.0f;
        w->colorClear = 0xFF0000FFu;
        engine->BeginScene();
        world->DrawOverlayText(u"HEH", corner, corner, kTextShadow);
        engine->EndScene();
        // The text's box at the largest text scale, on the virtual screen: 3 letters of 30 units.
        const int left = int(corner * w->scaleX) - 4, top = int(corner * w->scaleY) - 4;
        const int width = int(140.0f * w->scaleX), height = int(70.0f * w->scaleY);
        std::vector<float> letters(size_t(width * height)), shadow(size_t(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t c = 0;
                if (!game->ReadPixel(left + x, top + y, &c))
                    return {};
                letters[size_t(y * width + x)] = float(c >> 16 & 0xFF) / 255.0f;
                shadow[size_t(y * width + x)] = 1.0f - float(c & 0xFF) / 255.0f;
            }
        const auto cover = [&](float x, float y) {
            const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
            const float fx = x - float(x0), fy = y - float(y0);
            const auto at = [&](int px, int py) {
                return px < 0 || py < 0 || px >= width || py >= height ? 0.0f : letters[size_t(py * width + px)];
            };
            return (at(x0, y0) * (1.0f - fx) + at(x0 + 1, y0) * fx) * (1.0f - fy) +
                   (at(x0, y0 + 1) * (1.0f - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
        };
        Letters found;
        float best = 1e30f;
        for (int eighths = 0; eighths <= 96; ++eighths) {
            const float d = float(eighths) / 8.0f;
            float error = 0.0f;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const size_t i = size_t(y * width + x);
                    const float e = (1.0f - letters[i]) * cover(float(x) - d, float(y) - d) - shadow[i];
                    error += e * e;
                }
            if (error < best) {
                best = error;
                found.shadow = d;
            }
        }
        int first = width, last = -1;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (letters[size_t(y * width + x)] > 0.5f) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        found.width = float(last - first + 1);
        return found;
    }
};

// A first start full screen at 21:9: the texts drawn once the fonts are loaded, before the
// title is laid out, and on the title. Then the window at the reference size, at the other 21:9
// and back, each laid out again. The letters change size from shape to shape; the shadow keeps
// the distance the reference screen gives it (two pixels to thirty units of text), in proportion.
TEST_F(TextShadow, StandsAsFarFromItsLettersAtEveryShape)
{
    InWindowOf(2560, 1080);
    options.createWorld = []() -> CNimbrelWorld* { return new OverlayWorld(); };
    ASSERT_NO_FATAL_FAILURE(StartIn("en_US.UTF-8"));
    std::vector<std::pair<std::string, Letters>> shapes = {{"2560x1080 as the game loads", Measure()}};
    ASSERT_TRUE(StepUntil([&] { return Title() != nullptr; })) << boxes;
    shapes.emplace_back("2560x1080 on the title", Measure());
    ASSERT_TRUE(Resize(1024, 768));
    const Letters reference = Measure();
    ASSERT_GT(reference.width, 20.0f);
    EXPECT_NEAR(reference.shadow, 2.0f, 0.375f);
    for (const auto& [width, height] : {std::pair<uint16_t, uint16_t>{3440, 1440}, {2560, 1080}}) {
        ASSERT_TRUE(Resize(width, height));
        shapes.emplace_back(std::to_string(width) + "x" + std::to_string(height), Measure());
    }
    for (const auto& [shape, letters] : shapes) {
        const float expected = reference.shadow * letters.width / reference.width;
        EXPECT_NEAR(letters.shadow, expected, 0.375f)
            << shape << ": letters " << letters.width << " pixels wide (" << reference.width << " at 1024x768)";
    }
    EXPECT_EQ(boxes, "");
}

}  // namespace
